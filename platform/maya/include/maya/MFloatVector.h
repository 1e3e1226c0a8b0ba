/*
 * Holds three public floats, zero unless set, and does its component arithmetic, dot product and
 * cross product inline; lengths, angles, normalising, matrix products and the conversions from
 * MVector and MFloatPoint are only declared here. The plain operators return a new vector and
 * leave their operands alone, while the compound ones change this vector and return it, so they
 * can be chained. No length is stored, so code may write x, y or z directly with nothing to
 * refresh.
 */
#pragma once
// A single-precision 3D vector. Transformed as a row vector: v * M.

#include <iosfwd>

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class MVector;
class MFloatPoint;
class MFloatMatrix;

class OPENMAYA_EXPORT MFloatVector {
 public:
  MFloatVector() = default;
  MFloatVector(float xx, float yy, float zz = 0.0f) : x(xx), y(yy), z(zz) {}
  MFloatVector(const float d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
  MFloatVector(const MVector& v);
  MFloatVector(const MFloatPoint& p);

  // There is no range check: 0 gives x, 1 gives y and any other index gives z, so v[7] reads z.
  float operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
  float& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }
  float operator()(unsigned int i) const { return (*this)[i]; }

  MFloatVector operator+(const MFloatVector& o) const { return MFloatVector(x + o.x, y + o.y, z + o.z); }
  MFloatVector operator-(const MFloatVector& o) const { return MFloatVector(x - o.x, y - o.y, z - o.z); }
  MFloatVector operator-() const { return MFloatVector(-x, -y, -z); }
  MFloatVector operator*(float s) const { return MFloatVector(x * s, y * s, z * s); }
  MFloatVector operator/(float s) const { return MFloatVector(x / s, y / s, z / s); }
  // With a vector on the right, * is the dot product: (1, 2, 3) * (4, 5, 6) is 4 + 10 + 18 = 32.
  float operator*(const MFloatVector& o) const { return x * o.x + y * o.y + z * o.z; }
  // Order matters, since swapping the operands flips the sign: (1, 0, 0) ^ (0, 1, 0) is (0, 0, 1).
  // In C++ ^ binds looser than + and ==, so put the product in parentheses inside larger
  // expressions.
  MFloatVector operator^(const MFloatVector& o) const {
    return MFloatVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  MFloatVector operator*(const MFloatMatrix& m) const;
  MFloatVector& operator+=(const MFloatVector& o) { x += o.x; y += o.y; z += o.z; return *this; }
  MFloatVector& operator-=(const MFloatVector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  MFloatVector& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  MFloatVector& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Compares exactly, so rounding makes near results differ; isEquivalent takes a tolerance
  // instead.
  bool operator==(const MFloatVector& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const MFloatVector& o) const { return !(*this == o); }

  float length() const;
  MFloatVector normal() const;
  MStatus normalize();
  float angle(const MFloatVector& o) const;
  bool isEquivalent(const MFloatVector& o, float tolerance = 1.0e-5f) const;
  MStatus get(float d[3]) const { d[0] = x; d[1] = y; d[2] = z; return MS::kSuccess; }

  static const MFloatVector zero;
  static const MFloatVector one;
  static const MFloatVector xAxis;
  static const MFloatVector yAxis;
  static const MFloatVector zAxis;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline MFloatVector operator*(float s, const MFloatVector& v) { return v * s; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatVector& v);
