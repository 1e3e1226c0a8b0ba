// The path-traced viewport in the loaded module: a model panel switched to
// "MarloxOverride" shows the path-traced scene through the module's own
// blit effect, and the panels' viewports and callbacks go with a new scene,
// with the host's exit and with the unload, leaving nothing behind.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <mayahost/ModelPanels.h>
#include <mayahost/Ui.h>

#include "PluginFixture.h"

namespace {

constexpr const char* kPanel = "modelPanel4";

class ViewportPluginTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_TRUE(load(MGlobal::kInteractive));
    mel("polySphere -r 10 -n ball;");
    mel("setAttr TolvanePelorinGlobals.completionCriteriaType 0;");
    mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 4;");
    mayahost::addModelPanel(kPanel);
    mayahost::setPanelSize(kPanel, 24, 16);
    baseCallbacks_ = session().callbackCount();
  }

  // Draws the panel (serving the host's timers) until the sphere shows:
  // a dozen grey-lit pixels, neither the clear colour nor the UI's.
  bool drawUntilLit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (litPixels(mayahost::drawPanel(kPanel)) >= 12) return true;
      session().processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  static int litPixels(const mayahost::PanelFrame& f) {
    int lit = 0;
    for (std::size_t i = 0; i + 3 < f.pixels.size(); i += 4) {
      const float r = f.pixels[i], g = f.pixels[i + 1], b = f.pixels[i + 2];
      const bool clear = r == 0.36f && g == 0.36f && b == 0.36f;
      const bool ui = (r == 1.0f && g == 1.0f && b == 0.0f) || (r == 0.0f && g == 1.0f && b == 0.0f);
      if (!clear && !ui && r + g + b > 0.3f) ++lit;
    }
    return lit;
  }

  std::size_t baseCallbacks_ = 0;
};

TEST_F(ViewportPluginTest, APanelOnTheOverrideShowsThePathTracedSceneThroughTheModulesEffect) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, "MarloxOverride"));
  ASSERT_TRUE(drawUntilLit()) << session().logText();
  // The first pass with an empty shader cache had its warning window, which
  // the next frame after a rendered pass closes.
  EXPECT_TRUE(session().logContains("showWindow qelCachingShadersWarningWindow"));
  mayahost::drawPanel(kPanel);
  EXPECT_FALSE(mayahost::uiElementExists("qelCachingShadersWarningWindow"));
  const std::filesystem::path image = scratch_ / "panel.png";
  std::string error;
  ASSERT_TRUE(mayahost::savePanelImage(kPanel, image.string(), &error)) << error;
  EXPECT_GT(std::filesystem::file_size(image), 0u);

  // Back to the default renderer: the viewport and its panel callbacks go.
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, ""));
  EXPECT_EQ(session().callbackCount(), baseCallbacks_);
  EXPECT_TRUE(logErrors().empty()) << session().logText();
  EXPECT_TRUE(unload());
  EXPECT_TRUE(session().leaks().empty());
}

TEST_F(ViewportPluginTest, ANewSceneTakesThePanelsOffTheOverride) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, "MarloxOverride"));
  mayahost::drawPanel(kPanel);
  mel("file -f -new;");
  EXPECT_EQ(mayahost::panelRenderOverride(kPanel), "");
  EXPECT_EQ(session().callbackCount(), baseCallbacks_);
}

TEST_F(ViewportPluginTest, UnloadingWithAViewportAliveRemovesItsPanelCallbacks) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, "MarloxOverride"));
  ASSERT_TRUE(drawUntilLit());
  ASSERT_TRUE(unload());
  EXPECT_TRUE(session().leaks().empty()) << "left behind: " << session().leaks().front();
  // The panel still names the override; its frames find none and draw as
  // the host does, reaching no unloaded code.
  EXPECT_FALSE(mayahost::drawPanel(kPanel).usedOverride);
  mayahost::removeModelPanel(kPanel);
}

TEST_F(ViewportPluginTest, TheHostsExitTearsTheViewportsDownWhileTheHostIsWhole) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, "MarloxOverride"));
  ASSERT_TRUE(drawUntilLit());
  session().exit();
  // The panel's five callbacks went with the viewport, and the render
  // thread's timer with the thread.
  EXPECT_EQ(session().callbackCount(), baseCallbacks_ - 1);
  EXPECT_TRUE(logErrors().empty()) << session().logText();
}

}  // namespace
