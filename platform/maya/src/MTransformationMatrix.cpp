// MTransformationMatrix: scale, rotation (Euler angles in a rotation order)
// and translation.
#include <maya/MTransformationMatrix.h>

#include <cmath>

#include "internal/Graph.h"

using namespace mayahost::detail;

// The rows of m are read as the images of the three axes. Shear has no field to go to, so for a
// sheared matrix asMatrix() does not give m back.
MTransformationMatrix::MTransformationMatrix(const MMatrix& m) {
  for (int i = 0; i < 3; ++i) {
    t_[i] = m[3][i];
    s_[i] = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
  }
  // A mirrored matrix keeps the flip in the x scale.
  if (MMatrix(m).det3x3() < 0) s_[0] = -s_[0];
  double r[3][3];
  // A row of zero length cannot be normalized, so it becomes zeros and its scale stays 0.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = s_[i] != 0 ? m[i][j] / s_[i] : 0;
  // R = Rx * Ry * Rz (row vectors): r[0][2] = -sin(y).
  double sy = -r[0][2];
  // Rounding can leave the sine just past 1 or -1, and asin would return NaN for it.
  sy = sy > 1 ? 1 : sy < -1 ? -1 : sy;
  r_[1] = std::asin(sy);
  // At y = 90 or -90 degrees, x and z turn about the same axis and cannot be told apart, so z is
  // set to 0 and x takes the whole turn.
  if (std::fabs(std::cos(r_[1])) > 1e-9) {
    r_[0] = std::atan2(r[1][2], r[2][2]);
    r_[2] = std::atan2(r[0][1], r[0][0]);
  } else {
    r_[2] = 0;
    // With z = 0, r[1][0] is sin(x) * sin(y); multiplying by sy, here close to 1 or -1, takes the
    // sign of sin(y) out again.
    r_[0] = std::atan2(r[1][0] * sy, r[1][1]);
  }
  order_ = kXYZ;
}

MMatrix MTransformationMatrix::asMatrix() const {
  MMatrix s, t;
  for (int i = 0; i < 3; ++i) {
    // Only the diagonal of s and the last row of t are written, so both rely on MMatrix starting
    // as the identity.
    s.matrix[i][i] = s_[i];
    t.matrix[3][i] = t_[i];
  }
  // With row vectors the left factor acts first: scale, then rotation, then translation.
  // RotationOrder starts with kInvalid, so its values lie one above those that rotationMatrix
  // takes.
  return s * rotationMatrix(r_, static_cast<int>(order_) - 1) * t;
}

MVector MTransformationMatrix::getTranslation(MSpace::Space, MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return MVector(t_[0], t_[1], t_[2]);
}

MStatus MTransformationMatrix::setTranslation(const MVector& v, MSpace::Space) {
  t_[0] = v.x;
  t_[1] = v.y;
  t_[2] = v.z;
  return MS::kSuccess;
}

MStatus MTransformationMatrix::getRotation(double rotation[3], RotationOrder& order) const {
  for (int i = 0; i < 3; ++i) rotation[i] = r_[i];
  order = order_;
  return MS::kSuccess;
}

MStatus MTransformationMatrix::setRotation(const double rotation[3], RotationOrder order) {
  // Checked before anything is written, so a refused order leaves the old angles and order in
  // place.
  if (order <= kInvalid || order >= kLast) return MS::kInvalidParameter;
  for (int i = 0; i < 3; ++i) r_[i] = rotation[i];
  order_ = order;
  return MS::kSuccess;
}

MStatus MTransformationMatrix::getScale(double scale[3], MSpace::Space) const {
  for (int i = 0; i < 3; ++i) scale[i] = s_[i];
  return MS::kSuccess;
}

MStatus MTransformationMatrix::setScale(const double scale[3], MSpace::Space) {
  for (int i = 0; i < 3; ++i) s_[i] = scale[i];
  return MS::kSuccess;
}

MQuaternion MTransformationMatrix::rotation() const { return eulerRotation().asQuaternion(); }

MEulerRotation MTransformationMatrix::eulerRotation() const {
  return MEulerRotation(r_[0], r_[1], r_[2], static_cast<MEulerRotation::RotationOrder>(static_cast<int>(order_) - 1));
}

MStatus MTransformationMatrix::getRotationQuaternion(double& x, double& y, double& z, double& w,
                                                     MSpace::Space) const {
  const MQuaternion q = rotation();
  x = q.x;
  y = q.y;
  z = q.z;
  w = q.w;
  return MS::kSuccess;
}

MStatus MTransformationMatrix::setRotationQuaternion(double x, double y, double z, double w, MSpace::Space) {
  MStatus s;
  rotateTo(MQuaternion(x, y, z, w), &s);
  return s;
}

MTransformationMatrix& MTransformationMatrix::rotateTo(const MQuaternion& q, MStatus* status) {
  const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // The form !(n > 0) refuses a NaN length as well as a zero one. The rotation then stays as it
  // was.
  if (!(n > 0) || !std::isfinite(n)) {
    if (status) *status = MS::kInvalidParameter;
    return *this;
  }
  // The angles are solved for the current order_, which does not change. The same rotation can
  // therefore come back as other angles than the caller started from.
  const MEulerRotation e = MEulerRotation::decompose(
      q.normal().asMatrix(), static_cast<MEulerRotation::RotationOrder>(static_cast<int>(order_) - 1));
  r_[0] = e.x;
  r_[1] = e.y;
  r_[2] = e.z;
  if (status) *status = MS::kSuccess;
  return *this;
}

MTransformationMatrix& MTransformationMatrix::rotateTo(const MEulerRotation& e, MStatus* status) {
  // Going through a quaternion lets e use another order than order_. Whole turns are lost: 370
  // degrees about x comes back as 10.
  return rotateTo(e.asQuaternion(), status);
}

MTransformationMatrix& MTransformationMatrix::rotateBy(const MQuaternion& q, MSpace::Space space, MStatus* status) {
  // The left factor of a quaternion product acts first, so in these two spaces q turns before the
  // current rotation, and in the others after it.
  const bool before = space == MSpace::kObject || space == MSpace::kPreTransform;
  return rotateTo(before ? q * rotation() : rotation() * q, status);
}

MTransformationMatrix& MTransformationMatrix::rotateBy(const MEulerRotation& e, MSpace::Space space,
                                                       MStatus* status) {
  return rotateBy(e.asQuaternion(), space, status);
}

MStatus MTransformationMatrix::rotateBy(const double rotation[3], RotationOrder order, MSpace::Space space) {
  if (order <= kInvalid || order >= kLast) return MS::kInvalidParameter;
  MStatus s;
  rotateBy(MEulerRotation(rotation[0], rotation[1], rotation[2],
                          static_cast<MEulerRotation::RotationOrder>(static_cast<int>(order) - 1)),
           space, &s);
  return s;
}
