#pragma once
// A rotation as a unit quaternion (x, y, z, w). Products compose the way
// the host's row-vector matrices do: (a * b).asMatrix() is
// a.asMatrix() * b.asMatrix(), a first, then b.

#include <maya/MMatrix.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class MEulerRotation;

#define kQuaternionEpsilon 1.0e-10

class OPENMAYA_EXPORT MQuaternion {
 public:
  MQuaternion() = default;  // the identity
  MQuaternion(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}
  MQuaternion(const double q[4]) : x(q[0]), y(q[1]), z(q[2]), w(q[3]) {}
  // The shortest rotation that turns direction a into direction b.
  MQuaternion(const MVector& a, const MVector& b);
  // A rotation by angle (radians) about axis.
  MQuaternion(double angle, const MVector& axis);

  MMatrix asMatrix() const;
  MEulerRotation asEulerRotation() const;  // in xyz order
  MQuaternion& setAxisAngle(const MVector& axis, double theta);
  // The axis and the angle in [0, 2 pi]; false (axis x, angle 0) for a
  // rotation by nothing.
  bool getAxisAngle(MVector& axis, double& theta) const;
  MStatus get(double q[4]) const;

  MQuaternion normal() const;
  MQuaternion& normalizeIt();
  MQuaternion conjugate() const;
  MQuaternion& conjugateIt();
  MQuaternion inverse() const;
  MQuaternion& invertIt();
  MQuaternion& negateIt();

  MQuaternion operator*(const MQuaternion& rhs) const;
  MQuaternion& operator*=(const MQuaternion& rhs);
  MQuaternion operator+(const MQuaternion& rhs) const { return MQuaternion(x + rhs.x, y + rhs.y, z + rhs.z, w + rhs.w); }
  MQuaternion operator-(const MQuaternion& rhs) const { return MQuaternion(x - rhs.x, y - rhs.y, z - rhs.z, w - rhs.w); }
  MQuaternion operator-() const { return MQuaternion(-x, -y, -z, -w); }
  bool operator==(const MQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const MQuaternion& o) const { return !(*this == o); }
  // Every component equal within the tolerance.
  bool isEquivalent(const MQuaternion& o, double tolerance = kQuaternionEpsilon) const;
  double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

  static const MQuaternion identity;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;
};

inline MQuaternion operator*(double scale, const MQuaternion& q) {
  return MQuaternion(scale * q.x, scale * q.y, scale * q.z, scale * q.w);
}
