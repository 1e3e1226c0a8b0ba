#pragma once
// A rotation by three angles (radians) about x, y and z, applied in the
// given order.

#include <maya/MMatrix.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MTypes.h>

class MEulerRotation {
 public:
  enum RotationOrder { kXYZ, kYZX, kZXY, kXZY, kYXZ, kZYX };

  MEulerRotation() = default;
  MEulerRotation(double xx, double yy, double zz, RotationOrder ord = kXYZ) : x(xx), y(yy), z(zz), order(ord) {}

  MMatrix asMatrix() const {
    MTransformationMatrix m;
    const double angles[3] = {x, y, z};
    m.setRotation(angles, static_cast<MTransformationMatrix::RotationOrder>(order + 1));
    return m.asMatrix();
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  RotationOrder order = kXYZ;
};
