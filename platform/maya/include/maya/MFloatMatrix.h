/*
 * Stores sixteen floats in a public row-by-row array and offers element access, matrix algebra and
 * conversion from and to double arrays. Points multiply from the left, so translation lies in row
 * 3: m[3][0] is the x offset.
 */
#pragma once
// A single-precision 4x4 matrix, rows of a row-vector transform.

#include <iosfwd>

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class MMatrix;

class OPENMAYA_EXPORT MFloatMatrix {
 public:
  MFloatMatrix();  // identity
  MFloatMatrix(const float m[4][4]);
  MFloatMatrix(const double m[4][4]);

  // Neither index is checked; both must be 0 to 3.
  float operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
  float& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
  // Points into the matrix itself, so it must not outlive it.
  const float* operator[](unsigned int row) const { return matrix[row]; }
  float* operator[](unsigned int row) { return matrix[row]; }

  MStatus get(float m[4][4]) const;
  MStatus get(double m[4][4]) const;
  MFloatMatrix& setToIdentity();

  MFloatMatrix transpose() const;
  MFloatMatrix inverse() const;
  MFloatMatrix adjoint() const;
  float det4x4() const;
  float det3x3() const;
  bool isEquivalent(const MFloatMatrix& o, float tolerance = 1.0e-5f) const;

  // With row vectors, p * (A * B) applies A first and then B.
  MFloatMatrix operator*(const MFloatMatrix& o) const;
  MFloatMatrix& operator*=(const MFloatMatrix& o);
  MFloatMatrix operator*(float s) const;
  MFloatMatrix operator+(const MFloatMatrix& o) const;
  MFloatMatrix operator-(const MFloatMatrix& o) const;
  bool operator==(const MFloatMatrix& o) const;
  bool operator!=(const MFloatMatrix& o) const { return !(*this == o); }

  float matrix[4][4];
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MFloatMatrix& m);
