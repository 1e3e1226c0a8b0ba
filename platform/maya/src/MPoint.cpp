// MPoint and MFloatPoint.
#include <maya/MPoint.h>

#include <cmath>
#include <ostream>

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MMatrix.h>

const MPoint MPoint::origin(0, 0, 0, 1);

MPoint::MPoint(const MFloatPoint& p) : x(p.x), y(p.y), z(p.z), w(p.w) {}

MVector MPoint::operator-(const MPoint& o) const {
  // Differences of cartesian points.
  double w1 = w != 0 ? w : 1, w2 = o.w != 0 ? o.w : 1;
  // Each side is divided by its own w, with 0 taken as 1 to avoid dividing by zero: (4, 0, 0, 2)
  // minus (1, 0, 0, 1) gives x = 2 - 1 = 1.
  return MVector(x / w1 - o.x / w2, y / w1 - o.y / w2, z / w1 - o.z / w2);
}

// The point is a row vector on the left, so row 3 of the matrix holds the translation and is
// scaled by w. A w of 0 ignores translation, and the resulting w is not divided out.
MPoint MPoint::operator*(const MMatrix& m) const {
  return MPoint(x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0],
                x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1],
                x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2],
                x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3]);
}

MPoint& MPoint::operator*=(const MMatrix& m) { return *this = *this * m; }

double MPoint::distanceTo(const MPoint& o) const { return (*this - o).length(); }

// Compares raw components: (2, 0, 0, 2) and (1, 0, 0, 1) differ here although distanceTo() gives
// 0.
bool MPoint::isEquivalent(const MPoint& o, double tol) const {
  return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol &&
         std::fabs(w - o.w) <= tol;
}

MPoint& MPoint::cartesianize() {
  // A w of 0 has no cartesian form and is left alone. (4, 6, 8, 2) becomes (2, 3, 4, 1).
  if (w != 0 && w != 1) {
    x /= w; y /= w; z /= w;
    w = 1;
  }
  return *this;
}

// Divides like cartesianize() but keeps w, so (4, 6, 8, 2) becomes (2, 3, 4, 2).
MPoint& MPoint::rationalize() {
  if (w != 0) { x /= w; y /= w; z /= w; }
  return *this;
}

// Undoes rationalize() for a nonzero w, turning (2, 3, 4, 2) back into (4, 6, 8, 2) up to
// rounding. With w at 0 the position collapses to zero.
MPoint& MPoint::homogenize() {
  x *= w; y *= w; z *= w;
  return *this;
}

std::ostream& operator<<(std::ostream& os, const MPoint& p) {
  return os << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]";
}

const MFloatPoint MFloatPoint::origin(0, 0, 0, 1);

MFloatPoint::MFloatPoint(const MPoint& p)
    : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)),
      w(static_cast<float>(p.w)) {}

MFloatVector MFloatPoint::operator-(const MFloatPoint& o) const {
  // The same rule as in MPoint, but worked out in float throughout.
  float w1 = w != 0 ? w : 1, w2 = o.w != 0 ? o.w : 1;
  return MFloatVector(x / w1 - o.x / w2, y / w1 - o.y / w2, z / w1 - o.z / w2);
}

MFloatPoint MFloatPoint::operator*(const MFloatMatrix& m) const {
  return MFloatPoint(x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0],
                     x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1],
                     x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2],
                     x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3]);
}

float MFloatPoint::distanceTo(const MFloatPoint& o) const { return (*this - o).length(); }

bool MFloatPoint::isEquivalent(const MFloatPoint& o, float tol) const {
  return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol &&
         std::fabs(w - o.w) <= tol;
}

MFloatPoint& MFloatPoint::cartesianize() {
  if (w != 0 && w != 1) {
    x /= w; y /= w; z /= w;
    w = 1;
  }
  return *this;
}

MStatus MFloatPoint::setCast(const MPoint& p) {
  *this = MFloatPoint(p);
  return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& os, const MFloatPoint& p) {
  return os << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]";
}
