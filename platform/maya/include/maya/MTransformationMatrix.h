#pragma once
// A transform split into scale, rotation and translation (no shear, no pivots):
// M = S * R * T for row vectors.

#include <maya/MMatrix.h>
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

 private:
  double t_[3] = {0, 0, 0};
  double r_[3] = {0, 0, 0};
  double s_[3] = {1, 1, 1};
  RotationOrder order_ = kXYZ;
};
