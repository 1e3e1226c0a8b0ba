// MFnCamera: the camera's attributes by name, and its view from its path.
#include <maya/MFnCamera.h>

#include <cmath>

#include <maya/MMatrix.h>

#include "internal/Graph.h"

using namespace mayahost::detail;

namespace {

// Turns a handle into its node, or null if there is no node, it is no longer alive, or it lacks
// the camera type. The status, when asked for, is written on both outcomes, so callers need only
// test the pointer.
NodePtr live(const MObject& o, MStatus* status) {
  NodePtr n = nodeOf(o);
  if (!n || !n->alive || !n->hasFn(MFn::kCamera)) n = nullptr;
  if (status) *status = n ? MS::kSuccess : MS::kInvalidParameter;
  return n;
}

// Looks the attribute up on each call and caches nothing, so getters follow the current plug
// value. The status speaks for the node alone: a name that nodePlug cannot resolve also reads as
// 0, but without changing the status.
double read(const MObject& o, const char* attr, MStatus* status) {
  NodePtr n = live(o, status);
  PlugRef r;
  if (!n || !nodePlug(n, attr, r)) return 0;
  return readDatum(host(), r).num;
}

// Separates two kinds of failure: kInvalidParameter comes from live() when the handle is not a
// live camera, kFailure means the plug was not found or writeDatum refused the value.
MStatus write(const MObject& o, const char* attr, double v) {
  MStatus s;
  NodePtr n = live(o, &s);
  PlugRef r;
  if (!n) return s;
  if (!nodePlug(n, attr, r)) return MS::kFailure;
  // Only the numeric field is filled, so this helper suits scalar attributes; the setters for
  // switches and enums pass their value as a number too.
  Datum d;
  d.num = v;
  return writeDatum(host(), r, d, nullptr) ? MS::kSuccess : MS::kFailure;
}

}  // namespace

MFnCamera::MFnCamera(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

// Keeps the path as well as the node, so the world-space methods below answer for that instance of
// the camera rather than for one picked from the node.
MFnCamera::MFnCamera(const MDagPath& path, MStatus* status) {
  MStatus s = MFnDagNode::setObject(path);
  if (status) *status = s;
}

bool MFnCamera::compatible(const MObject& object) const { return object.hasFn(MFn::kCamera); }

MObject MFnCamera::create(const MObject& parent, MStatus* status) {
  MObject made = MFnDagNode::create("camera", parent, status);
  if (made.isNull()) return made;
  // The set works on the shape; without a parent the new transform is returned.
  MObject shape = made;
  // With a parent, the base create returns the camera itself. Without one it returns a new
  // transform, whose first child is the camera because nothing else has been put under it yet.
  if (!made.hasFn(MFn::kCamera)) shape = MFnDagNode(made).child(0);
  // The base create left obj_ on the object it returned. Moving it to the shape matters because
  // live() rejects anything that is not a camera, so the getters and setters would fail on the
  // transform.
  obj_ = shape;
  return made;
}

// The camera sits at the origin of its own space, so its world position is the origin carried
// through the inclusive matrix. With a translation row of (1, 2, 3) the result is (1, 2, 3). Any
// space other than kWorld gives the local origin.
MPoint MFnCamera::eyePoint(MSpace::Space space, MStatus* status) const {
  if (!live(obj_, status)) return MPoint();
  return space == MSpace::kWorld ? MPoint::origin * dagPath().inclusiveMatrix() : MPoint::origin;
}

// A camera looks down its own negative Z axis.
MVector MFnCamera::viewDirection(MSpace::Space space, MStatus* status) const {
  if (!live(obj_, status)) return MVector();
  const MVector v(0, 0, -1);
  // Scale in the matrix would stretch the direction, so it is brought back to length 1: under a
  // uniform scale of 2, (0, 0, -1) becomes (0, 0, -2) and then (0, 0, -1) again.
  return space == MSpace::kWorld ? (v * dagPath().inclusiveMatrix()).normal() : v;
}

MVector MFnCamera::upDirection(MSpace::Space space, MStatus* status) const {
  if (!live(obj_, status)) return MVector();
  const MVector v(0, 1, 0);
  return space == MSpace::kWorld ? (v * dagPath().inclusiveMatrix()).normal() : v;
}

// The order of the cross product sets the sign: in local space (0, 0, -1) ^ (0, 1, 0) gives (1, 0,
// 0), the positive X axis. Swapping the operands would give left.
MVector MFnCamera::rightDirection(MSpace::Space space, MStatus* status) const {
  return viewDirection(space, status) ^ upDirection(space, status);
}

// Because the view direction has length 1, the distance is measured in units of the requested
// space and camera scale does not stretch it. From an eye at (0, 0, 10) looking down negative Z, a
// distance of 5 gives (0, 0, 5).
MPoint MFnCamera::centerOfInterestPoint(MSpace::Space space, MStatus* status) const {
  return eyePoint(space, status) + viewDirection(space, status) * centerOfInterest(status);
}

double MFnCamera::centerOfInterest(MStatus* status) const { return read(obj_, "centerOfInterest", status); }
MStatus MFnCamera::setCenterOfInterest(double distance) { return write(obj_, "centerOfInterest", distance); }
double MFnCamera::focalLength(MStatus* status) const { return read(obj_, "focalLength", status); }
MStatus MFnCamera::setFocalLength(double mm) { return write(obj_, "focalLength", mm); }
double MFnCamera::horizontalFilmAperture(MStatus* status) const {
  return read(obj_, "horizontalFilmAperture", status);
}
MStatus MFnCamera::setHorizontalFilmAperture(double inches) { return write(obj_, "horizontalFilmAperture", inches); }
double MFnCamera::verticalFilmAperture(MStatus* status) const { return read(obj_, "verticalFilmAperture", status); }
MStatus MFnCamera::setVerticalFilmAperture(double inches) { return write(obj_, "verticalFilmAperture", inches); }
double MFnCamera::horizontalFilmOffset(MStatus* status) const { return read(obj_, "horizontalFilmOffset", status); }
double MFnCamera::verticalFilmOffset(MStatus* status) const { return read(obj_, "verticalFilmOffset", status); }

// A zero vertical aperture, which is also what a dead camera reads as, returns 0 instead of
// dividing. Apertures of 1.5 and 1.0 give 1.5.
double MFnCamera::aspectRatio(MStatus* status) const {
  const double v = verticalFilmAperture(status);
  return v != 0 ? horizontalFilmAperture(status) / v : 0.0;
}

// Half the aperture over the focal length is the tangent of half the angle. The aperture is in
// inches and the focal length in millimetres, hence the 25.4. An aperture of 1 with a focal length
// of 12.7 gives atan(1) * 2, about 1.571 radians or 90 degrees.
double MFnCamera::horizontalFieldOfView(MStatus* status) const {
  return 2 * std::atan(horizontalFilmAperture(status) * 25.4 * 0.5 / focalLength(status));
}

double MFnCamera::verticalFieldOfView(MStatus* status) const {
  return 2 * std::atan(verticalFilmAperture(status) * 25.4 * 0.5 / focalLength(status));
}

// The stored number is cut to an int and range-checked before the cast, so a value outside the
// enum comes back as kInvalid.
MFnCamera::FilmFit MFnCamera::filmFit(MStatus* status) const {
  const int fit = static_cast<int>(read(obj_, "filmFit", status));
  return fit >= kFillFilmFit && fit < kInvalid ? static_cast<FilmFit>(fit) : kInvalid;
}

// The range check runs before the write, so kInvalid itself can be returned by the getter but not
// stored through this setter.
MStatus MFnCamera::setFilmFit(FilmFit fit) {
  if (fit < kFillFilmFit || fit >= kInvalid) return MS::kInvalidParameter;
  return write(obj_, "filmFit", fit);
}

double MFnCamera::overscan(MStatus* status) const { return read(obj_, "overscan", status); }
MStatus MFnCamera::setOverscan(double overscan) { return write(obj_, "overscan", overscan); }
double MFnCamera::cameraScale(MStatus* status) const { return read(obj_, "cameraScale", status); }
MStatus MFnCamera::setCameraScale(double scale) { return write(obj_, "cameraScale", scale); }
double MFnCamera::preScale(MStatus* status) const { return read(obj_, "preScale", status); }
MStatus MFnCamera::setPreScale(double scale) { return write(obj_, "preScale", scale); }
double MFnCamera::postScale(MStatus* status) const { return read(obj_, "postScale", status); }
// Switches are kept as numbers: any non-zero value reads as on, and the setter writes exactly 1 or
// 0.
bool MFnCamera::isDepthOfField(MStatus* status) const { return read(obj_, "depthOfField", status) != 0; }
MStatus MFnCamera::setDepthOfField(bool on) { return write(obj_, "depthOfField", on ? 1 : 0); }
double MFnCamera::fStop(MStatus* status) const { return read(obj_, "fStop", status); }
MStatus MFnCamera::setFStop(double fStop) { return write(obj_, "fStop", fStop); }
double MFnCamera::focusDistance(MStatus* status) const { return read(obj_, "focusDistance", status); }
MStatus MFnCamera::setFocusDistance(double distance) { return write(obj_, "focusDistance", distance); }
double MFnCamera::shutterAngle(MStatus* status) const { return read(obj_, "shutterAngle", status); }
bool MFnCamera::isOrtho(MStatus* status) const { return read(obj_, "orthographic", status) != 0; }
MStatus MFnCamera::setIsOrtho(bool orthographic) { return write(obj_, "orthographic", orthographic ? 1 : 0); }
double MFnCamera::orthoWidth(MStatus* status) const { return read(obj_, "orthographicWidth", status); }
MStatus MFnCamera::setOrthoWidth(double width) { return write(obj_, "orthographicWidth", width); }
double MFnCamera::nearClippingPlane(MStatus* status) const { return read(obj_, "nearClipPlane", status); }
double MFnCamera::farClippingPlane(MStatus* status) const { return read(obj_, "farClipPlane", status); }
