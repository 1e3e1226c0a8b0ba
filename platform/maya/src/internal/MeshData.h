#pragma once
// Polygon mesh data: what a mesh shape's components (".vt", ".ed", ".fc",
// ".uvst", ".n", ".pt") and a "mesh" value hold, in a form a polygon mesh is
// read from. Internal to the host library.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "internal/DataWords.h"
#include "internal/Host.h"

namespace mayahost {
namespace detail {

struct MeshUvSet {
  std::string name;
  std::vector<float> u, v;
  std::vector<int> faceVertexUvs;  // one per face-vertex, face after face; -1 where none
};

// The normals of a mesh as its function set answers them: one per
// face-vertex id. A vertex whose faces meet at smooth edges shares one
// normal, whose id is the vertex's own; each further group of faces around
// a vertex (split by hard edges) and each normal the file or the user set
// has an id past the vertex count.
struct MeshNormals {
  std::vector<float> xyz;   // 3 per normal id
  std::vector<int> ids;     // one per face-vertex, face after face
};

// A triangulation of every face: n - 2 triangles for a face of n vertices,
// each given by three face-relative corners, wound as the face.
struct MeshTriangles {
  std::vector<int> start;    // per face, its first triangle; one more entry at the end
  std::vector<int> corners;  // 3 per triangle
};

class MeshGeometry;

// What is worked out from a mesh when first asked for and kept with it:
// a mesh's geometry never changes once it is shared (edits make a new
// one), so each part is made once, by whichever reader asks first.
class MeshDerived {
 public:
  MeshDerived() = default;
  // A copy works its parts out again for the geometry it is copied with.
  MeshDerived(const MeshDerived&) {}
  MeshDerived& operator=(const MeshDerived&) { return *this; }

  const std::vector<int>& faceStarts(const MeshGeometry& g) const {
    if (!startsReady_.load(std::memory_order_acquire)) makeStarts(g);
    return starts_;
  }
  const MeshNormals& normals(const MeshGeometry& g) const {
    if (!normalsReady_.load(std::memory_order_acquire)) makeNormals(g);
    return normals_;
  }
  const MeshTriangles& triangles(const MeshGeometry& g) const {
    if (!trianglesReady_.load(std::memory_order_acquire)) makeTriangles(g);
    return triangles_;
  }

 private:
  // Each makes its part under the lock, once; the flag is set after it.
  void makeStarts(const MeshGeometry& g) const;
  void makeNormals(const MeshGeometry& g) const;
  void makeTriangles(const MeshGeometry& g) const;

  mutable std::mutex lock_;
  mutable std::atomic<bool> startsReady_{false}, normalsReady_{false}, trianglesReady_{false};
  mutable std::vector<int> starts_;
  mutable MeshNormals normals_;
  mutable MeshTriangles triangles_;
};

class MeshGeometry {
 public:
  std::vector<double> points;               // x y z per vertex
  std::vector<std::array<int, 3>> edges;    // start vertex, end vertex, 1 when smooth
  std::vector<int> counts;                  // vertices per face
  std::vector<int> connects;                // the faces' vertex loops, face after face
  // Per face-vertex, the edge from it to the face's next corner (-id-1
  // walking the edge backwards); empty when the mesh has no edges yet.
  // Holes in faces are not kept.
  std::vector<int> faceEdges;
  std::vector<MeshUvSet> uvSets;
  std::vector<float> normals;  // x y z per face-vertex; 1e20 where the file left it unset
  std::string currentUvSet;    // "" for the first set

  size_t vertexCount() const { return points.size() / 3; }
  size_t faceCount() const { return counts.size(); }
  // Per face, the index of its first face-vertex, and the total at the end.
  const std::vector<int>& faceStarts() const { return derived_.faceStarts(*this); }
  const MeshNormals& derivedNormals() const { return derived_.normals(*this); }
  const MeshTriangles& triangles() const { return derived_.triangles(*this); }
  // The set of that name (the current set for an empty name); null when none.
  const MeshUvSet* uvSet(const std::string& name) const;
  MeshUvSet* uvSet(const std::string& name);
  // The edges of the face loops when the mesh has none yet (a mesh made
  // from vertex loops): each pair of neighbouring vertices once, in the
  // order the faces meet them, hard or smooth as asked.
  void buildEdges(bool smooth);

 private:
  MeshDerived derived_;
};

// Works out the normals (MeshNormals) of a mesh: the Newell normal of each
// face, summed with its area as weight over the faces that meet a vertex at
// smooth edges (Gouraud 1971), then normalised; set normals as they are.
void computeMeshNormals(const MeshGeometry& g, MeshNormals& out);
// Triangulates each face by ear clipping (Meisters 1975; the ear test as
// Eberly describes it) of the face projected on its best plane, whose normal
// is the Newell normal (Sutherland, Sproull and Schumacker 1974).
void triangulateMesh(const MeshGeometry& g, MeshTriangles& out);
// One face's triangles: corners of the face's n points, 3 per triangle.
void triangulateFace(const double* const* points, int n, std::vector<int>& corners);

// Catmull-Clark subdivision of a mesh (Catmull and Clark 1978), with sharp
// creases after DeRose, Kass and Truong 1998: boundary edges and, when
// asked, hard edges are creases; a vertex with two crease edges moves along
// them, one with more stays where it is (as does a corner of the border,
// when the border is kept).
struct SmoothOptions {
  int divisions = 1;
  bool keepBorder = true;             // border corners stay; the border is a crease
  bool keepHardEdges = false;         // hard edges are creases
  bool smoothUvs = true;              // UVs subdivide as the surface does (their own borders as creases)
  bool propagateEdgeHardness = false; // the new edges along hard edges are hard
};
constexpr int kMaxSmoothDivisions = 7;
std::shared_ptr<MeshGeometry> smoothMesh(const MeshGeometry& g, const SmoothOptions& options);

// A new mesh shape holding the geometry, named from name ("#" for the next
// free number), under parent (a transform; a new transform named from
// transformName when null). Null, with the host's message, when it cannot
// be made.
NodePtr createMeshShape(Host& h, std::shared_ptr<MeshGeometry> g, const NodePtr& parent, const std::string& name,
                        std::string* error, const std::string& transformName = "polySurface#");
// Makes the geometry the shape's own mesh, in place of the components it
// read from a file; false for a shape fed by another node.
bool setShapeGeometry(Host& h, const NodePtr& shape, std::shared_ptr<MeshGeometry> g);

// One face of a "polyFaces" value.
struct PolyFace {
  std::vector<int> edges;                              // "f": the loop's edge ids
  std::vector<std::vector<int>> holes;                 // "h": each hole's edge ids
  std::vector<std::pair<int, std::vector<int>>> uvs;   // "mu": uv set index, uv id per face-vertex
  std::vector<int> colors;                             // "fc": color ids
};

// Reads words[from, to) of a polyFaces value: "f" n e..., then per face any
// of "h" n e..., "mu" set n uv..., "mf" n ..., "fc" n c..., "mc" set n c....
// Counts never exceed what the words hold.
bool parsePolyFaces(const std::vector<DataWord>& words, size_t from, size_t to, std::vector<PolyFace>& out,
                    std::string* error);

// Reads a "mesh" value: sections "v" n (x y z)..., "vn" n (x y z)...,
// "vt" n (u v)..., "e" n (v0 v1 "hard"|"smooth")..., then "face" with, per
// face, "l" n edges (its loop), "lt" n uvs, "h" n edges (a hole), and a
// closing "end".
bool parseMeshValue(const std::vector<DataWord>& words, MeshGeometry& out, std::string* error);

// Resolves the faces' edge loops (counts and faceEdges) into vertex loops
// (connects); false when an edge or vertex id is out of range.
bool resolveFaces(MeshGeometry& g, std::string* error);

// A mesh data object (MFn::kMeshData) holding the geometry.
MObject meshDataObject(std::shared_ptr<MeshGeometry> g);
const MeshGeometry* meshGeometryOf(const MObject& data);  // null when it has none

// The output mesh of a mesh shape (outMesh, worldMesh): its input mesh when
// that is connected and holds a mesh, else the shape's own components.
bool meshCompute(Host& h, const PlugRef& p, Datum& out);

}  // namespace detail
}  // namespace mayahost
