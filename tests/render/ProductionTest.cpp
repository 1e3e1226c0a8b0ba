// Production renders over the real engine and the render thread: what the
// Render View shows and the files hold, the stamp, waiting, requests while
// a render runs, Esc, regions, and renders that fail or are torn down.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <mayahost/RenderView.h>
#include <mayahost/Session.h>
#include <mayahost/Ui.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "RenderFixture.h"
#include "render/MarloxCmd.h"
#include "render/MarloxProduction.h"
#include "render/RenderProgressBars.h"
#include "render/RenderSessions.h"
#include "render/RenderStamp.h"

namespace {

std::atomic<std::int64_t> fakeNow{0};
std::int64_t fakeClock() { return fakeNow.load(); }

bool windowOpen() { return mayahost::findUiElement("qelProductionRenderingInfoWindow", nullptr, "window"); }

// The Render View's pixel at column x and row `row` from the top.
std::vector<float> viewPixel(int x, int row) {
  const mayahost::RenderViewState v = mayahost::renderView();
  return mayahost::renderViewPixel(static_cast<unsigned>(x), v.height - 1 - static_cast<unsigned>(row));
}

}  // namespace

class ProductionTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    startInteractive();
    RenderProgressBars::setClockForTests(&fakeClock);
    fakeNow = 1000;
    makeScene(kWidth, kHeight, 3);
    // Multi-layer OpenEXR: the files hold floats to compare.
    mel("setAttr defaultRenderGlobals.imageFormat 40;");
  }
  bool rendering() const { return productionRenderActive(); }
  std::filesystem::path tmpImage() const { return images() / "tmp" / "untitled.exr"; }

  static constexpr int kWidth = 8;
  static constexpr int kHeight = 6;
};

TEST_F(ProductionTest, TheRenderViewAndTheFileShowTheSamePixels) {
  mel("marlox -w 8 -h 6 -cam persp -wfi;");
  EXPECT_FALSE(rendering());
  const mayahost::RenderViewState view = mayahost::renderView();
  EXPECT_EQ(view.width, 8u);
  EXPECT_EQ(view.height, 6u);
  EXPECT_FALSE(view.rendering);
  EXPECT_EQ(view.endCount, 1);
  EXPECT_EQ(view.clearCount, 1) << "the first start clears; passes keep the background";
  EXPECT_GE(view.updateCount, 3);
  EXPECT_EQ(view.camera, "|persp|perspShape");

  const ImageFile file = readImageFile(tmpImage());
  ASSERT_TRUE(file.ok) << tmpImage();
  EXPECT_EQ(file.width, 8);
  EXPECT_EQ(file.height, 6);
  ASSERT_GE(file.channel("opacity.R"), 0);
  // The file's rows run from the top, the view's from the bottom.
  bool sphere = false;
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      const std::vector<float> shown = viewPixel(x, row);
      EXPECT_FLOAT_EQ(shown[0], file.at(x, row, "R")) << x << "," << row;
      EXPECT_FLOAT_EQ(shown[1], file.at(x, row, "G")) << x << "," << row;
      EXPECT_FLOAT_EQ(shown[3], file.at(x, row, "A")) << x << "," << row;
      sphere = sphere || file.at(x, row, "A") > 0.5f;
    }
  EXPECT_TRUE(sphere) << "the sphere is in the picture";
  // The windows are gone, the main bar ended, the context deleted.
  EXPECT_FALSE(windowOpen());
  mayahost::UiElement bar;
  ASSERT_TRUE(mayahost::findUiElement("MainHelpLineProgressBar", &bar, "progressBar"));
  EXPECT_FALSE(bar.inProgress);
  EXPECT_EQ(qeltest::liveCount("Context"), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ProductionTest, TheStampIsBurntIntoEveryOutputOfAWholeImage) {
  mel("setAttr defaultResolution.width 64; setAttr defaultResolution.height 20;");
  mel("marlox -w 64 -h 20 -cam persp -wfi;");
  const ImageFile plain = readImageFile(tmpImage());
  ASSERT_TRUE(plain.ok);
  mel("setAttr TolvanePelorinGlobals.useRenderStamp 1;");
  mel("setAttr -type \"string\" TolvanePelorinGlobals.renderStampText \"WWW %pp\";");
  mel("marlox -w 64 -h 20 -cam persp -wfi;");
  const ImageFile stamped = readImageFile(tmpImage());
  ASSERT_TRUE(stamped.ok);
  // Only the bottom rows at the right change, in the colour and the opacity.
  const int textWidth = RenderStamp::textWidth("WWW 3");  // three passes
  int changedColour = 0, changedOpacity = 0;
  for (int row = 0; row < 20; ++row)
    for (int x = 0; x < 64; ++x) {
      const bool colour = stamped.at(x, row, "R") != plain.at(x, row, "R");
      const bool opacity = stamped.at(x, row, "opacity.R") != plain.at(x, row, "opacity.R");
      if (colour || opacity) {
        EXPECT_GE(row, 20 - 14) << x;
        EXPECT_GE(x, 64 - textWidth) << row;
      }
      changedColour += colour;
      changedOpacity += opacity;
    }
  EXPECT_GT(changedColour, 20);
  EXPECT_GT(changedOpacity, 20);
  // The Render View shows it too, at the bottom of its picture.
  EXPECT_GT(viewPixel(63 - 2, 19 - 5)[0] + viewPixel(63 - 4, 19 - 5)[0] + viewPixel(63 - 6, 19 - 6)[0], 0.0f);
}

TEST_F(ProductionTest, RequestsWhileARenderRunsChangeNothingAndEscEndsItWithItsFiles) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaType 2;");  // unlimited
  mel("marlox -w 8 -h 6 -cam persp;");
  ASSERT_TRUE(rendering());
  MarloxProduction* first = globalProduction().get();
  ASSERT_NE(first, nullptr);
  // The window says the render has no end; the bar stays at 0.
  bool unlimitedText = false;
  for (const auto& e : mayahost::uiElements()) unlimitedText = unlimitedText || e.label == "Unlimited render time";
  EXPECT_TRUE(unlimitedText);
  ASSERT_TRUE(runUntil([] { return mayahost::renderView().updateCount >= 4; }));
  // A second request, with or without waiting, changes nothing.
  mel("marlox -w 8 -h 6 -cam persp;");
  mel("marlox -w 4 -h 4 -cam persp -wfi;");
  EXPECT_EQ(globalProduction().get(), first);
  EXPECT_TRUE(rendering());
  mayahost::UiElement bar;
  ASSERT_TRUE(mayahost::findUiElement("MainHelpLineProgressBar", &bar, "progressBar"));
  EXPECT_EQ(bar.progress, 0);

  // Esc is seen at the next query of a later second; the render ends and
  // still writes its files.
  mayahost::Session::current().pressEscape();
  fakeNow += 1000;
  ASSERT_TRUE(runUntil([this] { return !rendering(); }));
  EXPECT_TRUE(first->isCancelled());
  EXPECT_TRUE(readImageFile(tmpImage()).ok);
  EXPECT_FALSE(windowOpen());
  EXPECT_EQ(mayahost::renderView().endCount, 1);
  // After it, a request renders again.
  std::filesystem::remove(tmpImage());
  mel("setAttr TolvanePelorinGlobals.completionCriteriaType 0;");
  mel("marlox -w 8 -h 6 -cam persp -wfi;");
  EXPECT_NE(globalProduction().get(), first);
  EXPECT_TRUE(std::filesystem::exists(tmpImage()));
}

TEST_F(ProductionTest, WaitForItTwoMakesTheNextRenderWait) {
  mel("marlox -wft;");
  EXPECT_FALSE(rendering());
  EXPECT_EQ(mayahost::renderView().startCount, 0) << "nothing rendered";
  mel("marlox -w 8 -h 6 -cam persp;");
  EXPECT_FALSE(rendering()) << "the command returned after the images were written";
  EXPECT_TRUE(std::filesystem::exists(tmpImage()));
  EXPECT_EQ(qeltest::liveCount("Context"), 0u);
}

TEST_F(ProductionTest, ARegionRendersAndShowsOnlyItsPixels) {
  mayahost::markRenderViewRegion(2, 5, 1, 3);
  mel("setAttr defaultRenderGlobals.useRenderRegion 1;");
  mel("setAttr TolvanePelorinGlobals.useRenderStamp 1;");
  mel("marlox -w 8 -h 6 -cam persp -wfi;");
  const mayahost::RenderViewState view = mayahost::renderView();
  EXPECT_GT(view.regionStartCount, 0);
  const ImageFile file = readImageFile(tmpImage());
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.width, 4);
  EXPECT_EQ(file.height, 3);
  // Outside the region the view stays black; inside it holds the file's
  // pixels (no stamp on a region).
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 3;
      const std::vector<float> p = mayahost::renderViewPixel(x, y);
      if (!inside) {
        EXPECT_EQ(p[3], 0.0f) << x << "," << y;
        continue;
      }
      EXPECT_FLOAT_EQ(p[0], file.at(static_cast<int>(x) - 2, static_cast<int>(3 - y), "R")) << x << "," << y;
    }
  // A region as large as the image is the whole image.
  mayahost::markRenderViewRegion(0, 7, 0, 5);
  mel("marlox -w 8 -h 6 -cam persp -wfi;");
  EXPECT_EQ(readImageFile(tmpImage()).width, 8);
}

TEST_F(ProductionTest, AFailingPassEndsTheSessionWithoutImages) {
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 2);
  mel("marlox -w 8 -h 6 -cam persp -wfi;");
  EXPECT_FALSE(rendering());
  EXPECT_FALSE(errors().empty());
  EXPECT_FALSE(std::filesystem::exists(tmpImage())) << "a failed render writes nothing";
  EXPECT_FALSE(windowOpen());
  EXPECT_FALSE(mayahost::renderView().rendering);
  EXPECT_EQ(qeltest::liveCount("Context"), 0u);
  // The next request renders.
  mel("marlox -w 8 -h 6 -cam persp -wfi;");
  EXPECT_TRUE(std::filesystem::exists(tmpImage()));
}

TEST_F(ProductionTest, AStartThatFailsLeavesNothingRunning) {
  qeltest::injectStatus("qelCreateContext", QEL_ERROR_UNSPECIFIED, 1, 0);
  EXPECT_FALSE(tryMel("marlox -w 8 -h 6 -cam persp -wfi;"));
  EXPECT_FALSE(rendering());
  EXPECT_FALSE(windowOpen());
  EXPECT_FALSE(mayahost::renderView().rendering);
  EXPECT_FALSE(globalProduction()->isActive());
  qeltest::clearInjections();
  mel("marlox -w 8 -h 6 -cam persp -wfi;");
  EXPECT_TRUE(std::filesystem::exists(tmpImage()));
}

TEST_F(ProductionTest, DestroyingTheSessionsEndsARunningRenderOnce) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaType 2;");
  mel("marlox -w 8 -h 6 -cam persp;");
  ASSERT_TRUE(runUntil([] { return mayahost::renderView().updateCount >= 2; }));
  destroyRenderSessions();
  EXPECT_EQ(globalProduction(), nullptr);
  EXPECT_FALSE(rendering());
  EXPECT_EQ(mayahost::renderView().endCount, 1) << "the end ran once";
  EXPECT_TRUE(std::filesystem::exists(tmpImage()));
  EXPECT_FALSE(windowOpen());
  EXPECT_EQ(qeltest::liveCount("Context"), 0u);
}
