// MVector and MFloatVector.
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>

const MVector MVector::zero(0, 0, 0);
const MVector MVector::one(1, 1, 1);
const MVector MVector::xAxis(1, 0, 0);
const MVector MVector::yAxis(0, 1, 0);
const MVector MVector::zAxis(0, 0, 1);
const MVector MVector::xNegAxis(-1, 0, 0);
const MVector MVector::yNegAxis(0, -1, 0);
const MVector MVector::zNegAxis(0, 0, -1);

MVector::MVector(const MFloatVector& v) : x(v.x), y(v.y), z(v.z) {}
// The w of the point is dropped, not divided in.
MVector::MVector(const MPoint& p) : x(p.x), y(p.y), z(p.z) {}
MVector::MVector(const MFloatPoint& p) : x(p.x), y(p.y), z(p.z) {}

MVector MVector::operator*(const MMatrix& m) const {
  // A direction: the translation row does not apply.
  return MVector(x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
                 x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

// The product is complete before it is assigned; writing x in place would spoil the sums for y and
// z.
MVector& MVector::operator*=(const MMatrix& m) { return *this = *this * m; }

double MVector::length() const { return std::sqrt(x * x + y * y + z * z); }

MVector MVector::normal() const {
  double l = length();
  // A zero vector has no direction and comes back unchanged, so normalize() also reports success
  // for it.
  return l > 0 ? *this / l : *this;
}

MStatus MVector::normalize() {
  *this = normal();
  return MS::kSuccess;
}

double MVector::angle(const MVector& o) const {
  double l = length() * o.length();
  // With a zero vector there is no angle to measure; 0 is returned and the division below is
  // avoided.
  if (l <= 0) return 0;
  // Rounding can push the cosine of two parallel vectors slightly past 1, where acos returns NaN,
  // hence the clamp.
  return std::acos(std::max(-1.0, std::min(1.0, (*this * o) / l)));
}

bool MVector::isEquivalent(const MVector& o, double tol) const {
  // Each axis is tested by itself, so a difference of tol on all three passes although the
  // distance is about 1.73 * tol.
  return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

bool MVector::isParallel(const MVector& o, double tol) const {
  MVector a = normal(), b = o.normal();
  // The outer fabs lets opposite directions count as parallel. The tolerance applies to the
  // cosine, not the angle: 0.01 radians apart differs from 1 by about 0.00005. A zero vector gives
  // 0 here and fails for any tol below 1.
  return std::fabs(std::fabs(a * b) - 1.0) <= tol;
}

MVector MVector::transformAsNormal(const MMatrix& m) const {
  // Normals transform by the inverse transpose.
  return (*this * m.inverse().transpose()).normal();
}

std::ostream& operator<<(std::ostream& os, const MVector& v) {
  return os << "[" << v.x << ", " << v.y << ", " << v.z << "]";
}

const MFloatVector MFloatVector::zero(0, 0, 0);
const MFloatVector MFloatVector::one(1, 1, 1);
const MFloatVector MFloatVector::xAxis(1, 0, 0);
const MFloatVector MFloatVector::yAxis(0, 1, 0);
const MFloatVector MFloatVector::zAxis(0, 0, 1);

// Narrowing to float keeps about seven significant digits.
MFloatVector::MFloatVector(const MVector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}
MFloatVector::MFloatVector(const MFloatPoint& p) : x(p.x), y(p.y), z(p.z) {}

MFloatVector MFloatVector::operator*(const MFloatMatrix& m) const {
  // As for MVector, row 3 is left out, so a translation has no effect.
  return MFloatVector(x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
                      x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

float MFloatVector::length() const { return std::sqrt(x * x + y * y + z * z); }

MFloatVector MFloatVector::normal() const {
  float l = length();
  return l > 0 ? *this / l : *this;
}

MStatus MFloatVector::normalize() {
  *this = normal();
  return MS::kSuccess;
}

float MFloatVector::angle(const MFloatVector& o) const {
  float l = length() * o.length();
  if (l <= 0) return 0;
  // The f suffixes matter: std::min and std::max need both arguments to be of one type.
  return std::acos(std::max(-1.0f, std::min(1.0f, (*this * o) / l)));
}

bool MFloatVector::isEquivalent(const MFloatVector& o, float tol) const {
  return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

std::ostream& operator<<(std::ostream& os, const MFloatVector& v) {
  return os << "[" << v.x << ", " << v.y << ", " << v.z << "]";
}
