// Environments and skies in the render: the IBL without an image, the
// ambient light and the environment-light locator as uniform colours with a
// black background, "display" off, light portals and their "castsShadows",
// the sky kept while nothing changed, and the context's current environment
// light and sky that never outlive their objects.
#include <algorithm>
#include <cmath>

#include <maya/MPlug.h>

#include "LightingFixture.h"
#include "context/EnvironmentTranslation.h"
#include "context/MarloxEnvLight.h"
#include "context/MarloxMesh.h"
#include "context/MarloxSky.h"

namespace {

constexpr unsigned kBackgroundSlot = QEL_SCENE_ENVIRONMENT_OVERRIDE_BACKGROUND;

bool contains(const std::vector<void*>& list, const void* handle) {
  return std::find(list.begin(), list.end(), handle) != list.end();
}

}  // namespace

class EnvironmentTest : public LightingTest {
 protected:
  // The image an environment light shows.
  qeltest::Object imageOf(const mxo::EnvironmentLight& light) const {
    return view(view(light.getHandle()).links["image"]);
  }
  void* backgroundOverride() const {
    return view(context->sceneHandle()).links["override." + std::to_string(kBackgroundSlot)];
  }
  bool castsShadows(const std::string& mesh) { return mel("getAttr " + mesh + ".castsShadows") == "1"; }
};

TEST_F(EnvironmentTest, AnIblWithoutAnImageIsWhiteAtItsIntensity) {
  mel("createNode QELIBL -n iblShape; setAttr iblShape.intensity 2; setAttr iblShape.display 1");
  build();
  ASSERT_TRUE(update());
  MarloxEnvLight* ibl = envLightOf("iblShape");
  ASSERT_NE(ibl, nullptr);
  const mxo::EnvironmentLight& light = ibl->getEnvironmentLight();
  ASSERT_TRUE(light.isValid());
  EXPECT_EQ(imageOf(light).pixels, (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(param(light.getHandle(), "intensityScale"), std::vector<float>{2.0f});
  EXPECT_EQ(param(light.getHandle(), "transform").at(0), 0.01f);
  EXPECT_TRUE(contains(sceneLights(), light.getHandle()));
  EXPECT_EQ(context->currentEnvLight(), ibl);
  // Displayed and not one colour: no background override.
  EXPECT_EQ(backgroundOverride(), nullptr);
}

TEST_F(EnvironmentTest, UniformColoursLightTheSceneOverABlackBackground) {
  mel("ambientLight -n amb -i 0.5 -rgb 1 0.5 0.25");
  build();
  ASSERT_TRUE(update());
  MarloxEnvLight* amb = envLightOf("ambShape");
  ASSERT_NE(amb, nullptr);
  const mxo::EnvironmentLight& light = amb->getEnvironmentLight();
  ASSERT_TRUE(light.isValid());
  EXPECT_TRUE(light.data()->isConstantColor);
  EXPECT_EQ(imageOf(light).pixels, (std::vector<float>{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(param(light.getHandle(), "intensityScale"), std::vector<float>{0.5f});
  ASSERT_NE(backgroundOverride(), nullptr);
  EXPECT_EQ(backgroundOverride(), amb->getBackgroundOverride().getHandle());
  EXPECT_EQ(imageOf(amb->getBackgroundOverride()).pixels, (std::vector<float>{0, 0, 0, 1}));

  // The environment-light locator: its colour, at 0 when it is not displayed.
  mel("createNode QELEnvLight -n envShape; setAttr envShape.color 0.2 0.4 0.6; setAttr envShape.intensity 3");
  ASSERT_TRUE(update());
  MarloxEnvLight* env = envLightOf("envShape");
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(imageOf(env->getEnvironmentLight()).pixels, (std::vector<float>{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(param(env->getEnvironmentLight().getHandle(), "intensityScale"), std::vector<float>{3.0f});
  mel("setAttr envShape.display 0");
  ASSERT_TRUE(update());
  EXPECT_EQ(param(env->getEnvironmentLight().getHandle(), "intensityScale"), std::vector<float>{0.0f});
  // The last one translated is the current one; clearing another leaves it.
  EXPECT_EQ(context->currentEnvLight(), env);
  amb->clear();
  EXPECT_EQ(context->currentEnvLight(), env);
  env->clear();
  EXPECT_EQ(context->currentEnvLight(), nullptr);
}

TEST_F(EnvironmentTest, DisplayOffKeepsTheLightingAndBlacksOutTheBackground) {
  mel("createNode QELIBL -n iblShape; setAttr iblShape.display 0");
  build();
  ASSERT_TRUE(update());
  MarloxEnvLight* ibl = envLightOf("iblShape");
  const mxo::EnvironmentLight& light = ibl->getEnvironmentLight();
  EXPECT_TRUE(contains(sceneLights(), light.getHandle()));
  EXPECT_EQ(param(light.getHandle(), "intensityScale"), std::vector<float>{1.0f});
  ASSERT_NE(backgroundOverride(), nullptr);
  mel("setAttr iblShape.display 1");
  ASSERT_TRUE(update());
  EXPECT_EQ(backgroundOverride(), nullptr);
  EXPECT_TRUE(contains(sceneLights(), ibl->getEnvironmentLight().getHandle()));
  // Hidden: out of the scene, and no longer the current environment.
  mel("setAttr iblShape.visibility 0");
  ASSERT_TRUE(update());
  EXPECT_TRUE(sceneLights().empty() || !contains(sceneLights(), ibl->getEnvironmentLight().getHandle()));
  EXPECT_FALSE(ibl->isAttached());
  EXPECT_EQ(context->currentEnvLight(), nullptr);
}

TEST_F(EnvironmentTest, MeshesBelowAChildTransformArePortalsWhileTheyAreThere) {
  // The IBL's transform "room" holds a window below a child transform (a
  // portal) and a mesh of its own (not one).
  mel("createNode transform -n room; createNode QELIBL -n iblShape -p room;"
      "polyPlane -n window; parent window room; polyPlane -n floor; parent -s floorShape room;"
      "createNode transform -n deep -p room; createNode transform -n deeper -p deep; polyCube -n cube;"
      "parent cube deeper");
  build();
  ASSERT_TRUE(update());
  MarloxEnvLight* ibl = envLightOf("iblShape");
  MarloxMesh* window = meshOf("windowShape");
  MarloxMesh* cube = meshOf("cubeShape");
  ASSERT_NE(ibl, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(window->isPortalOfEnvironment());
  EXPECT_TRUE(cube->isPortalOfEnvironment());
  EXPECT_FALSE(meshOf("floorShape")->isPortalOfEnvironment());
  EXPECT_FALSE(castsShadows("windowShape"));
  EXPECT_FALSE(castsShadows("cubeShape"));
  EXPECT_TRUE(castsShadows("floorShape"));
  const std::vector<void*> portals = view(ibl->getEnvironmentLight().getHandle()).lists["portals"];
  EXPECT_EQ(portals.size(), 2u);
  EXPECT_TRUE(contains(portals, window->getElements().at(0).shape.getHandle()));
  // The portal's shape casts no shadow in the renderer either.
  EXPECT_EQ(view(window->getElements().at(0).shape.getHandle()).params["shadow"].u, 0u);

  // Moved out from under: the environment is translated again and the
  // window gets its "castsShadows" back.
  mel("parent -w window");
  ASSERT_TRUE(update());
  EXPECT_TRUE(castsShadows("windowShape"));
  EXPECT_FALSE(castsShadows("cubeShape"));
  EXPECT_FALSE(window->isPortalOfEnvironment());
  // When the environment goes, so does the last portal's setting.
  mel("delete iblShape");
  ASSERT_TRUE(update());
  EXPECT_TRUE(castsShadows("cubeShape"));
  EXPECT_EQ(context->currentEnvLight(), nullptr);
}

TEST_F(EnvironmentTest, TheSkyKeepsItsImageWhileNothingItShowsChanged) {
  mel("createNode transform -n skyT; createNode QELSky -n skyShape -p skyT; setAttr skyShape.intensity 2");
  build();
  ASSERT_TRUE(update());
  MarloxSky* sky = skyOf("skyShape");
  ASSERT_NE(sky, nullptr);
  ASSERT_TRUE(sky->isTranslated());
  const mxo::EnvironmentLight& light = sky->getSkyLight();
  ASSERT_TRUE(light.isValid());
  EXPECT_FALSE(sky->getSunLight().isValid());
  EXPECT_TRUE(contains(sceneLights(), light.getHandle()));
  EXPECT_EQ(context->currentSky(), sky);
  void* image = view(light.getHandle()).links["image"];
  EXPECT_EQ(view(image).width, 1024u);
  EXPECT_EQ(param(light.getHandle(), "intensityScale"), std::vector<float>{2.0f});
  // Turned about Y by minus the sky rotation, no unit scale.
  const float turn = -sky->builder().getSkyRotation();
  const std::vector<float> m = param(light.getHandle(), "transform");
  EXPECT_NEAR(m[0], std::cos(turn), 1e-5f);
  EXPECT_NEAR(m[2], -std::sin(turn), 1e-5f);

  // Moved: only the transform and intensity are set again.
  qeltest::clearCallLog();
  mel("setAttr skyT.translateX 5");
  ASSERT_TRUE(update());
  EXPECT_EQ(qeltest::callCount("qelEnvironmentLightSetImage"), 0u);
  EXPECT_EQ(qeltest::callCount("qelContextCreateImage"), 0u);
  EXPECT_EQ(view(sky->getSkyLight().getHandle()).links["image"], image);
  EXPECT_EQ(qeltest::callCount("qelLightSetTransform"), 1u);
  // A changed sky: a new image.
  mel("setAttr skyShape.turbidity 6");
  ASSERT_TRUE(update());
  EXPECT_NE(view(sky->getSkyLight().getHandle()).links["image"], image);
  // Hidden: out of the scene.
  mel("setAttr skyT.visibility 0");
  ASSERT_TRUE(update());
  EXPECT_FALSE(sky->isAttached());
  EXPECT_FALSE(contains(sceneLights(), sky->getSkyLight().getHandle()));
}

TEST_F(EnvironmentTest, ADeletedSkyLeavesNoCurrentSkyForAFormerPortalToAskAbout) {
  mel("createNode transform -n skyT; createNode QELSky -n skyShape -p skyT;"
      "createNode transform -n hole -p skyT; polyPlane -n pane; parent pane hole;"
      "createNode QELIBL -n iblShape");
  build();
  ASSERT_TRUE(update());
  ASSERT_NE(context->currentSky(), nullptr);
  EXPECT_TRUE(meshOf("paneShape")->isPortalOfSky());
  EXPECT_FALSE(castsShadows("paneShape"));
  mel("delete skyT|skyShape");
  ASSERT_TRUE(update());
  EXPECT_EQ(context->currentSky(), nullptr);
  EXPECT_TRUE(context->currentSkyTransform().isNull());
  EXPECT_TRUE(castsShadows("paneShape"));
  // The former portal moves and asks after the sky (under AddressSanitizer
  // this would read a freed object if one were left).
  mel("setAttr pane.translateY 3");
  ASSERT_TRUE(update());
  EXPECT_EQ(context->currentSky(), nullptr);
  EXPECT_TRUE(castsShadows("paneShape"));

  // Cleaning the scene forgets the current environment and sky.
  ASSERT_NE(context->currentEnvLight(), nullptr);
  context->cleanScene();
  EXPECT_EQ(context->currentEnvLight(), nullptr);
  EXPECT_TRUE(context->currentEnvLightTransform().isNull());
  EXPECT_EQ(context->currentSky(), nullptr);
}
