#pragma once
// Function set of cameras: the lens (millimetres), the film back (inches),
// depth of field, the orthographic width, overscan and scales, how the
// film fits the render resolution, and the camera's eye, view and up in
// object space or, from a DAG path, in world space. Distances are in
// centimetres, angles in radians.

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>
#include <maya/MVector.h>

class OPENMAYA_EXPORT MFnCamera : public MFnDagNode {
 public:
  enum FilmFit { kFillFilmFit, kHorizontalFilmFit, kVerticalFilmFit, kOverscanFilmFit, kInvalid };

  MFnCamera() = default;
  MFnCamera(const MObject& object, MStatus* status = nullptr);
  MFnCamera(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kCamera; }

  // A camera shape below a new transform (or the given parent).
  MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

  // Object space: the origin looking down -Z with +Y up; world space needs
  // the function set made from a path.
  MPoint eyePoint(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MVector viewDirection(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MVector upDirection(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MVector rightDirection(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MPoint centerOfInterestPoint(MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  double centerOfInterest(MStatus* status = nullptr) const;
  MStatus setCenterOfInterest(double distance);

  double focalLength(MStatus* status = nullptr) const;
  MStatus setFocalLength(double millimetres);
  double horizontalFilmAperture(MStatus* status = nullptr) const;
  MStatus setHorizontalFilmAperture(double inches);
  double verticalFilmAperture(MStatus* status = nullptr) const;
  MStatus setVerticalFilmAperture(double inches);
  double horizontalFilmOffset(MStatus* status = nullptr) const;
  double verticalFilmOffset(MStatus* status = nullptr) const;
  // Horizontal over vertical film aperture.
  double aspectRatio(MStatus* status = nullptr) const;
  // 2 atan(aperture / 2 / focal length), the apertures in millimetres.
  double horizontalFieldOfView(MStatus* status = nullptr) const;
  double verticalFieldOfView(MStatus* status = nullptr) const;
  FilmFit filmFit(MStatus* status = nullptr) const;
  MStatus setFilmFit(FilmFit fit);
  double overscan(MStatus* status = nullptr) const;
  MStatus setOverscan(double overscan);
  double cameraScale(MStatus* status = nullptr) const;
  MStatus setCameraScale(double scale);
  double preScale(MStatus* status = nullptr) const;
  MStatus setPreScale(double scale);
  double postScale(MStatus* status = nullptr) const;

  bool isDepthOfField(MStatus* status = nullptr) const;
  MStatus setDepthOfField(bool on);
  double fStop(MStatus* status = nullptr) const;
  MStatus setFStop(double fStop);
  double focusDistance(MStatus* status = nullptr) const;
  MStatus setFocusDistance(double distance);
  double shutterAngle(MStatus* status = nullptr) const;

  bool isOrtho(MStatus* status = nullptr) const;
  MStatus setIsOrtho(bool orthographic);
  double orthoWidth(MStatus* status = nullptr) const;
  MStatus setOrthoWidth(double width);
  double nearClippingPlane(MStatus* status = nullptr) const;
  double farClippingPlane(MStatus* status = nullptr) const;

 protected:
  bool compatible(const MObject& object) const override;
};
