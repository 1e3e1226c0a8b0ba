/*
 * Creates NURBS surface shapes, answers queries about them and turns them into polygon meshes.
 * Each geometry query goes through surfaceOf, which takes the geometry from a surface data object
 * or from a live shape node, and works on that result for the rest of the call. Creation runs the
 * other way: a geometry is built and validated, a shape node is made, and the geometry is written
 * to its cached plug. Tessellation also records its calling thread in a mutex-guarded variable
 * that a testing hook reads.
 */
#include <maya/MFnNurbsSurface.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <maya/MMatrix.h>
#include <maya/MTesselationParams.h>
#include <mayahost/Testing.h>

#include "internal/Graph.h"
#include "internal/NurbsGeometry.h"

using namespace mayahost::detail;

namespace {

std::mutex threadLock;
std::thread::id tessellationThread;

}  // namespace

namespace mayahost {
namespace testing {

// Copies the id out under the lock. Until tesselate has been called once, the result is a
// default-constructed id, which matches no running thread.
std::thread::id lastTessellationThread() {
  std::lock_guard<std::mutex> lock(threadLock);
  return tessellationThread;
}

}  // namespace testing
}  // namespace mayahost

namespace {

// Returns null when the object is neither surface data nor a live node that yields a surface. The
// status, if given, is written on both outcomes, so callers can hand theirs straight through.
std::shared_ptr<const NurbsSurfaceGeometry> surfaceOf(const MObject& o, MStatus* status) {
  std::shared_ptr<const NurbsSurfaceGeometry> s;
  if (const NurbsSurfaceGeometry* data = nurbsGeometryOf(o)) {
    // The copy detaches the result from the data object, so it stays usable even if that object
    // goes away.
    s = std::shared_ptr<const NurbsSurfaceGeometry>(std::make_shared<NurbsSurfaceGeometry>(*data));
  } else {
    NodePtr n = nodeOf(o);
    if (n && n->alive) s = surfaceOfShape(host(), n);
  }
  if (status) *status = s ? MS::kSuccess : MS::kFailure;
  return s;
}

// Maps the stored zero-based form back to the public enum, undoing the subtraction of 1 in create.
MFnNurbsSurface::Form formOf(int form) {
  switch (form) {
    case 0: return MFnNurbsSurface::kOpen;
    case 1: return MFnNurbsSurface::kClosed;
    case 2: return MFnNurbsSurface::kPeriodic;
    default: return MFnNurbsSurface::kInvalid;
  }
}

// Counts the non-empty knot intervals inside the surface's domain; repeated knots add none. The
// degree must be at least 1, because knots[i - 1] is read. With degree 3 and knots 0,0,0,1,2,2,2,
// i takes the values 3 and 4, both steps rise, and the result is 2.
int spans(const std::vector<double>& knots, int degree) {
  int n = 0;
  for (size_t i = static_cast<size_t>(degree); i + static_cast<size_t>(degree) <= knots.size(); ++i)
    if (knots[i] > knots[i - 1]) ++n;
  return n;
}

}  // namespace

MFnNurbsSurface::MFnNurbsSurface(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MFnNurbsSurface::MFnNurbsSurface(const MDagPath& path, MStatus* status) {
  MStatus s = MFnDagNode::setObject(path);
  if (status) *status = s;
}

// The two accepted kinds match the two sources that surfaceOf can read: a shape node and a bare
// data object.
bool MFnNurbsSurface::compatible(const MObject& object) const {
  return object.hasFn(MFn::kNurbsSurface) || object.hasFn(MFn::kNurbsSurfaceData);
}

// Without a parent the new shape's own first parent is returned; with one, the shape itself is
// returned. In both cases this function set ends up attached to the shape. Every failure returns a
// null object and leaves the previous attachment as it was.
MObject MFnNurbsSurface::create(const MPointArray& controlVertices, const MDoubleArray& uKnots,
                                const MDoubleArray& vKnots, unsigned int degreeInU, unsigned int degreeInV, Form formU,
                                Form formV, bool createRational, const MObject& parentOrOwner, MStatus* status) {
  auto fail = [&](MS::MStatusCode code) {
    if (status) *status = code;
    return MObject();
  };
  if (formU <= kInvalid || formU >= kLast || formV <= kInvalid || formV >= kLast) return fail(MS::kInvalidParameter);
  auto s = std::make_shared<NurbsSurfaceGeometry>();
  s->degreeU = static_cast<int>(degreeInU);
  s->degreeV = static_cast<int>(degreeInV);
  s->formU = static_cast<int>(formU) - 1;
  s->formV = static_cast<int>(formV) - 1;
  s->rational = createRational;
  s->knotsU = uKnots.vec();
  s->knotsV = vKnots.vec();
  // Knot vectors here follow the convention of CVs + degree - 1 entries, so 7 knots at degree 3
  // mean 5 CVs in that direction.
  s->cvsU = static_cast<int>(uKnots.length()) - s->degreeU + 1;
  s->cvsV = static_cast<int>(vKnots.length()) - s->degreeV + 1;
  // Each CV takes four consecutive doubles, and getCVs relies on this stride. For a non-rational
  // surface the caller's w is dropped and a weight of 1 is stored.
  for (const MPoint& p : controlVertices) s->cvs.insert(s->cvs.end(), {p.x, p.y, p.z, createRational ? p.w : 1.0});
  // Validation comes before createNode, so bad input adds nothing to the scene.
  if (!s->valid()) return fail(MS::kInvalidParameter);
  NodePtr parent = nodeOf(parentOrOwner);
  // A null parent is allowed. A non-null one must be a live DAG node that is not a shape, since a
  // shape cannot hold another shape beneath it.
  if (!parentOrOwner.isNull() && (!parent || !parent->alive || !parent->type->isDag || parent->type->isShape))
    return fail(MS::kInvalidParameter);
  std::string error;
  NodePtr shape = createNode(host(), "nurbsSurface", "nurbsSurfaceShape#", &error, parent);
  if (!shape) return fail(MS::kFailure);
  PlugRef cached;
  nodePlug(shape, "cached", cached);
  Datum d;
  d.obj = nurbsDataObject(std::move(s));
  writeDatum(host(), cached, d, nullptr);
  obj_ = MObject(shape);
  // Drops any path left from an earlier attachment, which would belong to a different object than
  // the new shape.
  path_ = MDagPath();
  if (status) *status = MS::kSuccess;
  return parent ? obj_ : MObject(shape->parents.front().lock());
}

// Generates the integer getters. The expression may use s freely because it is evaluated only when
// s is non-null; on failure the getter returns 0 and the status tells that apart from a real 0.
#define SURFACE_COUNT(method, expr)                      \
  int MFnNurbsSurface::method(MStatus* status) const {   \
    auto s = surfaceOf(obj_, status);                    \
    return s ? static_cast<int>(expr) : 0;               \
  }
SURFACE_COUNT(numCVsInU, s->cvsU)
SURFACE_COUNT(numCVsInV, s->cvsV)
SURFACE_COUNT(numKnotsInU, s->knotsU.size())
SURFACE_COUNT(numKnotsInV, s->knotsV.size())
SURFACE_COUNT(numSpansInU, spans(s->knotsU, s->degreeU))
SURFACE_COUNT(numSpansInV, spans(s->knotsV, s->degreeV))
SURFACE_COUNT(degreeU, s->degreeU)
SURFACE_COUNT(degreeV, s->degreeV)
#undef SURFACE_COUNT

MFnNurbsSurface::Form MFnNurbsSurface::formInU(MStatus* status) const {
  auto s = surfaceOf(obj_, status);
  return s ? formOf(s->formU) : kInvalid;
}

MFnNurbsSurface::Form MFnNurbsSurface::formInV(MStatus* status) const {
  auto s = surfaceOf(obj_, status);
  return s ? formOf(s->formV) : kInvalid;
}

MStatus MFnNurbsSurface::getKnotsInU(MDoubleArray& knots) const {
  MStatus st;
  auto s = surfaceOf(obj_, &st);
  // On failure the caller's array is emptied rather than left with old knots.
  knots.vec() = s ? s->knotsU : std::vector<double>();
  return st;
}

MStatus MFnNurbsSurface::getKnotsInV(MDoubleArray& knots) const {
  MStatus st;
  auto s = surfaceOf(obj_, &st);
  knots.vec() = s ? s->knotsV : std::vector<double>();
  return st;
}

MStatus MFnNurbsSurface::getCVs(MPointArray& points, MSpace::Space space) const {
  points.clear();
  MStatus st;
  auto s = surfaceOf(obj_, &st);
  if (!s) return st;
  // Any space other than kWorld uses the identity matrix and so yields the stored coordinates.
  const MMatrix m = space == MSpace::kWorld ? dagPath().inclusiveMatrix() : MMatrix();
  for (size_t i = 0; i + 3 < s->cvs.size(); i += 4) {
    MPoint p = MPoint(s->cvs[i], s->cvs[i + 1], s->cvs[i + 2]) * m;
    // The point is transformed with w at 1, so translation applies in full, and the stored weight
    // is put back afterwards.
    p.w = s->cvs[i + 3];
    points.append(p);
  }
  return MS::kSuccess;
}

MStatus MFnNurbsSurface::getKnotDomain(double& startU, double& endU, double& startV, double& endV) const {
  MStatus st;
  auto s = surfaceOf(obj_, &st);
  if (s) s->domain(startU, endU, startV, endV);
  return st;
}

MStatus MFnNurbsSurface::getPointAtParam(double u, double v, MPoint& point, MSpace::Space space) const {
  MStatus st;
  auto s = surfaceOf(obj_, &st);
  if (!s) return st;
  double u0, u1, v0, v1;
  s->domain(u0, u1, v0, v1);
  // Both ends of the domain are accepted. Writing the test as a negated conjunction also rejects
  // NaN, for which every comparison is false.
  if (!(u >= u0 && u <= u1 && v >= v0 && v <= v1)) return MS::kInvalidParameter;
  double p[3];
  s->evaluate(u, v, p);
  point = MPoint(p[0], p[1], p[2]) * (space == MSpace::kWorld ? dagPath().inclusiveMatrix() : MMatrix());
  return MS::kSuccess;
}

MObject MFnNurbsSurface::tesselate(const MTesselationParams& params, const MObject& parentOrOwner, MStatus* status) {
  {
    // The inner scope releases the mutex before the geometry work starts. The id is stored ahead
    // of the checks below, so a call that fails still updates it.
    std::lock_guard<std::mutex> lock(threadLock);
    tessellationThread = std::this_thread::get_id();
  }
  MStatus st;
  auto s = surfaceOf(obj_, &st);
  if (!s) {
    if (status) *status = st;
    return MObject();
  }
  NodePtr parent = nodeOf(parentOrOwner);
  // Same parent rule as in create: null is fine, otherwise a live DAG node that is not a shape.
  if (!parentOrOwner.isNull() && (!parent || !parent->alive || !parent->type->isDag || parent->type->isShape)) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  NurbsTessellation t;
  t.uType = params.uIsoparmType();
  t.vType = params.vIsoparmType();
  t.uNumber = params.uNumber();
  t.vNumber = params.vNumber();
  t.useChordHeightRatio = params.subdivisionFlag(MTesselationParams::kUseChordHeightRatio);
  t.chordHeightRatio = params.chordHeightRatio();
  t.edgeSwap = params.subdivisionFlag(MTesselationParams::kUseTriangleEdgeSwapping);
  t.quads = params.outputType() == MTesselationParams::kQuads;
  std::string error;
  NodePtr shape = createMeshShape(host(), tessellateSurface(*s, t), parent, "polySurfaceShape#", &error);
  if (!shape) {
    if (status) *status = MS::kFailure;
    return MObject();
  }
  if (status) *status = MS::kSuccess;
  // Follows create's convention: the mesh shape when a parent was given, otherwise the first
  // parent of the new shape.
  return parent ? MObject(shape) : MObject(shape->parents.front().lock());
}
