// The sky locator: its attributes, the compass-and-sun mesh and its
// Viewport 2.0 drawing.

#include <cmath>
#include <string>
#include <vector>

#include <maya/MBoundingBox.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MHWGeometry.h>
#include <maya/MPxLocatorNode.h>

#include "LocatorsFixture.h"
#include "lights/LocatorSphere.h"
#include "lights/SkyLocatorMesh.h"

using MHWRender::MGeometry;
using mayahost::drawGeometryOverride;

namespace {

// Starts each test with the node type registered and one sky node created, whose name every MEL
// command and plug path below is built from.
class SkyLocatorTest : public LocatorsTest {
 protected:
  void SetUp() override {
    LocatorsTest::SetUp();
    // Comes after the base SetUp, which resets the session. The fatal check stops here, before
    // createNode is tried with an unknown type.
    ASSERT_TRUE(registerType("QELSky"));
    shape_ = create("QELSky");
  }
  void set(const std::string& attribute, double value) {
    // std::to_string writes six decimals, so 45.0001 is sent as 45.000100; a step finer than
    // 0.000001 would be lost on the way.
    mel("setAttr " + shape_ + "." + attribute + " " + std::to_string(value));
  }
  std::string shape_;
};

// Compares each component on its own, with room for the rounding of float sines and cosines.
void expectNear(const MFloatVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4);
  EXPECT_NEAR(v.y, y, 1e-4);
  EXPECT_NEAR(v.z, z, 1e-4);
}

}  // namespace

TEST_F(SkyLocatorTest, AttributesInOrderWithTheirDefaultsAndFlags) {
  struct Case {
    const char* name;
    const char* shortName;
    const char* defaultValue;
  };
  const std::vector<Case> cases = {
      {"turbidity", "tu", "0.1"},   {"intensity", "i", "0.1"},  {"sunGlow", "g", "2"},
      {"sunDiskSize", "sds", "1"},  {"azimuth", "az", "0"},     {"altitude", "alt", "45"},
      {"hours", "hr", "12"},        {"minutes", "min", "0"},    {"seconds", "sc", "0"},
      {"month", "mn", "1"},         {"day", "d", "1"},          {"year", "y", "2016"},
      {"timeZone", "tz", "0"},      {"daylightSaving", "dls", "0"}, {"latitude", "lt", "0"},
      {"longitude", "lg", "0"},     {"sunPositionType", "spt", "0"}};
  MFnDependencyNode fn(node(shape_));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MFnAttribute a(fn.attribute(c.name));
    EXPECT_EQ(a.shortName().str(), c.shortName);
    EXPECT_EQ(mel("getAttr " + shape_ + "." + c.name), c.defaultValue);
    // The enum attribute has only its name and default checked, not its flags.
    if (std::string(c.name) != "sunPositionType") {
      EXPECT_TRUE(a.isKeyable() && a.isReadable());
    }
  }
  for (const char* colour : {"filterColor", "groundColor", "groundAlbedo"})
    EXPECT_TRUE(MFnAttribute(fn.attribute(colour)).isKeyable()) << colour;
  // The colours are read through their child plugs, named by the parent plus R, G or B.
  EXPECT_NEAR(std::stod(mel("getAttr " + shape_ + ".groundColorG")), 0.4, 1e-6);
  EXPECT_NEAR(std::stod(mel("getAttr " + shape_ + ".groundAlbedoB")), 0.5, 1e-6);
  EXPECT_EQ(std::stod(mel("getAttr " + shape_ + ".filterColorR")), 0.0);

  MFnNumericAttribute intensity(fn.attribute("intensity"));
  // Starting from -1, which is none of the expected limits, makes a getter that writes nothing
  // fail the comparisons.
  double lo = -1, hi = -1, softHi = -1;
  intensity.getMin(lo);
  intensity.getMax(hi);
  intensity.getSoftMax(softHi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 1000.0);
  EXPECT_EQ(softHi, 2.0);
  MFnNumericAttribute year(fn.attribute("year"));
  // The year has only a soft minimum, which bounds the slider but still accepts a lower typed
  // value.
  EXPECT_FALSE(year.hasMin());
  EXPECT_TRUE(year.hasSoftMin());

  auto* locator = dynamic_cast<MPxLocatorNode*>(fn.userNode());
  ASSERT_NE(locator, nullptr);
  EXPECT_TRUE(locator->isBounded());
  EXPECT_EQ(locator->boundingBox().max(), MPoint(10, 10, 10));
  EXPECT_EQ(locator->boundingBox().min(), MPoint(-10, -10, -10));
}

TEST_F(SkyLocatorTest, MeshHasTheCompassAndTheSunInItsDirection) {
  SkyLocatorMesh mesh(node(shape_));
  ASSERT_TRUE(mesh.refresh());  // the last direction starts at zero
  // The vertices are 16 for the star, 4 for the mark beyond it, 382 for the sun sphere and 2 for
  // the line towards it. The indices are 32 + 6 + 3120 + 2 = 3160.
  ASSERT_EQ(mesh.vertices().size(), 404u);
  ASSERT_EQ(mesh.indices().size(), 3160u);

  const auto& v = mesh.vertices();
  const auto& ix = mesh.indices();
  expectNear(v[0], 7.5f, 0.05f, 0.0f);   // a long point on +x
  expectNear(v[4], 0.0f, 0.05f, 7.5f);   // and on +z
  // Star points are 22.5 degrees apart, so index 2 lies at 45 degrees (0.7853982 radians), on a
  // shorter radius of 2.5.
  expectNear(v[2], std::cos(0.7853982f) * 2.5f, 0.05f, std::sin(0.7853982f) * 2.5f);
  EXPECT_GT(v[1].length(), 0.0f);
  expectNear(v[16], -0.25f, 0.05f, -8.0f);
  expectNear(v[19], 0.25f, 0.05f, -8.5f);
  // A line list needs both ends of every segment, so each star point appears twice. The pairs run
  // 0-1, 1-2 up to 15-0, which closes the star, while 16 to 19 form an open stroke of three
  // segments.
  std::vector<unsigned> compass = {0};
  for (unsigned i = 1; i < 16; ++i) compass.insert(compass.end(), {i, i});
  compass.insert(compass.end(), {0, 16, 17, 17, 18, 18, 19});
  EXPECT_EQ(std::vector<unsigned>(ix.begin(), ix.begin() + 38), compass);

  // Altitude 45, node azimuth 0: the sun stands due north (-z).
  const float s = std::sqrt(0.5f);
  // The mean of the sphere's 382 vertices gives its centre. At altitude 45 the distance of 7.5
  // splits into 5.303 up and 5.303 north, and the mesh's lift of 0.05 makes y 5.353.
  MFloatVector centre(0, 0, 0);
  for (size_t i = 20; i < 402; ++i) centre += v[i];
  centre = centre * (1.0f / 382.0f);
  expectNear(centre, 0.0f, 7.5f * s + 0.05f, -7.5f * s);
  expectNear(v[402], 0.0f, 0.05f, 0.0f);
  // The line stops at 7.0 along the same direction, short of the sphere's centre at 7.5.
  expectNear(v[403], 0.0f, 7.0f * s + 0.05f, -7.0f * s);
  // The sphere's own indices count from zero, so they are shifted by the 20 compass vertices
  // stored before it.
  EXPECT_EQ(ix[38], 20u + LocatorSphere::wireIndices()[0]);
  EXPECT_EQ(ix[3158], 402u);
  EXPECT_EQ(ix[3159], 403u);
}

TEST_F(SkyLocatorTest, MeshRebuildsOnlyWhenTheSunMoves) {
  SkyLocatorMesh mesh(node(shape_));
  ASSERT_TRUE(mesh.refresh());
  EXPECT_FALSE(mesh.refresh());
  set("turbidity", 5);
  set("intensity", 1.5);
  // Neither attribute enters the sun's direction, so changing them must not cost a rebuild.
  EXPECT_FALSE(mesh.refresh());
  set("altitude", 45.0001);  // moves the direction far less than 0.001
  // A ten-thousandth of a degree is about 0.0000017 radians.
  EXPECT_FALSE(mesh.refresh());
  set("azimuth", 90);
  EXPECT_TRUE(mesh.refresh());
  // A rebuild replaces the old mesh; if it appended, these sizes would double.
  EXPECT_EQ(mesh.vertices().size(), 404u);
  EXPECT_EQ(mesh.indices().size(), 3160u);
}

TEST_F(SkyLocatorTest, OverrideDrawsOneLineItemInTheWireframeColour) {
  mel("select -cl");  // createNode selected the new node
  auto draw = drawGeometryOverride(shape_);
  ASSERT_TRUE(draw.drawn);
  ASSERT_EQ(draw.items.size(), 1u);
  const auto& item = draw.items[0];
  EXPECT_EQ(item.name, "locatorMesh");
  EXPECT_TRUE(item.enabled);
  EXPECT_EQ(item.drawMode, MGeometry::kAll);
  EXPECT_EQ(item.primitive, MGeometry::kLines);
  EXPECT_TRUE(draw.populated);
  ASSERT_NE(draw.stream(MGeometry::kPosition), nullptr);
  // Positions are three floats per vertex, 1212 in all.
  EXPECT_EQ(draw.stream(MGeometry::kPosition)->data.size(), 404u * 3);
  EXPECT_EQ(item.indices.size(), 3160u);
  // The item has its shader, in the dormant colour, from the first frame.
  ASSERT_TRUE(item.hasShader);
  EXPECT_EQ(item.shader, "solid");
  EXPECT_EQ(item.parameters.at("solidColor"), (std::vector<float>{0.0f, 0.016f, 0.376f, 1.0f}));

  // The geometry stands until the sun moves.
  draw = drawGeometryOverride(shape_);
  // The second draw refills no geometry, yet the item must still carry its shader and colour.
  EXPECT_FALSE(draw.populated);
  ASSERT_TRUE(draw.items[0].hasShader);
  EXPECT_EQ(draw.items[0].parameters.at("solidColor"), (std::vector<float>{0.0f, 0.016f, 0.376f, 1.0f}));

  // Selects the parent transform rather than the shape. The colour has to follow the selection
  // even though the geometry is not refilled.
  mel("select -r `listRelatives -parent " + shape_ + "`");
  set("turbidity", 3);
  draw = drawGeometryOverride(shape_);
  EXPECT_FALSE(draw.populated);
  EXPECT_EQ(draw.items[0].parameters.at("solidColor"), (std::vector<float>{0.26f, 1.0f, 0.64f, 1.0f}));
  EXPECT_TRUE(draw.items[0].enabled);

  set("altitude", 10);
  draw = drawGeometryOverride(shape_);
  EXPECT_TRUE(draw.populated);
  // Vertex 403 is the sun end of the line and the offset of 1 picks its y. At altitude 10 that is
  // 7 * 0.1736 + 0.05, about 1.266.
  EXPECT_NEAR(draw.stream(MGeometry::kPosition)->data[403 * 3 + 1], 7.0f * std::sin(10 * 3.14159265f / 180) + 0.05f,
              1e-4);
}
