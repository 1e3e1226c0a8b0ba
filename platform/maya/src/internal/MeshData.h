#pragma once
// Polygon mesh data: what a mesh shape's components (".vt", ".ed", ".fc",
// ".uvst", ".n", ".pt") and a "mesh" value hold, in a form a polygon mesh is
// read from. Internal to the host library.

#include <array>
#include <memory>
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

struct MeshGeometry {
  std::vector<double> points;               // x y z per vertex
  std::vector<std::array<int, 3>> edges;    // start vertex, end vertex, 1 when smooth
  std::vector<std::vector<int>> faceEdges;  // per face: edge ids, -id-1 walking an edge backwards
  std::vector<int> counts;                  // vertices per face
  std::vector<int> connects;                // the faces' vertex loops, face after face
  std::vector<std::vector<std::vector<int>>> holes;  // per face: hole vertex loops
  std::vector<MeshUvSet> uvSets;
  std::vector<float> normals;  // x y z per face-vertex; 1e20 where the file left it unset
};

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

// Resolves the faces' edge loops into vertex loops (counts and connects);
// false when an edge or vertex id is out of range.
bool resolveFaces(MeshGeometry& g, std::string* error);

// A mesh data object (MFn::kMeshData) holding the geometry.
MObject meshDataObject(std::shared_ptr<MeshGeometry> g);
const MeshGeometry* meshGeometryOf(const MObject& data);  // null when it has none

// The output mesh of a mesh shape (outMesh, worldMesh): its input mesh when
// that is connected and holds a mesh, else the shape's own components.
bool meshCompute(Host& h, const PlugRef& p, Datum& out);

}  // namespace detail
}  // namespace mayahost
