// MQuaternion and MEulerRotation: conversions between unit quaternions,
// row-vector rotation matrices and Euler angles in the six rotation orders.
//
// Quaternion algebra after Hamilton; the matrix of a unit quaternion and the
// quaternion of a rotation matrix (the largest-diagonal branch choice) after
// Shoemake, "Animating rotation with quaternion curves" (SIGGRAPH 1985).
// Euler angles from a matrix after Shoemake, "Euler angle conversion"
// (Graphics Gems IV, 1994), for the six non-repeating axis orders.
#include <maya/MEulerRotation.h>
#include <maya/MQuaternion.h>

#include <algorithm>
#include <cmath>

#include "internal/Graph.h"

namespace {

// The axes of an Euler order, first applied first, and whether they run
// x, y, z cyclically.
struct Axes {
  int i, j, k;
  bool cyclic;
};

Axes axesOf(MEulerRotation::RotationOrder order) {
  switch (order) {
    case MEulerRotation::kYZX: return {1, 2, 0, true};
    case MEulerRotation::kZXY: return {2, 0, 1, true};
    case MEulerRotation::kXZY: return {0, 2, 1, false};
    case MEulerRotation::kYXZ: return {1, 0, 2, false};
    case MEulerRotation::kZYX: return {2, 1, 0, false};
    default: return {0, 1, 2, true};
  }
}

// Hamilton's product p q (for column vectors: q applied first, then p).
MQuaternion hamilton(const MQuaternion& p, const MQuaternion& q) {
  return MQuaternion(p.w * q.x + q.w * p.x + p.y * q.z - p.z * q.y, p.w * q.y + q.w * p.y + p.z * q.x - p.x * q.z,
                     p.w * q.z + q.w * p.z + p.x * q.y - p.y * q.x, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}

MQuaternion axisQuaternion(int axis, double angle) {
  MQuaternion q(0, 0, 0, std::cos(angle / 2));
  q[static_cast<unsigned int>(axis)] = std::sin(angle / 2);
  return q;
}

}  // namespace

const MQuaternion MQuaternion::identity;

MQuaternion::MQuaternion(const MVector& a, const MVector& b) {
  const double la = a.length(), lb = b.length();
  if (!(la > 0) || !(lb > 0)) return;
  const MVector u = a / la, v = b / lb;
  const double c = std::max(-1.0, std::min(1.0, u * v));
  MVector axis = u ^ v;
  if (axis.length() < 1e-12) {
    if (c > 0) return;  // the same direction: no rotation
    // Opposite directions: half a turn about any axis perpendicular to a.
    axis = std::fabs(u.x) < 0.9 ? u ^ MVector(1, 0, 0) : u ^ MVector(0, 1, 0);
  }
  setAxisAngle(axis, std::acos(c));
}

MQuaternion::MQuaternion(double angle, const MVector& axis) { setAxisAngle(axis, angle); }

MQuaternion& MQuaternion::setAxisAngle(const MVector& axis, double theta) {
  const double l = axis.length();
  if (!(l > 0)) {
    *this = MQuaternion();
    return *this;
  }
  const double s = std::sin(theta / 2) / l;
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  w = std::cos(theta / 2);
  return *this;
}

bool MQuaternion::getAxisAngle(MVector& axis, double& theta) const {
  const MQuaternion q = normal();
  const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1e-15) {
    axis = MVector(1, 0, 0);
    theta = 0;
    return false;
  }
  axis = MVector(q.x / s, q.y / s, q.z / s);
  theta = 2 * std::atan2(s, q.w);
  return true;
}

MMatrix MQuaternion::asMatrix() const {
  const MQuaternion q = normal();
  const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  MMatrix m;
  // The transpose of the column-vector matrix: rows are the images of the axes.
  m.matrix[0][0] = 1 - 2 * (yy + zz);
  m.matrix[0][1] = 2 * (xy + wz);
  m.matrix[0][2] = 2 * (xz - wy);
  m.matrix[1][0] = 2 * (xy - wz);
  m.matrix[1][1] = 1 - 2 * (xx + zz);
  m.matrix[1][2] = 2 * (yz + wx);
  m.matrix[2][0] = 2 * (xz + wy);
  m.matrix[2][1] = 2 * (yz - wx);
  m.matrix[2][2] = 1 - 2 * (xx + yy);
  return m;
}

MEulerRotation MQuaternion::asEulerRotation() const {
  return MEulerRotation::decompose(asMatrix(), MEulerRotation::kXYZ);
}

MStatus MQuaternion::get(double q[4]) const {
  q[0] = x;
  q[1] = y;
  q[2] = z;
  q[3] = w;
  return MS::kSuccess;
}

MQuaternion MQuaternion::normal() const {
  MQuaternion q(*this);
  return q.normalizeIt();
}

MQuaternion& MQuaternion::normalizeIt() {
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n > 0) {
    x /= n;
    y /= n;
    z /= n;
    w /= n;
  }
  return *this;
}

MQuaternion MQuaternion::conjugate() const { return MQuaternion(-x, -y, -z, w); }

MQuaternion& MQuaternion::conjugateIt() {
  *this = conjugate();
  return *this;
}

MQuaternion MQuaternion::inverse() const {
  const double n = x * x + y * y + z * z + w * w;
  if (!(n > 0)) return MQuaternion(0, 0, 0, 0);
  return MQuaternion(-x / n, -y / n, -z / n, w / n);
}

MQuaternion& MQuaternion::invertIt() {
  *this = inverse();
  return *this;
}

MQuaternion& MQuaternion::negateIt() {
  *this = -*this;
  return *this;
}

MQuaternion MQuaternion::operator*(const MQuaternion& rhs) const { return hamilton(rhs, *this); }

MQuaternion& MQuaternion::operator*=(const MQuaternion& rhs) {
  *this = *this * rhs;
  return *this;
}

bool MQuaternion::isEquivalent(const MQuaternion& o, double tolerance) const {
  return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance && std::fabs(z - o.z) <= tolerance &&
         std::fabs(w - o.w) <= tolerance;
}

// ---- MEulerRotation -----------------------------------------------------------------------

MMatrix MEulerRotation::asMatrix() const {
  const double angles[3] = {x, y, z};
  return mayahost::detail::rotationMatrix(angles, static_cast<int>(order));
}

MQuaternion MEulerRotation::asQuaternion() const {
  const Axes a = axesOf(order);
  const double angles[3] = {x, y, z};
  return axisQuaternion(a.i, angles[a.i]) * axisQuaternion(a.j, angles[a.j]) * axisQuaternion(a.k, angles[a.k]);
}

MEulerRotation MEulerRotation::decompose(const MMatrix& matrix, RotationOrder ord) {
  const Axes a = axesOf(ord);
  const double p = a.cyclic ? 1.0 : -1.0;
  // m is the column-vector matrix: the transpose of the host's.
  auto m = [&matrix](int r, int c) { return matrix.matrix[c][r]; };
  double angles[3];
  const double sb = std::max(-1.0, std::min(1.0, -p * m(a.k, a.i)));
  angles[a.j] = std::asin(sb);
  if (std::sqrt(m(a.i, a.i) * m(a.i, a.i) + m(a.j, a.i) * m(a.j, a.i)) > 1e-12) {
    angles[a.i] = std::atan2(p * m(a.k, a.j), m(a.k, a.k));
    angles[a.k] = std::atan2(p * m(a.j, a.i), m(a.i, a.i));
  } else {
    // Gimbal lock: the first and last axes line up; the last angle is 0.
    angles[a.i] = std::atan2(-p * m(a.j, a.k), m(a.j, a.j));
    angles[a.k] = 0;
  }
  return MEulerRotation(angles[0], angles[1], angles[2], ord);
}

bool MEulerRotation::isEquivalent(const MEulerRotation& o, double tolerance) const {
  return order == o.order && std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance &&
         std::fabs(z - o.z) <= tolerance;
}
