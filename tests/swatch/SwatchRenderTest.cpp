// The swatch renderer over the host's swatch loop: rendered materials with
// their pass counts, "disableSwatch", several swatches in flight, the size
// change, cancels and deleted renderers during a render, the shader-cache
// warning, and failures that finish the swatch.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MImage.h>
#include <mayahost/Session.h>
#include <mayahost/Swatches.h>
#include <mayahost/Testing.h>
#include <mayahost/Ui.h>

#include <TolvanePelorin/qel_testing.h>

#include "SwatchFixture.h"
#include "context/MarloxContext.h"
#include "nodes/ShadingNodeCatalogue.h"
#include "render/SwatchRenderContext.h"
#include "shell/MarloxThread.h"
#include "shell/MayaUtils.h"
#include "shell/PluginFolders.h"

namespace fs = std::filesystem;

namespace {

bool pending(int id) { return mayahost::swatchState(id) == mayahost::SwatchState::Pending; }

}  // namespace

TEST_F(SwatchTest, EachMaterialGetsItsOwnPassCountAndShowsOnTheSphere) {
  // The pass count is the node's "swatchIterations"; a node without one
  // gets a single pass.
  struct Case {
    const char* type;
    int iterations;  // 0: left at the type's default
    std::size_t expected;
  };
  const Case cases[] = {
      {"QELMaterial", 4, 4},
      {"QELMaterial", 0, 1},
      {"QELBlendMaterial", 0, 4},
      {"QELShadowCatcherMaterial", 2, 2},
      {"QELChecker", 0, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + std::string(" ") + std::to_string(c.iterations));
    const std::string node = create(c.type, "node" + std::to_string(++n));
    if (c.iterations > 0) mel("setAttr " + node + ".swatchIterations " + std::to_string(c.iterations) + ";");
    const std::size_t before = passes();
    const int id = request(node, 24);
    ASSERT_TRUE(runAll());
    EXPECT_EQ(mayahost::swatchState(id), mayahost::SwatchState::Finished);
    EXPECT_EQ(passes() - before, c.expected);
    EXPECT_TRUE(mayahost::swatchMarkedFinal(id));
    const mayahost::SwatchImage swatch = image(id);
    EXPECT_EQ(swatch.width, 24u);
    EXPECT_EQ(swatch.height, 24u);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(SwatchTest, EveryMaterialTypeOfThePluginGetsItsSwatch) {
  int n = 0;
  for (const Galvor::ShadingNodeEntry& entry : Galvor::shadingNodeCatalogue()) {
    if (entry.kind != Galvor::ShadingNodeKind::SurfaceMaterial || !entry.isBuilt()) continue;
    SCOPED_TRACE(entry.typeName);
    registerType(entry.typeName);
    const std::string node = create(entry.typeName, "material" + std::to_string(++n));
    const int id = request(node, 16);
    ASSERT_TRUE(runAll());
    EXPECT_EQ(mayahost::swatchState(id), mayahost::SwatchState::Finished);
    EXPECT_TRUE(mayahost::swatchMarkedFinal(id));
    EXPECT_EQ(image(id).width, 16u);
  }
  EXPECT_GE(n, 4);
  EXPECT_TRUE(errors().empty());
}

TEST_F(SwatchTest, TwoSwatchesInFlightEachShowTheirOwnMaterial) {
  create("QELMaterial", "red");
  mel("setAttr red.color -type double3 1 0 0; setAttr red.swatchIterations 3;");
  create("QELMaterial", "green");
  mel("setAttr green.color -type double3 0 1 0; setAttr green.swatchIterations 3;");
  // Asked for together, as a shading editor does: both are iterated in
  // every round while the first one renders.
  const int red = request("red", 32);
  const int green = request("green", 32);
  ASSERT_TRUE(runAll());
  const Rgba r = meanColour(image(red));
  const Rgba g = meanColour(image(green));
  EXPECT_GT(r.r, r.g + 10);
  EXPECT_GT(g.g, g.r + 10);
  // The second waited its turn: it was asked more often than the first.
  EXPECT_GT(mayahost::swatchIterations(green), mayahost::swatchIterations(red));

  // Back to back, the second of the same size starts its count afresh.
  const std::size_t before = passes();
  const int again = request("red", 32);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(passes() - before, 3u);
  const Rgba r2 = meanColour(image(again));
  EXPECT_NEAR(r2.r, r.r, 12);
}

TEST_F(SwatchTest, RepeatedSwatchesAddNoHostCallbacks) {
  // A material without a volume shader is translated to none at every
  // swatch: its node keeps the one dirty callback of the first.
  create("QELMaterial", "mat");
  request("mat", 16);
  ASSERT_TRUE(runAll());
  const std::size_t callbacks = mayahost::Session::current().callbackCount();
  for (int i = 0; i < 4; ++i) request("mat", 16);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::Session::current().callbackCount(), callbacks);
}

TEST_F(SwatchTest, ASwatchOfAnotherSizeResizesTheSharedContext) {
  create("QELMaterial", "mat");
  const int small = request("mat", 16);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(swatchRenderContext().width(), 16u);
  const int large = request("mat", 40);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(swatchRenderContext().width(), 40u);
  EXPECT_EQ(swatchRenderContext().height(), 40u);
  EXPECT_EQ(image(small).width, 16u);
  const mayahost::SwatchImage big = image(large);
  EXPECT_EQ(big.width, 40u);
  EXPECT_EQ(big.height, 40u);
  // The sphere fills the middle of the new size too.
  EXPECT_GT(pixelAt(big, 20, 20).r, 0);
}

TEST_F(SwatchTest, DisabledSwatchesAreNeverMade) {
  create("QELMaterial", "noSwatch");
  mel("setAttr noSwatch.disableSwatch 1;");
  const std::size_t before = passes();
  const int id = request("noSwatch", 16);
  for (int i = 0; i < 5; ++i) mayahost::iterateSwatches();
  EXPECT_TRUE(pending(id));
  EXPECT_EQ(mayahost::swatchIterations(id), 5);
  EXPECT_EQ(passes(), before);
  EXPECT_EQ(Galvor::MarloxThread::renderQueueSize(), 0u);
  // It does not hold the scene: another material's swatch is made.
  create("QELMaterial", "withSwatch");
  const int other = request("withSwatch", 16);
  ASSERT_TRUE(runUntil([&] { return !pending(other); }));
  EXPECT_EQ(mayahost::swatchState(other), mayahost::SwatchState::Finished);
  EXPECT_TRUE(pending(id));
}

TEST_F(SwatchTest, CancellingDuringTheRenderEndsItBeforeTheNextPass) {
  create("QELMaterial", "slow");
  mel("setAttr slow.swatchIterations 64;");
  const int id = request("slow", 64);
  // Prepared and posted: the render thread updates the scene and starts its
  // passes.
  mayahost::iterateSwatches();
  ASSERT_TRUE(mayahost::swatchIterations(id) == 1 && pending(id));
  std::size_t seen = 0;
  {
    // With the context lock held no pass runs: the count is steady.
    MarloxContext::StateLock held(&swatchRenderContext(), "SwatchRenderTest");
    seen = passes();
    ASSERT_TRUE(mayahost::cancelSwatch(id));
  }
  ASSERT_LT(seen, 63u) << "the render ended before the test could cancel it";
  // The next iteration answers true; the loop stops at most one pass later.
  ASSERT_TRUE(runUntil([&] { return !pending(id) && Galvor::MarloxThread::renderQueueSize() == 0; }));
  EXPECT_EQ(mayahost::swatchState(id), mayahost::SwatchState::Finished);
  EXPECT_LE(passes(), seen + 1);
  EXPECT_EQ(swatchRenderContext().passCount() < 64, true);
  // The scene is free for the next swatch.
  create("QELMaterial", "next");
  const int next = request("next", 32);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::swatchState(next), mayahost::SwatchState::Finished);
}

TEST_F(SwatchTest, ARendererDeletedWhileItsItemRunsLeavesTheItemSafe) {
  create("QELMaterial", "gone");
  mel("setAttr gone.swatchIterations 64;");
  const int id = request("gone", 64);
  mayahost::iterateSwatches();
  std::size_t seen = 0;
  {
    MarloxContext::StateLock held(&swatchRenderContext(), "SwatchRenderTest");
    seen = passes();
    // The node went away: the host deletes the renderer at once.
    ASSERT_TRUE(mayahost::discardSwatch(id));
  }
  ASSERT_TRUE(runUntil([] { return Galvor::MarloxThread::renderQueueSize() == 0; }));
  EXPECT_LE(passes(), seen + 1);
  // The scene was given up: the next swatch renders.
  create("QELMaterial", "after");
  mel("setAttr after.swatchIterations 2;");
  const std::size_t before = passes();
  const int next = request("after", 32);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::swatchState(next), mayahost::SwatchState::Finished);
  EXPECT_EQ(passes() - before, 2u);

  // A renderer deleted before its item ran: the item renders nothing.
  const int early = request("after", 32);
  mayahost::iterateSwatches();  // prepared and posted
  ASSERT_TRUE(mayahost::discardSwatch(early));
  const std::size_t beforeEarly = passes();
  ASSERT_TRUE(runUntil([] { return Galvor::MarloxThread::renderQueueSize() == 0; }));
  EXPECT_LE(passes() - beforeEarly, 1u);
  const int last = request("after", 32);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::swatchState(last), mayahost::SwatchState::Finished);
  EXPECT_TRUE(errors().empty());
}

TEST_F(SwatchTest, TheFirstSwatchWithAnEmptyShaderCacheShowsTheWarningAndClosesIt) {
  create("QELMaterial", "first");
  create("QELMaterial", "second");
  mayahost::testing::clearExecutedCommands();
  const int id = request("first", 16);
  mayahost::iterateSwatches();
  // Open while the swatch renders.
  EXPECT_TRUE(mayahost::findUiElement("qelCachingShadersWarningWindow", nullptr, "window"));
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::swatchState(id), mayahost::SwatchState::Finished);
  EXPECT_FALSE(mayahost::findUiElement("qelCachingShadersWarningWindow", nullptr, "window"));
  auto count = [](const std::string& command) {
    const auto all = mayahost::testing::executedCommands();
    return std::count(all.begin(), all.end(), command);
  };
  EXPECT_EQ(count("showWindow qelCachingShadersWarningWindow;"), 1);
  EXPECT_EQ(count("deleteUI qelCachingShadersWarningWindow;"), 1);
  // The next swatch follows a rendered pass: no warning.
  request("second", 16);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(count("showWindow qelCachingShadersWarningWindow;"), 1);
}

TEST_F(SwatchTest, NoWarningWhenTheShaderCacheHoldsShaders) {
  const fs::path cache(getShaderCachePath().asChar());
  std::ofstream(cache / "shader.bin") << "cached";
  ASSERT_TRUE(hasCachedShaders());
  create("QELMaterial", "mat");
  mayahost::testing::clearExecutedCommands();
  request("mat", 16);
  ASSERT_TRUE(runAll());
  for (const auto& command : mayahost::testing::executedCommands())
    EXPECT_EQ(command.find("qelCachingShadersWarningWindow"), std::string::npos) << command;
}

TEST_F(SwatchTest, AFailingRenderPassStillFinishesTheSwatch) {
  create("QELMaterial", "mat");
  mel("setAttr mat.swatchIterations 3;");
  // The second pass fails: the loop ends as done and the swatch shows what
  // the buffer holds.
  qeltest::injectStatus("qelContextRender", -1, 2);
  const int id = request("mat", 16);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::swatchState(id), mayahost::SwatchState::Finished);
  EXPECT_EQ(image(id).width, 16u);
  // The next swatch renders all its passes.
  qeltest::clearInjections();
  const std::size_t before = passes();
  const int next = request("mat", 16);
  ASSERT_TRUE(runAll());
  EXPECT_EQ(mayahost::swatchState(next), mayahost::SwatchState::Finished);
  EXPECT_EQ(passes() - before, 3u);
}

TEST_F(SwatchTest, TheSessionSavesASwatchImage) {
  create("QELMaterial", "mat");
  const fs::path file = scratch / "mat.png";
  EXPECT_EQ(mel("swatchImage -resolution 20 -file \"" + file.string() + "\" mat;"), file.string());
  MImage back;
  ASSERT_TRUE(back.readFromFile(file.c_str()));
  unsigned int w = 0, h = 0;
  back.getSize(w, h);
  EXPECT_EQ(w, 20u);
  EXPECT_EQ(h, 20u);
  // A node that no swatch renderer serves is refused.
  mel("createNode lambert -n lam;");
  EXPECT_FALSE(mayahost::Session::current().runMel("swatchImage -file \"" + file.string() + "\" lam;").ok);
}
