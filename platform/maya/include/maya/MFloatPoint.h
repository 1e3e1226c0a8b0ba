/*
 * Holds four public floats, with w 1 unless given, and moves, scales and compares them. Adding or
 * subtracting a vector and scaling by a number work on x, y and z and carry w over unchanged; the
 * difference of two points is a vector.
 */
#pragma once
// A single-precision homogeneous point. Transformed as a row vector: p * M.

#include <iosfwd>

#include <maya/MFloatVector.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

// Forward declarations suffice, as both types appear here only by reference.
class MPoint;
class MFloatMatrix;

class OPENMAYA_EXPORT MFloatPoint {
 public:
  MFloatPoint() = default;
  MFloatPoint(float xx, float yy, float zz = 0.0f, float ww = 1.0f) : x(xx), y(yy), z(zz), w(ww) {}
  MFloatPoint(const float d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
  MFloatPoint(const MFloatVector& v) : x(v.x), y(v.y), z(v.z) {}
  MFloatPoint(const MPoint& p);

  float operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  float& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

  MFloatPoint operator+(const MFloatVector& v) const { return MFloatPoint(x + v.x, y + v.y, z + v.z, w); }
  MFloatPoint operator-(const MFloatVector& v) const { return MFloatPoint(x - v.x, y - v.y, z - v.z, w); }
  MFloatVector operator-(const MFloatPoint& o) const;
  // (1, 2, 3) with w 1, times 2, gives (2, 4, 6) with w 1; scaling w too would leave the position
  // unchanged.
  MFloatPoint operator*(float s) const { return MFloatPoint(x * s, y * s, z * s, w); }
  MFloatPoint operator*(const MFloatMatrix& m) const;
  // Compares raw components: (2, 0, 0, 2) and (1, 0, 0, 1) are unequal though they stand for the
  // same position.
  bool operator==(const MFloatPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const MFloatPoint& o) const { return !(*this == o); }

  float distanceTo(const MFloatPoint& o) const;
  bool isEquivalent(const MFloatPoint& o, float tolerance = 1.0e-5f) const;
  MFloatPoint& cartesianize();
  MStatus get(float d[4]) const { d[0] = x; d[1] = y; d[2] = z; d[3] = w; return MS::kSuccess; }
  MStatus setCast(const MPoint& p);

  static const MFloatPoint origin;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatPoint& p);
