// The change test of the sky attributes and the sun: direction conventions,
// the daylight-saving date shift and the solar position's compass.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>

#include "SkyTestSupport.h"
#include "lights/SkyAttributes.h"
#include "lights/SkyBuilder.h"
#include "lights/SkyLocatorMesh.h"
#include "lights/SolarPosition.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;
}  // namespace

using SkyAttributesTest = SkyTest;

// Construction only zeroes the state and sets the colour alphas to 1; refresh() is what reads the
// node. The first call therefore returns true, because the node's 0.1 turbidity and the rest
// differ from the zeros, and the second finds nothing new and returns false.
TEST_F(SkyAttributesTest, ReadsTheNodeAndReportsChangesOnlyOnce) {
  MObject node = makeSkyNode();
  SkyAttributes a(node);
  EXPECT_EQ(a.turbidity, 0.0f);
  EXPECT_EQ(a.groundColor.a, 1.0f);
  EXPECT_TRUE(a.refresh());
  EXPECT_FLOAT_EQ(a.turbidity, 0.1f);
  EXPECT_FLOAT_EQ(a.groundAlbedo.g, 0.5f);
  EXPECT_EQ(a.groundAlbedo.a, 1.0f);
  EXPECT_FLOAT_EQ(a.altitude, 45.0f);
  EXPECT_EQ(a.year, 2016);
  EXPECT_FALSE(a.refresh());
}

// A node without any sky attributes leaves the zeroed state as it was, so refresh() sees no
// difference and returns false even on its first call. The alpha stays 1 because it does not come
// from the node.
TEST_F(SkyAttributesTest, MissingAttributesReadAsTheZeroedState) {
  MFnDependencyNode fn;
  MObject plain = fn.create("network", "bare");
  SkyAttributes a(plain);
  EXPECT_FALSE(a.refresh());
  EXPECT_EQ(a.sunDiskSize, 0.0f);
  EXPECT_EQ(a.filterColor.r, 0.0f);
  EXPECT_EQ(a.filterColor.a, 1.0f);
  EXPECT_EQ(a.month, 0);
}

// refresh() answers whether the sky has to be made again, not whether some attribute moved. Mode 0
// places the sun by altitude, mode 1 by date, time and place. Inputs of the mode that is not in
// use must not count, and neither must intensity or azimuth in the cases tried here.
TEST_F(SkyAttributesTest, ChangeTestFollowsThePositionMode) {
  struct Case {
    const char* what;
    short mode;
    std::function<void(const MObject&)> change;
    // The result expected from the refresh() right after the change.
    bool expected;
  };
  const Case cases[] = {
      {"intensity", 0, [](const MObject& n) { setFloat(n, "intensity", 5.0f); }, false},
      {"azimuth", 0, [](const MObject& n) { setFloat(n, "azimuth", 90.0f); }, false},
      {"azimuth in time mode", 1, [](const MObject& n) { setFloat(n, "azimuth", 90.0f); }, false},
      {"date in altitude mode", 0, [](const MObject& n) { setInt(n, "day", 7); }, false},
      {"place in altitude mode", 0, [](const MObject& n) { setFloat(n, "latitude", 30.0f); }, false},
      {"altitude in time mode", 1, [](const MObject& n) { setFloat(n, "altitude", 10.0f); }, false},
      {"altitude", 0, [](const MObject& n) { setFloat(n, "altitude", 10.0f); }, true},
      {"day in time mode", 1, [](const MObject& n) { setInt(n, "day", 7); }, true},
      {"longitude in time mode", 1, [](const MObject& n) { setFloat(n, "longitude", 7.0f); }, true},
      {"daylight saving in time mode", 1, [](const MObject& n) { setBool(n, "daylightSaving", true); }, true},
      {"seconds in time mode", 1, [](const MObject& n) { setInt(n, "seconds", 30); }, true},
      {"position type", 0, [](const MObject& n) { setShort(n, "sunPositionType", 1); }, true},
      {"sun glow", 0, [](const MObject& n) { setFloat(n, "sunGlow", 3.0f); }, true},
      {"turbidity", 1, [](const MObject& n) { setFloat(n, "turbidity", 3.0f); }, true},
      {"sun disk size", 0, [](const MObject& n) { setFloat(n, "sunDiskSize", 2.0f); }, true},
      {"ground colour blue", 0, [](const MObject& n) { setColor(n, "groundColor", 0.4f, 0.4f, 0.41f); }, true},
      {"ground albedo red", 0, [](const MObject& n) { setColor(n, "groundAlbedo", 0.6f, 0.5f, 0.5f); }, true},
      {"filter green", 0, [](const MObject& n) { setColor(n, "filterColor", 0.0f, 0.1f, 0.0f); }, true},
      {"turbidity NaN", 0, [](const MObject& n) { setFloat(n, "turbidity", std::nanf("")); }, true},
  };
  for (const Case& c : cases) {
    MObject node = makeSkyNode();
    // The mode is set before the first refresh, so that switching it is part of the baseline and
    // cannot be mistaken for the change under test.
    setShort(node, "sunPositionType", c.mode);
    SkyAttributes a(node);
    a.refresh();
    // Without a settled baseline a true result below would prove nothing. This is an ASSERT
    // because the remaining cases would mislead as well.
    ASSERT_FALSE(a.refresh()) << c.what;
    c.change(node);
    EXPECT_EQ(a.refresh(), c.expected) << c.what;
  }
}

// NaN compares unequal even to itself, so the stored value never matches the one just read and
// each refresh reports a change. Callers that must not rebuild on every frame have to deal with
// this themselves, as the locator mesh test at the end checks.
TEST_F(SkyAttributesTest, NaNKeepsCountingAsAChange) {
  MObject node = makeSkyNode();
  SkyAttributes a(node);
  a.refresh();
  setFloat(node, "altitude", std::nanf(""));
  EXPECT_TRUE(a.refresh());
  EXPECT_TRUE(a.refresh());
}

// The sun's azimuth is the node's less 180 degrees, with one turn added when that is negative. For
// 90 this gives -90 and then 270 degrees, or 1.5 pi. For -200 it gives -380 and then -20: the turn
// is added only once, so the result may stay negative. The altitude of -90 shows the lower limit
// of -88.
TEST_F(SkyAttributesTest, AzimuthAndAltitudeConventions) {
  struct Case {
    float azimuth;
    float altitude;
    float sunAzimuth;   // radians
    float sunAltitude;  // radians
  };
  const Case cases[] = {
      {180.0f, 45.0f, 0.0f, 45.0f * kDeg},   {0.0f, 45.0f, kPi, 45.0f * kDeg},
      {90.0f, 10.0f, 1.5f * kPi, 10.0f * kDeg}, {-200.0f, 0.0f, -20.0f * kDeg, 0.0f},
      {360.0f, -90.0f, kPi, -88.0f * kDeg},   {270.0f, 90.0f, 0.5f * kPi, 0.5f * kPi},
  };
  for (const Case& c : cases) {
    MObject node = makeSkyNode();
    setFloat(node, "azimuth", c.azimuth);
    setFloat(node, "altitude", c.altitude);
    SkyBuilder b(node, 8, 4);
    b.refresh();
    EXPECT_NEAR(b.sunAzimuth(), c.sunAzimuth, 1e-5f) << c.azimuth;
    EXPECT_NEAR(b.sunAltitude(), c.sunAltitude, 1e-5f) << c.altitude;
    // The sky is turned by a quarter turn less the sun's azimuth, so a sun at azimuth 0 means a
    // rotation of pi / 2 and not 0.
    EXPECT_NEAR(b.getSkyRotation(), 0.5f * kPi - c.sunAzimuth, 1e-5f);
    const float A = b.sunAzimuth();
    const float h = b.sunAltitude();
    MFloatVector d = b.getSunDirection();
    // Azimuth 0 points along +Z and a quarter turn along +X, with Y up. The angles are taken from
    // the builder, so these lines test only the step from angles to vector.
    EXPECT_NEAR(d.x, std::sin(A) * std::cos(h), 1e-6f);
    EXPECT_NEAR(d.y, std::sin(h), 1e-6f);
    EXPECT_NEAR(d.z, std::cos(A) * std::cos(h), 1e-6f);
    // This is the same altitude with the azimuth taken as 0, so the vector lies in the YZ plane
    // and its x is exactly 0, not merely close to it.
    const MFloatVector& flat = b.sunDirectionWithoutAzimuth();
    EXPECT_EQ(flat.x, 0.0f);
    EXPECT_NEAR(flat.y, std::sin(h), 1e-6f);
    EXPECT_NEAR(flat.z, std::cos(h), 1e-6f);
  }
  // Straight up, the horizontal parts must vanish whatever the azimuth is. The cosine of a float
  // quarter turn is not exactly 0, hence the tolerance.
  MObject zenith = makeSkyNode();
  setFloat(zenith, "altitude", 90.0f);
  SkyBuilder b(zenith, 8, 4);
  b.refresh();
  MFloatVector d = b.getSunDirection();
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  EXPECT_NEAR(d.y, 1.0f, 1e-6f);
  EXPECT_NEAR(d.z, 0.0f, 1e-6f);
}

TEST_F(SkyAttributesTest, SolarPositionPutsTheCompassOnTheAxes) {
  // Mid-latitude north in June: east in the morning, south at noon, west in
  // the evening (south +Z, west +X, east -X). The named axis carries the
  // larger horizontal share.
  struct Case {
    // Local clock hour; the minutes, longitude and time zone stay at the values makeSkyNode()
    // gives them.
    int hour;
    int axis;     // 0 x, 2 z
    float sign;
  };
  const Case cases[] = {{6, 0, -1.0f}, {12, 2, 1.0f}, {18, 0, 1.0f}};
  for (const Case& c : cases) {
    MObject node = makeSkyNode();
    setShort(node, "sunPositionType", 1);
    setFloat(node, "latitude", 40.0f);
    setInt(node, "month", 6);
    setInt(node, "day", 21);
    setInt(node, "hours", c.hour);
    SkyBuilder b(node, 8, 4);
    b.refresh();
    MFloatVector d = b.getSunDirection();
    EXPECT_GT(d[c.axis] * c.sign, 0.0f) << c.hour;
    // 2 - axis picks the other horizontal component: 2 for axis 0 and 0 for axis 2. The comparison
    // leaves room for the sun not being exactly east, south or west at these hours.
    EXPECT_GT(std::fabs(d[c.axis]), std::fabs(d[2 - c.axis])) << c.hour;
    EXPECT_GT(d.y, 0.0f) << c.hour;
  }
}

// A summer time must give the same sun as the standard time one hour earlier. The cases borrow
// across day, month and year: 2016 and 2000 are leap years, so 1 March goes back to 29 February,
// while 2100 and 2015 go back to the 28th. At 05:00 only the hour changes.
TEST_F(SkyAttributesTest, DaylightSavingGoesBackAnHour) {
  struct Stamp {
    int year, month, day, hour, minute;
  };
  struct Case {
    Stamp summer;    // with daylight saving
    Stamp standard;  // what the algorithm gets
  };
  const Case cases[] = {
      {{2016, 1, 1, 0, 30}, {2015, 12, 31, 23, 30}}, {{2016, 3, 1, 0, 0}, {2016, 2, 29, 23, 0}},
      {{2000, 3, 1, 0, 0}, {2000, 2, 29, 23, 0}},    {{2100, 3, 1, 0, 0}, {2100, 2, 28, 23, 0}},
      {{2015, 3, 1, 0, 0}, {2015, 2, 28, 23, 0}},    {{2016, 5, 1, 0, 15}, {2016, 4, 30, 23, 15}},
      {{2016, 5, 1, 5, 0}, {2016, 5, 1, 4, 0}},      {{2016, 5, 9, 0, 0}, {2016, 5, 8, 23, 0}},
  };
  // Builds a fresh node and builder for each stamp, so no state carries over between the two sides
  // of a comparison. The place is the same for both; only the stamp and the saving flag differ.
  auto sunFor = [&](const Stamp& s, bool saving) {
    MObject node = makeSkyNode();
    setShort(node, "sunPositionType", 1);
    setFloat(node, "latitude", -33.0f);
    setFloat(node, "longitude", 151.0f);
    setFloat(node, "timeZone", 10.0f);
    setBool(node, "daylightSaving", saving);
    setInt(node, "year", s.year);
    setInt(node, "month", s.month);
    setInt(node, "day", s.day);
    setInt(node, "hours", s.hour);
    setInt(node, "minutes", s.minute);
    SkyBuilder b(node, 8, 4);
    b.refresh();
    return b.computeSunPosition();
  };
  for (const Case& c : cases) {
    SkyBuilder::SunAngles summer = sunFor(c.summer, true);
    SkyBuilder::SunAngles standard = sunFor(c.standard, false);
    // Exact equality is meant: after the shift both sides hand the same numbers to the algorithm,
    // so even the last bit has to agree.
    EXPECT_EQ(summer.azimuth, standard.azimuth) << c.summer.year << "-" << c.summer.month << "-" << c.summer.day;
    EXPECT_EQ(summer.altitude, standard.altitude) << c.summer.year << "-" << c.summer.month << "-" << c.summer.day;
  }
}

// Each out-of-range input must give the same sun as the nearest value the algorithm takes: 60
// minutes and 60 seconds become 59, and the year 9000 becomes 6000.
TEST_F(SkyAttributesTest, InputsTheAlgorithmRejectsAreBroughtIntoRange) {
  auto sunFor = [&](int hours, int minutes, int seconds, int year) {
    MObject node = makeSkyNode();
    setShort(node, "sunPositionType", 1);
    setFloat(node, "latitude", 50.0f);
    setInt(node, "hours", hours);
    setInt(node, "minutes", minutes);
    setInt(node, "seconds", seconds);
    setInt(node, "year", year);
    SkyBuilder b(node, 8, 4);
    b.refresh();
    return b.computeSunPosition();
  };
  SkyBuilder::SunAngles sixty = sunFor(10, 60, 60, 2016);
  SkyBuilder::SunAngles fiftyNine = sunFor(10, 59, 59, 2016);
  EXPECT_EQ(sixty.azimuth, fiftyNine.azimuth);
  EXPECT_EQ(sixty.altitude, fiftyNine.altitude);
  // Hour 24 is accepted only as midnight itself, so its minutes are dropped and 24:30 gives the
  // sun of 24:00.
  SkyBuilder::SunAngles late = sunFor(24, 30, 0, 2016);
  SkyBuilder::SunAngles midnight = sunFor(24, 0, 0, 2016);
  EXPECT_EQ(late.azimuth, midnight.azimuth);
  SkyBuilder::SunAngles future = sunFor(10, 0, 0, 9000);
  SkyBuilder::SunAngles last = sunFor(10, 0, 0, 6000);
  EXPECT_EQ(future.altitude, last.altitude);
  EXPECT_TRUE(std::isfinite(future.azimuth));
}

// Angles the node should not hold: a value that is not finite keeps the
// last finite one (the node's defaults on a new builder), an azimuth past a
// full turn keeps its remainder, the altitude stays within -88 to 90.
TEST_F(SkyAttributesTest, AnglesThatAreNotFiniteKeepTheLastOnesAndRangesAreKept) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float azimuth;
    float altitude;
    // The two pairs differ only where an input is not finite: the used builder falls back to its
    // earlier (90, 30), the new one to the defaults, azimuth 0 and altitude 45. An infinite
    // altitude is replaced in this way too and is not clamped to -88 or 90.
    float usedAzimuth;  // what the sun is placed by, after a first refresh at (90, 30)
    float usedAltitude;
    float freshAzimuth;  // and on a new builder
    float freshAltitude;
  };
  const Case cases[] = {
      {"NaN altitude", 90.0f, nan, 90.0f, 30.0f, 90.0f, 45.0f},
      {"NaN azimuth", nan, 10.0f, 90.0f, 10.0f, 0.0f, 10.0f},
      {"both NaN", nan, nan, 90.0f, 30.0f, 0.0f, 45.0f},
      {"infinite altitude", 90.0f, -inf, 90.0f, 30.0f, 90.0f, 45.0f},
      {"infinite azimuth", inf, 30.0f, 90.0f, 30.0f, 0.0f, 30.0f},
      {"altitude above 90", 90.0f, 120.0f, 90.0f, 90.0f, 90.0f, 90.0f},
      {"altitude below -88", 90.0f, -1000.0f, 90.0f, -88.0f, 90.0f, -88.0f},
      {"azimuth past a turn", 725.0f, 30.0f, 5.0f, 30.0f, 5.0f, 30.0f},
      {"azimuth far past a turn backwards", -1e9f, 30.0f, -280.0f, 30.0f, -280.0f, 30.0f},
  };
  // The node's azimuth less a half turn, moved up by a turn once when negative.
  auto sunAzimuth = [](float azimuth) {
    // The remainder of the azimuth keeps its sign: -1e9 leaves -280, which becomes -460 here and
    // -100 degrees after the one added turn. 725 leaves 5, which becomes -175 and then 185.
    float a = azimuth - 180.0f;
    if (a < 0.0f) a += 360.0f;
    return a * kDeg;
  };
  // Checks that everything derived from the angles is finite too, since one NaN angle would spread
  // into the rotation and both direction vectors.
  auto expectDefined = [](const SkyBuilder& b, const char* what) {
    EXPECT_TRUE(std::isfinite(b.sunAzimuth()) && std::isfinite(b.sunAltitude())) << what;
    EXPECT_TRUE(std::isfinite(b.getSkyRotation())) << what;
    const MFloatVector d = b.getSunDirection();
    const MFloatVector& flat = b.sunDirectionWithoutAzimuth();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(d[i]) && std::isfinite(flat[i])) << what;
  };
  for (const Case& c : cases) {
    MObject node = makeSkyNode();
    setFloat(node, "azimuth", 90.0f);
    setFloat(node, "altitude", 30.0f);
    SkyBuilder b(node, 8, 4);
    // This refresh gives the builder finite angles to fall back on. The second one, after the
    // change, is the one being tested.
    b.refresh();
    setFloat(node, "azimuth", c.azimuth);
    setFloat(node, "altitude", c.altitude);
    b.refresh();
    expectDefined(b, c.what);
    EXPECT_NEAR(b.sunAzimuth(), sunAzimuth(c.usedAzimuth), 1e-5f) << c.what;
    EXPECT_NEAR(b.sunAltitude(), c.usedAltitude * kDeg, 1e-6f) << c.what;
    // Made on the node that already holds the odd values, so this builder has never seen finite
    // ones and must use the defaults.
    SkyBuilder fresh(node, 8, 4);
    fresh.refresh();
    expectDefined(fresh, c.what);
    EXPECT_NEAR(fresh.sunAzimuth(), sunAzimuth(c.freshAzimuth), 1e-5f) << c.what;
    EXPECT_NEAR(fresh.sunAltitude(), c.freshAltitude * kDeg, 1e-6f) << c.what;
  }
}

// Follows the replaced altitude through to the pixels. The reference image comes from a separate
// builder that never saw the NaN, and the buffers are compared exactly.
TEST_F(SkyAttributesTest, NoNaNAltitudeReachesTheSkyImage) {
  MObject node = makeSkyNode();
  setFloat(node, "altitude", 20.0f);
  SkyBuilder before(node, 16, 8);
  before.refresh();
  before.computePixels();
  const std::vector<float> expected(before.pixels(), before.pixels() + 16 * 8 * 3);

  SkyBuilder b(node, 16, 8);
  // Needed so that 20 is the last finite altitude; without this call the builder would fall back
  // to the default of 45 and the images would differ.
  b.refresh();
  setFloat(node, "altitude", std::nanf(""));
  b.refresh();
  b.computePixels();
  const std::vector<float> pixels(b.pixels(), b.pixels() + 16 * 8 * 3);
  EXPECT_EQ(pixels, expected) << "the sky keeps the last finite altitude";
}

// The node's seconds are whole: the algorithm gets them as they are, and
// the 60 the node allows becomes 59, not a fraction below 60.
TEST_F(SkyAttributesTest, TheAlgorithmGetsWholeSeconds) {
  auto sunFor = [&](int seconds) {
    MObject node = makeSkyNode();
    setShort(node, "sunPositionType", 1);
    setFloat(node, "latitude", 45.0f);
    setInt(node, "hours", 9);
    setInt(node, "minutes", 59);
    setInt(node, "seconds", seconds);
    SkyBuilder b(node, 8, 4);
    b.refresh();
    return b.computeSunPosition();
  };
  // Calls the algorithm without the builder. The values set here have to equal those the builder
  // passes for the node above, because the results are compared without a tolerance.
  auto direct = [](double second) {
    SolarPositionData s;
    s.year = 2016;
    s.month = 1;
    s.day = 1;
    s.hour = 9;
    s.minute = 59;
    s.second = second;
    s.deltaT = 67.0;
    s.latitude = 45.0;
    s.pressure = 820.0;
    s.temperature = 11.0;
    s.atmosphericRefraction = 0.5667;
    // Confirms that the input was accepted before its result is used as the expected value.
    EXPECT_EQ(calculateSolarPosition(s), 0);
    // Narrowed to float as in SunAngles, so that exact comparison with the builder's result is
    // possible.
    return SkyBuilder::SunAngles{static_cast<float>(s.azimuth), static_cast<float>(s.topocentric.elevation)};
  };
  for (int seconds : {0, 30, 59}) {
    const SkyBuilder::SunAngles sun = sunFor(seconds);
    const SkyBuilder::SunAngles expected = direct(seconds);
    EXPECT_EQ(sun.azimuth, expected.azimuth) << seconds;
    EXPECT_EQ(sun.altitude, expected.altitude) << seconds;
  }
  const SkyBuilder::SunAngles sixty = sunFor(60);
  EXPECT_EQ(sixty.altitude, direct(59.0).altitude);
  // The sun moves at most about 0.004 degrees in a second, so a loose comparison would accept
  // 59.999 as well. This line shows that the exact one tells them apart.
  EXPECT_NE(sixty.altitude, direct(59.999).altitude);
}

// The attributes report a change on every refresh while the altitude is NaN, yet the mesh must not
// rebuild each frame. It has to return false repeatedly and keep its vertices, then follow the
// next finite altitude.
TEST_F(SkyAttributesTest, ANaNAltitudeLeavesTheLocatorMeshAlone) {
  MObject node = makeSkyNode();
  SkyLocatorMesh mesh(node);
  ASSERT_TRUE(mesh.refresh());
  // A copy and not a reference, so that it still holds the first mesh if a later refresh changes
  // the vertices.
  const std::vector<MFloatVector> built = mesh.vertices();
  setFloat(node, "altitude", std::nanf(""));
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(mesh.refresh()) << "frame " << frame;
  EXPECT_EQ(mesh.vertices().size(), built.size());
  for (size_t i = 0; i < built.size(); ++i) EXPECT_EQ(mesh.vertices()[i], built[i]) << i;
  setFloat(node, "altitude", 10.0f);
  EXPECT_TRUE(mesh.refresh());
}
