// The path-traced viewport: the viewport renderer with its frame cache, the
// registry and its panel callbacks, the render override in the host's
// Viewport 2.0 frame loop, and the marloxViewport command.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <maya/M3dView.h>
#include <maya/MFnPlugin.h>
#include <maya/MShaderManager.h>
#include <maya/MViewport2Renderer.h>
#include <mayahost/ModelPanels.h>
#include <mayahost/Session.h>
#include <mayahost/Ui.h>
#include <mayahost/Viewport.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "RenderFixture.h"
#include "render/MarloxOverride.h"
#include "render/MarloxViewport.h"
#include "render/MarloxViewportCmd.h"
#include "render/MarloxViewportManager.h"
#include "render/MarloxViewportOperations.h"
#include "render/ViewportFrameCache.h"
#include "shell/Log.h"
#include "shell/MarloxThread.h"
#include "shell/MayaExiting.h"

namespace {

// The fixture registers this one panel, and the drawing and lookup helpers all work on it. A test
// that needs a second panel adds "modelPanel1" itself.
constexpr const char* kPanel = "modelPanel4";

mayahost::Session& session() { return mayahost::Session::current(); }
MarloxViewportManager& registry() { return MarloxViewportManager::instance(); }

// ---- the frame cache, the clamp and the mode names (no host needed) ---------------------------

TEST(ViewportFrameCacheTest, KeysArePanelAndSceneHashInDecimal) {
  EXPECT_EQ(ViewportFrameCache::key("modelPanel4", 1234567), "modelPanel4;1234567");
  // This is the largest 64-bit unsigned value. A hash that passed through a signed type on its way
  // to text would come out as -1 here.
  EXPECT_EQ(ViewportFrameCache::key("p", 18446744073709551615ull), "p;18446744073709551615");
}

TEST(ViewportFrameCacheTest, TheLeastRecentlyAcquiredFrameGoesFirst) {
  ViewportFrameCache cache;
  // acquire hands back a reference to the stored frame, which the caller fills in place. The keys
  // "0" to "999" bring the cache to 1000 frames with none dropped yet.
  for (int i = 0; i < 1000; ++i) cache.acquire(std::to_string(i).c_str()) = {1.0f};
  EXPECT_EQ(cache.size(), 1000u);
  // Acquiring a key that is already there counts as a use and adds nothing. "new" would then be
  // frame 1001, so one has to go, and that is "1" because "0" has just moved behind "999" in age.
  cache.acquire("0");  // "0" is recent now; "1" is the oldest
  cache.acquire("new");
  EXPECT_EQ(cache.size(), 1000u);
  EXPECT_TRUE(cache.contains("0"));
  EXPECT_FALSE(cache.contains("1"));
  EXPECT_TRUE(cache.contains("new"));
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

TEST(ViewportFrameCacheTest, TheByteBoundDropsOldFramesButKeepsTheAcquiredOne) {
  ViewportFrameCache cache(400);  // bytes: room for 100 floats
  // The second argument gives the number of floats that the assign then stores. "a" and "b" take 2
  // x 40 x 4 = 320 bytes and fit in 400; with "c" it would be 480, so the oldest frame is dropped.
  cache.acquire("a", 40).assign(40, 0.0f);
  cache.acquire("b", 40).assign(40, 0.0f);
  EXPECT_EQ(cache.size(), 2u);
  cache.acquire("c", 40).assign(40, 0.0f);  // 120 floats would not fit: "a" goes
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache.contains("a"));
  EXPECT_LE(cache.bytes(), 400u);
  // 1000 floats are 4000 bytes, ten times the bound. "b" and "c" both go, but the frame just
  // acquired has to stay, because the caller is about to write through the reference. The bound
  // can therefore be exceeded by one oversized frame.
  cache.acquire("huge", 1000).assign(1000, 0.0f);  // larger than the bound alone
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(cache.contains("huge"));
}

TEST(ViewportClampTest, TheLongerSideIsAtMost1024) {
  struct Case {
    std::uint32_t w, h, expectW, expectH;
  };
  // The shorter side is scaled by the same factor and its fraction dropped: 1080 * 1024 / 1920 =
  // 576, and 600 * 1024 / 2000 = 307.2 gives 307. For 5000x2 the result is 0.41, so a side can end
  // up as 0 and callers must cope with that. Sizes already within 1024 stay as they are.
  const Case cases[] = {{1920, 1080, 1024, 576}, {600, 2000, 307, 1024}, {1500, 1500, 1024, 1024},
                        {800, 600, 800, 600},    {1024, 1024, 1024, 1024}, {5000, 2, 1024, 0}};
  for (const Case& c : cases) {
    std::uint32_t w = c.w, h = c.h;
    // clampSize changes its arguments in place, so it works on copies and the case keeps its input
    // for the failure message.
    MarloxViewport::clampSize(w, h);
    EXPECT_EQ(w, c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.expectH) << c.w << "x" << c.h;
  }
}

// ---- with the host ------------------------------------------------------------------------------

class ViewportTest : public RenderTest {
 protected:
  // Sets up the command, the override and the scene before the panel exists, and leaves the panel
  // on the host's own drawing. Each test decides when a viewport comes into being, by switching
  // the panel to the override and drawing it, or by calling create on the registry.
  void SetUp() override {
    RenderTest::SetUp();
    startInteractive();
    MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerCommand(MarloxViewportCmd::kCommandName, &MarloxViewportCmd::creator,
                                       &MarloxViewportCmd::newSyntax));
    registerRenderOverride(getRenderOverride());
    // Without this path the blit's effect is not found and its shader stays null, which is the
    // situation ViewportWithoutEffectsTest asks for.
    if (withEffects_) MHWRender::MRenderer::theRenderer()->getShaderManager()->addShaderPath(VIEWPORT_SHADERS_DIR);
    makeScene(32, 24, 8);
    mayahost::addModelPanel(kPanel);
    mayahost::setPanelSize(kPanel, 32, 24);
    // Counted last, while no viewport exists yet. Tests compare against it to show that a viewport
    // which goes away takes its panel callbacks with it.
    baseCallbacks_ = session().callbackCount();
  }
  // The viewports go first, while the override and the host session are still there; the base
  // fixture is torn down last.
  void TearDown() override {
    registry().clear();
    deleteRenderOverride();
    RenderTest::TearDown();
  }

  // The cast is unchecked: it relies on getRenderOverride handing out the same MarloxOverride that
  // SetUp registered.
  MarloxOverride& override() { return *static_cast<MarloxOverride*>(getRenderOverride()); }
  // Looks the panel up afresh on each call, since a viewport can vanish or be replaced between two
  // draws. The answer is null when the panel has none.
  MarloxViewport* viewport() { return registry().find(kPanel); }

  // Draws the panel until done (or the seconds pass).
  bool drawUntil(const std::function<bool()>& done, double seconds = 20.0) {
    // The panel is drawn before each check of the condition, so waiting also drives the frame
    // loop. The result is false if the time runs out first, which is why callers assert on it.
    return runUntil(
        [&] {
          mayahost::drawPanel(kPanel);
          return done();
        },
        seconds);
  }
  // Draws until the step has rendered every pass of the accumulation and
  // rests: no pass for a while, nothing pending.
  bool drawUntilComplete() {
    // Starting from the current count and time means that even a panel with nothing to do is
    // watched for the full 40 ms, so a pass that starts late is still noticed and restarts the
    // wait.
    std::size_t lastCount = passesCalled();
    auto lastChange = std::chrono::steady_clock::now();
    return drawUntil([&] {
      // Fetched inside the loop because the first draw may be what creates the viewport; until
      // then the condition is simply not met.
      MarloxViewport* v = viewport();
      const std::size_t count = passesCalled();
      const auto now = std::chrono::steady_clock::now();
      if (count != lastCount) {
        lastCount = count;
        lastChange = now;
      }
      // Quiet for a while and the completion criterion met: a loaded
      // machine can leave more than the quiet time between two passes.
      return v && v->context().width() > 0 && !v->context().needsUpdate() && !v->context().needsClearBuffers() &&
             !v->context().shouldContinueRendering() && now - lastChange > std::chrono::milliseconds(40);
    });
  }
  // This is a running total over all viewports, not a count for the current panel or test step.
  // Tests take a reading first and compare the difference.
  std::size_t passesCalled() const { return qeltest::callCount("qelContextRender"); }

  std::size_t baseCallbacks_ = 0;
  // Read in SetUp, so a derived fixture has to change it in its constructor.
  bool withEffects_ = true;
};

TEST_F(ViewportTest, APanelOnTheOverrideShowsAPathTracedImageAndLosesItsViewportWhenSwitchedBack) {
  // Starts from wireframe so that the check for Gouraud shading further down proves the override
  // changed the display style.
  mayahost::setPanelDisplayStyle(kPanel, M3dView::kWireFrame);
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  mayahost::PanelFrame frame = mayahost::drawPanel(kPanel);
  ASSERT_TRUE(frame.usedOverride);
  EXPECT_FALSE(frame.setupFailed);
  // The blit lies between the lock and unlock operations. The scene operation, which draws the UI,
  // comes after it so that it lands on top of the image.
  EXPECT_EQ(frame.operations,
            (std::vector<std::string>{"MarloxOverride_PreBlit", "MarloxOverride_Blit", "MarloxOverride_PostBlit",
                                      "MarloxOverride_Scene", "HUDRender", "MarloxOverride_Present"}));
  EXPECT_EQ(mayahost::panelDisplayStyle(kPanel), M3dView::kGouraudShaded);
  ASSERT_NE(viewport(), nullptr);
  EXPECT_EQ(registry().panelCallbacks(kPanel).size(), 5u);

  ASSERT_TRUE(drawUntilComplete());
  frame = mayahost::drawPanel(kPanel);
  // The sphere in the middle of the view: lit pixels beside the UI cross.
  const float* p = &frame.pixels[(std::size_t(frame.height / 2 - 2) * frame.width + frame.width / 2 - 2) * 4];
  EXPECT_GT(p[0] + p[1] + p[2], 0.3f);
  EXPECT_FLOAT_EQ(p[3], 1.0f);
  // The panel shows the viewport's own pixels (one texel a pixel here).
  MHWRender::MTexture* texture = viewport()->texture();
  ASSERT_NE(texture, nullptr);
  int pitch = 0, slice = 0;
  void* raw = texture->rawData(pitch, slice);
  // The same offset as in the frame: for 32x24 that is row 10, column 14, so pixel 10 * 32 + 14 =
  // 334 and float 1336. The two can be compared directly because a panel this small is not scaled
  // down.
  const float* texel =
      static_cast<const float*>(raw) + (std::size_t(frame.height / 2 - 2) * frame.width + frame.width / 2 - 2) * 4;
  EXPECT_FLOAT_EQ(texel[0], p[0]);
  EXPECT_FLOAT_EQ(texel[1], p[1]);
  // The pointer from rawData belongs to the caller and has to be given back, after the last read
  // through texel.
  MHWRender::MTexture::freeRawData(raw);

  // An empty override name returns the panel to the host's own drawing. That alone has to remove
  // the viewport, its registry entry and its callbacks, without another draw.
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, ""));
  EXPECT_EQ(viewport(), nullptr);
  EXPECT_EQ(registry().size(), 0u);
  EXPECT_EQ(session().callbackCount(), baseCallbacks_);
  EXPECT_FALSE(mayahost::drawPanel(kPanel).usedOverride);
}

TEST_F(ViewportTest, OperationsIterateInOrderAndCarryTheirConstants) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  // A full frame runs set-up, iteration and cleanup, so the checks below see the override as it
  // rests between two frames.
  mayahost::drawPanel(kPanel);
  MarloxOverride& o = override();
  EXPECT_EQ(o.supportedDrawAPIs(), 7);
  EXPECT_EQ(o.uiName(), "Tolvane Pelorin");
  EXPECT_EQ(o.renderOperation(), nullptr);  // after cleanup
  EXPECT_EQ(o.currentIndex(), -1);
  ASSERT_TRUE(o.startOperationIterator());
  std::vector<int> types;
  // Starting the iterator already stands on the first operation, so the type is read before moving
  // on. Moving past the last one answers false and leaves no current operation.
  do types.push_back(o.renderOperation()->operationType());
  while (o.nextRenderOperation());
  using Op = MHWRender::MRenderOperation;
  EXPECT_EQ(types, (std::vector<int>{Op::kUserDefined, Op::kQuadRender, Op::kUserDefined, Op::kSceneRender,
                                     Op::kHUDRender, Op::kPresentTarget}));
  EXPECT_EQ(o.renderOperation(), nullptr);
  o.cleanup();

  // The indices follow the order just checked: 0 locks, 1 blits, 2 unlocks, 3 draws the UI. The
  // casts depend on it, so a reordered list has to be matched here.
  auto* pre = static_cast<MarloxViewportOperation*>(o.operation(0));
  auto* post = static_cast<MarloxViewportOperation*>(o.operation(2));
  EXPECT_EQ(pre->kind(), MarloxViewportOperation::kLock);
  EXPECT_EQ(post->kind(), MarloxViewportOperation::kUnlock);
  EXPECT_EQ(pre->viewport(), viewport());
  auto* blit = static_cast<MarloxViewportBlit*>(o.operation(1));
  EXPECT_EQ(blit->clearOperation().mask(), static_cast<unsigned>(MHWRender::MClearOperation::kClearAll));
  EXPECT_FALSE(blit->clearOperation().clearGradient());
  auto* ui = static_cast<MarloxViewportUI*>(o.operation(3));
  EXPECT_EQ(ui->renderFilterOverride(), 9);
  // The blit has already cleared the target and drawn the image, so a clear at this point would
  // wipe it out.
  EXPECT_EQ(ui->clearOperation().mask(), 0u);
  EXPECT_EQ(ui->objectTypeExclusions(), 0xEFFF9FFFull);

  // A second panel: each set-up points the lock operations at its own viewport.
  mayahost::addModelPanel("modelPanel1");
  mayahost::setPanelSize("modelPanel1", 16, 12);
  ASSERT_TRUE(mayahost::setPanelRenderOverride("modelPanel1", kRenderOverrideName));
  mayahost::drawPanel("modelPanel1");
  // The override keeps one set of operations for all panels, so the pointer taken earlier is still
  // good but now refers to the panel drawn last.
  EXPECT_EQ(pre->viewport(), registry().find("modelPanel1"));
  mayahost::drawPanel(kPanel);
  EXPECT_EQ(post->viewport(), viewport());
  struct DrawContext : MHWRender::MDrawContext {};
  MarloxViewportOperation orphan("orphan", MarloxViewportOperation::kLock);
  // No viewport was ever set on this operation, and it has to report failure instead of using a
  // null pointer.
  EXPECT_EQ(orphan.execute(DrawContext()), MS::kFailure);
}

TEST_F(ViewportTest, TheTextureIsHandedToTheBlitWhenItIsMadeOrChanges) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  mayahost::drawPanel(kPanel);
  auto* blit = static_cast<MarloxViewportBlit*>(override().operation(1));
  MarloxViewport* v = viewport();
  ASSERT_NE(v->texture(), nullptr);
  EXPECT_EQ(blit->texture(), v->texture());

  struct Step {
    const char* what;
    std::function<void()> act;
    bool changed;
  };
  // The order matters: the unchanged case runs first, after the draw has already taken up the
  // texture, and the resize then replaces it.
  const std::vector<Step> steps = {
      {"an unchanged texture", [] {}, false},
      {"a texture remade by a resize", [&] { v->resize(16, 8); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    // setTexture raises the changed flag when the viewport's texture differs from the one held,
    // and shader() hands the texture to the effect and lowers it. The flag is therefore checked
    // once before shader() and again after it.
    blit->setTexture(v);
    EXPECT_EQ(blit->textureChanged(), step.changed) << step.what;
    EXPECT_EQ(blit->texture(), v->texture()) << step.what;
    const MHWRender::MShaderInstance* shader = blit->shader();
    ASSERT_NE(shader, nullptr) << step.what;
    EXPECT_EQ(shader->textureParameter("colorTexture"), v->texture()) << step.what;
    EXPECT_FALSE(blit->textureChanged()) << step.what;
  }
}

class ViewportWithoutEffectsTest : public ViewportTest {
 protected:
  // The test framework constructs the fixture before it calls SetUp, so the flag is in place when
  // the shader path is decided.
  ViewportWithoutEffectsTest() { withEffects_ = false; }
};

TEST_F(ViewportWithoutEffectsTest, WithoutTheBlitEffectThePanelShowsTheUiOverAClearedTarget) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  ASSERT_TRUE(drawUntilComplete());
  const mayahost::PanelFrame frame = mayahost::drawPanel(kPanel);
  EXPECT_EQ(static_cast<MarloxViewportBlit*>(override().operation(1))->shader(), nullptr);
  const MHWRender::MClearOperation clear;
  // Three pixels off the middle in both directions misses the UI's cross, so the cleared
  // background shows. The second sample lies in the middle row, on the cross itself, and is white.
  const float* p = &frame.pixels[(std::size_t(frame.height / 2 + 3) * frame.width + frame.width / 2 + 3) * 4];
  EXPECT_FLOAT_EQ(p[0], clear.clearColor()[0]);
  EXPECT_FLOAT_EQ(p[2], clear.clearColor()[2]);
  const float* cross = &frame.pixels[(std::size_t(frame.height / 2) * frame.width + 1) * 4];
  EXPECT_FLOAT_EQ(cross[0], 1.0f);
  EXPECT_FLOAT_EQ(cross[1], 1.0f);
}

TEST_F(ViewportTest, AccumulationRestartsAfterACameraModeOrSizeChangeAndOtherwiseRests) {
  mel("camera -n shotCam; setAttr shotCam.translateZ 60;");
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  ASSERT_TRUE(drawUntilComplete());
  struct Change {
    const char* what;
    std::function<void()> act;
  };
  // The changes build on each other: each one starts from the completed accumulation of the one
  // before, and the last leaves the panel at 24x16.
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"the camera", [&] { mel(std::string("lookThru shotCam ") + kPanel + ";"); }},
      {"the render mode", [&] { mel(std::string("marloxViewport -p ") + kPanel + " -vm normal;"); }},
      {"the panel size", [&] { mayahost::setPanelSize(kPanel, 24, 16); }},
  };
  for (const Change& change : changes) {
    // Read before the change is made, so that passes started right away are counted too.
    const std::size_t before = passesCalled();
    change.act();
    ASSERT_TRUE(drawUntilComplete()) << change.what;
    // Let a step that would go on show itself.
    for (int i = 0; i < 5; ++i) {
      mayahost::drawPanel(kPanel);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::size_t passes = passesCalled() - before;
    if (std::string(change.what) == "nothing")
      EXPECT_EQ(passes, 0u) << "an unchanged panel rests once its accumulation is complete";
    else
      EXPECT_EQ(passes, 8u) << change.what << " restarts the accumulation from one pass";
  }
  EXPECT_EQ(viewport()->context().width(), 24u);
  EXPECT_GT(mayahost::takeScheduledRefreshes(kPanel), 0);
}

TEST_F(ViewportTest, PlaybackWithTheCacheRendersOnePassForEachNewSceneState) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  ASSERT_TRUE(drawUntilComplete());
  mayahost::setPlaying(true);
  const std::size_t start = passesCalled();
  // Moving the ball gives the scene a new state, and a single draw stands for one frame of
  // playback.
  auto playFrame = [&](int x) {
    mel("setAttr ball.translateX " + std::to_string(x) + ";");
    mayahost::drawPanel(kPanel);
  };
  // Four positions give four scene states, each rendered with one pass and kept as one cached
  // frame. Repeating the positions finds the same states again, so the pass count stays at 4.
  for (int x : {0, 1, 2, 3}) playFrame(x);
  EXPECT_FALSE(viewport()->isPostedOrRunning()) << "playback with the cache stops the step";
  EXPECT_EQ(passesCalled() - start, 4u);
  EXPECT_EQ(viewport()->frameCache().size(), 4u);
  for (int x : {0, 1, 2, 3}) playFrame(x);  // the range loops: every state is cached
  EXPECT_EQ(passesCalled() - start, 4u);

  mel(std::string("marloxViewport -p ") + kPanel + " -c false;");
  EXPECT_FALSE(viewport()->animationCache());
  playFrame(7);
  EXPECT_TRUE(viewport()->isPostedOrRunning()) << "without the cache the step renders during playback";
  mel(std::string("marloxViewport -p ") + kPanel + " -cl;");
  EXPECT_EQ(viewport()->frameCache().size(), 0u);

  mayahost::setPlaying(false);
  mel(std::string("marloxViewport -p ") + kPanel + " -c true;");
  mayahost::drawPanel(kPanel);
  EXPECT_TRUE(viewport()->isPostedOrRunning()) << "after playback the step starts again";
}

TEST_F(ViewportTest, FailedPassesAreToleratedUntilTheFourthNetFailure) {
  // Made through the registry without drawing the panel, so no step has been started and the test
  // can call renderStep itself.
  MarloxViewport* v = registry().create(kPanel);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->resize(8, 8));
  v->context().setState(MarloxContext::StateRendering);
  // The next three passes fail and count up to 3, then a success brings the count to 2. Two more
  // failures make it 3, still tolerated, and then 4, which throws. It is the net count that
  // matters, not failures in a row.
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 1, 3);
  for (int expected : {1, 2, 3}) {
    EXPECT_TRUE(v->renderStep());
    EXPECT_EQ(v->failureCount(), expected);
  }
  EXPECT_TRUE(v->renderStep());
  EXPECT_EQ(v->failureCount(), 2) << "a success lowers the count";
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 1, 2);
  EXPECT_TRUE(v->renderStep());
  EXPECT_ANY_THROW(v->renderStep());
  EXPECT_EQ(v->failureCount(), 4);

  // Through the render thread: the fourth net failure ends the step and is
  // reported; the panel fails from then on.
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 1, 0);
  ASSERT_TRUE(v->start());
  ASSERT_TRUE(runUntil([&] { return !v->isPostedOrRunning(); }));
  EXPECT_TRUE(v->errorReporter().hadError());
  EXPECT_FALSE(v->isRunning());
  EXPECT_FALSE(errors().empty());
  // Takes the injected error away so that it does not reach passes rendered later.
  qeltest::clearInjections();
}

TEST_F(ViewportTest, StartNeedsASizeAndStopReturnsAtOnceWithoutTheRenderThread) {
  MarloxViewport* v = registry().create(kPanel);
  ASSERT_NE(v, nullptr);
  const std::size_t queued = Galvor::MarloxThread::renderQueueSize();
  EXPECT_FALSE(v->start());
  // An unchanged queue shows that start refused before posting anything, not that a posted step
  // gave up later.
  EXPECT_EQ(Galvor::MarloxThread::renderQueueSize(), queued);
  EXPECT_FALSE(v->isPostedOrRunning());

  ASSERT_TRUE(v->resize(8, 8));
  Galvor::MarloxThread::setUseThread(false);
  ASSERT_TRUE(v->start());  // posted; nothing will run it
  const auto begin = std::chrono::steady_clock::now();
  // A stop that waited for the posted step to finish would hang here, as no thread is there to run
  // it.
  EXPECT_TRUE(v->stop());
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
  EXPECT_FALSE(v->isPostedOrRunning());
  // The posted step, run after stop, does nothing.
  const std::size_t passes = passesCalled();
  // Puts the context back into the rendering state, so that only the earlier stop can keep the
  // leftover step from rendering once the thread is back.
  v->context().setState(MarloxContext::StateRendering);
  Galvor::MarloxThread::setUseThread(true);
  for (int i = 0; i < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(passesCalled(), passes);
}

TEST_F(ViewportTest, AZeroSideAfterTheClampIsNothingToRender) {
  // The clamp turns 3000x1 into 1024x0, since 1024 / 3000 is below one. This must not count as a
  // failed set-up: the viewport exists, but gets no size, no texture and no step.
  mayahost::setPanelSize(kPanel, 3000, 1);
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  const mayahost::PanelFrame frame = mayahost::drawPanel(kPanel);
  EXPECT_FALSE(frame.setupFailed);
  ASSERT_NE(viewport(), nullptr);
  EXPECT_EQ(viewport()->context().width(), 0u);
  EXPECT_FALSE(viewport()->isPostedOrRunning());
  EXPECT_EQ(viewport()->texture(), nullptr);
}

TEST_F(ViewportTest, PanelCallbacksFollowThePanel) {
  // Leaving Viewport 2.0.
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  mayahost::drawPanel(kPanel);
  ASSERT_NE(viewport(), nullptr);
  // The override stays chosen on the panel while the legacy renderer is active, so going back to
  // Viewport 2.0 and drawing is enough to get a new viewport.
  mayahost::setPanelRenderer(kPanel, mayahost::kLegacyRenderer);
  EXPECT_EQ(viewport(), nullptr);
  EXPECT_EQ(session().callbackCount(), baseCallbacks_);
  mayahost::setPanelRenderer(kPanel, mayahost::kViewport2Renderer);

  // A new viewport for the panel replaces the old one and its callbacks once.
  mayahost::drawPanel(kPanel);
  const std::vector<MCallbackId> first = registry().panelCallbacks(kPanel);
  // Adding callbacks for a panel that already has them keeps the same ids; a second set would make
  // each event arrive twice.
  registry().addPanelCallbacks(kPanel);
  EXPECT_EQ(registry().panelCallbacks(kPanel), first);
  ASSERT_NE(registry().create(kPanel), nullptr);
  EXPECT_NE(registry().panelCallbacks(kPanel), first);
  EXPECT_EQ(registry().panelCallbacks(kPanel).size(), 5u);

  // The camera follows lookThru; the post-render callback opens the pending
  // shader-cache warning.
  mel("camera -n shotCam;");
  mel(std::string("lookThru shotCam ") + kPanel + ";");
  // Set by the camera change itself, before any further draw.
  EXPECT_TRUE(viewport()->context().needsUpdate());

  // The view destroyed.
  mayahost::removeModelPanel(kPanel);
  EXPECT_EQ(viewport(), nullptr);
  EXPECT_EQ(session().callbackCount(), baseCallbacks_);
}

TEST_F(ViewportTest, TheCommandAppliesItsFlagsInOrderToThePanelsViewport) {
  EXPECT_TRUE(tryMel("marloxViewport -vm normal;")) << "without a panel nothing happens";
  EXPECT_TRUE(tryMel("marloxViewport -p noViewportPanel -cl -c false;"));

  struct Mode {
    const char* name;
    int number;
  };
  const Mode modes[] = {{"globalIllumination", 1}, {"directIllumination", 2}, {"directIlluminationNoShadow", 3},
                        {"wireframe", 4},          {"materialId", 5},         {"position", 6},
                        {"normal", 7},             {"texcoord", 8},           {"ambientOcclusion", 9}};
  for (const Mode& m : modes) EXPECT_EQ(parseViewportMode(m.name), m.number) << m.name;
  // Names are matched with their exact case, and an unknown or empty one falls back to 1, global
  // illumination.
  EXPECT_EQ(parseViewportMode("Wireframe"), 1);
  EXPECT_EQ(parseViewportMode(""), 1);

  MarloxViewport* v = registry().create(kPanel);
  ASSERT_NE(v, nullptr);
  // Reads the mode from the renderer's own context object, so the check covers what actually
  // arrived there. It gives -1 if the context or the parameter is missing.
  auto renderMode = [&]() -> int {
    qeltest::Object context;
    if (!qeltest::object(v->context().contextHandle(), &context)) return -1;
    auto it = context.params.find("rendermode");
    return it == context.params.end() ? -1 : static_cast<int>(it->second.u);
  };
  mel(std::string("marloxViewport -p ") + kPanel + " -vm wireframe;");
  EXPECT_EQ(renderMode(), 4);
  session().clearLog();
  addLogSink(&logToDisplayInfo, 1);
  // The mode was 4 from the call before, so reading 1 afterwards shows that a bad name really sets
  // the fallback and does not just leave the old mode.
  mel(std::string("marloxViewport -p ") + kPanel + " -vm Wireframe;");
  resetLogSinks();
  EXPECT_EQ(renderMode(), 1);
  EXPECT_TRUE(logHas("Invalid Viewport Render Mode: Wireframe"));

  // The flags are written in a mixed order with the panel last, and still all reach that panel's
  // viewport.
  mel(std::string("marloxViewport -rf -vm position -c false -cl -p ") + kPanel + ";");
  EXPECT_EQ(renderMode(), 6);
  EXPECT_FALSE(v->animationCache());
}

TEST_F(ViewportTest, AViewportDestroyedWhileTheHostExitsLeavesItsTexture) {
  ASSERT_TRUE(mayahost::setPanelRenderOverride(kPanel, kRenderOverrideName));
  mayahost::drawPanel(kPanel);
  ASSERT_NE(viewport()->texture(), nullptr);
  const int live = mayahost::liveTextureCount();
  mayaExiting.store(true);
  // With the exit flag up, destroying the viewport leaves its texture alone, so the live count
  // does not drop. The flag is lowered again at once so that the fixture's teardown runs as usual.
  registry().clear();
  mayaExiting.store(false);
  EXPECT_EQ(mayahost::liveTextureCount(), live);
}

}  // namespace
