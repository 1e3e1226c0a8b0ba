/*
 * Implements the mesh function set: counts, points, topology, normals, UV sets, triangles and
 * smoothing over a MeshGeometry. Readers get the geometry from geometry(), which caches it until
 * the graph, the frame or the held node changes. Editors run a lambda on a copy through
 * editMesh(), which installs the copy if the lambda succeeds, and then call forgetGeometry() so
 * the next read fetches the new data. Per-corner data such as normal ids and UV ids run parallel
 * to connects, with faceStarts() giving where a polygon begins. Tests can make chosen queries fail
 * through a shared fault list behind a lock.
 */
#include <maya/MFnMesh.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MMeshSmoothOptions.h>
#include <maya/MPoint.h>
#include <mayahost/Testing.h>

#include "internal/Graph.h"
#include "internal/MeshData.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

// ---- Query faults (tests) ------------------------------------------------------------------

namespace {

// One planned failure for a query method. The two counters are used up as calls come in, and times
// ends at -1 once the entry is spent, since 0 already means without end. Spent entries stay in the
// list until it is cleared.
struct QueryFault {
  std::string method;
  int skip = 0;      // calls to let through first
  int times = 1;     // calls that fail (0: every one from then on)
  bool foreignVertex = false;
};

// faultLock guards faults and its counters. anyFault is read without the lock, so queries pay for
// one atomic load when no fault is planned.
std::mutex faultLock;
std::vector<QueryFault> faults;
std::atomic<bool> anyFault{false};

enum class Fault { None, Fail, Foreign };

// Entries are tried in the order they were added. One that is still skipping counts the call down
// and lets the next entry look at it; one that fires ends the search, so later entries don't count
// that call. With skip 2 and times 2, calls 1 and 2 pass, 3 and 4 fail, and from 5 on the entry is
// ignored.
Fault faultSlow(const char* method) {
  std::lock_guard<std::mutex> lock(faultLock);
  for (QueryFault& f : faults) {
    if (f.method != method) continue;
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    if (f.times == 0) return f.foreignVertex ? Fault::Foreign : Fault::Fail;
    if (f.times < 0) continue;
    if (--f.times == 0) f.times = -1;  // spent
    return f.foreignVertex ? Fault::Foreign : Fault::Fail;
  }
  return Fault::None;
}

// Whether this call of the method is one a test asked to go wrong.
inline Fault faultOf(const char* method) {
  // Relaxed order is enough, because the flag carries no data: the list itself is read under the
  // lock.
  return anyFault.load(std::memory_order_relaxed) ? faultSlow(method) : Fault::None;
}

}  // namespace

namespace mayahost {
namespace testing {

void failMeshQuery(const char* method, int nth, int times, bool foreignVertex) {
  std::lock_guard<std::mutex> lock(faultLock);
  QueryFault f;
  f.method = method;
  // nth counts from 1, so the third call means two skipped; 0 and below behave like 1.
  f.skip = nth > 1 ? nth - 1 : 0;
  f.times = times;
  f.foreignVertex = foreignVertex;
  faults.push_back(f);
  anyFault = true;
}

void clearMeshQueryFaults() {
  std::lock_guard<std::mutex> lock(faultLock);
  faults.clear();
  anyFault = false;
}

}  // namespace testing
}  // namespace mayahost

// ---- Reading the mesh ------------------------------------------------------------------------

namespace {

PlugRef plugOfNode(const MObject& node, const char* name) {
  PlugRef r;
  NodePtr n = nodeOf(node);
  if (n && n->alive) nodePlug(n, name, r);
  return r;
}

// The mesh data of a mesh node (or a mesh data object itself).
MObject readMeshData(const MObject& o) {
  // Mesh data is its own source; a node is read through its outMesh plug, which can make the graph
  // compute. A handle that leads to no such plug, or a value that isn't mesh data, gives a null
  // object.
  if (o.hasFn(MFn::kMeshData)) return o;
  PlugRef r = plugOfNode(o, "outMesh");
  if (!r.attr) return MObject();
  Datum d = readDatum(host(), r);
  return d.obj.hasFn(MFn::kMeshData) ? d.obj : MObject();
}

const MeshGeometry* asGeometry(const void* g) { return static_cast<const MeshGeometry*>(g); }

MStatus fail(MS::MStatusCode code = MS::kInvalidParameter) { return MStatus(code); }

// A null pointer stands for the current set: it becomes the empty string, the same argument
// currentUVSetName() passes to uvSet(). The string is static because a reference to it is
// returned.
const std::string& uvSetNameOf(const MString* uvSet) {
  static const std::string current;
  return uvSet ? uvSet->str() : current;
}

// Spaces other than kWorld get the identity, so their values are handled as object space. The
// world matrix comes from the DAG path the function set holds.
MMatrix worldOf(const MFnMesh& fn, MSpace::Space space) {
  return space == MSpace::kWorld ? fn.dagPath().inclusiveMatrix() : MMatrix();
}

// A normal (a direction) into the space: by the inverse transpose of the
// matrix, normalised again.
MVector normalInto(const MVector& n, const MMatrix& m, bool world) {
  if (!world) return n;
  // The plain matrix would tilt normals under uneven scale. With x scaled by 2, the direction (1,
  // 1, 0) becomes (0.5, 1, 0) by the inverse transpose and about (0.447, 0.894, 0) once
  // normalised. A zero vector is returned as it is, with no division.
  MVector v = n * m.inverse().transpose();
  const double length = v.length();
  return length > 0 ? v / length : v;
}

}  // namespace

MFnMesh::MFnMesh(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MFnMesh::MFnMesh(const MDagPath& path, MStatus* status) {
  MStatus s = setObject(path);
  if (status) *status = s;
}

MStatus MFnMesh::setObject(const MObject& object) {
  // The cache goes first, so no pointer from the former object is left behind even if the new one
  // is refused.
  forgetGeometry();
  return MFnDagNode::setObject(object);
}

MStatus MFnMesh::setObject(const MDagPath& path) {
  forgetGeometry();
  return MFnDagNode::setObject(path);
}

bool MFnMesh::compatible(const MObject& object) const {
  return object.hasFn(MFn::kMesh) || object.hasFn(MFn::kMeshData);
}

// Returns the mesh through a cache keyed by the graph's edit counter, the evaluation frame and the
// address of the held node; a change in one of them triggers a new read. The pointer is valid
// until the next reread or forgetGeometry(), so callers mustn't keep it across an edit. A failed
// read is cached too: the null result stays until a key changes or the cache is dropped.
const void* MFnMesh::geometry(MStatus* status) const {
  Host& h = host();
  const double frame = h.evaluationFrame();
  const void* node = obj_.data().get();
  if (__builtin_expect(cachedStamp_ != h.graphEdits.load(std::memory_order_relaxed) || cachedFrame_ != frame ||
                           cachedNode_ != node,
                       0)) {
    // cachedData_ holds the object the raw geometry pointer was taken from, so the two are
    // replaced together.
    cachedData_ = readMeshData(obj_);
    cachedGeometry_ = meshGeometryOf(cachedData_);
    // Taken after the read: what the read computes does not make it stale.
    cachedStamp_ = h.graphEdits.load();
    cachedFrame_ = frame;
    cachedNode_ = node;
  }
  if (status) *status = cachedGeometry_ ? MS::kSuccess : MS::kFailure;
  return cachedGeometry_;
}

// ---- Creation ------------------------------------------------------------------------------

namespace {

bool validTopology(int numVertices, int numPolygons, unsigned int points, const MIntArray& counts,
                   const MIntArray& connects) {
  // The signs are tested first, because -1 cast to unsigned would turn into a huge count.
  if (numVertices < 0 || numPolygons < 0 || points != static_cast<unsigned int>(numVertices) ||
      counts.length() != static_cast<unsigned int>(numPolygons))
    return false;
  // Wider than int so that the sum of large counts can't wrap. A quad and a triangle, counts {4,
  // 3}, need exactly 7 entries in connects; zero vertices with zero polygons pass as an empty
  // mesh.
  unsigned long long corners = 0;
  for (int c : counts) {
    if (c < 3) return false;
    corners += static_cast<unsigned int>(c);
  }
  if (corners != connects.length()) return false;
  for (int v : connects)
    if (v < 0 || v >= numVertices) return false;
  return true;
}

// The return value depends on the parent: under a given transform it is the new shape, while with
// a null parent it is the transform above the shape. shapeOut gets the shape in both cases and
// stays untouched on failure.
MObject createShape(const MObject& parentOrOwner, std::shared_ptr<MeshGeometry> g, MObject& shapeOut, MStatus* status) {
  NodePtr parent = nodeOf(parentOrOwner);
  if (!parentOrOwner.isNull() && (!parent || !parent->alive || !parent->type->isDag || parent->type->isShape)) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  std::string error;
  NodePtr shape = createMeshShape(host(), std::move(g), parent, "polySurfaceShape#", &error);
  if (!shape) {
    if (status) *status = MS::kFailure;
    return MObject();
  }
  shapeOut = MObject(shape);
  if (status) *status = MS::kSuccess;
  return parent ? shapeOut : MObject(shape->parents.front().lock());
}

}  // namespace

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, const MObject& parentOrOwner,
                        MStatus* status) {
  return create(numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects, MFloatArray(), MFloatArray(),
                parentOrOwner, status);
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, const MFloatArray& uArray,
                        const MFloatArray& vArray, const MObject& parentOrOwner, MStatus* status) {
  if (!validTopology(numVertices, numPolygons, vertexArray.length(), polygonCounts, polygonConnects) ||
      uArray.length() != vArray.length()) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  auto g = std::make_shared<MeshGeometry>();
  g->points.reserve(3 * vertexArray.length());
  // Points are stored flat, so vertex i starts at 3 * i. The w of the input is dropped.
  for (const auto& p : vertexArray) g->points.insert(g->points.end(), {p.x, p.y, p.z});
  g->counts = polygonCounts.vec();
  g->connects = polygonConnects.vec();
  g->buildEdges(false);
  if (uArray.length() > 0) {
    MeshUvSet set;
    set.name = "map1";
    set.u = uArray.vec();
    set.v = vArray.vec();
    // The UVs exist but no corner refers to them yet: -1 marks a corner without UV until
    // assignUVs() or assignUV() fills it in.
    set.faceVertexUvs.assign(g->connects.size(), -1);
    g->uvSets.push_back(std::move(set));
  }
  MObject shape;
  MObject result = createShape(parentOrOwner, std::move(g), shape, status);
  if (!shape.isNull()) {
    // The function set moves to the new shape. The old path and cache belong to what it held
    // before, so both are reset.
    obj_ = shape;
    path_ = MDagPath();
    forgetGeometry();
  }
  return result;
}

// ---- Counts and points -------------------------------------------------------------------------

int MFnMesh::numVertices(MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry(status));
  return g ? static_cast<int>(g->vertexCount()) : 0;
}

int MFnMesh::numPolygons(MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry(status));
  return g ? static_cast<int>(g->faceCount()) : 0;
}

int MFnMesh::numFaceVertices(MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry(status));
  // Counts polygon corners, so a cube gives 24 here against 8 in numVertices().
  return g ? static_cast<int>(g->connects.size()) : 0;
}

int MFnMesh::numEdges(MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry(status));
  return g ? static_cast<int>(g->edges.size()) : 0;
}

int MFnMesh::numNormals(MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry(status));
  // These are the entries that normal ids point into, three numbers apiece, so the count can
  // differ from the number of vertices or corners.
  return g ? static_cast<int>(g->derivedNormals().xyz.size() / 3) : 0;
}

int MFnMesh::polygonVertexCount(int polygonId, MStatus* status) const {
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  // faultOf() comes last so that calls with a bad polygon id don't use up a planned fault.
  const bool ok = g && polygonId >= 0 && static_cast<size_t>(polygonId) < g->counts.size() &&
                  faultOf("polygonVertexCount") == Fault::None;
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok ? g->counts[static_cast<size_t>(polygonId)] : 0;
}

MStatus MFnMesh::getPoints(MFloatPointArray& points, MSpace::Space space) const {
  points.clear();
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) return s;
  const MMatrix m = worldOf(*this, space);
  const bool world = space == MSpace::kWorld;
  std::vector<MFloatPoint>& out = points.vec();
  out.reserve(g->vertexCount());
  for (size_t i = 0; i + 2 < g->points.size(); i += 3) {
    MPoint p(g->points[i], g->points[i + 1], g->points[i + 2]);
    out.emplace_back(world ? p * m : p);
  }
  return MS::kSuccess;
}

MStatus MFnMesh::getPoints(MPointArray& points, MSpace::Space space) const {
  points.clear();
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) return s;
  const MMatrix m = worldOf(*this, space);
  const bool world = space == MSpace::kWorld;
  std::vector<MPoint>& out = points.vec();
  out.reserve(g->vertexCount());
  for (size_t i = 0; i + 2 < g->points.size(); i += 3) {
    MPoint p(g->points[i], g->points[i + 1], g->points[i + 2]);
    out.push_back(world ? p * m : p);
  }
  return MS::kSuccess;
}

MStatus MFnMesh::getPoint(int vertexId, MPoint& point, MSpace::Space space) const {
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || vertexId < 0 || static_cast<size_t>(vertexId) >= g->vertexCount()) return fail();
  const size_t i = 3 * static_cast<size_t>(vertexId);
  point = MPoint(g->points[i], g->points[i + 1], g->points[i + 2]) * worldOf(*this, space);
  return MS::kSuccess;
}

namespace {

// Applies an edit to a copy of the shape's mesh and makes the copy the
// shape's own mesh. A mesh fed by another node, or an edit that refuses,
// fails and leaves the mesh as it was.
template <class Edit>
MStatus editMesh(const MObject& shape, const void* current, Edit&& edit) {
  NodePtr n = nodeOf(shape);
  if (!n || !n->alive || !current) return MS::kFailure;
  // The edit works on a copy because current is the cached geometry that readers still see; a
  // refused edit just drops the copy.
  auto copy = std::make_shared<MeshGeometry>(*asGeometry(current));
  MStatus s = edit(*copy);
  if (!s) return s;
  if (!setShapeGeometry(host(), n, std::move(copy))) return MS::kFailure;
  return MS::kSuccess;
}

}  // namespace

MStatus MFnMesh::setPoints(const MFloatPointArray& points, MSpace::Space space) {
  MPointArray p;
  for (const auto& x : points) p.append(MPoint(x));
  return setPoints(p, space);
}

MStatus MFnMesh::setPoints(const MPointArray& points, MSpace::Space space) {
  // World positions are brought back to object space, in which points are stored; the matrix is
  // taken once, before the edit.
  const MMatrix inverse = worldOf(*this, space).inverse();
  const bool world = space == MSpace::kWorld;
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    // The count has to match exactly, since connects and edges refer to vertices by number and are
    // not touched here.
    if (points.length() != g.vertexCount()) return MS::kInvalidParameter;
    for (unsigned int i = 0; i < points.length(); ++i) {
      const MPoint q = world ? points[i] * inverse : points[i];
      g.points[3 * i] = q.x;
      g.points[3 * i + 1] = q.y;
      g.points[3 * i + 2] = q.z;
    }
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

// ---- Topology ----------------------------------------------------------------------------------

MStatus MFnMesh::getPolygonVertices(int polygonId, MIntArray& vertexList) const {
  vertexList.clear();
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || polygonId < 0 || static_cast<size_t>(polygonId) >= g->counts.size()) return fail();
  if (faultOf("getPolygonVertices") != Fault::None) return fail(MS::kFailure);
  // starts holds where each polygon begins in connects. For counts {4, 3} polygon 1 begins at 4
  // and takes entries 4 to 6.
  const std::vector<int>& starts = g->faceStarts();
  const int* first = g->connects.data() + starts[static_cast<size_t>(polygonId)];
  vertexList.vec().assign(first, first + g->counts[static_cast<size_t>(polygonId)]);
  return MS::kSuccess;
}

MStatus MFnMesh::getVertices(MIntArray& vertexCount, MIntArray& vertexList) const {
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) return s;
  vertexCount.vec() = g->counts;
  vertexList.vec() = g->connects;
  return MS::kSuccess;
}

MStatus MFnMesh::getEdgeVertices(int edgeId, int vertexList[2]) const {
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || edgeId < 0 || static_cast<size_t>(edgeId) >= g->edges.size()) return fail();
  // An edge holds its two vertices in slots 0 and 1 and the smooth flag in slot 2, which
  // isEdgeSmooth() and setEdgeSmoothing() use.
  vertexList[0] = g->edges[static_cast<size_t>(edgeId)][0];
  vertexList[1] = g->edges[static_cast<size_t>(edgeId)][1];
  return MS::kSuccess;
}

bool MFnMesh::isEdgeSmooth(int edgeId, MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry());
  const bool ok = g && edgeId >= 0 && static_cast<size_t>(edgeId) < g->edges.size();
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok && g->edges[static_cast<size_t>(edgeId)][2] != 0;
}

MStatus MFnMesh::setEdgeSmoothing(int edgeId, bool smooth) {
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    if (edgeId < 0 || static_cast<size_t>(edgeId) >= g.edges.size()) return MS::kInvalidParameter;
    g.edges[static_cast<size_t>(edgeId)][2] = smooth ? 1 : 0;
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

// ---- Normals -------------------------------------------------------------------------------------

MStatus MFnMesh::getNormals(MFloatVectorArray& normals, MSpace::Space space) const {
  normals.clear();
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) return s;
  const MeshNormals& n = g->derivedNormals();
  const bool world = space == MSpace::kWorld;
  const MMatrix m = worldOf(*this, space);
  std::vector<MFloatVector>& out = normals.vec();
  out.reserve(n.xyz.size() / 3);
  for (size_t i = 0; i + 2 < n.xyz.size(); i += 3) {
    if (!world) {
      out.emplace_back(n.xyz[i], n.xyz[i + 1], n.xyz[i + 2]);
      continue;
    }
    const MVector v = normalInto(MVector(n.xyz[i], n.xyz[i + 1], n.xyz[i + 2]), m, true);
    out.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
  }
  return MS::kSuccess;
}

MStatus MFnMesh::getFaceNormalIds(int faceIndex, MIntArray& normals) const {
  normals.clear();
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || faceIndex < 0 || static_cast<size_t>(faceIndex) >= g->counts.size()) return fail();
  if (faultOf("getFaceNormalIds") != Fault::None) return fail(MS::kFailure);
  // Normal ids run parallel to connects, so the same start and count cut out one polygon.
  const int* first = g->derivedNormals().ids.data() + g->faceStarts()[static_cast<size_t>(faceIndex)];
  normals.vec().assign(first, first + g->counts[static_cast<size_t>(faceIndex)]);
  return MS::kSuccess;
}

MStatus MFnMesh::getNormalIds(MIntArray& normalIdCounts, MIntArray& normalIds) const {
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) return s;
  normalIdCounts.vec() = g->counts;
  normalIds.vec() = g->derivedNormals().ids;
  return MS::kSuccess;
}

MStatus MFnMesh::getFaceVertexNormal(int faceIndex, int vertexIndex, MVector& normal, MSpace::Space space) const {
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || faceIndex < 0 || static_cast<size_t>(faceIndex) >= g->counts.size()) return fail();
  const size_t start = static_cast<size_t>(g->faceStarts()[static_cast<size_t>(faceIndex)]);
  const MeshNormals& n = g->derivedNormals();
  for (int k = 0; k < g->counts[static_cast<size_t>(faceIndex)]; ++k) {
    // vertexIndex is a vertex id of the mesh, not a position within the polygon, so the corners
    // are searched for it; the first match wins. assignUV() and getPolygonUV() use the same name
    // for a position.
    if (g->connects[start + static_cast<size_t>(k)] != vertexIndex) continue;
    const size_t id = static_cast<size_t>(n.ids[start + static_cast<size_t>(k)]);
    normal = normalInto(MVector(n.xyz[3 * id], n.xyz[3 * id + 1], n.xyz[3 * id + 2]), worldOf(*this, space),
                        space == MSpace::kWorld);
    return MS::kSuccess;
  }
  return fail();
}

// Sums Newell's terms over the edges, which also works for concave or slightly bent polygons. For
// the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) the z terms are 0, 0, 2, 0 and x and y stay
// 0, so the sum (0, 0, 2) becomes (0, 0, 1). A polygon without area yields a zero vector and still
// kSuccess.
MStatus MFnMesh::getPolygonNormal(int polygonId, MVector& normal, MSpace::Space space) const {
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || polygonId < 0 || static_cast<size_t>(polygonId) >= g->counts.size()) return fail();
  const size_t start = static_cast<size_t>(g->faceStarts()[static_cast<size_t>(polygonId)]);
  const int n = g->counts[static_cast<size_t>(polygonId)];
  MVector sum(0, 0, 0);
  for (int k = 0; k < n; ++k) {
    const double* p = &g->points[3 * static_cast<size_t>(g->connects[start + static_cast<size_t>(k)])];
    const double* q = &g->points[3 * static_cast<size_t>(g->connects[start + static_cast<size_t>((k + 1) % n)])];
    sum.x += (p[1] - q[1]) * (p[2] + q[2]);
    sum.y += (p[2] - q[2]) * (p[0] + q[0]);
    sum.z += (p[0] - q[0]) * (p[1] + q[1]);
  }
  const double length = sum.length();
  normal = normalInto(length > 0 ? sum / length : sum, worldOf(*this, space), space == MSpace::kWorld);
  return MS::kSuccess;
}

MStatus MFnMesh::setFaceVertexNormal(const MVector& normal, int faceId, int vertexId, MSpace::Space space,
                                     MDGModifier*) {
  MVector n = normal;
  // Going back to object space means applying the inverse matrix the way normalInto() applies a
  // matrix, which undoes the step in getFaceVertexNormal(). This branch also normalises; an
  // object-space normal is stored at the length given.
  if (space == MSpace::kWorld) n = normalInto(normal, worldOf(*this, space).inverse(), true);
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    if (faceId < 0 || static_cast<size_t>(faceId) >= g.counts.size()) return MS::kInvalidParameter;
    const size_t start = static_cast<size_t>(g.faceStarts()[static_cast<size_t>(faceId)]);
    for (int k = 0; k < g.counts[static_cast<size_t>(faceId)]; ++k) {
      if (g.connects[start + static_cast<size_t>(k)] != vertexId) continue;
      // Explicit normals take three floats per corner. The first one set on a mesh sizes the array
      // and fills the other corners with 1e20, so later edits of other corners find the array
      // ready.
      if (g.normals.size() != 3 * g.connects.size()) g.normals.assign(3 * g.connects.size(), 1e20f);
      const size_t fv = start + static_cast<size_t>(k);
      g.normals[3 * fv] = static_cast<float>(n.x);
      g.normals[3 * fv + 1] = static_cast<float>(n.y);
      g.normals[3 * fv + 2] = static_cast<float>(n.z);
      return MS::kSuccess;
    }
    return MS::kInvalidParameter;
  });
  forgetGeometry();
  return s;
}

// ---- UV sets ---------------------------------------------------------------------------------------

int MFnMesh::numUVSets(MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry(status));
  return g ? static_cast<int>(g->uvSets.size()) : 0;
}

MStatus MFnMesh::getUVSetNames(MStringArray& setNames) const {
  setNames.clear();
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) return s;
  for (const MeshUvSet& set : g->uvSets) setNames.append(MString(set.name.c_str()));
  return MS::kSuccess;
}

MString MFnMesh::currentUVSetName(MStatus* status, int) const {
  const MeshGeometry* g = asGeometry(geometry(status));
  const MeshUvSet* set = g ? g->uvSet(std::string()) : nullptr;
  return set ? MString(set->name.c_str()) : MString();
}

MStatus MFnMesh::setCurrentUVSetName(const MString& name, MDGModifier*, MIntArray*) {
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    // The empty name is refused explicitly, since uvSet() takes it as a request for the current
    // set.
    if (name.length() == 0 || !g.uvSet(name.str())) return MS::kInvalidParameter;
    g.currentUvSet = name.str();
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

MStatus MFnMesh::createUVSet(MString& uvSetName, MDGModifier* modifier, const MIntArray* instances) {
  MStatus s;
  // The argument is both request and answer: it receives the name really used, or an empty string
  // when the edit fails.
  uvSetName = createUVSetWithName(uvSetName, modifier, instances, &s);
  return s;
}

MString MFnMesh::createUVSetWithName(const MString& uvSetName, MDGModifier*, const MIntArray*, MStatus* status) {
  std::string made;
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    const std::string base = uvSetName.length() ? uvSetName.str() : std::string("uvSet");
    made = base;
    // A taken name gets a number appended to the full base: if map1 exists, the request map1 tries
    // map11, then map12.
    for (int k = 1; g.uvSet(made); ++k) made = base + std::to_string(k);
    MeshUvSet set;
    set.name = made;
    set.faceVertexUvs.assign(g.connects.size(), -1);
    g.uvSets.push_back(std::move(set));
    return MS::kSuccess;
  });
  forgetGeometry();
  if (status) *status = s;
  return s ? MString(made.c_str()) : MString();
}

MStatus MFnMesh::deleteUVSet(const MString& name, MDGModifier*, MIntArray*) {
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    // Compares names directly rather than through uvSet(), so an empty name isn't taken as the
    // current set and deleted.
    auto it = std::find_if(g.uvSets.begin(), g.uvSets.end(), [&](const MeshUvSet& set) { return set.name == name.str(); });
    if (it == g.uvSets.end()) return MS::kInvalidParameter;
    g.uvSets.erase(it);
    if (g.currentUvSet == name.str()) g.currentUvSet.clear();
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

int MFnMesh::numUVs(MStatus* status) const { return numUVs(MString(), status); }

int MFnMesh::numUVs(const MString& uvSet, MStatus* status) const {
  const MeshGeometry* g = asGeometry(geometry());
  const MeshUvSet* set = g ? g->uvSet(uvSet.str()) : nullptr;
  // A mesh with no sets at all counts 0 UVs with success; an unknown name on a mesh that has sets
  // is an error.
  if (status) *status = set || (g && g->uvSets.empty()) ? MS::kSuccess : MS::kInvalidParameter;
  return set ? static_cast<int>(set->u.size()) : 0;
}

MStatus MFnMesh::getUVs(MFloatArray& uArray, MFloatArray& vArray, const MString* uvSet) const {
  uArray.clear();
  vArray.clear();
  const MeshGeometry* g = asGeometry(geometry());
  const MeshUvSet* set = g ? g->uvSet(uvSetNameOf(uvSet)) : nullptr;
  if (!set) return fail();
  uArray.vec() = set->u;
  vArray.vec() = set->v;
  return MS::kSuccess;
}

MStatus MFnMesh::setUVs(const MFloatArray& uArray, const MFloatArray& vArray, const MString* uvSet) {
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    if (uArray.length() != vArray.length()) return MS::kInvalidParameter;
    // Every mesh has its first set, "map1", once it has UVs.
    if (g.uvSets.empty() && (uvSetNameOf(uvSet).empty() || uvSetNameOf(uvSet) == "map1")) {
      MeshUvSet first;
      first.name = "map1";
      first.faceVertexUvs.assign(g.connects.size(), -1);
      g.uvSets.push_back(std::move(first));
    }
    MeshUvSet* set = g.uvSet(uvSetNameOf(uvSet));
    if (!set) return MS::kInvalidParameter;
    // The whole list is replaced while corner assignments stay. With 4 new UVs, corner ids {0, 3,
    // 5} become {0, 3, -1} in the loop below.
    set->u = uArray.vec();
    set->v = vArray.vec();
    // Face-vertices that named UVs the set no longer has lose them.
    for (int& id : set->faceVertexUvs)
      if (id >= static_cast<int>(set->u.size())) id = -1;
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

// Lists UV ids polygon by polygon in the form assignUVs() takes. A polygon counts its corners if
// all of them have a UV, else 0 with no ids: for counts {4, 3} with one corner of the triangle
// unassigned, uvCounts is {4, 0} and uvIds has 4 entries.
MStatus MFnMesh::getAssignedUVs(MIntArray& uvCounts, MIntArray& uvIds, const MString* uvSet) const {
  uvCounts.clear();
  uvIds.clear();
  const MeshGeometry* g = asGeometry(geometry());
  const MeshUvSet* set = g ? g->uvSet(uvSetNameOf(uvSet)) : nullptr;
  if (!set) return fail();
  const std::vector<int>& starts = g->faceStarts();
  for (size_t f = 0; f < g->counts.size(); ++f) {
    const int n = g->counts[f];
    bool all = true;
    for (int k = 0; k < n && all; ++k) all = set->faceVertexUvs[static_cast<size_t>(starts[f] + k)] >= 0;
    uvCounts.append(all ? n : 0);
    if (all)
      for (int k = 0; k < n; ++k) uvIds.append(set->faceVertexUvs[static_cast<size_t>(starts[f] + k)]);
  }
  return MS::kSuccess;
}

MStatus MFnMesh::assignUVs(const MIntArray& uvCounts, const MIntArray& uvIds, const MString* uvSet) {
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    MeshUvSet* set = g.uvSet(uvSetNameOf(uvSet));
    if (!set || uvCounts.length() != g.counts.size()) return MS::kInvalidParameter;
    // Built aside from an all -1 start, so polygons with count 0 lose what they had. The list
    // replaces the former assignment as a whole, not by merging.
    std::vector<int> assigned(g.connects.size(), -1);
    const std::vector<int>& starts = g.faceStarts();
    unsigned int next = 0;
    for (size_t f = 0; f < g.counts.size(); ++f) {
      const int count = uvCounts[static_cast<unsigned int>(f)];
      if (count == 0) continue;
      // A polygon is assigned in full or not at all, and the ids it needs must be there before
      // they are read.
      if (count != g.counts[f] || next + static_cast<unsigned int>(count) > uvIds.length()) return MS::kInvalidParameter;
      for (int k = 0; k < count; ++k, ++next) {
        const int id = uvIds[next];
        if (id < 0 || static_cast<size_t>(id) >= set->u.size()) return MS::kInvalidParameter;
        assigned[static_cast<size_t>(starts[f] + k)] = id;
      }
    }
    if (next != uvIds.length()) return MS::kInvalidParameter;
    set->faceVertexUvs = std::move(assigned);
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

MStatus MFnMesh::assignUV(int polygonId, int vertexIndex, int uvId, const MString* uvSet) {
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    MeshUvSet* set = g.uvSet(uvSetNameOf(uvSet));
    if (!set || polygonId < 0 || static_cast<size_t>(polygonId) >= g.counts.size() || vertexIndex < 0 ||
        vertexIndex >= g.counts[static_cast<size_t>(polygonId)] || uvId < 0 ||
        static_cast<size_t>(uvId) >= set->u.size())
      return MS::kInvalidParameter;
    // vertexIndex is the position within the polygon. With counts {4, 3}, polygon 1 and position 2
    // lead to slot 4 + 2 = 6.
    set->faceVertexUvs[static_cast<size_t>(g.faceStarts()[static_cast<size_t>(polygonId)] + vertexIndex)] = uvId;
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

MStatus MFnMesh::clearUVs(const MString* uvSet) {
  MStatus s = editMesh(obj_, geometry(), [&](MeshGeometry& g) -> MStatus {
    MeshUvSet* set = g.uvSet(uvSetNameOf(uvSet));
    if (!set) return MS::kInvalidParameter;
    set->u.clear();
    set->v.clear();
    // Corners must be reset with the UVs, or their ids would index empty arrays in getPolygonUV().
    // The set itself stays, under its name.
    std::fill(set->faceVertexUvs.begin(), set->faceVertexUvs.end(), -1);
    return MS::kSuccess;
  });
  forgetGeometry();
  return s;
}

MStatus MFnMesh::getPolygonUV(int polygonId, int vertexIndex, float& u, float& v, const MString* uvSet) const {
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || polygonId < 0 || static_cast<size_t>(polygonId) >= g->counts.size() || vertexIndex < 0 ||
      vertexIndex >= g->counts[static_cast<size_t>(polygonId)])
    return fail();
  const MeshUvSet* set = g->uvSet(uvSetNameOf(uvSet));
  if (!set) return fail();
  const int id = set->faceVertexUvs[static_cast<size_t>(g->faceStarts()[static_cast<size_t>(polygonId)] + vertexIndex)];
  // A corner without a UV gives kFailure, while bad indices or an unknown set give
  // kInvalidParameter. It is tested before faultOf(), so such a corner uses up no planned fault.
  if (id < 0 || faultOf("getPolygonUV") != Fault::None) return fail(MS::kFailure);  // no UV here in this set
  u = set->u[static_cast<size_t>(id)];
  v = set->v[static_cast<size_t>(id)];
  return MS::kSuccess;
}

MStatus MFnMesh::getPolygonUVid(int polygonId, int vertexIndex, int& uvId, const MString* uvSet) const {
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || polygonId < 0 || static_cast<size_t>(polygonId) >= g->counts.size() || vertexIndex < 0 ||
      vertexIndex >= g->counts[static_cast<size_t>(polygonId)])
    return fail();
  const MeshUvSet* set = g->uvSet(uvSetNameOf(uvSet));
  if (!set) return fail();
  const int id = set->faceVertexUvs[static_cast<size_t>(g->faceStarts()[static_cast<size_t>(polygonId)] + vertexIndex)];
  if (id < 0) return fail(MS::kFailure);  // this face-vertex has no UV in the set
  uvId = id;
  return MS::kSuccess;
}

// ---- Triangles -------------------------------------------------------------------------------------

MStatus MFnMesh::getPolygonTriangleVertices(int polygonId, int triangleId, int vertexList[3]) const {
  const MeshGeometry* g = asGeometry(geometry());
  if (!g || polygonId < 0 || static_cast<size_t>(polygonId) >= g->counts.size()) return fail();
  const MeshTriangles& t = g->triangles();
  const int first = t.start[static_cast<size_t>(polygonId)];
  // start has one entry more than there are polygons, so the next entry bounds this polygon's
  // triangles, the last polygon included.
  if (triangleId < 0 || first + triangleId >= t.start[static_cast<size_t>(polygonId) + 1]) return fail();
  const Fault fault = faultOf("getPolygonTriangleVertices");
  if (fault == Fault::Fail) return fail(MS::kFailure);
  const int* corners = &t.corners[3 * static_cast<size_t>(first + triangleId)];
  const int* loop = g->connects.data() + g->faceStarts()[static_cast<size_t>(polygonId)];
  // Triangle corners are positions in the polygon's loop, not vertex ids: with loop {7, 8, 9, 10},
  // corners {0, 2, 3} give vertices 7, 9, 10.
  for (int k = 0; k < 3; ++k) vertexList[k] = loop[corners[k]];
  // A vertex the polygon does not have: one more than any vertex of the mesh.
  if (fault == Fault::Foreign) vertexList[1] = static_cast<int>(g->vertexCount());
  return MS::kSuccess;
}

MStatus MFnMesh::getTriangles(MIntArray& triangleCounts, MIntArray& triangleVertices) const {
  triangleCounts.clear();
  triangleVertices.clear();
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) return s;
  const MeshTriangles& t = g->triangles();
  const std::vector<int>& starts = g->faceStarts();
  for (size_t f = 0; f < g->counts.size(); ++f) {
    triangleCounts.append(t.start[f + 1] - t.start[f]);
    for (int i = t.start[f]; i < t.start[f + 1]; ++i)
      for (int k = 0; k < 3; ++k)
        triangleVertices.append(g->connects[static_cast<size_t>(starts[f] + t.corners[3 * static_cast<size_t>(i) + static_cast<size_t>(k)])]);
  }
  return MS::kSuccess;
}

// ---- Smoothing -------------------------------------------------------------------------------------

namespace {

// The fallback covers a handle with no node as well as a node without the attribute, so smoothing
// can go on with default settings.
int intAttr(const NodePtr& n, const char* name, int fallback) {
  PlugRef r;
  if (!n || !nodePlug(n, name, r)) return fallback;
  return static_cast<int>(readDatum(host(), r).num);
}

}  // namespace

// Builds a new shape from smoothed data and leaves the source mesh as it is. Unlike create(), the
// function set stays on the source, as the new shape goes to a local variable; the return value
// follows createShape().
MObject MFnMesh::generateSmoothMesh(const MObject& parentOrOwner, MMeshSmoothOptions* options, MStatus* status) {
  MStatus s;
  const MeshGeometry* g = asGeometry(geometry(&s));
  if (!g) {
    if (status) *status = s;
    return MObject();
  }
  SmoothOptions o;
  if (options) {
    o.divisions = options->divisions();
    o.keepBorder = options->keepBorderEdge();
    o.keepHardEdges = options->keepHardEdge();
    o.smoothUvs = options->smoothUVs();
    o.propagateEdgeHardness = options->propEdgeHardness();
  } else {
    // The shape's smooth mesh preview: the preview level when it is used
    // for rendering, else the render level.
    NodePtr n = nodeOf(obj_);
    o.divisions = intAttr(n, "useSmoothPreviewForRender", 1) != 0 ? intAttr(n, "smoothLevel", 2)
                                                                  : intAttr(n, "renderSmoothLevel", 2);
    o.keepBorder = intAttr(n, "keepBorder", 1) != 0;
    o.keepHardEdges = intAttr(n, "keepHardEdge", 0) != 0;
    o.smoothUvs = intAttr(n, "smoothUVs", 1) != 0;
    o.propagateEdgeHardness = intAttr(n, "propagateEdgeHardness", 0) != 0;
  }
  // Checked here for both sources of settings; 0 divisions and kMaxSmoothDivisions itself pass.
  if (o.divisions < 0 || o.divisions > kMaxSmoothDivisions) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  MObject shape;
  return createShape(parentOrOwner, smoothMesh(*g, o), shape, status);
}
