// Value types: strings, statuses, ids, math.
#include <gtest/gtest.h>

#include <sstream>

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MImage.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MUuid.h>
#include <maya/MVector.h>

// Plain value classes are checked on their own, with no host session or scene behind them.
// Expected values are worked out by hand or follow from an identity, such as a matrix times its
// inverse. Failing input is tested next to good input, and the failure shows up as a false status,
// a -1 or a zeroed output argument. Within a test, later lines often build on objects changed by
// earlier ones.
TEST(MString, ConversionsAndSearch) {
  MString s("alpha,beta,,gamma");
  MStringArray parts;
  s.split(',', parts);
  ASSERT_EQ(parts.length(), 3u);  // empty pieces are dropped
  EXPECT_EQ(parts[2], "gamma");
  EXPECT_EQ(s.index(','), 5);
  EXPECT_EQ(s.rindex(','), 11);
  EXPECT_EQ(s.index('z'), -1);
  EXPECT_EQ(s.substring(6, 9), "beta");  // end inclusive
  // An end past the text is cut back to the last character: "gamma" starts at 12, so 15 onwards is
  // "ma".
  EXPECT_EQ(s.substring(15, 40), "ma");
  EXPECT_EQ(MString("AbC").toLowerCase(), "abc");
  EXPECT_EQ(MString("AbC").toUpperCase(), "ABC");

  EXPECT_TRUE(MString("42").isInt());
  EXPECT_FALSE(MString("42x").isInt());
  EXPECT_FALSE(MString("").isInt());
  EXPECT_TRUE(MString(" 1.5e3 ").isFloat());
  // asInt reads the leading digits and ignores the rest, while isInt above demands that the whole
  // text is a number.
  EXPECT_EQ(MString("12abc").asInt(), 12);
  EXPECT_DOUBLE_EQ(MString("2.5").asDouble(), 2.5);

  MString u("h\xC3\xA9llo");  // UTF-8: 5 characters in 6 bytes
  EXPECT_EQ(u.length(), 6u);
  EXPECT_EQ(u.numChars(), 5u);
  // substringW counts characters, so position 1 is the two-byte letter; a byte index would cut it
  // in half.
  EXPECT_EQ(u.substringW(1, 1), "\xC3\xA9");

  MString f;
  f.format("^1s scored ^2s (^1s)", "ann", "7");
  EXPECT_EQ(f, "ann scored 7 (ann)");
  MString n("v=");
  n += 3;
  n += 0.5;
  // Numbers are appended as text, "3" and then "0.5", not added up.
  EXPECT_EQ(n, "v=30.5");
  std::ostringstream os;
  os << MString("out");
  EXPECT_EQ(os.str(), "out");
  EXPECT_TRUE(MString("a") < MString("b"));
}

TEST(MStatus, CodesAndTests) {
  // A status made without a code means success.
  MStatus ok;
  EXPECT_TRUE(ok);
  EXPECT_FALSE(ok.error());
  MStatus bad(MS::kNotFound);
  EXPECT_FALSE(bad);
  EXPECT_TRUE(bad == MStatus::kNotFound);
  EXPECT_TRUE(bad != MS::kSuccess);
  EXPECT_NE(std::string(bad.errorString().asChar()).find("kNotFound"), std::string::npos);
}

TEST(MUuid, TextForm) {
  MUuid a, b;
  EXPECT_FALSE(a.valid());
  a.generate();
  b.generate();
  EXPECT_TRUE(a.valid());
  EXPECT_NE(a, b);
  std::string s = a.asString().asChar();
  // 32 hex digits and 4 hyphens.
  ASSERT_EQ(s.size(), 36u);
  for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(s[i], '-');
  for (char c : s) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << s;
  MStatus st;
  MUuid back(a.asString(), &st);
  EXPECT_TRUE(st);
  EXPECT_EQ(back, a);
  // Unreadable text is reported through the status argument.
  MUuid junk(MString("not-a-uuid"), &st);
  EXPECT_FALSE(st);
}

TEST(Math, RowVectorsTimesMatrices) {
  // Translation lives in row 3: p * M moves a point, v * M does not move a vector.
  MMatrix t;
  t[3][0] = 1;
  t[3][1] = 2;
  t[3][2] = 3;
  // A new MMatrix is the identity, so only the translation acts.
  MPoint p = MPoint(1, 1, 1) * t;
  EXPECT_TRUE(p.isEquivalent(MPoint(2, 3, 4)));
  EXPECT_TRUE((MVector(1, 0, 0) * t).isEquivalent(MVector(1, 0, 0)));

  // A rotation of 90 degrees about Z as a row-vector matrix: x goes to y.
  MMatrix r;
  r[0][0] = 0; r[0][1] = 1;
  r[1][0] = -1; r[1][1] = 0;
  EXPECT_TRUE((MVector(1, 0, 0) * r).isEquivalent(MVector(0, 1, 0)));
  // (p * A) * B == p * (A * B): the first matrix applies first.
  MPoint q = (MPoint(1, 0, 0) * r) * t;
  EXPECT_TRUE(q.isEquivalent(MPoint(1, 0, 0) * (r * t)));
  // r takes (1, 0, 0) to (0, 1, 0), and t then adds (1, 2, 3).
  EXPECT_TRUE(q.isEquivalent(MPoint(1, 3, 3)));

  MMatrix m = r * t;
  // With an orthonormal rotation part, an inverse that merely transposed it would pass as well.
  m[0][0] = 2;  // not orthonormal any more
  EXPECT_TRUE((m * m.inverse()).isEquivalent(MMatrix::identity, 1e-12));
  EXPECT_TRUE(m.transpose().transpose() == m);
  EXPECT_DOUBLE_EQ(MMatrix().det4x4(), 1.0);
  MMatrix singular;
  // Clearing one diagonal entry of the identity leaves a row of zeros, so the determinant is 0.
  singular[0][0] = 0;
  EXPECT_TRUE(singular.isSingular());

  MFloatMatrix fm(m.matrix);
  MFloatPoint fp = MFloatPoint(1, 0, 0) * fm;
  MPoint dp = MPoint(1, 0, 0) * m;
  // Single precision allows only a loose tolerance.
  EXPECT_NEAR(fp.x, dp.x, 1e-5);
  EXPECT_TRUE((fm * fm.inverse()).isEquivalent(MFloatMatrix(), 1e-5f));

  EXPECT_TRUE((MVector(1, 0, 0) ^ MVector(0, 1, 0)).isEquivalent(MVector(0, 0, 1)));
  EXPECT_DOUBLE_EQ(MVector(3, 4, 0).length(), 5.0);
  EXPECT_DOUBLE_EQ((MPoint(1, 1, 1) - MPoint(0, 1, 1)).length(), 1.0);
}

TEST(Arrays, Editing) {
  MIntArray a(3, 7);
  a.append(1);
  a.insert(0, 0);
  // The array is now 0, 7, 7, 7, 1.
  EXPECT_EQ(a.length(), 5u);
  EXPECT_EQ(a[0], 0);
  EXPECT_TRUE(a.remove(1));
  // An index out of range is refused and changes nothing, so only the removed 7 is missing from
  // the sum: 0 + 7 + 7 + 1 = 15.
  EXPECT_FALSE(a.remove(10));
  EXPECT_FALSE(a.insert(1, 99));
  int sum = 0;
  for (int v : a) sum += v;
  EXPECT_EQ(sum, 15);
  a.setLength(1);
  EXPECT_EQ(a.length(), 1u);
}

TEST(MImage, DepthIsBytesPerPixel) {
  MImage image;
  unsigned int depth = 7;
  // Without pixels the call fails and still overwrites the 7 with 0.
  EXPECT_FALSE(image.getDepth(depth));
  EXPECT_EQ(depth, 0u);
  ASSERT_TRUE(image.create(2, 2, 4, MImage::kByte));
  ASSERT_TRUE(image.getDepth(depth));
  EXPECT_EQ(depth, 4u);
  ASSERT_TRUE(image.create(2, 2, 4, MImage::kFloat));
  ASSERT_TRUE(image.getDepth(depth));
  // Four channels of 4 bytes each; the byte image above had four of 1 byte.
  EXPECT_EQ(depth, 16u);
}
