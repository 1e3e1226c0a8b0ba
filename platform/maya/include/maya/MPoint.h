/*
 * Keeps four public doubles and does plain arithmetic on them. The inline operators work on x, y
 * and z and carry the left operand's w through without dividing by it, so operands whose w differ
 * give no meaningful position until they are brought to the same w. Products with a matrix and the
 * changes of homogeneous form are separate calls.
 */
#pragma once
// A double-precision homogeneous point (w is 1 unless set). Transformed as a
// row vector: p * M.

#include <iosfwd>

#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class MFloatPoint;
class MMatrix;

class OPENMAYA_EXPORT MPoint {
 public:
  MPoint() = default;
  MPoint(double xx, double yy, double zz = 0.0, double ww = 1.0) : x(xx), y(yy), z(zz), w(ww) {}
  MPoint(const double d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
  // w is not set here and keeps its initial 1, so the vector becomes a position.
  MPoint(const MVector& v) : x(v.x), y(v.y), z(v.z) {}
  MPoint(const MFloatPoint& p);

  // There is no range check: 3 and anything above it give w.
  double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  double operator()(unsigned int i) const { return (*this)[i]; }

  MPoint operator+(const MVector& v) const { return MPoint(x + v.x, y + v.y, z + v.z, w); }
  MPoint operator-(const MVector& v) const { return MPoint(x - v.x, y - v.y, z - v.z, w); }
  MVector operator-(const MPoint& o) const;
  MPoint operator+(const MPoint& o) const { return MPoint(x + o.x, y + o.y, z + o.z, w); }
  // Leaving w alone is what makes this scale the position: (1, 2, 3, 1) * 2 is (2, 4, 6, 1), while
  // doubling w too would describe the same place.
  MPoint operator*(double s) const { return MPoint(x * s, y * s, z * s, w); }
  MPoint operator/(double s) const { return MPoint(x / s, y / s, z / s, w); }
  MPoint operator*(const MMatrix& m) const;
  MPoint& operator*=(const MMatrix& m);
  MPoint& operator+=(const MVector& v) { x += v.x; y += v.y; z += v.z; return *this; }
  MPoint& operator-=(const MVector& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  // Exact comparison of all four numbers: (2, 0, 0, 2) and (1, 0, 0, 1) differ although they
  // describe one position, and a point holding a NaN is unequal even to itself.
  bool operator==(const MPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const MPoint& o) const { return !(*this == o); }

  double distanceTo(const MPoint& o) const;
  bool isEquivalent(const MPoint& o, double tolerance = 1.0e-10) const;
  MPoint& cartesianize();   // divides by w
  MPoint& rationalize();    // x/w, y/w, z/w, keeps w
  MPoint& homogenize();     // x*w, y*w, z*w
  MStatus get(double d[4]) const { d[0] = x; d[1] = y; d[2] = z; d[3] = w; return MS::kSuccess; }

  static const MPoint origin;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MPoint& p);
