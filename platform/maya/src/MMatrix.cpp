// MMatrix and MFloatMatrix: 4x4 row-vector matrices. The inverse is the
// adjugate over the determinant (cofactor expansion), exact for any
// non-singular matrix.
#include <maya/MMatrix.h>

#include <cmath>
#include <cstring>
#include <ostream>

#include <maya/MFloatMatrix.h>

namespace {

// Takes the raw array, so the double and the float class can share it, as with the other helpers
// here.
template <class T>
void identity(T m[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? T(1) : T(0);
}

// Determinant of the 3x3 block picked out by three rows and three columns, expanded along row r0.
template <class T>
T det3(const T m[4][4], int r0, int r1, int r2, int c0, int c1, int c2) {
  return m[r0][c0] * (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) -
         m[r0][c1] * (m[r1][c0] * m[r2][c2] - m[r1][c2] * m[r2][c0]) +
         m[r0][c2] * (m[r1][c0] * m[r2][c1] - m[r1][c1] * m[r2][c0]);
}

// Cofactor of element (r, c).
template <class T>
T cofactor(const T m[4][4], int r, int c) {
  // The indices that remain when r and c are struck out: r = 1 leaves rows 0, 2 and 3.
  int rows[3], cols[3];
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != r) rows[k++] = i;
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != c) cols[k++] = i;
  T d = det3(m, rows[0], rows[1], rows[2], cols[0], cols[1], cols[2]);
  // Signs alternate like a chessboard: (0, 0) keeps its sign and (0, 1) is negated.
  return ((r + c) % 2 == 0) ? d : -d;
}

// Expands along row 0, each element times its own cofactor.
template <class T>
T det4(const T m[4][4]) {
  T d = 0;
  for (int c = 0; c < 4; ++c) d += m[0][c] * cofactor(m, 0, c);
  return d;
}

// Stores each cofactor at the swapped position, which gives the transposed matrix the inverse
// needs. out must be a different array from m, as later cofactors still read all of m.
template <class T>
void adjugate(const T m[4][4], T out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[c][r] = cofactor(m, r, c);
}

template <class T>
void multiply(const T a[4][4], const T b[4][4], T out[4][4]) {
  // Collected in a local array, so out may be the same array as a or b. Both operator*= and
  // setToProduct depend on this.
  T r[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      T s = 0;
      // With row vectors the left matrix acts first: v * (a * b) equals (v * a) * b.
      for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
      r[i][j] = s;
    }
  std::memcpy(out, r, sizeof r);
}

}  // namespace

// Default construction already yields the identity, so no initializer is needed.
const MMatrix MMatrix::identity;

// The leading :: picks the template above; inside the class the plain name means the static
// member.
MMatrix::MMatrix() { ::identity(matrix); }

MMatrix::MMatrix(const double m[4][4]) { std::memcpy(matrix, m, sizeof matrix); }

MMatrix::MMatrix(const float m[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] = m[r][c];
}

MStatus MMatrix::get(double m[4][4]) const {
  std::memcpy(m, matrix, sizeof matrix);
  return MS::kSuccess;
}

MStatus MMatrix::get(float m[4][4]) const {
  // Narrowing to float can lose digits, so a round trip through this form need not give equal
  // values.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = static_cast<float>(matrix[r][c]);
  return MS::kSuccess;
}

MMatrix& MMatrix::setToIdentity() {
  ::identity(matrix);
  return *this;
}

MMatrix& MMatrix::setToProduct(const MMatrix& left, const MMatrix& right) {
  // left or right may be this very matrix.
  multiply(left.matrix, right.matrix, matrix);
  return *this;
}

MMatrix MMatrix::transpose() const {
  MMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
  return r;
}

MMatrix MMatrix::adjoint() const {
  MMatrix r;
  // Not divided by the determinant: the matrix times its adjoint is the determinant times the
  // identity, which also holds for a singular matrix.
  adjugate(matrix, r.matrix);
  return r;
}

MMatrix MMatrix::inverse() const {
  double d = det4(matrix);
  MMatrix r;
  if (d == 0) return r;  // a singular matrix has no inverse: identity
  // For the diagonal 2, 2, 2, 1 the determinant is 8 and the adjugate's diagonal 4, 4, 4, 8;
  // dividing gives 0.5, 0.5, 0.5, 1.
  adjugate(matrix, r.matrix);
  for (auto& row : r.matrix)
    for (double& v : row) v /= d;
  return r;
}

MMatrix MMatrix::homogenize() const {
  MMatrix r(*this);
  double w = matrix[3][3];
  // Scales all elements so that the corner becomes 1: with w = 2 a translation of 4 becomes 2. A
  // zero w cannot be divided by, so the matrix is returned as it is.
  if (w != 0 && w != 1)
    for (auto& row : r.matrix)
      for (double& v : row) v /= w;
  return r;
}

double MMatrix::det4x4() const { return det4(matrix); }
// Uses the upper left block only, without the last row and column.
double MMatrix::det3x3() const { return det3(matrix, 0, 1, 2, 0, 1, 2); }

// The tolerance is absolute and applies to each element alone; a difference of exactly tol still
// passes.
bool MMatrix::isEquivalent(const MMatrix& o, double tol) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(matrix[r][c] - o.matrix[r][c]) > tol) return false;
  return true;
}

// Wider than the exact zero test in inverse: the diagonal 1e-5, 1e-5, 1e-5, 1 has determinant
// 1e-15 and counts as singular here, yet inverse still divides by it.
bool MMatrix::isSingular() const { return std::fabs(det4x4()) < 1e-12; }

MMatrix MMatrix::operator*(const MMatrix& o) const {
  MMatrix r;
  multiply(matrix, o.matrix, r.matrix);
  return r;
}

MMatrix& MMatrix::operator*=(const MMatrix& o) {
  multiply(matrix, o.matrix, matrix);
  return *this;
}

MMatrix MMatrix::operator*(double s) const {
  MMatrix r(*this);
  for (auto& row : r.matrix)
    for (double& v : row) v *= s;
  return r;
}

MMatrix MMatrix::operator+(const MMatrix& o) const {
  MMatrix r(*this);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.matrix[i][j] += o.matrix[i][j];
  return r;
}

MMatrix MMatrix::operator-(const MMatrix& o) const {
  MMatrix r(*this);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.matrix[i][j] -= o.matrix[i][j];
  return r;
}

bool MMatrix::operator==(const MMatrix& o) const {
  // Compares bits, not values, so 0.0 and -0.0 differ. Use isEquivalent to allow for rounding.
  return std::memcmp(matrix, o.matrix, sizeof matrix) == 0;
}

// Prints the rows as nested lists, so the identity starts with [[1, 0, 0, 0], [0, 1, 0, 0].
std::ostream& operator<<(std::ostream& os, const MMatrix& m) {
  os << "[";
  for (int r = 0; r < 4; ++r) {
    os << (r ? ", [" : "[");
    for (int c = 0; c < 4; ++c) os << (c ? ", " : "") << m[r][c];
    os << "]";
  }
  return os << "]";
}

MFloatMatrix::MFloatMatrix() { ::identity(matrix); }

MFloatMatrix::MFloatMatrix(const float m[4][4]) { std::memcpy(matrix, m, sizeof matrix); }

// Each element is narrowed to float; inverse uses this to bring its double result back.
MFloatMatrix::MFloatMatrix(const double m[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[r][c] = static_cast<float>(m[r][c]);
}

MStatus MFloatMatrix::get(float m[4][4]) const {
  std::memcpy(m, matrix, sizeof matrix);
  return MS::kSuccess;
}

MStatus MFloatMatrix::get(double m[4][4]) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = matrix[r][c];
  return MS::kSuccess;
}

MFloatMatrix& MFloatMatrix::setToIdentity() {
  ::identity(matrix);
  return *this;
}

MFloatMatrix MFloatMatrix::transpose() const {
  MFloatMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
  return r;
}

MFloatMatrix MFloatMatrix::adjoint() const {
  MFloatMatrix r;
  adjugate(matrix, r.matrix);
  return r;
}

MFloatMatrix MFloatMatrix::inverse() const {
  // Computed in double precision for accuracy.
  double m[4][4], a[4][4];
  get(m);
  // Small scales survive in double: the diagonal 1e-16, 1e-16, 1e-16, 1 has determinant 1e-48,
  // which as a float would be 0 and look singular.
  double d = det4(m);
  // As in MMatrix, a determinant of zero yields the identity.
  if (d == 0) return MFloatMatrix();
  adjugate(m, a);
  for (auto& row : a)
    for (double& v : row) v /= d;
  return MFloatMatrix(a);
}

// Worked out in float, so it can be 0 for a matrix that inverse, working in double, still inverts.
float MFloatMatrix::det4x4() const { return det4(matrix); }
float MFloatMatrix::det3x3() const { return det3(matrix, 0, 1, 2, 0, 1, 2); }

bool MFloatMatrix::isEquivalent(const MFloatMatrix& o, float tol) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(matrix[r][c] - o.matrix[r][c]) > tol) return false;
  return true;
}

MFloatMatrix MFloatMatrix::operator*(const MFloatMatrix& o) const {
  MFloatMatrix r;
  multiply(matrix, o.matrix, r.matrix);
  return r;
}

MFloatMatrix& MFloatMatrix::operator*=(const MFloatMatrix& o) {
  // Reading and writing the same array works because multiply fills its own buffer first.
  multiply(matrix, o.matrix, matrix);
  return *this;
}

MFloatMatrix MFloatMatrix::operator*(float s) const {
  MFloatMatrix r(*this);
  for (auto& row : r.matrix)
    for (float& v : row) v *= s;
  return r;
}

MFloatMatrix MFloatMatrix::operator+(const MFloatMatrix& o) const {
  MFloatMatrix r(*this);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.matrix[i][j] += o.matrix[i][j];
  return r;
}

MFloatMatrix MFloatMatrix::operator-(const MFloatMatrix& o) const {
  MFloatMatrix r(*this);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.matrix[i][j] -= o.matrix[i][j];
  return r;
}

bool MFloatMatrix::operator==(const MFloatMatrix& o) const {
  // A bitwise test like the one in MMatrix, so the sign of a zero matters.
  return std::memcmp(matrix, o.matrix, sizeof matrix) == 0;
}

std::ostream& operator<<(std::ostream& os, const MFloatMatrix& m) {
  os << "[";
  for (int r = 0; r < 4; ++r) {
    os << (r ? ", [" : "[");
    for (int c = 0; c < 4; ++c) os << (c ? ", " : "") << m[r][c];
    os << "]";
  }
  return os << "]";
}
