/*
 * Provides a small value type of three public doubles with the usual vector arithmetic. The plain
 * operators return new vectors, while the compound ones change the object and return it so that
 * calls can be chained. Nothing is cached beside the components, so they may be written directly
 * at any time.
 */
#pragma once
// A double-precision 3D vector. Transformed as a row vector: v * M.

#include <iosfwd>

#include <maya/MStatus.h>
#include <maya/MTypes.h>

// Declarations are enough here because these types are only taken by reference; code that uses
// their members needs their own headers.
class MFloatVector;
class MPoint;
class MFloatPoint;
class MMatrix;

class OPENMAYA_EXPORT MVector {
 public:
  MVector() = default;
  MVector(double xx, double yy, double zz = 0.0) : x(xx), y(yy), z(zz) {}
  MVector(const double d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
  MVector(const float d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
  MVector(const MFloatVector& v);
  MVector(const MPoint& p);
  MVector(const MFloatPoint& p);

  // There is no range check: any index other than 0 or 1 gives z.
  double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
  double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }
  double operator()(unsigned int i) const { return (*this)[i]; }

  MVector operator+(const MVector& o) const { return MVector(x + o.x, y + o.y, z + o.z); }
  MVector operator-(const MVector& o) const { return MVector(x - o.x, y - o.y, z - o.z); }
  MVector operator-() const { return MVector(-x, -y, -z); }
  MVector operator*(double s) const { return MVector(x * s, y * s, z * s); }
  // A zero divisor is not caught; with IEEE doubles the components become infinite or NaN.
  MVector operator/(double s) const { return MVector(x / s, y / s, z / s); }
  // Between two vectors, * is the dot product and yields a number, not a vector.
  double operator*(const MVector& o) const { return x * o.x + y * o.y + z * o.z; }
  // Cross product, so order matters: (1,0,0) ^ (0,1,0) is (0,0,1), and swapping the operands
  // negates it. In C++ ^ binds more loosely than +, - and ==, so put the product in parentheses
  // inside larger expressions.
  MVector operator^(const MVector& o) const {
    return MVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  MVector operator*(const MMatrix& m) const;
  MVector& operator*=(const MMatrix& m);
  MVector& operator+=(const MVector& o) { x += o.x; y += o.y; z += o.z; return *this; }
  MVector& operator-=(const MVector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  MVector& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  MVector& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
  // Compares exactly, so rounding differences count and a vector holding NaN is not equal to
  // itself; isEquivalent takes a tolerance.
  bool operator==(const MVector& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const MVector& o) const { return !(*this == o); }

  double length() const;
  MVector normal() const;
  MStatus normalize();
  double angle(const MVector& o) const;
  bool isEquivalent(const MVector& o, double tolerance = 1.0e-10) const;
  bool isParallel(const MVector& o, double tolerance = 1.0e-10) const;
  MVector transformAsNormal(const MMatrix& m) const;
  // The array parameter is really a pointer, so the caller must supply room for three doubles.
  MStatus get(double d[3]) const { d[0] = x; d[1] = y; d[2] = z; return MS::kSuccess; }

  static const MVector zero;
  static const MVector one;
  static const MVector xAxis;
  static const MVector yAxis;
  static const MVector zAxis;
  static const MVector xNegAxis;
  static const MVector yNegAxis;
  static const MVector zNegAxis;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// Allows the scalar on the left, so 2.0 * v equals v * 2.0.
inline MVector operator*(double s, const MVector& v) { return v * s; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MVector& v);
