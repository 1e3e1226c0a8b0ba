#pragma once
// A rotation by three angles (radians) about x, y and z, applied in the
// given order.

#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MEulerRotation {
 public:
  enum RotationOrder { kXYZ, kYZX, kZXY, kXZY, kYXZ, kZYX };

  MEulerRotation() = default;
  MEulerRotation(double xx, double yy, double zz, RotationOrder ord = kXYZ) : x(xx), y(yy), z(zz), order(ord) {}

  MMatrix asMatrix() const;
  MQuaternion asQuaternion() const;
  // The angles of a rotation matrix (scale-free) in the given order; the
  // middle angle in [-pi/2, pi/2].
  static MEulerRotation decompose(const MMatrix& matrix, RotationOrder ord);

  bool isEquivalent(const MEulerRotation& o, double tolerance = 1.0e-10) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  RotationOrder order = kXYZ;
};
