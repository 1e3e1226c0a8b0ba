#pragma once
// A double-precision 4x4 matrix, rows of a row-vector transform (p * M; the
// translation is in row 3). Its raw layout is the 16 doubles row by row and
// nothing else, so code may hash its 128 bytes.

#include <iosfwd>

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class MFloatMatrix;

class OPENMAYA_EXPORT MMatrix {
 public:
  MMatrix();  // identity
  MMatrix(const double m[4][4]);
  MMatrix(const float m[4][4]);

  double operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
  double& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
  const double* operator[](unsigned int row) const { return matrix[row]; }
  double* operator[](unsigned int row) { return matrix[row]; }

  MStatus get(double m[4][4]) const;
  MStatus get(float m[4][4]) const;
  MMatrix& setToIdentity();
  MMatrix& setToProduct(const MMatrix& left, const MMatrix& right);

  MMatrix transpose() const;
  MMatrix inverse() const;
  MMatrix adjoint() const;
  MMatrix homogenize() const;
  double det4x4() const;
  double det3x3() const;
  bool isEquivalent(const MMatrix& o, double tolerance = 1.0e-10) const;
  bool isSingular() const;

  MMatrix operator*(const MMatrix& o) const;
  MMatrix& operator*=(const MMatrix& o);
  MMatrix operator*(double s) const;
  MMatrix operator+(const MMatrix& o) const;
  MMatrix operator-(const MMatrix& o) const;
  bool operator==(const MMatrix& o) const;
  bool operator!=(const MMatrix& o) const { return !(*this == o); }

  static const MMatrix identity;

  double matrix[4][4];
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MMatrix& m);

static_assert(sizeof(MMatrix) == 16 * sizeof(double), "MMatrix is 16 doubles");
