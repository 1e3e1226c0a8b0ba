// V-Ray lights: the colour modes and temperatures, the light units, angle
// wrapping and the sun's angles, the type tests, the records read from a
// scene file of V-Ray nodes, and their lights, shapes, dome and sun in the
// render; a light of an unknown unit is reported while the rest renders.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

#include <maya/MEulerRotation.h>
#include <maya/MFnDependencyNode.h>
#include <mayahost/Testing.h>

#include "LightingFixture.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxLight.h"
#include "context/MarloxSky.h"
#include "context/VRayLights.h"

using namespace Galvor::VRay;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Everything but the position stays at the record's defaults, so getSunAngles has to work the
// angles out. Each call makes a fresh record, which matters because the angles are kept in it once
// taken.
std::shared_ptr<VRayLightSunShapeData> sunAt(double x, double y, double z) {
  auto sun = std::make_shared<VRayLightSunShapeData>();
  sun->translate = MVector(x, y, z);
  return sun;
}

}  // namespace

using VRayLightsTest = LightingTest;

TEST(VRayConversionsTest, TemperaturesGiveTheColoursOfTheFit) {
  // Green climbs up to 6600 K, where blue reaches 1; at 10000 K red and green have dropped
  // instead. The expected values are rounded to three decimals, hence the tolerance of 2e-3.
  const struct {
    float kelvin, r, g, b;
  } cases[] = {{1500, 1, 0.154f, 0},       {2000, 1, 0.270f, 0},       {3000, 1, 0.486f, 0.142f},
               {6300, 1, 0.927f, 0.919f},  {6600, 1, 0.952f, 1},       {10000, 0.637f, 0.709f, 1}};
  for (const auto& c : cases) {
    const MColor colour = temperatureToColor(c.kelvin);
    EXPECT_NEAR(colour.r, c.r, 2e-3f) << c.kelvin;
    EXPECT_NEAR(colour.g, c.g, 2e-3f) << c.kelvin;
    EXPECT_NEAR(colour.b, c.b, 2e-3f) << c.kelvin;
    EXPECT_EQ(colour.a, 1.0f);
  }
}

TEST(VRayConversionsTest, LightUnitsAndAngles) {
  // Intensity 30 on a sphere of radius 2: an area of 50.27 cm^2.
  const float area = 12.566371f * 4;
  // Units 1 and 3 divide by the area in square metres, the others ignore it. For unit 3 that is 30
  // / (50.27 / 10000) = 5968.31.
  const struct {
    int units;
    float value;
  } cases[] = {{0, 30.0f},
               {1, 30.0f * 0.0014641288f / (area / 10000)},
               {2, 30.0f * 0.0014641288f * 3.1415927f},
               {3, 5968.31f},
               {4, 30.0f * 3.1415927f}};
  // The tolerance is relative because the results run from about 0.14 for unit 2 to nearly 6000
  // for unit 3.
  for (const auto& c : cases) EXPECT_NEAR(convertLightUnits(30, c.units, area), c.value, c.value * 1e-5f) << c.units;
  // Units 0 to 4 are the valid ones; the values here lie on both sides of that range. 7 comes back
  // as a scene's unit in the test of the unknown unit.
  for (int bad : {-1, 5, 7}) {
    // Caught by hand, not with EXPECT_THROW, so that the text can be compared as well. The same
    // text has to turn up in the error log when a scene is rendered.
    try {
      convertLightUnits(30, bad, area);
      ADD_FAILURE() << bad;
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "Unsupported VRay light unit specified");
    }
  }
  // The range is open at -180 and closed at 180, so -180 and 540 both come out as 180. Otherwise
  // whole turns are taken off: 190 - 360 = -170 and 725 - 720 = 5.
  const double wraps[][2] = {{180, 180}, {190, -170}, {360, 0}, {-90, -90}, {540, 180}, {-180, 180}, {725, 5}};
  for (const auto& w : wraps) EXPECT_NEAR(wrapAngle(w[0]), w[1], 1e-9) << w[0];
}

TEST(VRayConversionsTest, TheSunsAnglesFromItsPosition) {
  // Azimuth is 0 towards -Z, 90 towards +X and 180 towards +Z. Altitude is the angle above the
  // horizontal plane: at (10, 0.17455, 0) it is atan(0.017455), or 1 degree. With no horizontal
  // part the azimuth is 180, but an x of 1e-12 is already enough to make it 90.
  const struct {
    double x, y, z;
    float azimuth, altitude;
  } cases[] = {
      {0, 10, 10, 180, 45},      {10, 0, 0, 90, 0},        {0, -10, -10, 0, -45},
      // Straight above or below its target: no horizontal part.
      {0, 10, 0, 180, 90},       {0, -3, 0, 180, -90},     {0, 0, 0, 180, 90},
      // Near the horizon, and nearly overhead (the dot product near 1 and 0).
      {10, 0.17455, 0, 90, 1.0f},   {1e-12, 1, 0, 90, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
    auto sun = getSunAngles(sunAt(c.x, c.y, c.z));
    ASSERT_TRUE(sun);
    EXPECT_TRUE(std::isfinite(sun->azimuth) && std::isfinite(sun->altitude));
    EXPECT_NEAR(sun->azimuth, c.azimuth, 1e-3f);
    EXPECT_NEAR(sun->altitude, c.altitude, 1e-3f);
    // Angles worked out from the position do not mark the sun as placed by hand.
    EXPECT_FALSE(sun->manualPosition);
  }
  // Once taken (or when set by hand), the angles stay.
  auto sun = getSunAngles(sunAt(0, 10, 10));
  // A fresh record at this place would give an azimuth of 90. The 180 from the first call is
  // stored in the record, so a sun that has moved needs a new record.
  sun->translate = MVector(10, 0, 0);
  EXPECT_EQ(getSunAngles(sun)->azimuth, 180.0f);
  EXPECT_FALSE(getSunAngles(nullptr));
  // A position that is no number: a sun at the horizon, not a NaN.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto lost = getSunAngles(sunAt(nan, 1, 0));
  EXPECT_TRUE(std::isfinite(lost->azimuth) && std::isfinite(lost->altitude));
}

TEST_F(VRayLightsTest, TypeTestsByNameAndId) {
  defineVRayTypes();
  mayahost::testing::defineGenericNodeType("VRayMtl", MFn::kPluginDependNode, 0x110497);
  // This type shares the VRay prefix and the node class with VRayMtl and differs in name and id,
  // so neither the prefix nor the class may be enough to pass as a material.
  mayahost::testing::defineGenericNodeType("VRayNotAMaterial", MFn::kPluginDependNode, 0x110496);
  mel("createNode VRayLightRectShape -n rect; createNode VRayLightDomeShape -n dome; createNode VRayGeoSun -n sun;"
      "createNode VRaySunTarget -n target; createNode VRayMtl -n mtl; createNode VRayNotAMaterial -n other;"
      "createNode lambert -n lam");
  // The light test is the widest: it takes in shapes, domes, suns and even the sun's target, which
  // emits nothing itself. A dome does not count as a light shape, so code that handles shapes has
  // to ask for domes separately.
  const struct {
    const char* name;
    bool shape, dome, sun, sunNode, light, material;
  } cases[] = {{"rect", true, false, false, false, true, false},  {"dome", false, true, false, false, true, false},
               {"sun", false, false, true, true, true, false},    {"target", false, false, false, true, true, false},
               {"mtl", false, false, false, false, false, true},  {"other", false, false, false, false, false, false},
               {"lam", false, false, false, false, false, false}};
  for (const auto& c : cases) {
    MFnDependencyNode fn(node(c.name));
    EXPECT_EQ(isVRayLightShape(fn), c.shape) << c.name;
    EXPECT_EQ(isVRayDomeLight(fn), c.dome) << c.name;
    EXPECT_EQ(isVRaySun(fn), c.sun) << c.name;
    EXPECT_EQ(isVRaySunNode(fn), c.sunNode) << c.name;
    EXPECT_EQ(isVRayLight(fn), c.light) << c.name;
    EXPECT_EQ(isVRayMaterial(fn), c.material) << c.name;
  }
}

namespace {

// A scene of V-Ray lights as their plug-in writes them.
std::string vrayScene(const std::string& iesFile, const std::string& domePicture) {
  // Attributes that are not written take the node type's defaults, and the tests count on it: the
  // ball has neither units nor a temperature. The sun and its target are not connected to each
  // other. Both paths go into MEL strings as they are, so they must hold no quotes or backslashes.
  return "createNode transform -n \"rect\";\n\tsetAttr \".t\" -type \"double3\" 100 0 0 ;\n"
         "createNode VRayLightRectShape -n \"rectShape\" -p \"rect\";\n"
         "\tsetAttr \".uSize\" 2;\n\tsetAttr \".vSize\" 3;\n\tsetAttr \".intensity\" 30;\n\tsetAttr \".units\" 3;\n"
         "\tsetAttr \".color\" -type \"float3\" 1 0.5 0.25;\n\tsetAttr \".invisible\" yes;\n"
         "createNode transform -n \"ball\";\n\tsetAttr \".t\" -type \"double3\" 0 50 0 ;\n"
         "createNode VRayLightSphereShape -n \"ballShape\" -p \"ball\";\n"
         "\tsetAttr \".radius\" 2;\n\tsetAttr \".intensity\" 30;\n\tsetAttr \".colorMode\" 1;\n"
         "\tsetAttr \".color\" -type \"float3\" 1 1 1;\n"
         "createNode transform -n \"spot\";\n\tsetAttr \".t\" -type \"double3\" 0 0 200 ;\n"
         "createNode VRayLightIESShape -n \"spotShape\" -p \"spot\";\n"
         "\tsetAttr \".iesFile\" -type \"string\" \"" + iesFile + "\";\n"
         "\tsetAttr \".intensity\" 2;\n\tsetAttr \".color\" -type \"float3\" 1 0.5 0;\n\tsetAttr \".xRotation\" 90;\n"
         "createNode transform -n \"domeT\";\n"
         "createNode VRayLightDomeShape -n \"dome\" -p \"domeT\";\n"
         "\tsetAttr \".useDomeTex\" yes;\n\tsetAttr \".intensity\" 3;\n"
         "\tsetAttr \".color\" -type \"float3\" 0.5 0.5 0.5;\n"
         "createNode file -n \"sky\";\n\tsetAttr \".ftn\" -type \"string\" \"" + domePicture + "\";\n"
         "connectAttr \"sky.oc\" \"dome.domeTex\";\n"
         "createNode VRayGeoSun -n \"sun\";\n\tsetAttr \".t\" -type \"double3\" 0 10 10 ;\n"
         "createNode VRaySunShape -n \"sunShape\" -p \"sun\";\n"
         "\tsetAttr \".color\" -type \"float3\" 1 0.25 0;\n\tsetAttr \".turbidity\" 3;\n"
         "createNode VRaySunTarget -n \"sunTarget\";\n";
}

}  // namespace

TEST_F(VRayLightsTest, RecordsReadFromASceneFile) {
  defineVRayTypes();
  // Neither file exists under these bare names; reading a record hands back the path as text and
  // does not need the file.
  openScene(vrayScene("profile.ies", "dome.exr"));
  const VRayLightRectShapeData rect = readRectLightData(node("rectShape"));
  EXPECT_EQ(rect.uSize, 2.0f);
  EXPECT_EQ(rect.vSize, 3.0f);
  EXPECT_EQ(rect.units, 3);
  EXPECT_TRUE(rect.invisible);
  EXPECT_TRUE(rect.enabled);  // not in the file: the default
  EXPECT_EQ(rect.color, MColor(1, 0.5f, 0.25f));
  // Records keep the host's centimetres. The change to renderer units shows up later, in the
  // transforms of the rendered lights.
  EXPECT_EQ(rect.transform[3][0], 100.0);
  // colorMode 1 without a temperature: 6300 K.
  const VRayLightSphereShapeData ball = readSphereLightData(node("ballShape"));
  EXPECT_EQ(ball.radius, 2.0f);
  // The file sets the ball's colour to white, but colour mode 1 replaces it with the
  // temperature's, whose green at 6300 K is 0.927.
  EXPECT_NEAR(ball.color.g, 0.927f, 2e-3f);
  const VRayLightIESShapeData ies = readIESLightData(node("spotShape"));
  EXPECT_EQ(ies.iesFile, "profile.ies");
  EXPECT_EQ(ies.intensity, 2.0f);
  // The x rotation before the world matrix: +Y turns to +Z, placed at z 200.
  EXPECT_TRUE((MVector(0, 1, 0) * ies.transform).isEquivalent(MVector(0, 0, 1), 1e-9));
  // Turning first leaves the place alone. In the opposite order the quarter turn would swing (0,
  // 0, 200) round to (0, -200, 0).
  EXPECT_EQ(ies.transform[3][2], 200.0);
  EXPECT_EQ(ies.filterColor, MColor(0, 0, 0, 1));
  const VRayLightDomeShapeData dome = readDomeLightData(node("dome"));
  EXPECT_TRUE(dome.useDomeTex);
  // The dome node holds no path itself; it is found by following the connection on domeTex to the
  // file node.
  EXPECT_EQ(dome.texturePath, "dome.exr");
  EXPECT_EQ(dome.intensity, 3.0f);
  EXPECT_EQ(dome.textureColor, MColor(0, 0, 0, 0));

  // The sun gathers its transform, shape and target; from the shape too.
  for (const char* from : {"sun", "sunShape"}) {
    SCOPED_TRACE(from);
    auto sun = readSunData(node(from));
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->sunName, "sun");
    EXPECT_EQ(sun->targetName, "sunTarget");
    // The node name is the one that was asked for, while the sun's name is the transform's from
    // either starting point.
    EXPECT_EQ(sun->nodeName, from);
    EXPECT_TRUE(sun->translate.isEquivalent(MVector(0, 10, 10)));
    EXPECT_EQ(sun->sunColor, MColor(1, 0.25f, 0));
    EXPECT_EQ(sun->turbidity, 3.0f);
    EXPECT_EQ(sun->ozone, 0.35f);
    // The scene text does not set this, yet it comes back true, unlike in the bare records from
    // sunAt, where it stays false.
    EXPECT_TRUE(sun->manualPosition);
  }
  // A node without a "color": black.
  EXPECT_EQ(getLightColor(MFnDependencyNode(node("sunTarget"))), MColor(0, 0, 0, 1));
}

TEST_F(VRayLightsTest, LightsShapesDomeAndSunInTheRender) {
  defineVRayTypes();
  const std::string iesFile = scratch("profile.ies").string();
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the scene is built.
  std::ofstream(iesFile) << "IESNA:LM-63-2002\n";
  const std::string picture = scratch("dome.hdr").string();  // never written: the scope's fallback
  openScene(vrayScene(iesFile, picture));
  build();
  ASSERT_TRUE(update());

  // The rectangle: area 2 x 2 x 3 = 12 for the watts, scale (2, 3, 1).
  MarloxLight* rect = lightOf("rectShape");
  ASSERT_NE(rect, nullptr);
  const TranslatedLight& r = rect->lightData();
  EXPECT_TRUE(r.isAreaShape);
  EXPECT_EQ(r.scaleX, 2.0f);
  EXPECT_EQ(r.scaleY, 3.0f);
  EXPECT_EQ(r.scaleZ, 1.0f);
  const qeltest::Input e = view(r.emissiveShader.getHandle()).inputs.at("color");
  EXPECT_NEAR(e.f[0], 30.0f / 12 * 10000, 1e-1f);
  EXPECT_NEAR(e.f[1], 0.5f * 30.0f / 12 * 10000, 1e-1f);
  EXPECT_EQ(view(r.emissiveNode.getHandle()).type, QEL_MATERIAL_NODE_TRANSPARENT);
  // The unit square spans -2 to 2 by -3 to 3 before the transform (in renderer units).
  const std::vector<float> m = param(r.shape.getHandle(), "transform");
  ASSERT_EQ(m.size(), 16u);
  // The light's scale fields stay in the host's units, while the shape's transform carries the
  // factor 0.01: 2 becomes 0.02, and the offset of 100 cm becomes 1.
  EXPECT_NEAR(m[0], 0.02f, 1e-7f);
  EXPECT_NEAR(m[5], 0.03f, 1e-7f);
  EXPECT_NEAR(m[12], 1.0f, 1e-6f);
  EXPECT_EQ(view(r.shape.getHandle()).params["visibilityPrimaryOnly"].u, 0u);  // invisible
  // General visibility stays on, so an invisible light is hidden from primary rays and nothing
  // more.
  EXPECT_EQ(view(r.shape.getHandle()).params["visibility"].u, 1u);

  // The sphere: the swatch sphere scaled by its radius about its place.
  const TranslatedLight& ball = lightOf("ballShape")->lightData();
  EXPECT_EQ(view(ball.shape.getHandle()).vertexCount, 382u);
  EXPECT_EQ(ball.scaleX, 2.0f);
  const std::vector<float> b = param(ball.shape.getHandle(), "transform");
  EXPECT_NEAR(b[0], 0.02f, 1e-7f);
  EXPECT_NEAR(b[13], 0.5f, 1e-6f);  // 50 cm up
  // Unit 0 passes the intensity through unconverted, and red at 6300 K is 1, so the emission is
  // the plain 30.
  EXPECT_NEAR(view(ball.emissiveShader.getHandle()).inputs.at("color").f[0], 30.0f, 1e-4f);  // units 0

  // The IES light: its profile, the squared power, the place in renderer units.
  const TranslatedLight& spot = lightOf("spotShape")->lightData();
  ASSERT_EQ(qeltest::kindOf(spot.light.getHandle()), "IESLight");
  EXPECT_EQ(view(spot.light.getHandle()).params["iesFile"].s, iesFile);
  const std::vector<float> power = param(spot.light.getHandle(), "radiantPower");
  EXPECT_NEAR(power[0], 4.0f * 0.0014641288f, 1e-7f);
  // The colour is squared together with the intensity: (2 x 0.5)^2 = 1. Squaring the intensity
  // alone would give 2 here.
  EXPECT_NEAR(power[1], 1.0f * 0.0014641288f, 1e-7f);
  EXPECT_NEAR(param(spot.light.getHandle(), "transform")[14], 2.0f, 1e-6f);  // 200 cm

  // The dome: its texture file cannot be read, so the scope's 1 x 1
  // fallback is its image, at its intensity.
  MarloxEnvLight* dome = envLightOf("dome");
  ASSERT_NE(dome, nullptr);
  ASSERT_TRUE(dome->getEnvironmentLight().isValid());
  EXPECT_EQ(param(dome->getEnvironmentLight().getHandle(), "intensityScale"), std::vector<float>{3.0f});
  // Even a one-pixel fallback counts as an image. That is why the intensity ends up in the scale,
  // where a dome of plain colour keeps a scale of 1.
  EXPECT_FALSE(dome->getEnvironmentLight().data()->isConstantColor);

  // The sun: a directional light turned down by its altitude of 45 degrees.
  MarloxSky* sun = skyOf("sun");
  ASSERT_NE(sun, nullptr);
  ASSERT_TRUE(sun->getSunLight().isValid());
  EXPECT_FALSE(sun->getSkyLight().isValid());
  const std::vector<float> sm = param(sun->getSunLight().getHandle(), "transform");
  // A turn of -45 degrees about X points the light's -Z along (0, -0.71, -0.71), from the sun at
  // (0, 10, 10) towards the origin.
  const MMatrix expected = MEulerRotation(-kPi / 4, 0, 0).asMatrix();
  // All 16 entries are compared, so the bottom row must be free of any offset: the sun's position
  // sets its direction and is not carried into the transform.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(sm[static_cast<size_t>(i)], expected[i / 4][i % 4], 1e-6) << i;
  const std::vector<float> sp = param(sun->getSunLight().getHandle(), "radiantPower");
  EXPECT_NEAR(sp[0], 64.0f, 1e-5f);
  // Green is 0.25 in the scene, and 64 x sqrt(0.25) = 32; a linear scale would give 16.
  EXPECT_NEAR(sp[1], 32.0f, 1e-5f);
  EXPECT_NEAR(sp[2], 0.0f, 1e-5f);

  const std::vector<void*> lights = sceneLights();
  // This checks membership and not order, and further lights in the list do not matter. The
  // rectangle and the ball are left out because they are made as emissive shapes.
  for (void* h : {spot.light.getHandle(), sun->getSunLight().getHandle(), dome->getEnvironmentLight().getHandle()})
    EXPECT_NE(std::find(lights.begin(), lights.end(), h), lights.end());
}

TEST_F(VRayLightsTest, DomeColoursAndADisabledDome) {
  defineVRayTypes();
  openScene(
      "createNode transform -n \"plainT\";\n"
      "createNode VRayLightDomeShape -n \"plain\" -p \"plainT\";\n"
      "\tsetAttr \".color\" -type \"float3\" 0.5 0.5 0.5;\n\tsetAttr \".intensity\" 4;\n"
      "createNode transform -n \"tintedT\";\n"
      "createNode VRayLightDomeShape -n \"tinted\" -p \"tintedT\";\n\tsetAttr \".useDomeTex\" yes;\n"
      "\tsetAttr \".multiplyByTheLightColor\" yes;\n\tsetAttr \".color\" -type \"float3\" 0.5 0.5 0.5;\n"
      "\tsetAttr \".domeTexR\" 1;\n\tsetAttr \".domeTexG\" 0.5;\n\tsetAttr \".domeTexB\" 0;\n"
      "createNode transform -n \"offT\";\n"
      "createNode VRayLightDomeShape -n \"off\" -p \"offT\";\n\tsetAttr \".enabled\" no;\n");
  build();
  ASSERT_TRUE(update());
  // Without a texture: a colour environment at scale 1, whatever the intensity.
  for (const auto& [name, colour] : {std::make_pair("plain", MColor(0.5f, 0.5f, 0.5f)),
                                     std::make_pair("tinted", MColor(0.5f, 0.25f, 0.0f))}) {
    SCOPED_TRACE(name);
    const mxo::EnvironmentLight& light = envLightOf(name)->getEnvironmentLight();
    ASSERT_TRUE(light.isValid());
    EXPECT_TRUE(light.data()->isConstantColor);
    EXPECT_EQ(param(light.getHandle(), "intensityScale"), std::vector<float>{1.0f});
    const qeltest::Object image = view(view(light.getHandle()).links.at("image"));
    // Four floats are a single RGBA pixel. The size is asserted first because the lines below
    // index into it.
    ASSERT_EQ(image.pixels.size(), 4u);
    EXPECT_FLOAT_EQ(image.pixels[0], colour.r);
    EXPECT_FLOAT_EQ(image.pixels[1], colour.g);
    EXPECT_FLOAT_EQ(image.pixels[2], colour.b);
  }
  // A disabled dome changes nothing: no environment, nothing attached.
  MarloxEnvLight* off = envLightOf("off");
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->getEnvironmentLight().isValid());
  EXPECT_FALSE(off->isAttached());
  mxo::EnvironmentLight untouched;
  Galvor::Scope scope = context->scope();
  // True means that nothing went wrong, not that a light exists, so callers have to test the light
  // itself for validity.
  EXPECT_TRUE(translateDomeLight(untouched, context->getContext(), scope, node("off"), MMatrix(), false));
  EXPECT_FALSE(untouched.isValid());
  // No sun in the scene: none is read.
  EXPECT_FALSE(readSunData(node("plain")));
}

TEST_F(VRayLightsTest, ALightOfAnUnknownUnitIsReportedAndTheRestRenders) {
  defineVRayTypes();
  openScene(
      "createNode transform -n \"rect\";\ncreateNode VRayLightRectShape -n \"rectShape\" -p \"rect\";\n"
      "\tsetAttr \".units\" 7;\n\tsetAttr \".color\" -type \"float3\" 1 1 1;\n"
      "createNode transform -n \"lamp\";\ncreateNode pointLight -n \"lampShape\" -p \"lamp\";\n");
  build();
  ASSERT_TRUE(update());
  bool reported = false;
  // The message and the node's name must stand in the same entry, so that a user can tell which
  // light was skipped. Other entries in the log are ignored.
  for (const std::string& e : errors()) reported = reported || (e.find("Unsupported VRay light unit specified") !=
                                                                     std::string::npos &&
                                                                 e.find("rectShape") != std::string::npos);
  EXPECT_TRUE(reported);
  MarloxLight* rect = lightOf("rectShape");
  ASSERT_NE(rect, nullptr);
  // The light object outlives the failure; it merely has no shape, so code that walks the lights
  // must expect an invalid handle.
  EXPECT_FALSE(rect->lightData().shape.isValid());
  // The list is compared as a whole: the point light is there, and nothing stands in for the
  // failed rectangle.
  EXPECT_EQ(sceneLights(), std::vector<void*>{lightOf("lampShape")->lightData().light.getHandle()});
  EXPECT_TRUE(sceneShapes().empty());
  // The bridges themselves throw for the caller to catch.
  TranslatedLight made;
  // Called directly, the exception comes straight through. In the update above, the same failure
  // ended up as a line in the error log and the update still returned true.
  EXPECT_THROW(translateRectLight(made, context->getMaterialSystem(), context->getContext(), node("rectShape"),
                                  MMatrix(), false),
               std::logic_error);
  // Updating a light that was never made: false, nothing made.
  EXPECT_FALSE(translateSphereLight(made, context->getMaterialSystem(), context->getContext(), node("lampShape"),
                                    MMatrix(), true));
  // The trailing true asks for an update, and the record has no light to update. The result is
  // false and not an exception, unlike for the unknown unit.
  EXPECT_FALSE(translateIESLight(made, context->getMaterialSystem(), context->getContext(), node("lampShape"),
                                 MMatrix(), MEulerRotation(), true));
}

TEST_F(VRayLightsTest, ASunOverheadAndOneNearTheHorizonShineAlongTheirPositions) {
  defineVRayTypes();
  openScene(
      "createNode VRayGeoSun -n \"noon\";\n\tsetAttr \".t\" -type \"double3\" 0 10 0 ;\n"
      "createNode VRaySunShape -n \"noonShape\" -p \"noon\";\n"
      "createNode VRayGeoSun -n \"dusk\";\n\tsetAttr \".t\" -type \"double3\" 10 0.01 0 ;\n"
      "createNode VRaySunShape -n \"duskShape\" -p \"dusk\";\n");
  build();
  ASSERT_TRUE(update());
  // The noon sun has no horizontal part, so its azimuth is the fallback, which must not spoil the
  // direction. The dusk sun dips by 0.01 / 10 = 0.001, which the tolerance of 1e-3 just lets pass
  // as level.
  const struct {
    const char* name;
    MVector travels;  // the light's -Z in the world
  } cases[] = {{"noon", MVector(0, -1, 0)}, {"dusk", MVector(-1, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarloxSky* sun = skyOf(c.name);
    ASSERT_NE(sun, nullptr);
    const std::vector<float> m = param(sun->getSunLight().getHandle(), "transform");
    ASSERT_EQ(m.size(), 16u);
    // Asserted before the comparison, so that a NaN from a degenerate angle stops the test here
    // with a clear cause.
    for (float v : m) ASSERT_TRUE(std::isfinite(v));
    // Elements 8 to 10 are the matrix row to which the local Z axis goes; the light shines along
    // the opposite direction.
    const MVector travels(-m[8], -m[9], -m[10]);
    EXPECT_TRUE(travels.isEquivalent(c.travels, 1e-3)) << travels;
    // Both suns have the same power, so it does not fall off with the altitude.
    EXPECT_EQ(param(sun->getSunLight().getHandle(), "radiantPower"), (std::vector<float>{64, 64, 64}));
  }
}

TEST_F(VRayLightsTest, ThePluginsIesLocatorIsAnIesLightTurnedToTheHostsAxes) {
  const std::string iesFile = scratch("lamp.ies").string();
  std::ofstream(iesFile) << "IESNA:LM-63-2002\n";
  mel("createNode transform -n iesT; setAttr iesT.translate 0 300 0; createNode QELIES -n iesShape -p iesT;"
      "setAttr -type \"string\" iesShape.iesFile \"" + iesFile + "\"; setAttr iesShape.intensity 3;"
      "setAttr iesShape.color 1 1 1");
  build();
  ASSERT_TRUE(update());
  MarloxLight* ies = lightOf("iesShape");
  ASSERT_NE(ies, nullptr);
  const TranslatedLight& data = ies->lightData();
  ASSERT_EQ(qeltest::kindOf(data.light.getHandle()), "IESLight");
  // Here the scale field includes the change from centimetres to renderer units, unlike the
  // rectangle's, which keeps its size in the host's units.
  EXPECT_EQ(data.scaleX, 0.01f);
  EXPECT_EQ(view(data.light.getHandle()).params["iesFile"].s, iesFile);
  // The intensity is squared as for the V-Ray profile light: 3 x 3 = 9, with a white colour.
  EXPECT_NEAR(param(data.light.getHandle(), "radiantPower")[0], 9.0f * 0.0014641288f, 1e-7f);
  // A quarter turn about X in place (the profile's axis along the host's),
  // in renderer units: its +Y goes to +Z, its place to 3 m up.
  const std::vector<float> m = param(data.light.getHandle(), "transform");
  ASSERT_EQ(m.size(), 16u);
  EXPECT_NEAR(m[4], 0.0f, 1e-7f);
  // Elements 4 to 6 are where +Y goes. The length of 0.01 is the unit scale, so the turn itself
  // adds no scaling.
  EXPECT_NEAR(m[6], 0.01f, 1e-7f);
  EXPECT_NEAR(m[13], 3.0f, 1e-6f);
  EXPECT_EQ(sceneLights(), std::vector<void*>{data.light.getHandle()});
  // Without a profile nothing is made.
  mel("setAttr -type \"string\" iesShape.iesFile \"\"");
  ASSERT_TRUE(update());
  // The bridge object found before the change is still in place after the update; it has let go of
  // the light it made earlier.
  EXPECT_FALSE(ies->lightData().light.isValid());
  // A scene left without lights may hold either nothing or the context's default light; both are
  // accepted, but the old light must be gone.
  EXPECT_TRUE(sceneLights().empty() || sceneLights() == std::vector<void*>{context->defaultLight().getHandle()});
}
