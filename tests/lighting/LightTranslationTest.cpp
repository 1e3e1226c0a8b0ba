// Host lights in the render: the power of each kind in the renderer's
// units, the spot cone, area lights as emissive quads with and without
// "primaryVisibility", lights that translate to nothing, hidden lights, and
// the light object's scene membership.
#include <cmath>

#include <maya/MFnDependencyNode.h>

#include "LightingFixture.h"
#include "context/LightTranslation.h"
#include "context/MarloxLight.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

qel_uint uintParam(const void* handle, const std::string& name) {
  qeltest::Object o;
  if (!qeltest::object(handle, &o)) return 999;
  auto it = o.params.find(name);
  return it == o.params.end() ? 999 : it->second.u;
}

bool contains(const std::vector<void*>& list, const void* handle) {
  for (void* h : list)
    if (h == handle) return true;
  return false;
}

}  // namespace

using LightTranslationTest = LightingTest;

TEST_F(LightTranslationTest, EachKindGetsItsPowerInTheRenderersUnits) {
  struct Case {
    const char* unit;  // currentUnit -l
    const char* make;  // makes "lampShape" at (100, 200, 300) cm
    const char* kind;
    float power[3];
  } cases[] = {
      // 2.5 x colour x intensity; a point light by u^2 with u = 0.01 of a
      // UI unit in centimetres, a spot light by u.
      {"cm", "pointLight -n lamp -pos 100 200 300", "PointLight", {2.5e-4f, 2.5e-4f, 2.5e-4f}},
      {"cm", "spotLight -n lamp -pos 100 200 300", "SpotLight", {2.5e-2f, 2.5e-2f, 2.5e-2f}},
      {"cm", "directionalLight -n lamp -pos 100 200 300", "DirectionalLight", {2.5f, 2.5f, 2.5f}},
      {"cm", "pointLight -n lamp -pos 100 200 300 -i 2 -rgb 1 0.5 0", "PointLight", {5e-4f, 2.5e-4f, 0.0f}},
      {"m", "pointLight -n lamp -pos 100 200 300", "PointLight", {2.5f, 2.5f, 2.5f}},
      {"m", "spotLight -n lamp -pos 100 200 300", "SpotLight", {2.5f, 2.5f, 2.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + ": " + c.make);
    context->cleanScene();
    mel(std::string("file -f -new; currentUnit -l ") + c.unit + "; " + c.make);
    build();
    ASSERT_TRUE(update());
    MarloxLight* lamp = lightOf("lampShape");
    ASSERT_NE(lamp, nullptr);
    const void* light = lamp->lightData().light.getHandle();
    EXPECT_EQ(qeltest::kindOf(light), c.kind);
    const std::vector<float> power = param(light, "radiantPower");
    ASSERT_EQ(power.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(power[i], c.power[i], c.power[0] * 1e-5f) << i;
    // The world matrix times diag(0.01, 0.01, 0.01, 1).
    const std::vector<float> m = param(light, "transform");
    ASSERT_EQ(m.size(), 16u);
    EXPECT_NEAR(m[0], 0.01f, 1e-9f);
    EXPECT_NEAR(m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(m[13], 2.0f, 1e-6f);
    EXPECT_NEAR(m[14], 3.0f, 1e-6f);
    EXPECT_TRUE(contains(sceneLights(), light));
  }
}

TEST_F(LightTranslationTest, TheSpotConeIsHalfTheConeAndThePenumbraBeyondIt) {
  mel("spotLight -n wide -ca 40 -p 10; spotLight -n narrowing -ca 40 -p -10");
  build();
  ASSERT_TRUE(update());
  const auto cone = [&](const char* name) { return param(lightOf(name)->lightData().light.getHandle(), "coneShape"); };
  const std::vector<float> wide = cone("wideShape"), narrowing = cone("narrowingShape");
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_NEAR(wide[0], 20 * kPi / 180, 1e-6);
  EXPECT_NEAR(wide[1], 30 * kPi / 180, 1e-6);
  // A negative penumbra puts the outer angle inside the inner one, as given.
  ASSERT_EQ(narrowing.size(), 2u);
  EXPECT_NEAR(narrowing[0], 20 * kPi / 180, 1e-6);
  EXPECT_NEAR(narrowing[1], 10 * kPi / 180, 1e-6);
}

TEST_F(LightTranslationTest, AreaLightsAreEmissiveQuadsSeenOnlyWithPrimaryVisibility) {
  mel("shadingNode -asLight areaLight -n hidden; setAttr hiddenShape.intensity 2; setAttr hiddenShape.color 1 0.5 0;"
      "shadingNode -asLight areaLight -n seen; addAttr -ln primaryVisibility -at bool -dv 1 seenShape;"
      "setAttr seen.translate 100 0 0; setAttr seen.scale 2 3 1");
  build();
  ASSERT_TRUE(update());
  for (const char* name : {"hiddenShape", "seenShape"}) {
    SCOPED_TRACE(name);
    const TranslatedLight& area = lightOf(name)->lightData();
    EXPECT_TRUE(area.isAreaShape);
    EXPECT_FALSE(area.light.isValid());
    ASSERT_TRUE(area.shape.isValid());
    EXPECT_TRUE(area.shape.data()->isAreaLight);
    // The shape stands in the scene, not a light.
    EXPECT_TRUE(contains(sceneShapes(), area.shape.getHandle()));
    EXPECT_FALSE(contains(sceneLights(), area.shape.getHandle()));
    // A unit quad of two triangles wearing the first of two emissive materials.
    const qeltest::Object quad = view(area.shape.getHandle());
    EXPECT_EQ(quad.vertexCount, 4u);
    EXPECT_EQ(quad.polygonCount, 2u);
    EXPECT_EQ(quad.links.at("material"), area.emissiveShader.getHandle());
    EXPECT_EQ(view(area.emissiveShader.getHandle()).type, QEL_MATERIAL_NODE_EMISSIVE);
    EXPECT_EQ(view(area.emissiveNode.getHandle()).type, QEL_MATERIAL_NODE_EMISSIVE);
    EXPECT_NE(area.emissiveShader.getHandle(), area.emissiveNode.getHandle());
  }
  const TranslatedLight& hidden = lightOf("hiddenShape")->lightData();
  const qeltest::Input colour = view(hidden.emissiveShader.getHandle()).inputs.at("color");
  EXPECT_FLOAT_EQ(colour.f[0], 5.0f);  // 2.5 x intensity 2
  EXPECT_FLOAT_EQ(colour.f[1], 2.5f);
  EXPECT_FLOAT_EQ(colour.f[2], 0.0f);
  EXPECT_FLOAT_EQ(colour.f[3], 0.0f);
  // Without the attribute: invisible to the camera and casting no shadow.
  EXPECT_EQ(uintParam(hidden.shape.getHandle(), "visibilityPrimaryOnly"), 0u);
  EXPECT_EQ(uintParam(hidden.shape.getHandle(), "shadow"), 0u);
  const TranslatedLight& seen = lightOf("seenShape")->lightData();
  EXPECT_EQ(uintParam(seen.shape.getHandle(), "visibilityPrimaryOnly"), 1u);
  EXPECT_EQ(uintParam(seen.shape.getHandle(), "shadow"), 1u);
  // The quad's transform: the world matrix in renderer units.
  const std::vector<float> m = param(seen.shape.getHandle(), "transform");
  ASSERT_EQ(m.size(), 16u);
  EXPECT_NEAR(m[0], 0.02f, 1e-7f);
  EXPECT_NEAR(m[5], 0.03f, 1e-7f);
  EXPECT_NEAR(m[12], 1.0f, 1e-6f);

  // A light object's detach takes its shape out.
  lightOf("seenShape")->detachFromScene();
  EXPECT_FALSE(contains(sceneShapes(), seen.shape.getHandle()));
}

TEST_F(LightTranslationTest, UpdatesReuseTheObjectsAndSomeKindsGiveNothing) {
  mel("shadingNode -asLight areaLight -n area; ambientLight -n amb; pointLight -n lamp; createNode volumeLight -n vol");
  build();
  ASSERT_TRUE(update());
  const mxo::Context rc = context->getContext();
  const mxo::MaterialSystem ms = context->getMaterialSystem();
  // An area light to update before it was made: false, and nothing made.
  TranslatedLight fresh;
  const std::size_t shapes = qeltest::liveCount("Mesh");
  EXPECT_FALSE(translateLight(fresh, ms, rc, node("areaShape"), MMatrix(), true));
  EXPECT_FALSE(fresh.shape.isValid());
  EXPECT_EQ(qeltest::liveCount("Mesh"), shapes);
  // Ambient and volume lights give nothing here.
  EXPECT_FALSE(translateLight(fresh, ms, rc, node("ambShape"), MMatrix(), false));
  EXPECT_FALSE(translateLight(fresh, ms, rc, node("vol"), MMatrix(), false));
  EXPECT_FALSE(fresh.light.isValid());
  // An update keeps the light and sets its power again.
  TranslatedLight point;
  ASSERT_TRUE(translateLight(point, ms, rc, node("lampShape"), MMatrix(), false));
  void* made = point.light.getHandle();
  mel("setAttr lampShape.intensity 4");
  ASSERT_TRUE(translateLight(point, ms, rc, node("lampShape"), MMatrix(), true));
  EXPECT_EQ(point.light.getHandle(), made);
  EXPECT_NEAR(param(made, "radiantPower")[0], 1e-3f, 1e-9f);
  // The ambient light is the scene's environment, not a light object.
  EXPECT_EQ(lightOf("ambShape"), nullptr);
}

TEST_F(LightTranslationTest, AHiddenLightIsTranslatedButNotAttachedUntilShown) {
  mel("pointLight -n lamp; setAttr lamp.visibility 0");
  build();
  ASSERT_TRUE(update());
  MarloxLight* lamp = lightOf("lampShape");
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(lamp->lightData().light.isValid());
  EXPECT_FALSE(lamp->isAttached());
  EXPECT_TRUE(sceneLights().empty());
  mel("setAttr lamp.visibility 1");
  ASSERT_TRUE(update());
  EXPECT_TRUE(lamp->isAttached());
  EXPECT_EQ(sceneLights(), std::vector<void*>{lamp->lightData().light.getHandle()});
}
