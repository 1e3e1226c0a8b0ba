/*
 * Builds subdivision shapes from plain vertex and face arrays, reports the size of their base mesh
 * and turns them into smoothed polygon shapes. The mesh lives as a datum on the node's "cached"
 * plug, where createBaseMesh writes it; the two counts and tesselate get it back through baseMesh,
 * which prefers a connected "create" input. Arguments are checked before a node is created. Both
 * creating methods return the new shape when a parent is given, and otherwise the shape's first
 * parent.
 */
#include <maya/MFnSubd.h>

#include <algorithm>
#include <memory>

#include "internal/Graph.h"
#include "internal/MeshData.h"

using namespace mayahost::detail;

namespace {

// The base mesh: the "create" input when it is connected and holds a mesh,
// else the "cached" mesh.
const MeshGeometry* baseMesh(const MObject& o, MObject& holder, MStatus* status) {
  NodePtr n = nodeOf(o);
  // The caller owns holder and must keep it as long as it uses the returned pointer, which refers
  // to the mesh behind it.
  holder = MObject();
  if (n && n->alive) {
    PlugRef create, cached;
    if (nodePlug(n, "create", create) && incoming(host(), create)) holder = readDatum(host(), create).obj;
    // Also reached when "create" is connected but its datum holds no mesh; the cached datum then
    // replaces it in holder.
    if (!meshGeometryOf(holder) && nodePlug(n, "cached", cached)) holder = readDatum(host(), cached).obj;
  }
  const MeshGeometry* g = meshGeometryOf(holder);
  if (status) *status = g ? MS::kSuccess : MS::kFailure;
  return g;
}

}  // namespace

MFnSubd::MFnSubd(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MFnSubd::MFnSubd(const MDagPath& path, MStatus* status) {
  MStatus s = MFnDagNode::setObject(path);
  if (status) *status = s;
}

bool MFnSubd::compatible(const MObject& object) const { return object.hasFn(MFn::kSubdiv); }

MObject MFnSubd::createBaseMesh(bool reverseNormal, int numVertices, int numPolygons,
                                const MFloatPointArray& vertexArray, const MIntArray& polygonCounts,
                                const MIntArray& polygonConnects, const MObject& parentOrOwner, MStatus* status) {
  auto fail = [&](MS::MStatusCode code) {
    if (status) *status = code;
    return MObject();
  };
  if (numVertices < 0 || vertexArray.length() != static_cast<unsigned int>(numVertices) || numPolygons < 0 ||
      polygonCounts.length() != static_cast<unsigned int>(numPolygons))
    return fail(MS::kInvalidParameter);
  auto g = std::make_shared<MeshGeometry>();
  for (const auto& p : vertexArray) g->points.insert(g->points.end(), {p.x, p.y, p.z});
  // Offset of the current face's first entry in polygonConnects: counts {4, 3} read entries 0-3,
  // then 4-6, and leave it at 7.
  size_t at = 0;
  for (int c : polygonCounts) {
    // The test for c < 3 comes first, so a negative count is refused before the cast to size_t
    // could turn it into a huge number.
    if (c < 3 || at + static_cast<size_t>(c) > polygonConnects.length()) return fail(MS::kInvalidParameter);
    std::vector<int> loop(polygonConnects.vec().begin() + static_cast<long>(at),
                          polygonConnects.vec().begin() + static_cast<long>(at + static_cast<size_t>(c)));
    for (int v : loop)
      if (v < 0 || v >= numVertices) return fail(MS::kInvalidParameter);
    if (reverseNormal) std::reverse(loop.begin(), loop.end());
    g->counts.push_back(c);
    g->connects.insert(g->connects.end(), loop.begin(), loop.end());
    at += static_cast<size_t>(c);
  }
  // Leftover indices are an error too: with counts {4, 3} a list of 8 entries is refused, as only
  // 7 are used.
  if (at != polygonConnects.length()) return fail(MS::kInvalidParameter);
  g->buildEdges(true);
  NodePtr parent = nodeOf(parentOrOwner);
  // A null parent is allowed; any other must be a live DAG node that is not itself a shape.
  if (!parentOrOwner.isNull() && (!parent || !parent->alive || !parent->type->isDag || parent->type->isShape))
    return fail(MS::kInvalidParameter);
  std::string error;
  NodePtr shape = createNode(host(), "subdiv", "subdivShape#", &error, parent);
  if (!shape) return fail(MS::kFailure);
  PlugRef cached;
  nodePlug(shape, "cached", cached);
  Datum d;
  d.obj = meshDataObject(std::move(g));
  writeDatum(host(), cached, d, nullptr);
  // The function set now works on the new shape, so the path of its former object is dropped.
  obj_ = MObject(shape);
  path_ = MDagPath();
  if (status) *status = MS::kSuccess;
  return parent ? obj_ : MObject(shape->parents.front().lock());
}

int MFnSubd::vertexBaseMeshCount(MStatus* status) const {
  MObject holder;
  // A missing mesh gives 0 with a failure status, an empty one 0 with success.
  const MeshGeometry* g = baseMesh(obj_, holder, status);
  return g ? static_cast<int>(g->vertexCount()) : 0;
}

int MFnSubd::polygonBaseMeshCount(MStatus* status) const {
  MObject holder;
  const MeshGeometry* g = baseMesh(obj_, holder, status);
  return g ? static_cast<int>(g->faceCount()) : 0;
}

// The unnamed arguments have no effect; depth alone sets the number of smoothing divisions.
MObject MFnSubd::tesselate(bool, int depth, int, const MObject& parentOrOwner, MStatus* status) {
  MObject holder;
  MStatus st;
  const MeshGeometry* g = baseMesh(obj_, holder, &st);
  NodePtr parent = nodeOf(parentOrOwner);
  if (!g || depth < 0 || depth > kMaxSmoothDivisions ||
      (!parentOrOwner.isNull() && (!parent || !parent->alive || !parent->type->isDag || parent->type->isShape))) {
    // A missing mesh is reported ahead of a bad depth or parent.
    if (status) *status = g ? MS::kInvalidParameter : st;
    return MObject();
  }
  SmoothOptions options;
  options.divisions = depth;
  std::string error;
  NodePtr shape = createMeshShape(host(), smoothMesh(*g, options), parent, "polySurfaceShape#", &error);
  if (!shape) {
    if (status) *status = MS::kFailure;
    return MObject();
  }
  if (status) *status = MS::kSuccess;
  return parent ? MObject(shape) : MObject(shape->parents.front().lock());
}
