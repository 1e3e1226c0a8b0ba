#pragma once
// A transform split into scale, rotation and translation (no shear, no pivots):
// M = S * R * T for row vectors.

#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MSpace.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class OPENMAYA_EXPORT MTransformationMatrix {
 public:
  enum RotationOrder { kInvalid, kXYZ, kYZX, kZXY, kXZY, kYXZ, kZYX, kLast };

  MTransformationMatrix() = default;
  MTransformationMatrix(const MMatrix& m);

  MMatrix asMatrix() const;
  MVector getTranslation(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setTranslation(const MVector& v, MSpace::Space space);
  // Angles in radians.
  MStatus getRotation(double rotation[3], RotationOrder& order) const;
  MStatus setRotation(const double rotation[3], RotationOrder order);
  MStatus getScale(double scale[3], MSpace::Space space) const;
  MStatus setScale(const double scale[3], MSpace::Space space);
  RotationOrder rotationOrder(MStatus* status = nullptr) const { return order_; }

  // The rotation as a quaternion and as Euler angles in the rotation order.
  MQuaternion rotation() const;
  MEulerRotation eulerRotation() const;
  MStatus getRotationQuaternion(double& x, double& y, double& z, double& w,
                                MSpace::Space space = MSpace::kTransform) const;
  MStatus setRotationQuaternion(double x, double y, double z, double w, MSpace::Space space = MSpace::kTransform);
  // Replaces the rotation, keeping the rotation order.
  MTransformationMatrix& rotateTo(const MQuaternion& q, MStatus* status = nullptr);
  MTransformationMatrix& rotateTo(const MEulerRotation& e, MStatus* status = nullptr);
  // Adds a rotation: in object space (kObject, kPreTransform) before the
  // present one, otherwise (kTransform, kPostTransform, kWorld) after it.
  // As in the host, only the rotation changes: the scale and the
  // translation are kept, so a rotation in world space turns the axes in
  // place (about the transform's own position), not about the world
  // origin. The rotation order is kept.
  MTransformationMatrix& rotateBy(const MQuaternion& q, MSpace::Space space, MStatus* status = nullptr);
  MTransformationMatrix& rotateBy(const MEulerRotation& e, MSpace::Space space, MStatus* status = nullptr);
  MStatus rotateBy(const double rotation[3], RotationOrder order, MSpace::Space space = MSpace::kTransform);

 private:
  double t_[3] = {0, 0, 0};
  double r_[3] = {0, 0, 0};
  double s_[3] = {1, 1, 1};
  RotationOrder order_ = kXYZ;
};
