// Render passes over the real engine: completion criteria and progress on
// an injected wall clock, the frame buffers of the enabled outputs, regions
// and row order, opacity as alpha, post-processed reads, the shadow-catcher
// composite, and reads that refuse a destination of the wrong size. The
// renders are the material-swatch scene at a few dozen pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <maya/MDagPath.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "ContextFixture.h"
#include "context/Composite.h"
#include "context/MarloxLight.h"
#include "context/PixelBuffer.h"
#include "context/RenderClock.h"
#include "render/MarloxAOVs.h"
#include "shell/MarloxThread.h"
#include "shell/PluginFolders.h"
#include "shell/RenderSettings.h"
#include "wrapper/MarloxException.h"
#include "wrapper/Shader.h"

using Region = MarloxContext::Region;

namespace {

// The injected clock, in milliseconds.
std::int64_t clockMs = 0;
// A plain function, so that its address can be handed to RenderClock as the time source. Tests
// move time by writing clockMs.
std::int64_t testClock() { return clockMs; }

struct Rgba {
  float r, g, b, a;
};

// The index counts pixels, not floats: pixel 2 starts at float 8.
Rgba at(const std::vector<float>& pixels, std::size_t index) {
  return Rgba{pixels[4 * index], pixels[4 * index + 1], pixels[4 * index + 2], pixels[4 * index + 3]};
}

// A pixel of a w-wide frame, rows from the top.
std::size_t pixelIndex(int w, int x, int row) { return static_cast<std::size_t>(row) * w + x; }

// What a raw output buffer holds (sums and weights).
std::vector<float> bufferPixels(void* frameBuffer) {
  qeltest::Object o;
  // A handle the test engine does not know gives an empty vector, so callers that index the result
  // need a live buffer.
  return qeltest::object(frameBuffer, &o) ? o.pixels : std::vector<float>{};
}

// The region cut out of a full frame by the rule the reads follow.
std::vector<float> cut(const std::vector<float>& frame, int w, int h, const Region& region, bool flip) {
  std::vector<float> out;
  for (std::uint32_t r = 0; r < region.height(); ++r) {
    // Region rows count from the bottom of the image and both bounds are inclusive, while the
    // frame is stored from the top. With h = 50, top 29 and bottom 20, the first row is 50 - 29 -
    // 1 = 20 going down to 29; flipped, it is 50 - 20 - 1 = 29 going up to 20.
    const std::uint32_t row = flip ? h - region.bottom - 1 - r : h - region.top - 1 + r;
    for (std::uint32_t x = region.left; x <= region.right; ++x)
      for (int k = 0; k < 4; ++k) out.push_back(frame[(pixelIndex(w, static_cast<int>(x), static_cast<int>(row))) * 4 + k]);
  }
  return out;
}

// Destinations are filled with this before a read, so floats the read did not write can be told
// apart, and a refused read can be checked to have written nothing.
const float kSentinel = -7.0f;

}  // namespace

// The shared fixture: swatch() builds the scene and its outputs, passes() accumulates, raw() looks
// at the sums in the engine, and read() goes through the context's own read path. Tests compare
// the last two.
class RenderPassTest : public ContextTest {
 protected:
  void TearDown() override {
    // The clock source is shared by all contexts and outlives the test, so it goes back before
    // anything else; otherwise later tests would run on testClock.
    RenderClock::reset();
    ContextTest::TearDown();
  }

  // The swatch scene (a unit sphere filling the middle of the frame, lit by
  // a directional light) with the outputs enabled, at w x h.
  void swatch(int w, int h, std::initializer_list<int> aovs) {
    ASSERT_TRUE(context->buildSwatchScene());
    for (int aov : aovs) context->setAovEnabled(aov, true);
    // Two samples for each pass; the weights in the fourth float of the raw buffers grow
    // accordingly.
    ASSERT_EQ(qelContextSetParameter1u(context->contextHandle(), "aasamples", 2), QEL_SUCCESS);
    // This comes after the outputs are enabled, because setting the resolution is what makes the
    // buffers of the enabled outputs. Enabling or disabling one later needs another call.
    context->setResolution(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), false, 0);
  }

  void passes(int n) {
    for (int i = 0; i < n; ++i) context->render(true);
  }

  std::vector<float> read(int aov, const Region& region, bool flip, bool mergeOpacity, bool allowShadowCatcher) {
    std::vector<float> out(static_cast<std::size_t>(region.width()) * region.height() * 4, kSentinel);
    // The frame size passed is the context's own, so the size check succeeds here. Tests of
    // refused reads call readFrameBuffer directly with other sizes.
    context->readFrameBuffer(out.data(), aov, static_cast<int>(context->width()),
                             static_cast<int>(context->height()), region, flip, mergeOpacity, allowShadowCatcher);
    return out;
  }

  Region whole() const { return Region::whole(context->width(), context->height()); }

  // Takes the accumulation buffer and not the resolved one: colour sums with their weight in the
  // fourth float, untouched by post effects.
  std::vector<float> raw(int aov) const { return bufferPixels(context->aovFrameBuffer(aov).getHandle()); }

  // The post effects of the default render settings.
  void applyDefaultToneMapping() {
    RenderSettings settings;
    // With default settings the colours come out as sum / weight and the alpha as 1. What matters
    // to the tests is that an effect is set at all, which makes reads resolve.
    applyToneMapping(settings, *context);
  }
};

// ---- Completion and progress ----------------------------------------------------------------

TEST_F(RenderPassTest, TheIterationCriterionCountsPassesAndAZeroLimitShowsNoProgress) {
  ASSERT_TRUE(context->initialize());  // no outputs: a pass renders nothing
  RenderSettings settings;
  settings.completionCriteriaType = 0;
  settings.completionCriteriaIterations = 64;
  context->setCompletionCriteria(settings, false, false);
  context->resetRenderClock();
  for (int pass = 1; pass <= 64; ++pass) {
    // Asked before each pass, so with 63 passes done the 64th is still allowed; only after it does
    // the answer turn to false.
    ASSERT_TRUE(context->shouldContinueRendering()) << pass;
    context->render(false);
    context->updateProgress();
    if (pass == 1) {
      EXPECT_EQ(context->progress(), 2);  // ceil(1.5625)
    }
  }
  EXPECT_FALSE(context->shouldContinueRendering());
  EXPECT_EQ(context->progress(), 100);
  context->render(false);  // one pass more, as after a change
  context->updateProgress();
  // 65 of 64 passes would be about 101.6 percent; progress stops at 100.
  EXPECT_EQ(context->progress(), 100);

  // A limit of 0 neither divides by zero nor renders.
  settings.completionCriteriaIterations = 0;
  context->setCompletionCriteria(settings, false, false);
  for (int pass = 0; pass < 2; ++pass) {
    context->updateProgress();
    // The progress stays at 0 and does not jump to 100, although rendering is already refused.
    EXPECT_EQ(context->progress(), 0);
    EXPECT_FALSE(context->shouldContinueRendering());
    context->render(false);
  }

  // A clear restarts the count at the next pass.
  context->requestClearBuffers();
  context->render(false);
  // The clearing pass counts itself, so the count is 1 after it, and the request is used up.
  EXPECT_EQ(context->passCount(), 1);
  EXPECT_FALSE(context->needsClearBuffers());
}

TEST_F(RenderPassTest, TheTimeCriterionRunsOnTheInjectedWallClock) {
  RenderClock::setSourceForTests(&testClock);
  RenderSettings settings;
  settings.completionCriteriaType = 1;
  settings.completionCriteriaMinutes = 1;
  settings.completionCriteriaSeconds = 30;
  context->setCompletionCriteria(settings, false, false);
  // One minute and 30 seconds: 60 + 30.
  EXPECT_EQ(context->secondsLimit(), 90);

  struct Case {
    std::int64_t startMs;
    std::int64_t nowMs;
    bool continues;
    int progress;
  };
  // The number of milliseconds after which a 32-bit reading starts again at 0. From 500 before it
  // to 44500 after it are 45000 ms, half of the 90 seconds, so the progress must be 50 as in the
  // row without a wrap.
  const std::int64_t wrap = std::int64_t(1) << 32;
  const Case cases[] = {
      {1000, 1000, true, 0},           {1000, 46000, true, 50},
      {1000, 91000, false, 100},       {1000, 500000, false, 100},
      {wrap - 500, wrap + 44500, true, 50},  // the 32-bit reading wraps meanwhile
  };
  for (const Case& c : cases) {
    // The order matters: the reset takes its start from the current reading, so the clock is set
    // first, and only then moved on to the time under test.
    clockMs = c.startMs;
    context->resetRenderClock();
    clockMs = c.nowMs;
    context->updateProgress();
    EXPECT_EQ(context->shouldContinueRendering(), c.continues) << c.nowMs;
    EXPECT_EQ(context->progress(), c.progress) << c.nowMs;
  }

  // A limit of 0 seconds: done at once, no progress.
  settings.completionCriteriaMinutes = 0;
  settings.completionCriteriaSeconds = 0;
  context->setCompletionCriteria(settings, false, false);
  context->resetRenderClock();
  clockMs += 5000;
  context->updateProgress();
  EXPECT_FALSE(context->shouldContinueRendering());
  EXPECT_EQ(context->progress(), 0);

  // A clearing pass starts the clock again.
  ASSERT_TRUE(context->initialize());
  settings.completionCriteriaSeconds = 10;
  context->setCompletionCriteria(settings, false, false);
  clockMs = 0;
  context->resetRenderClock();
  clockMs = 20000;
  // 20 seconds have gone by against a limit of 10. The clearing pass below takes 20000 ms as its
  // new start, so nothing has elapsed and rendering may go on.
  EXPECT_FALSE(context->shouldContinueRendering());
  context->requestClearBuffers();
  context->render(false);
  EXPECT_TRUE(context->shouldContinueRendering());
}

TEST_F(RenderPassTest, UnlimitedOnePassAndSettingsCriteria) {
  RenderSettings settings;
  // Type 2 has no end: the iteration count of 12 is ignored and the progress stays at 0, whatever
  // the number of passes.
  settings.completionCriteriaType = 2;
  settings.completionCriteriaIterations = 12;
  context->setCompletionCriteria(settings, false, false);
  ASSERT_TRUE(context->initialize());
  for (int pass = 0; pass < 3; ++pass) {
    context->render(false);
    context->updateProgress();
    EXPECT_TRUE(context->shouldContinueRendering());
    EXPECT_EQ(context->progress(), 0);
  }
  EXPECT_TRUE(context->isUnlimited());

  context->setCompletionCriteria(settings, false, true);  // batch
  // A batch render has to end, so the unlimited type turns into the iteration type with the 12
  // iterations of the settings.
  EXPECT_EQ(context->completionType(), 0);
  EXPECT_EQ(context->iterationLimit(), 12);

  // The second argument asks for a single pass and overrides the settings: type 0 with both limits
  // at 1.
  context->setCompletionCriteria(settings, true, false);
  EXPECT_EQ(context->completionType(), 0);
  EXPECT_EQ(context->iterationLimit(), 1);
  EXPECT_EQ(context->secondsLimit(), 1);

  // Hours beyond what 32 bits hold end at the largest limit.
  settings.completionCriteriaType = 1;
  // 1000000 hours are 3600000000 seconds, more than the 2147483647 a signed 32-bit int holds. The
  // limit is held there and does not wrap to a negative number.
  settings.completionCriteriaHours = 1000000;
  context->setCompletionCriteria(settings, false, false);
  EXPECT_EQ(context->secondsLimit(), 2147483647);

  mel("setAttr TolvanePelorinGlobals.completionCriteriaType 1; setAttr TolvanePelorinGlobals.completionCriteriaHours 2;"
      "setAttr TolvanePelorinGlobals.completionCriteriaMinutes 1; setAttr TolvanePelorinGlobals.completionCriteriaSeconds 30");
  // Here the values come from the globals node in the scene and not from a RenderSettings object.
  // Passing true gives the single pass, whatever the node says.
  context->readCompletionCriteria(false);
  EXPECT_EQ(context->completionType(), 1);
  EXPECT_EQ(context->secondsLimit(), 2 * 3600 + 90);
  context->readCompletionCriteria(true);
  EXPECT_EQ(context->completionType(), 0);
  EXPECT_EQ(context->iterationLimit(), 1);
}

TEST_F(RenderPassTest, ASwatchRendersItsIterationsOrOnePass) {
  swatch(6, 6, {0});
  mel("createNode lambert -n plain; createNode lambert -n counted; addAttr -ln swatchIterations -at long counted;"
      "setAttr counted.swatchIterations 3");
  // A material without the swatchIterations attribute gets one pass; with it, the attribute's
  // value.
  for (const auto& [name, expected] : {std::pair<const char*, int>{"plain", 1}, {"counted", 3}}) {
    context->setSwatchCompletion(node(name));
    // The time limit is put at the largest value, so only the iterations can end a swatch.
    EXPECT_EQ(context->secondsLimit(), 2147483647);
    context->resetRenderClock();
    // Compared with the state of the shader cache and not with a fixed value, so the check holds
    // whether or not shaders were cached before this test. After a pass it is false in both cases.
    EXPECT_EQ(context->isFirstPassWithEmptyShaderCache(), !hasCachedShaders());
    while (context->shouldContinueRendering()) context->render(true);
    // The second round ends at 3 and not at 4, so the count has started again in between.
    EXPECT_EQ(context->passCount(), expected) << name;
    EXPECT_FALSE(context->isFirstPassWithEmptyShaderCache());
  }
}

// ---- Frame buffers and passes --------------------------------------------------------------

TEST_F(RenderPassTest, FrameBuffersFollowTheEnabledOutputsAndAClearRestartsTheAccumulation) {
  swatch(8, 6, {0, 7});
  qeltest::Object rc;
  ASSERT_TRUE(qeltest::object(context->contextHandle(), &rc));
  for (int aov = 0; aov < 16; ++aov) {
    // Each enabled output has two buffers, one for the sums and one for the resolved image, and is
    // linked to the engine's context as "aov." and its number. The others have neither buffers nor
    // link.
    const bool enabled = aov == 0 || aov == 7;
    EXPECT_EQ(context->aovFrameBuffer(aov).isValid(), enabled) << aov;
    EXPECT_EQ(context->resolvedFrameBuffer(aov).isValid(), enabled) << aov;
    EXPECT_EQ(rc.links.count("aov." + std::to_string(aov)), enabled ? 1u : 0u) << aov;
  }
  // The engine renders into the accumulation buffer; the resolved one is separate, so that
  // resolving does not overwrite the sums.
  EXPECT_EQ(rc.links["aov.7"], context->aovFrameBuffer(7).getHandle());
  EXPECT_NE(context->resolvedFrameBuffer(7).getHandle(), context->aovFrameBuffer(7).getHandle());
  qeltest::Object depth;
  ASSERT_TRUE(qeltest::object(context->aovFrameBuffer(7).getHandle(), &depth));
  EXPECT_EQ(depth.width, 8u);
  EXPECT_EQ(depth.height, 6u);
  EXPECT_EQ(depth.components, 4u);

  passes(2);
  // The fourth float is the weight of the first pixel. It grows with the passes whatever the scene
  // shows there, which makes it a measure of the accumulation.
  const float twoPasses = raw(0)[3];
  EXPECT_GT(twoPasses, 0.0f);
  context->requestClearBuffers();
  passes(1);
  // One pass after the clear holds half the weight of two. Without the clear it would be three
  // passes' worth.
  EXPECT_FLOAT_EQ(raw(0)[3] * 2, twoPasses);
  EXPECT_EQ(context->passCount(), 1);

  // A new size makes new buffers; the old ones go.
  void* old = context->aovFrameBuffer(0).getHandle();
  context->setResolution(4, 4, true, 0);
  EXPECT_FALSE(qeltest::isLive(old));
  EXPECT_TRUE(context->ignoresOverscan());
  ASSERT_TRUE(qeltest::object(context->aovFrameBuffer(0).getHandle(), &depth));
  EXPECT_EQ(depth.width, 4u);

  qeltest::injectStatus("qelContextRender", QEL_ERROR_INTERNAL_ERROR);
  // Written as try and catch because the message is checked too; reaching ADD_FAILURE means the
  // failed status did not throw.
  try {
    context->render(true);
    ADD_FAILURE() << "no exception";
  } catch (const MarloxException& e) {
    EXPECT_EQ(e.message, MString("Unable to render"));
  }
}

// ---- Regions and row order --------------------------------------------------------------------

TEST_F(RenderPassTest, RegionsAreCutInTheHostsConventionAndFlippedOnRequest) {
  // A 100 x 50 frame whose pixels name their own column and row (from the top).
  const int w = 100, h = 50;
  std::vector<float> frame;
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) frame.insert(frame.end(), {float(x), float(row), 0.0f, 1.0f});

  struct Case {
    Region region;
    bool flip;
    int firstRow, lastRow;  // image rows (from the top) of the first and last rows handed out
  };
  // A region is left, right, top, bottom. The last row is a single pixel: host row 0 is the bottom
  // of the image, hence image row 49 with or without the flip.
  const Case cases[] = {
      {{10, 19, 29, 20}, false, 20, 29},
      {{10, 19, 29, 20}, true, 29, 20},
      {{0, 99, 49, 0}, false, 0, 49},
      {{0, 99, 49, 0}, true, 49, 0},
      {{99, 99, 0, 0}, false, 49, 49},
  };
  for (const Case& c : cases) {
    std::vector<float> out(std::size_t(c.region.width()) * c.region.height() * 4, kSentinel);
    context->copyRegion(out.data(), frame.data(), w, h, c.region, c.flip);
    EXPECT_EQ(out, cut(frame, w, h, c.region, c.flip));
    // The green channel holds the row, so float 1 is the row of the first pixel, and the third
    // float from the end that of the last. Red gives the columns in the same way.
    EXPECT_EQ(out[1], float(c.firstRow));
    EXPECT_EQ(out[out.size() - 3], float(c.lastRow));
    EXPECT_EQ(out[0], float(c.region.left));
    EXPECT_EQ(out[out.size() - 4], float(c.region.right));
  }
  const Region part{10, 19, 29, 20};
  // Both bounds belong to the region: 19 - 10 + 1 = 10.
  EXPECT_EQ(part.width(), 10u);
  EXPECT_EQ(part.height(), 10u);

  // The tile pass covers exactly that region's pixels: rows 20 to 29 from the top.
  swatch(w, h, {0});
  context->setRegion(part);
  context->setUseRegion(true);
  passes(1);
  const std::vector<float> sums = raw(0);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= 10 && x <= 19 && row >= 20 && row <= 29;
      // A pixel that received samples has a positive weight, so the weight shows which pixels the
      // pass touched, even where the colour is black.
      EXPECT_EQ(sums[pixelIndex(w, x, row) * 4 + 3] > 0, inside) << x << ", " << row;
    }
  // With a region in use, the pass goes through the tile call and the full-frame call is not made
  // at all.
  EXPECT_EQ(qeltest::callCount("qelContextRenderTile"), 1u);
  EXPECT_EQ(qeltest::callCount("qelContextRender"), 0u);

  // Reads cut the same way; a whole frame without flip is the buffer itself.
  EXPECT_EQ(read(0, part, false, false, false), cut(sums, w, h, part, false));
  EXPECT_EQ(read(0, part, true, false, false), cut(sums, w, h, part, true));
  EXPECT_EQ(read(0, whole(), false, false, false), sums);
  EXPECT_EQ(read(0, whole(), true, false, false), cut(sums, w, h, whole(), true));
}

// ---- Opacity, post effects and the AOV table -----------------------------------------------------

TEST_F(RenderPassTest, OpacityBecomesTheAlphaOnlyWhileItsOutputIsEnabled) {
  const int w = 8, h = 8;
  swatch(w, h, {0, 1});
  // With an effect set, reads are resolved and their alpha is 1. Without it, the alpha of the
  // plain read would be the accumulated weight, and the comparison below would say nothing about
  // opacity.
  applyDefaultToneMapping();
  passes(2);
  const std::vector<float> plain = read(0, whole(), false, false, false);
  const std::vector<float> merged = read(0, whole(), false, true, false);
  const std::size_t corner = pixelIndex(w, 0, 0), middle = pixelIndex(w, 4, 4);
  EXPECT_EQ(at(merged, middle).a, 1.0f);  // the sphere
  EXPECT_EQ(at(merged, corner).a, 0.0f);  // the background
  EXPECT_EQ(at(plain, corner).a, 1.0f);   // resolved weight
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (i % 4 != 3) {
      // Merging the opacity writes the alpha alone; the colours must be identical to the last bit.
      ASSERT_EQ(plain[i], merged[i]) << i;
    }

  // A flipped region takes the opacity of its own pixels.
  const Region region{2, 5, 6, 1};
  // The region is cut and flipped for colour and opacity alike. If only one of them were flipped,
  // the alpha would belong to another row.
  EXPECT_EQ(read(0, region, true, true, false), cut(merged, w, h, region, true));

  // The table reads its active outputs, each with the opacity as alpha.
  MarloxAOVs aovs;
  aovs.aov(0).active = true;
  aovs.aov(1).active = true;
  // The order is needed: the active flags and the region decide how much allocatePixels()
  // reserves, and the read then fills those buffers.
  aovs.setRegion(MarloxContext::Region::whole(w, h), w, h);
  aovs.allocatePixels();
  aovs.readFrameBuffers(*context, false);
  ASSERT_EQ(aovs.aov(0).frameWidth, w);
  ASSERT_EQ(aovs.aov(0).pixels.pixelCount(), std::size_t(w * h));
  const float* colour = aovs.aov(0).pixels.pixels();
  EXPECT_EQ(std::vector<float>(colour, colour + w * h * 4), merged);
  EXPECT_EQ(aovs.aov(2).pixels.pixelCount(), 0u);  // inactive: not read

  // Without the opacity output the alpha stays as rendered.
  context->setAovEnabled(1, false);
  // Setting the resolution again makes the buffers anew without output 1. They start empty, so a
  // pass has to follow before the read.
  context->setResolution(w, h, false, 0);
  passes(1);
  const std::vector<float> alone = read(0, whole(), false, true, false);
  EXPECT_EQ(at(alone, corner).a, 1.0f);
  EXPECT_EQ(at(alone, middle).a, 1.0f);

  std::vector<float> pixels(8, 0.5f);
  // Without opacity pixels the copy leaves the destination alone: the 8 floats are 2 pixels, and
  // each keeps 0.5.
  context->copyOpacityToAlpha(pixels.data(), 2, nullptr);
  EXPECT_EQ(pixels, std::vector<float>(8, 0.5f));
}

TEST_F(RenderPassTest, ReadsResolveOnlyWhenAPostEffectIsSet) {
  swatch(6, 6, {0});
  passes(2);
  const std::vector<float> sums = raw(0);
  // While no effect is set, the output is the accumulation buffer itself, and reads return sums,
  // not averages.
  EXPECT_EQ(context->outputFrameBuffer(0), context->aovFrameBuffer(0).getHandle());
  EXPECT_EQ(read(0, whole(), false, false, false), sums);
  EXPECT_EQ(qeltest::callCount("qelContextResolveFrameBuffer"), 0u);
  EXPECT_GT(sums[3], 1.0f);  // the weights of two passes of two samples

  applyDefaultToneMapping();
  const std::vector<float> resolved = read(0, whole(), false, false, false);
  EXPECT_EQ(qeltest::callCount("qelContextResolveFrameBuffer"), 1u);
  EXPECT_EQ(context->outputFrameBuffer(0), context->resolvedFrameBuffer(0).getHandle());
  for (std::size_t p = 0; p < sums.size() / 4; ++p) {
    // Resolving divides the sum by the weight. The tolerance is for rounding only; the alpha is
    // exactly 1.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(resolved[4 * p + k], sums[4 * p + k] / sums[4 * p + 3], 1e-6f) << p;
    EXPECT_EQ(resolved[4 * p + 3], 1.0f);
  }
  // An output without buffers has nothing to resolve, with or without effects.
  EXPECT_EQ(context->outputFrameBuffer(7), nullptr);
  // Outputs run from 0 to 15, so 16 is just past the end and gives null as a disabled one does.
  EXPECT_EQ(context->outputFrameBuffer(16), nullptr);
}

// ---- The shadow-catcher composite ------------------------------------------------------------------

class ShadowCatcherTest : public RenderPassTest {
 protected:
  // The swatch sphere over a shadow-catching ground, lit from straight above,
  // seen from above and in front, in a uniform blue-grey environment.
  void SetUp() override {
    RenderPassTest::SetUp();
    // The composite needs all four: colour (0), opacity (1), the caught shadow (10) and the
    // background (11).
    swatch(kW, kH, {0, 1, 10, 11});
    RenderSettings settings;
    settings.useGround = true;
    settings.shadows = true;
    settings.groundHeight = -1.0f;
    settings.groundRadius = 40.0f;
    context->updateGround(settings);
    auto* light = dynamic_cast<MarloxLight*>(context->findObject("light"));
    ASSERT_NE(light, nullptr);
    // The third group of four is where local +Z goes, (0, 1, 0), so -Z goes to (0, -1, 0),
    // straight down.
    const float down[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};  // local -Z to world -Y
    ASSERT_EQ(qelLightSetTransform(light->lightData().light.getHandle(), QEL_FALSE, down), QEL_SUCCESS);
    ASSERT_EQ(qelCameraLookAt(context->cameraObject().getCamera().getHandle(), 0, 3, 7, 0, -0.6f, 0, 0, 1, 0),
              QEL_SUCCESS);
    // The three channels differ, so a swapped channel would show. One pixel is enough for an
    // environment that is the same in all directions.
    const float sky[4] = {0.3f, 0.4f, 0.6f, 1.0f};
    const qel_image_desc desc{1, 1, 1, 0, 0};
    ASSERT_EQ(qelContextCreateImage(context->contextHandle(), {4, QEL_COMPONENT_TYPE_FLOAT32}, &desc, sky, &image),
              QEL_SUCCESS);
    ASSERT_EQ(qelContextCreateEnvironmentLight(context->contextHandle(), &environment), QEL_SUCCESS);
    ASSERT_EQ(qelEnvironmentLightSetImage(environment, image), QEL_SUCCESS);
    ASSERT_EQ(qelSceneAttachLight(context->sceneHandle(), environment), QEL_SUCCESS);
    // Rendered last, when ground, light, camera and environment are in place, so both passes
    // accumulate the same scene.
    passes(2);
  }

  // The shadow catcher's material, cached by the scope like a translated one.
  mxo::Shader addCatcher(bool backgroundIsEnvironment) {
    mxo::Shader shader = mxo::Shader::createPlain(context->getMaterialSystem(), QEL_MATERIAL_NODE_DIFFUSE);
    // The data is shared with the shader that the scope stores, so a test can change the flags
    // through the returned shader and the next read sees it.
    mxo::ShaderData& data = *shader.data();
    data.shadowCatcher = true;
    const float colour[4] = {0.8f, 0.1f, 0.05f, 0.9f};
    std::copy(colour, colour + 4, data.shadowColor);
    data.shadowWeight = 0.75f;
    data.backgroundIsEnvironment = backgroundIsEnvironment;
    // The key is the same each time: after a second call, reads follow the new material and its
    // background flag.
    context->scope().storeShader("catcher", shader);
    return shader;
  }

  // What the composite graph makes of the raw outputs, pixel by pixel.
  std::vector<float> expected(const mxo::Shader& catcher) const {
    // The same arithmetic as the graph, done on the CPU from the raw sums. It has to be called
    // after the passes, as it reads the buffers as they are at that moment.
    const std::vector<float> colour = raw(0), opacity = raw(1), shadow = raw(10), back = raw(11);
    const mxo::ShaderData& m = *catcher.data();
    std::vector<float> out(colour.size());
    auto normalize = [](const std::vector<float>& v, std::size_t p, float n[4]) {
      const float wt = v[4 * p + 3];
      // A pixel without weight becomes 0 in all four channels, where a plain division would give
      // NaN.
      for (int k = 0; k < 3; ++k) n[k] = wt != 0 ? v[4 * p + k] / wt : 0.0f;
      n[3] = wt != 0 ? 1.0f : 0.0f;
    };
    for (std::size_t p = 0; p < colour.size() / 4; ++p) {
      float c[4], o[4], s[4], b[4];
      normalize(colour, p, c);
      normalize(opacity, p, o);
      normalize(shadow, p, s);
      normalize(back, p, b);
      // Only the colour channels are clamped; the fourth is already 0 or 1.
      for (int k = 0; k < 3; ++k) s[k] = std::clamp(s[k], 0.0f, 1.0f);
      for (int k = 0; k < 4; ++k) {
        // The background shows through where the opacity is below 1. This is used only if the
        // background is the environment; otherwise the colour stands as rendered.
        const float under = b[k] + (c[k] - b[k]) * o[k];
        const float base = m.backgroundIsEnvironment ? under : c[k];
        const float amount = s[k] * m.shadowWeight;
        // Moves the base towards the shadow colour. With full shadow, weight 0.75, base 0.4 and
        // shadow red 0.8, the result is 0.4 + 0.4 * 0.75 = 0.7. In the alpha channel a sampled
        // pixel gets 1 + (0.9 - 1) * 0.75 = 0.925, shadowed or not.
        out[4 * p + k] = base + (m.shadowColor[k] - base) * amount;
      }
    }
    return out;
  }

  static void expectNear(const std::vector<float>& a, const std::vector<float>& b) {
    // The sizes come first, since the loop indexes both vectors by the length of the first.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-5f) << i;
  }

  static constexpr int kW = 12, kH = 10;
  qel_image image = nullptr;
  qel_light environment = nullptr;
};

TEST_F(ShadowCatcherTest, TheColourIsCompositedOverTheCaughtShadows) {
  // The scene does catch a shadow, and the ground shows the environment.
  const std::vector<float> shadow = raw(10);
  int shadowed = 0;
  // The same as an average above 0.5, but multiplied out, so a pixel without weight compares 0
  // with 0 and does not count.
  for (std::size_t p = 0; p < shadow.size() / 4; ++p) shadowed += shadow[4 * p] > 0.5f * shadow[4 * p + 3];
  ASSERT_GT(shadowed, 0);

  // The outputs have frame buffers of their own, so the counts are compared with this starting
  // point and not with 0.
  const std::size_t composites = qeltest::liveCount("Composite"), frameBuffers = qeltest::liveCount("FrameBuffer");
  std::vector<float> overEnvironment;
  for (bool backgroundIsEnvironment : {false, true}) {
    const mxo::Shader catcher = addCatcher(backgroundIsEnvironment);
    const std::vector<float> want = expected(catcher);
    // The read asks for merged opacity, yet the alpha expected is the composite's. The opacity has
    // gone into the graph already and does not replace the alpha afterwards.
    expectNear(read(0, whole(), false, true, true), want);
    // A flipped region is cut out of the composite.
    const Region region{3, 8, 7, 2};
    expectNear(read(0, region, true, true, true), cut(want, kW, kH, region, true));
    if (backgroundIsEnvironment) overEnvironment = want;
    // Nothing of the graph outlives the read.
    EXPECT_EQ(qeltest::liveCount("Composite"), composites);
    EXPECT_EQ(qeltest::liveCount("FrameBuffer"), frameBuffers);
  }
  // Guards the test itself: if both kinds of background gave the same picture, the loop could not
  // tell whether the flag is followed.
  EXPECT_NE(overEnvironment, expected(addCatcher(false)));  // the two kinds of background differ here
  // Two reads for each of the two backgrounds, each computing its own composite.
  EXPECT_EQ(qeltest::callCount("qelCompositeCompute"), 4u);

  // Other outputs, or the colour without the shadow catcher allowed, are plain reads.
  const std::size_t computes = qeltest::callCount("qelCompositeCompute");
  read(0, whole(), false, true, false);
  read(1, whole(), false, true, true);
  EXPECT_EQ(qeltest::callCount("qelCompositeCompute"), computes);
}

TEST_F(ShadowCatcherTest, WithoutTheMaterialOrTheShadowOutputNothingIsComposited) {
  // Shadow catching is allowed by the caller, but no such material is stored, so the raw sums come
  // back and no graph is built.
  EXPECT_EQ(read(0, whole(), false, false, true), raw(0));
  EXPECT_EQ(qeltest::callCount("qelContextCreateComposite"), 0u);
  addCatcher(true);
  // Now the material is there and the shadow output is not. The resolution is set again to rebuild
  // the buffers, and a pass fills them.
  context->setAovEnabled(10, false);
  context->setResolution(kW, kH, false, 0);
  passes(1);
  EXPECT_EQ(read(0, whole(), false, false, true), raw(0));
  EXPECT_EQ(qeltest::callCount("qelContextCreateComposite"), 0u);
}

// ---- Reads that cannot be made -----------------------------------------------------------------------

TEST_F(ShadowCatcherTest, AFailedCompositeFrameBufferIsReportedAndTheReadStops) {
  addCatcher(true);
  const std::size_t composites = qeltest::liveCount("Composite"), frameBuffers = qeltest::liveCount("FrameBuffer");
  // The two failures strike at different points: one when the graph's frame buffer is created, the
  // other when the finished graph is computed. Both must release what was made until then.
  for (const char* failing : {"qelContextCreateFrameBuffer", "qelCompositeCompute"}) {
    // The call counts below are for one round only, so the log is emptied first.
    qeltest::clearCallLog();
    const std::size_t before = errors().size();
    qeltest::injectStatus(failing, QEL_ERROR_INVALID_PARAMETER);
    // The destination still holds the sentinel everywhere: a failed composite neither writes part
    // of the image nor falls back to the plain colour.
    EXPECT_EQ(read(0, whole(), false, true, true), std::vector<float>(kW * kH * 4, kSentinel)) << failing;
    EXPECT_EQ(errors().size(), before + 1) << failing;
    EXPECT_EQ(qeltest::callCount("qelFrameBufferGetInfo"), 1u) << failing;  // only the colour's size
    EXPECT_EQ(qeltest::liveCount("Composite"), composites);
    EXPECT_EQ(qeltest::liveCount("FrameBuffer"), frameBuffers);
  }
  // A critical failure throws, and still leaves nothing behind.
  qeltest::injectStatus("qelCompositeCompute", QEL_ERROR_OUT_OF_SYSTEM_MEMORY);
  // Running out of memory is not just reported like the failures above but leaves the read as an
  // exception, so the graph has to be released while the stack unwinds.
  EXPECT_THROW(read(0, whole(), false, true, true), MarloxException);
  EXPECT_EQ(qeltest::liveCount("Composite"), composites);
  EXPECT_EQ(qeltest::liveCount("FrameBuffer"), frameBuffers);
}

TEST_F(ShadowCatcherTest, EveryReadChecksTheFrameAgainstItsDestination) {
  struct Case {
    const char* what;
    int width, height;
    Region region;
    // Chooses the path the read takes, composite or plain, as both have to make the check.
    bool shadowCatcher;
  };
  // The frame is 12 x 10, so the last valid column is 11 and the last valid row 9; a right bound
  // of 12 or a top of 10 is one too far. Since rows count from the bottom, a region whose top is
  // below its bottom is upside down.
  const Case cases[] = {
      {"a smaller frame", kW / 2, kH / 2, Region::whole(kW / 2, kH / 2), false},
      {"a larger frame", kW * 2, kH, Region::whole(kW * 2, kH), false},
      {"a smaller composite", kW / 2, kH / 2, Region::whole(kW / 2, kH / 2), true},
      {"a region past the right", kW, kH, {4, kW, 3, 0}, false},
      {"a region past the top", kW, kH, {0, 3, kH, 0}, true},
      {"a region upside down", kW, kH, {0, 3, 2, 5}, false},
      {"a region right to left", kW, kH, {5, 3, 2, 0}, false},
  };
  const mxo::Shader catcher = addCatcher(false);
  for (const Case& c : cases) {
    // Set through the data shared with the stored material, so no new one has to be stored for
    // each case.
    catcher.data()->shadowCatcher = c.shadowCatcher;
    // The destination is as large as the caller asked, and must stay untouched.
    std::vector<float> out(std::size_t(c.width) * c.height * 4 + 64, kSentinel);
    const std::size_t before = errors().size();
    context->readFrameBuffer(out.data(), 0, c.width, c.height, c.region, false, true, true);
    // The 64 floats beyond the requested size are compared as well, so a write just past the end
    // shows up too. Exactly one error is reported for each refused read.
    EXPECT_EQ(out, std::vector<float>(out.size(), kSentinel)) << c.what;
    EXPECT_EQ(errors().size(), before + 1) << c.what;
  }
  // A frame of the right size reads.
  catcher.data()->shadowCatcher = false;
  EXPECT_EQ(read(0, whole(), false, false, true), raw(0));
  EXPECT_EQ(context->readColorPixels(), raw(0));
}

// ---- The small classes ---------------------------------------------------------------------------------

TEST_F(RenderPassTest, PixelBuffersKeepTheirLeadingPixelsAndCopyDeeply) {
  PixelBuffer buffer;
  EXPECT_EQ(buffer.pixels(), nullptr);
  buffer.resize(3);
  ASSERT_NE(buffer.pixels(), nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.pixels()) % 128, 0u);
  // Three pixels of four floats of 4 bytes: 48.
  EXPECT_EQ(buffer.byteSize(), 48u);
  for (int i = 0; i < 12; ++i) buffer.pixels()[i] = float(i);
  float* block = buffer.pixels();
  buffer.resize(3);
  EXPECT_EQ(buffer.pixels(), block);  // same size: same block
  // Growing from 3 to 5 pixels may move the block, but the first 12 floats and the alignment to
  // 128 bytes must survive. Shrinking to 2 keeps the first 8.
  buffer.resize(5);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.pixels()) % 128, 0u);
  for (int i = 0; i < 12; ++i) ASSERT_EQ(buffer.pixels()[i], float(i));
  buffer.resize(2);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(buffer.pixels()[i], float(i));

  PixelBuffer copy(buffer);
  // A copy has its own block, so neither buffer can change or free the other's pixels.
  EXPECT_NE(copy.pixels(), buffer.pixels());
  EXPECT_EQ(copy.byteSize(), 32u);
  EXPECT_EQ(copy.pixels()[7], 7.0f);
  PixelBuffer moved(std::move(copy));
  // Moving hands the block over: the source is left with a null pointer and size 0, so the pixels
  // have one owner.
  EXPECT_EQ(copy.pixels(), nullptr);
  EXPECT_EQ(copy.byteSize(), 0u);
  EXPECT_EQ(moved.pixels()[7], 7.0f);

  buffer.resize(0);
  EXPECT_EQ(buffer.pixels(), nullptr);
  EXPECT_EQ(buffer.byteSize(), 0u);
}

TEST_F(RenderPassTest, ACompositeNeedsARendererContext) {
  // A null context is refused in the constructor, so no composite without a handle comes into
  // being.
  EXPECT_THROW(mxo::Composite(nullptr, QEL_COMPOSITE_CONSTANT), MarloxException);
  ASSERT_TRUE(context->initialize());
  {
    // The inner scope ends the composite's life before the count below, which shows that its
    // destructor frees the engine object.
    mxo::Composite constant(context->contextHandle(), QEL_COMPOSITE_CONSTANT);
    EXPECT_EQ(qeltest::kindOf(constant.getHandle()), "Composite");
    constant.setInputFloat4("constant.input", 1, 2, 3, 4);
    qeltest::Object o;
    ASSERT_TRUE(qeltest::object(constant.getHandle(), &o));
    EXPECT_EQ(o.params["input.constant.input"].f, (std::vector<float>{1, 2, 3, 4}));
  }
  EXPECT_EQ(qeltest::liveCount("Composite"), 0u);
}

TEST_F(RenderPassTest, TheCameraFollowsThePathWithTheSettingsType) {
  mel("createNode transform -n camT; createNode camera -n camShape -p camT; setAttr TolvanePelorinGlobals.cameraType 2");
  ASSERT_TRUE(context->initialize());
  context->setCamera(path("camShape"), true);
  EXPECT_EQ(context->cameraObject().node(), node("camShape"));
  // With true, the type comes from the globals node, where it was set to 2. With false, the same
  // camera goes back to type 0, so the earlier type is not kept.
  EXPECT_EQ(context->cameraObject().getCameraType(), 2);
  EXPECT_TRUE(context->needsUpdate());
  context->setCamera(path("camShape"), false);
  EXPECT_EQ(context->cameraObject().getCameraType(), 0);
}
