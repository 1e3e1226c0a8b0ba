// Loading and unloading the module: what each mode registers, the AxF
// marker command, and loading again in the same session.
#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mayahost/ShadingViewport.h>
#include <mayahost/Ui.h>

#include "PluginFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Matches a whole element, not a part of one. It suits lists where other entries do not matter,
// such as the shader paths; lists that must match exactly are compared as vectors.
bool contains(const Strings& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(PluginTest, BatchLoadRegistersTheSettingsNodeAndNoInterface) {
  std::string error;
  ASSERT_TRUE(load(MGlobal::kBatch, &error)) << error;
  EXPECT_TRUE(logErrors().empty()) << session().logText();
  EXPECT_TRUE(session().logContains("Initing plugin"));

  // Vector equality also checks the order, so moving a node type to another place in the
  // registration sequence fails here even if the set of types is unchanged.
  EXPECT_EQ(pluginNodeTypes(),
            (Strings{"TolvanePelorinGlobals", "QELIBL", "QELSky", "QELIES", "QELEnvLight", "QELRenderPass",
                     "QELMaterial", "QELBlendMaterial", "QELVolumeMaterial", "QELSubsurfaceMaterial", "QELUberMaterial",
                     "QELTransparentMaterial", "QELShadowCatcherMaterial", "QELDisplacement", "QELFresnel",
                     "QELChecker", "QELArithmetic", "QELDot", "QELBlendValue", "QELGradient", "QELLookup",
                     "QELTexture", "QELFresnelSchlick", "QELNoise", "QELPassthrough", "QELBump", "QELNormal"}));
  // The AxF converter library is not on this machine.
  EXPECT_EQ(pluginCommands(), (Strings{"marlox", "marloxViewport", "marloxLocation", "QELAxfDLLDoesNotExist",
                                       "QELImageComparing"}));
  // The result needs no check of its own, because mel() records a failure when the script fails.
  // The line therefore shows that the command runs and accepts its flag.
  mel("QELAxfDLLDoesNotExist -scene");
  EXPECT_EQ(nodeCount("TolvanePelorinGlobals"), 1);
  EXPECT_EQ(mel("getClassification QELRenderPass").asStringArray(), Strings{"rendernode/marlox/renderpass"});
  // The settings node is registered with an empty classification, which the query returns as an
  // empty array.
  EXPECT_TRUE(mel("getClassification TolvanePelorinGlobals").asStringArray().empty());

  // Batch mode: no swatch renderer, no menu, no Viewport 2.0 override.
  EXPECT_TRUE(mayahost::swatchRenderers().empty());
  EXPECT_TRUE(mayahost::uiElements().empty());
  EXPECT_TRUE(mayahost::renderOverrides().empty());

  // The start-up services and the scripts ran.
  EXPECT_EQ(threadCount(), threadsBefore_ + 1);  // the render thread
  // The timer is counted here and again in the callback total below: 1 timer + 5 scene callbacks =
  // 6.
  EXPECT_EQ(session().timerCount(), 1u);
  EXPECT_EQ(session().callbackCount(), 6u);  // the timer and five scene callbacks
  EXPECT_TRUE(rendererLibraryLoaded());
  // Loading installs a SIGSEGV handler. It is compared with the record that SetUp() took before
  // the module was loaded, and the end of this test checks that unloading puts the old one back.
  EXPECT_FALSE(sameHandler(segvAction(), segvBefore_));
  // Must stop the test on a wrong size, since the next line reads element 0.
  ASSERT_EQ(mayahost::renderGlobalsRenderers().size(), 1u);
  EXPECT_EQ(mayahost::renderGlobalsRenderers()[0].name, "marlox");
  EXPECT_EQ(mayahost::hookCallbacks("renderNodeClassification").size(), 1u);
  // SetUp() removes this variable, so a value found here was set during the load. The folder is
  // under the scratch folder because SetUp() points XDG_DATA_HOME there.
  const char* cache = std::getenv("MX_SHADER_CACHE_PATH");
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(std::string(cache), (scratch_ / "TolvanePelorin/Maya/ShaderCache/API_10028200/").string());

  // The capture starts before unloading so that an API error the host prints meanwhile ends up in
  // the text searched below.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(unload());
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stderrText.find("API error detected"), std::string::npos) << stderrText;
  EXPECT_TRUE(session().leaks().empty());
  EXPECT_FALSE(commandExists("QELAxfDLLDoesNotExist"));
  EXPECT_EQ(session().callbackCount(), 0u);
  // Back to the count from before the load, so the render thread has ended by the time unload()
  // returns.
  EXPECT_EQ(threadCount(), threadsBefore_);
  EXPECT_FALSE(rendererLibraryLoaded());
  EXPECT_TRUE(sameHandler(segvAction(), segvBefore_));
}

TEST_F(PluginTest, InteractiveLoadAddsTheMenuAndTheRenderOverride) {
  ASSERT_TRUE(load(MGlobal::kInteractive));
  EXPECT_TRUE(logErrors().empty()) << session().logText();
  // The menu must exist before its items are counted, so a missing menu ends the test here.
  ASSERT_TRUE(mayahost::uiElementExists("marloxMenu"));
  EXPECT_EQ(mayahost::menuItems("marloxMenu").size(), 5u);
  EXPECT_EQ(mayahost::renderOverrides(), Strings{"MarloxOverride"});
  EXPECT_TRUE(contains(mayahost::shaderPaths(), std::string(ENTRY_MODULE_DIR) + "/shaders"));
  // The render pass never carries the swatch suffix.
  EXPECT_EQ(mel("getClassification QELRenderPass").asStringArray(), Strings{"rendernode/marlox/renderpass"});
  // The locators' Viewport 2.0 geometry overrides, the environment light having none.
  Strings geometry;
  // The draw overrides are split by kind into two lists. This one takes the geometry overrides,
  // and the exact comparison fails if the environment light ever gains one.
  for (const auto& d : mayahost::drawOverrides())
    if (d.kind == "geometry") geometry.push_back(d.classification + " " + d.registrant);
  EXPECT_EQ(geometry, (Strings{"drawdb/geometry/MarloxIBL MarloxIBLNode",
                               "drawdb/geometry/MarloxSkyLocator MarloxSkyNode",
                               "drawdb/geometry/MarloxIESLightLocator MarloxIESLightNode"}));
  // The shading overrides of the three surface materials and the Fresnel node.
  Strings shading;
  // Takes everything that is not geometry rather than naming the shading kinds, so an override of
  // an unexpected kind shows up as an extra entry and fails the comparison.
  for (const auto& d : mayahost::drawOverrides())
    if (d.kind != "geometry") shading.push_back(d.kind + " " + d.classification + " " + d.registrant);
  EXPECT_EQ(shading,
            (Strings{"surfaceShading drawdb/shader/surface/QELMaterial QELMaterialRegistrantId",
                     "surfaceShading drawdb/shader/surface/QELBlendMaterial QELBlendMaterialRegistrantId",
                     "surfaceShading drawdb/shader/surface/QELUberMaterial QELUberMaterialRegistrantId",
                     "shading drawdb/shader/surface/QELFresnel QELFresnelMaterialRegistrantId"}));
  // Viewport 2.0 finds the Fresnel node's override through its classification.
  mel("createNode QELFresnel -n fresnel1");
  const mayahost::ShadingDraw fresnel = mayahost::drawShadingNodeOverride("fresnel1");
  EXPECT_TRUE(fresnel.drawn);
  EXPECT_EQ(fresnel.fragment, "mayaSamplerInfo");
  // This node has to go before unload(), which deletes only the settings node and unloads without
  // force. The host would refuse while a QELFresnel node is in the scene.
  mel("delete fresnel1");

  ASSERT_TRUE(unload());
  EXPECT_TRUE(session().leaks().empty());
  EXPECT_TRUE(mayahost::uiElements().empty());
  EXPECT_TRUE(mayahost::renderOverrides().empty());
  EXPECT_TRUE(mayahost::drawOverrides().empty());
}

TEST_F(PluginTest, WithTheAxfConverterPresentItsMarkerCommandIsNeitherRegisteredNorDeregistered) {
  // Opened before load() and closed only after unload(), so the converter is present for the whole
  // time the plug-in is loaded.
  void* converter = dlopen(ENTRY_FAKE_AXF, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(converter, nullptr) << dlerror();
  // The capture spans both load and unload, so an attempt to deregister the command that was never
  // registered would also show in the text.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(load());
  EXPECT_FALSE(commandExists("QELAxfDLLDoesNotExist"));
  // The same list as in the batch test, less the marker command.
  EXPECT_EQ(pluginCommands(), (Strings{"marlox", "marloxViewport", "marloxLocation", "QELImageComparing"}));
  ASSERT_TRUE(unload());
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stderrText.find("API error detected"), std::string::npos) << stderrText;
  EXPECT_TRUE(session().leaks().empty());
  dlclose(converter);
}

TEST_F(PluginTest, LoadUnloadAndLoadAgainInOneSession) {
  // The interactive round sits between two batch rounds, so the last one also shows that no menu
  // is left over from it. Each round must return to the same thread and callback counts, or a leak
  // would add up from round to round.
  for (MGlobal::MMayaState mode : {MGlobal::kBatch, MGlobal::kInteractive, MGlobal::kBatch}) {
    ASSERT_TRUE(load(mode)) << session().logText();
    EXPECT_EQ(nodeCount("TolvanePelorinGlobals"), 1);
    EXPECT_TRUE(commandExists("QELAxfDLLDoesNotExist"));
    EXPECT_EQ(threadCount(), threadsBefore_ + 1);
    EXPECT_EQ(session().callbackCount(), 6u);
    EXPECT_EQ(mayahost::uiElementExists("marloxMenu"), mode == MGlobal::kInteractive);
    ASSERT_TRUE(unload());
    EXPECT_TRUE(session().leaks().empty());
    EXPECT_EQ(session().callbackCount(), 0u);
    EXPECT_EQ(threadCount(), threadsBefore_);
  }
  // The session is not reset between rounds, so this check comes once, after all three.
  EXPECT_TRUE(logErrors().empty()) << session().logText();
  // One registration with the render globals, however often it was loaded.
  EXPECT_EQ(mayahost::renderGlobalsRenderers().size(), 1u);
}

TEST_F(PluginTest, ForcedUnloadLeavesTheSettingsNodeAsAnUnknownNode) {
  ASSERT_TRUE(load());
  std::string error;
  // Calls the session directly because the fixture's unload() would delete the settings node
  // first, and then the host would have no reason to refuse.
  EXPECT_FALSE(session().unloadPlugin("TolvanePelorin", false, &error));  // its node is in the scene
  ASSERT_TRUE(session().unloadPlugin("TolvanePelorin", true, &error)) << error;
  EXPECT_TRUE(session().leaks().empty());
  // The node keeps its name in the scene after its type is gone, so it can still be asked for its
  // type.
  EXPECT_EQ(mel("nodeType TolvanePelorinGlobals").asString(), "unknown");
  EXPECT_EQ(threadCount(), threadsBefore_);
}

}  // namespace
