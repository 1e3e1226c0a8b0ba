#include <maya/MFnMesh.h>

#include <maya/MFloatPoint.h>
#include <maya/MPoint.h>

#include "internal/Graph.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

PlugRef outMesh(const MObject& node) {
  PlugRef r;
  NodePtr n = nodeOf(node);
  if (n && n->alive) nodePlug(n, "outMesh", r);
  return r;
}

// The mesh data of a mesh node (or a mesh data object).
std::shared_ptr<DataObject> geometry(const MObject& o) {
  if (o.hasFn(MFn::kMeshData)) return std::static_pointer_cast<DataObject>(o.data());
  PlugRef r = outMesh(o);
  if (!r.attr) return nullptr;
  Datum d = readDatum(host(), r);
  if (!d.obj.hasFn(MFn::kMeshData)) return nullptr;
  return std::static_pointer_cast<DataObject>(d.obj.data());
}

MMatrix worldOf(const MFnMesh& fn, MSpace::Space space) {
  return space == MSpace::kWorld ? fn.dagPath().inclusiveMatrix() : MMatrix();
}

}  // namespace

MFnMesh::MFnMesh(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MFnMesh::MFnMesh(const MDagPath& path, MStatus* status) {
  MStatus s = MFnDagNode::setObject(path);
  if (status) *status = s;
}

bool MFnMesh::compatible(const MObject& object) const { return object.hasFn(MFn::kMesh) || object.hasFn(MFn::kMeshData); }

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, const MObject& parentOrOwner,
                        MStatus* status) {
  auto fail = [&]() {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  };
  if (numVertices < 0 || numPolygons < 0 || vertexArray.length() != static_cast<unsigned int>(numVertices) ||
      polygonCounts.length() != static_cast<unsigned int>(numPolygons))
    return fail();
  unsigned int corners = 0;
  for (int c : polygonCounts) {
    if (c < 3) return fail();
    corners += static_cast<unsigned int>(c);
  }
  if (corners != polygonConnects.length()) return fail();
  for (int v : polygonConnects)
    if (v < 0 || v >= numVertices) return fail();
  auto data = std::make_shared<DataObject>();
  data->kind = MFn::kMeshData;
  for (const auto& p : vertexArray) data->nums.insert(data->nums.end(), {p.x, p.y, p.z});
  data->counts = polygonCounts.vec();
  data->connects = polygonConnects.vec();
  MStatus s;
  MFnDagNode dag;
  MObject made = dag.create("mesh", "polySurfaceShape#", parentOrOwner, &s);
  if (!s) return fail();
  // Without a parent the new transform came back: the shape is below it.
  NodePtr shape = nodeOf(made);
  if (!shape->type->isShape) shape = shape->children.back();
  Datum d;
  d.obj = MObject(data);
  writeDatum(host(), outMesh(MObject(shape)), d, nullptr);
  obj_ = MObject(shape);
  path_ = MDagPath();
  if (status) *status = MS::kSuccess;
  return parentOrOwner.isNull() ? made : obj_;
}

int MFnMesh::numVertices(MStatus* status) const {
  auto g = geometry(obj_);
  if (status) *status = g ? MS::kSuccess : MS::kFailure;
  return g ? static_cast<int>(g->nums.size() / 3) : 0;
}

int MFnMesh::numPolygons(MStatus* status) const {
  auto g = geometry(obj_);
  if (status) *status = g ? MS::kSuccess : MS::kFailure;
  return g ? static_cast<int>(g->counts.size()) : 0;
}

int MFnMesh::numFaceVertices(MStatus* status) const {
  auto g = geometry(obj_);
  if (status) *status = g ? MS::kSuccess : MS::kFailure;
  return g ? static_cast<int>(g->connects.size()) : 0;
}

int MFnMesh::polygonVertexCount(int polygonId, MStatus* status) const {
  auto g = geometry(obj_);
  bool ok = g && polygonId >= 0 && static_cast<size_t>(polygonId) < g->counts.size();
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok ? g->counts[static_cast<size_t>(polygonId)] : 0;
}

MStatus MFnMesh::getPoints(MFloatPointArray& points, MSpace::Space space) const {
  points.clear();
  MPointArray p;
  MStatus s = getPoints(p, space);
  for (const auto& x : p) points.append(MFloatPoint(x));
  return s;
}

MStatus MFnMesh::getPoints(MPointArray& points, MSpace::Space space) const {
  points.clear();
  auto g = geometry(obj_);
  if (!g) return MS::kFailure;
  MMatrix m = worldOf(*this, space);
  for (size_t i = 0; i + 2 < g->nums.size(); i += 3) points.append(MPoint(g->nums[i], g->nums[i + 1], g->nums[i + 2]) * m);
  return MS::kSuccess;
}

MStatus MFnMesh::getPoint(int vertexId, MPoint& point, MSpace::Space space) const {
  auto g = geometry(obj_);
  if (!g || vertexId < 0 || static_cast<size_t>(vertexId) * 3 + 2 >= g->nums.size()) return MS::kInvalidParameter;
  size_t i = static_cast<size_t>(vertexId) * 3;
  point = MPoint(g->nums[i], g->nums[i + 1], g->nums[i + 2]) * worldOf(*this, space);
  return MS::kSuccess;
}

MStatus MFnMesh::setPoints(const MFloatPointArray& points, MSpace::Space space) {
  auto g = geometry(obj_);
  if (!g || points.length() * 3 != g->nums.size()) return MS::kInvalidParameter;
  MMatrix inv = worldOf(*this, space).inverse();
  g->nums.clear();
  for (const auto& p : points) {
    MPoint q = MPoint(p) * inv;
    g->nums.insert(g->nums.end(), {q.x, q.y, q.z});
  }
  return MS::kSuccess;
}

MStatus MFnMesh::getPolygonVertices(int polygonId, MIntArray& vertexList) const {
  vertexList.clear();
  auto g = geometry(obj_);
  if (!g || polygonId < 0 || static_cast<size_t>(polygonId) >= g->counts.size()) return MS::kInvalidParameter;
  size_t start = 0;
  for (int i = 0; i < polygonId; ++i) start += static_cast<size_t>(g->counts[static_cast<size_t>(i)]);
  for (int k = 0; k < g->counts[static_cast<size_t>(polygonId)]; ++k) vertexList.append(g->connects[start + static_cast<size_t>(k)]);
  return MS::kSuccess;
}

MStatus MFnMesh::getVertices(MIntArray& vertexCount, MIntArray& vertexList) const {
  auto g = geometry(obj_);
  if (!g) return MS::kFailure;
  vertexCount = MIntArray(g->counts.data(), static_cast<unsigned int>(g->counts.size()));
  vertexList = MIntArray(g->connects.data(), static_cast<unsigned int>(g->connects.size()));
  return MS::kSuccess;
}
