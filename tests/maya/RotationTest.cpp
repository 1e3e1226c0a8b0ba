// Rotations: quaternions, Euler angles in every order, and the rotation of
// MTransformationMatrix, all against the row-vector matrices of the DAG.
#include <gtest/gtest.h>

#include <cmath>

#include <maya/MEulerRotation.h>
#include <maya/MMatrix.h>
#include <maya/MQuaternion.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>

namespace {

const double kPi = 3.14159265358979323846;

// The decomposition test runs its whole body once per entry. Position in this array carries no
// meaning, because the order-dependent choice there compares the enum values themselves.
const MEulerRotation::RotationOrder kOrders[] = {MEulerRotation::kXYZ, MEulerRotation::kYZX, MEulerRotation::kZXY,
                                                 MEulerRotation::kXZY, MEulerRotation::kYXZ, MEulerRotation::kZYX};

// Row vector times the upper 3x3 of m.
MVector turn(const MVector& v, const MMatrix& m) { return v * m; }

}  // namespace

TEST(Rotation, QuaternionMatrixTurnsCounterClockwiseAndProductsFollowMatrices) {
  // A quarter turn about z takes x to y.
  const MQuaternion qz(kPi / 2, MVector(0, 0, 1));
  EXPECT_TRUE(turn(MVector(1, 0, 0), qz.asMatrix()).isEquivalent(MVector(0, 1, 0), 1e-12));
  // Same as the Euler matrix of the DAG.
  EXPECT_TRUE(qz.asMatrix().isEquivalent(MEulerRotation(0, 0, kPi / 2).asMatrix(), 1e-12));

  // Different axes and unequal angles keep the two products apart. With row vectors, v * (X * Y)
  // turns by X first, so qx * qy has to equal the matrix product in the same written order.
  const MQuaternion qx(0.7, MVector(1, 0, 0)), qy(-1.1, MVector(0, 1, 0));
  const MQuaternion a = qx * qy, b = qy * qx;
  EXPECT_TRUE(a.asMatrix().isEquivalent(qx.asMatrix() * qy.asMatrix(), 1e-12));
  EXPECT_TRUE(b.asMatrix().isEquivalent(qy.asMatrix() * qx.asMatrix(), 1e-12));
  // Proves the two checks above are not passing merely because the factors commute.
  EXPECT_FALSE(a.isEquivalent(b, 1e-6));
  EXPECT_TRUE((a * a.inverse()).isEquivalent(MQuaternion::identity, 1e-12));
  // The vectors have lengths 1 and 2, so the constructor must depend on direction alone. Taking x
  // to z is a negative quarter turn about y, since a positive one takes x to -z. Matrices are
  // compared because q and -q describe the same rotation.
  EXPECT_TRUE(MQuaternion(MVector(1, 0, 0), MVector(0, 0, 2)).asMatrix().isEquivalent(
      MQuaternion(-kPi / 2, MVector(0, 1, 0)).asMatrix(), 1e-12));
  // Opposite directions: half a turn that maps one onto the other.
  EXPECT_TRUE(turn(MVector(0, 1, 0), MQuaternion(MVector(0, 1, 0), MVector(0, -1, 0)).asMatrix())
                  .isEquivalent(MVector(0, -1, 0), 1e-12));
}

TEST(Rotation, AxisAngleRoundTripsAndCoversTheWholeTurn) {
  // At half a turn w is cos(pi / 2), practically zero. At 1.5 * pi the half angle gives a negative
  // w, and the answer must stay 270 degrees rather than become 90 about the opposite axis. The
  // first axis is not of unit length, hence the comparison with normal().
  const struct {
    double angle;
    MVector axis;
  } cases[] = {{0.3, MVector(1, 2, 3)}, {kPi, MVector(0, 1, 0)}, {1.5 * kPi, MVector(0, 0, 1)}};
  for (const auto& c : cases) {
    MVector axis;
    double angle = 0;
    ASSERT_TRUE(MQuaternion(c.angle, c.axis).getAxisAngle(axis, angle));
    EXPECT_NEAR(angle, c.angle, 1e-12);
    EXPECT_TRUE(axis.isEquivalent(c.axis.normal(), 1e-12));
  }
  // The angle starts at 1 so that the zero below shows it is written even when the call returns
  // false.
  MVector axis;
  double angle = 1;
  EXPECT_FALSE(MQuaternion::identity.getAxisAngle(axis, angle));
  EXPECT_EQ(angle, 0.0);
}

TEST(Rotation, EulerAnglesDecomposeInEveryOrderAndThroughGimbalLock) {
  // Angles sit in x, y, z slots whatever the order, so the last two sets lock just the orders
  // whose middle axis is y.
  const double angleSets[][3] = {{0.3, -0.5, 1.2}, {-2.0, 0.9, 0.1}, {0.4, kPi / 2, -0.7}, {1.0, -kPi / 2, 0.5}};
  for (auto order : kOrders) {
    for (const auto& r : angleSets) {
      const MEulerRotation e(r[0], r[1], r[2], order);
      const MMatrix m = e.asMatrix();
      EXPECT_TRUE(e.asQuaternion().asMatrix().isEquivalent(m, 1e-12)) << "order " << order;
      const MEulerRotation back = MEulerRotation::decompose(m, order);
      EXPECT_EQ(back.order, order);
      // Several angle triples can give one rotation, for instance when the middle angle exceeds a
      // quarter turn, so the matrices are compared and not the angles.
      EXPECT_TRUE(back.asMatrix().isEquivalent(m, 1e-9)) << "order " << order << " angles " << r[0] << " " << r[1];
    }
    // The middle axis at a quarter turn: gimbal lock, the matrix still holds.
    const int middle = order == MEulerRotation::kXYZ || order == MEulerRotation::kZYX   ? 1
                       : order == MEulerRotation::kZXY || order == MEulerRotation::kYXZ ? 0
                                                                                        : 2;
    for (double quarter : {kPi / 2, -kPi / 2}) {
      double locked[3] = {0.6, -0.8, 0.35};
      // The index is a slot, not a place in the order: kZXY has x in the middle, which is slot 0.
      locked[middle] = quarter;
      const MMatrix m = MEulerRotation(locked[0], locked[1], locked[2], order).asMatrix();
      EXPECT_TRUE(MEulerRotation::decompose(m, order).asMatrix().isEquivalent(m, 1e-9)) << "locked order " << order;
    }
    // Away from gimbal lock the angles themselves come back.
    const MEulerRotation e(0.3, -0.5, 1.2, order);
    // All three angles lie within a quarter turn (1.2 < 1.571), so whichever is in the middle,
    // this triple is the one expected back.
    EXPECT_TRUE(MEulerRotation::decompose(e.asMatrix(), order).isEquivalent(e, 1e-12)) << "order " << order;
  }
}

TEST(Rotation, TransformationMatrixRotationAndRotateBy) {
  MTransformationMatrix t;
  const double r[3] = {0.2, -0.4, 0.9};
  ASSERT_TRUE(t.setRotation(r, MTransformationMatrix::kZXY));
  const MMatrix start = t.asMatrix();
  EXPECT_TRUE(t.rotation().asMatrix().isEquivalent(start, 1e-12));
  EXPECT_EQ(t.eulerRotation().order, MEulerRotation::kZXY);

  // Object space: the new rotation comes first; otherwise after.
  const MQuaternion q(0.5, MVector(1, 1, 0));
  // Copies, so both start from the same rotation and t stays unchanged for the Euler case further
  // down.
  MTransformationMatrix before(t), after(t);
  MStatus s;
  before.rotateBy(q, MSpace::kObject, &s);
  EXPECT_TRUE(s);
  after.rotateBy(q, MSpace::kTransform, &s);
  EXPECT_TRUE(s);
  EXPECT_TRUE(before.asMatrix().isEquivalent(q.asMatrix() * start, 1e-9));
  EXPECT_TRUE(after.asMatrix().isEquivalent(start * q.asMatrix(), 1e-9));
  // Turning by a quaternion must not reset the order chosen in setRotation.
  EXPECT_EQ(after.rotationOrder(), MTransformationMatrix::kZXY);

  // Given in kXYZ while the transform uses kZXY. With z alone nonzero the increment is a plain z
  // turn, and without a space argument it lands after the existing rotation.
  const double more[3] = {0, 0, 0.25};
  MTransformationMatrix euler(t);
  ASSERT_TRUE(euler.rotateBy(more, MTransformationMatrix::kXYZ));
  EXPECT_TRUE(euler.asMatrix().isEquivalent(start * MEulerRotation(0, 0, 0.25).asMatrix(), 1e-9));
  EXPECT_FALSE(euler.rotateBy(more, MTransformationMatrix::kInvalid));

  // Translation and scale stay where they were.
  MTransformationMatrix full;
  const double scale[3] = {2, 3, 4};
  full.setScale(scale, MSpace::kTransform);
  full.setTranslation(MVector(1, 2, 3), MSpace::kTransform);
  full.rotateTo(MQuaternion(kPi / 2, MVector(0, 0, 1)));
  double x, y, z, w;
  full.getRotationQuaternion(x, y, z, w);
  EXPECT_NEAR(z, std::sin(kPi / 4), 1e-12);
  EXPECT_NEAR(w, std::cos(kPi / 4), 1e-12);
  // Scale acts before rotation: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0). The translation does
  // not reach a vector.
  EXPECT_TRUE(turn(MVector(1, 0, 0), full.asMatrix()).isEquivalent(MVector(0, 2, 0), 1e-12));
  EXPECT_TRUE(full.getTranslation(MSpace::kTransform).isEquivalent(MVector(1, 2, 3)));
  // A zero quaternion is no rotation and is refused.
  full.rotateTo(MQuaternion(0, 0, 0, 0), &s);
  EXPECT_EQ(s.statusCode(), MS::kInvalidParameter);
}
