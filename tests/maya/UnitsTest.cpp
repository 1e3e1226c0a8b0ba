// Units: angles are kept in radians and read so by the API, while MEL and
// scene files speak the scene's angle unit (currentUnit -a); MAngle and
// MDistance convert between units and the UI unit.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "HostFixture.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Angles and distances are driven from MEL on one side and read through the API on the other, so
// that each test compares two views of one stored value. MEL strings go through the fixture's
// session, plugOf turns a name into a plug for the API view, and readText fetches saved scenes for
// checks on their wording. The UI unit is session state: a currentUnit or setUIUnit call affects
// the conversions after it, so the order of statements inside a test matters.
constexpr double kPi = 3.14159265358979323846;

// Gives a default-constructed plug when the name can't be added to the selection list.
MPlug plugOf(const std::string& name) {
  MSelectionList list;
  MPlug p;
  if (list.add(name.c_str())) list.getPlug(0, p);
  return p;
}

// A file that can't be opened reads as an empty string, so the text searches on it fail.
std::string readText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

using UnitsTest = HostTest;

// Each row reads one plug three ways: as a raw double, as an MAngle, and with getAttr. The first
// two must agree in radians whatever the UI unit is.
TEST_F(UnitsTest, AnglesAreSpokenInTheUiUnitAndKeptInRadians) {
  struct Case {
    const char* unit;    // currentUnit -a
    const char* setup;   // MEL before the read
    const char* plug;    // the plug read
    // For the rows that are no angles this is the plain number, such as 90 for translateX.
    double radians;      // what the API reads
    double ui;           // what getAttr gives
  } cases[] = {
      {"degree", "createNode transform -n t; setAttr t.rotateX 90", "t.rotateX", kPi / 2, 90},
      {"radian", "createNode transform -n t; setAttr t.rotateY 1", "t.rotateY", 1, 1},
      {"angMinute", "createNode transform -n t; setAttr t.rotateZ 60", "t.rotateZ", kPi / 180, 60},
      {"angSecond", "createNode transform -n t; setAttr t.rotateZ 3600", "t.rotateZ", kPi / 180, 3600},
      // Defaults are angles too, whatever unit reads them.
      {"degree", "createNode spotLight -n s", "s.coneAngle", 40 * kPi / 180, 40},
      {"radian", "createNode spotLight -n s", "s.coneAngle", 40 * kPi / 180, 40 * kPi / 180},
      {"degree", "createNode spotLight -n s; setAttr s.penumbraAngle -10", "s.penumbraAngle", -kPi / 18, -10},
      {"degree", "createNode place2dTexture -n p; setAttr p.rotateUV 45", "p.rotateUV", kPi / 4, 45},
      {"degree", "createNode camera -n c", "c.shutterAngle", 144 * kPi / 180, 144},
      // A dynamic angle's default, given in the UI unit.
      {"degree", "createNode network -n n; addAttr -ln a -at doubleAngle -dv 180 n", "n.a", kPi, 180},
      {"radian", "createNode network -n n; addAttr -ln a -at doubleAngle -dv 2 n", "n.a", 2, 2},
      // Numbers that are no angles pass unchanged.
      {"radian", "createNode transform -n t; setAttr t.translateX 90", "t.translateX", 90, 90},
      {"degree", "createNode network -n n; addAttr -ln d -at double -dv 90 n", "n.d", 90, 90},
  };
  for (const Case& c : cases) {
    // Rows reuse node names such as t and n, so each one needs a scene without the previous row's
    // nodes.
    session().reset();
    // The unit is set before the setup runs, so the setup's numbers are already in it: 3600 under
    // angSecond is one degree, or pi / 180 radians.
    mel(std::string("currentUnit -a ") + c.unit + "; " + c.setup);
    SCOPED_TRACE(std::string(c.unit) + ": " + c.setup);
    EXPECT_NEAR(plugOf(c.plug).asDouble(), c.radians, 1e-12);
    EXPECT_NEAR(plugOf(c.plug).asMAngle().asRadians(), c.radians, 1e-12);
    EXPECT_NEAR(mel(std::string("getAttr ") + c.plug).asFloat(), c.ui, 1e-9);
  }
}

TEST_F(UnitsTest, CompoundsLimitsAndTheApiSideOfAngles) {
  mel("createNode transform -n t; setAttr t.rotate 90 0 -180");
  // Reading the whole compound converts each of its three children.
  EXPECT_EQ(mel("getAttr t.rotate").asFloatArray(), (std::vector<double>{90, 0, -180}));
  EXPECT_NEAR(plugOf("t.rotateZ").asDouble(), -kPi, 1e-12);
  EXPECT_EQ(mel("getAttr -type t.rotateX").asString(), "doubleAngle");
  // Limits are angles in the UI unit too.
  mel("createNode network -n n; addAttr -ln a -at doubleAngle -min -90 -max 90 n; setAttr n.a 120");
  // The value 120 is held at the maximum of 90 degrees, which the API sees as pi / 2.
  EXPECT_NEAR(plugOf("n.a").asDouble(), kPi / 2, 1e-12);
  EXPECT_EQ(mel("attributeQuery -n n -max a").asFloatArray(), std::vector<double>{90});
  // The API writes radians or any unit it names.
  MPlug rx = plugOf("t.rotateX");
  ASSERT_TRUE(rx.setValue(MAngle(30, MAngle::kDegrees)));
  EXPECT_NEAR(mel("getAttr t.rotateX").asFloat(), 30, 1e-9);
  // A bare double is taken as radians, even though the UI unit is still degrees here.
  ASSERT_TRUE(rx.setValue(0.25));
  // Switching the unit changes only how the stored 0.25 is shown.
  mel("currentUnit -a radian");
  EXPECT_NEAR(mel("getAttr t.rotateX").asFloat(), 0.25, 1e-12);
}

TEST_F(UnitsTest, AngleAndDistanceValuesConvertBetweenUnits) {
  EXPECT_NEAR(MAngle(180, MAngle::kDegrees).asRadians(), kPi, 1e-12);
  EXPECT_NEAR(MAngle(1, MAngle::kDegrees).asAngMinutes(), 60, 1e-9);
  EXPECT_NEAR(MAngle(kPi).asDegrees(), 180, 1e-9);  // radians by default
  MStatus s;
  // kLast only marks the end of the enum, so converting from it yields zero and a failed status.
  EXPECT_EQ(MAngle(1, MAngle::kLast).as(MAngle::kRadians, &s), 0.0);
  EXPECT_FALSE(s);
  EXPECT_EQ(MAngle::uiUnit(), MAngle::kDegrees);
  EXPECT_NEAR(MAngle::uiToInternal(90), kPi / 2, 1e-12);
  // Short unit names are accepted as well, and the query further down answers with one.
  mel("currentUnit -a rad");
  EXPECT_EQ(MAngle::uiUnit(), MAngle::kRadians);
  // The UI unit is one setting shared by both sides: a change made through the API shows up in
  // MEL.
  ASSERT_TRUE(MAngle::setUIUnit(MAngle::kDegrees));
  EXPECT_EQ(mel("currentUnit -q -a").asString(), "deg");

  EXPECT_NEAR(MDistance(1, MDistance::kInches).asCentimeters(), 2.54, 1e-12);
  EXPECT_NEAR(MDistance(3, MDistance::kMeters).asMillimeters(), 3000, 1e-9);
  EXPECT_EQ(MDistance::uiUnit(), MDistance::kCentimeters);
  // Centimeters are both the UI and the internal unit at this point, so nothing is scaled.
  EXPECT_NEAR(MDistance::uiToInternal(0.01), 0.01, 1e-15);
  mel("currentUnit -l m");
  EXPECT_EQ(MDistance::uiUnit(), MDistance::kMeters);
  // With meters as the UI unit, 0.01 m becomes 1 cm inside.
  EXPECT_NEAR(MDistance::uiToInternal(0.01), 1.0, 1e-12);
  EXPECT_NEAR(MDistance::internalToUI(250), 2.5, 1e-12);
  // Linear attributes keep what they are given.
  mel("createNode transform -n t; setAttr t.translateX 2");
  // The UI unit is still meters, so a conversion would have given 200 here.
  EXPECT_EQ(plugOf("t.translateX").asMDistance().asCentimeters(), 2.0);
}

// Saves one scene twice, once per unit, then opens both files and expects the same radians from
// each.
TEST_F(UnitsTest, SceneFilesWriteAndReadAnglesInTheirOwnUnit) {
  const fs::path dir = makeScratchFolder("units-");
  ASSERT_FALSE(dir.empty());
  // n.a is never set, so its value comes from the default alone: 45 degrees, or pi / 4.
  mel("createNode transform -n t; setAttr t.rotateY 90; createNode network -n n;"
      "addAttr -ln a -at doubleAngle -dv 45 -max 90 n");
  for (const char* unit : {"degree", "radian"}) {
    SCOPED_TRACE(unit);
    const fs::path file = dir / (std::string(unit) + ".ma");
    mel(std::string("currentUnit -a ") + unit + "; file -rename \"" + file.string() + "\"; file -s");
    const std::string text = readText(file);
    const bool degrees = std::string(unit) == "degree";
    // The file must name its unit, because a reader can't tell 90 degrees from 90 radians
    // otherwise.
    EXPECT_NE(text.find(std::string("-a ") + unit), std::string::npos) << text;
    // The radian text carries enough digits to restore the exact double.
    EXPECT_NE(text.find(degrees ? "\".ry\" 90" : "\".ry\" 1.5707963267948966"), std::string::npos) << text;
    EXPECT_NE(text.find(degrees ? "-max 90 -dv 45 -at \"doubleAngle\"" : "-max 1.5707963267948966"),
              std::string::npos)
        << text;
  }
  // Read back in a session speaking degrees: the file's unit decides.
  for (const char* unit : {"degree", "radian"}) {
    session().reset();
    // Only the file's own unit statement tells the radian numbers apart from degrees here.
    mel("file -f -o \"" + (dir / (std::string(unit) + ".ma")).string() + "\"");
    EXPECT_NEAR(plugOf("t.rotateY").asDouble(), kPi / 2, 1e-12) << unit;
    EXPECT_NEAR(plugOf("n.a").asDouble(), kPi / 4, 1e-12) << unit;
  }
  fs::remove_all(dir);
}

// Keys are 0 at time 1 and 90 at time 25. Time 13 is halfway, (13 - 1) / (25 - 1) = 0.5, so the
// curve gives 45 degrees, which must reach the rotate plug as pi / 4.
TEST_F(UnitsTest, AngularAnimationCurvesKeyInTheUiUnit) {
  mel("createNode transform -n t; createNode animCurveTA -n t_rotateY;"
      "setAttr t_rotateY.ktv[0].kt 1; setAttr t_rotateY.ktv[0].kv 0;"
      "setAttr t_rotateY.ktv[1].kt 25; setAttr t_rotateY.ktv[1].kv 90;"
      "connectAttr t_rotateY.output t.rotateY; currentTime 13");
  EXPECT_NEAR(plugOf("t.rotateY").asDouble(), kPi / 4, 1e-12);
  EXPECT_NEAR(mel("getAttr t.rotateY").asFloat(), 45, 1e-9);
  EXPECT_NEAR(mel("getAttr t_rotateY.ktv[1].kv").asFloat(), 90, 1e-9);
}
