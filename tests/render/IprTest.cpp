// The interactive preview render over the real engine and the render
// thread: progressive passes into the Render View, scene edits while it
// runs, completion, pause, region, stop (also while a step waits for the
// main thread), failures, and the Render View closed under it.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <mayahost/RenderView.h>
#include <mayahost/ScriptedUser.h>
#include <mayahost/Session.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "RenderFixture.h"
#include "mel/Value.h"
#include "render/MarloxIpr.h"
#include "render/RenderSessions.h"
#include "shell/MarloxThread.h"

using Galvor::MarloxThread;

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

MarloxIpr* ipr() { return globalIpr().get(); }

// The Render View's pixel at the centre of the image.
std::vector<float> centre() {
  const mayahost::RenderViewState v = mayahost::renderView();
  return mayahost::renderViewPixel(v.width / 2, v.height / 2);
}

float difference(const std::vector<float>& a, const std::vector<float>& b) {
  float d = 0;
  for (std::size_t i = 0; i < 3 && i < a.size() && i < b.size(); ++i) d += std::fabs(a[i] - b[i]);
  return d;
}

}  // namespace

class IprTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    startInteractive();
    makeScene(kWidth, kHeight, kPasses);
  }

  void startIpr() {
    mel("marlox -ipr -s -w " + std::to_string(kWidth) + " -h " + std::to_string(kHeight) + " -cam persp;");
    ASSERT_NE(ipr(), nullptr);
    ASSERT_TRUE(ipr()->isRunning());
  }

  // The IPR has met its completion criterion and shown its last pass.
  bool complete() const {
    return ipr() && ipr()->copiedPassCount() == kPasses && !ipr()->updatePending() &&
           session().idleQueueSize() == 0;
  }
  // Runs the host until the IPR is complete (and has settled: an idle step
  // after the last update).
  void runToCompletion() {
    ASSERT_TRUE(runUntil([&] { return complete(); }));
    settle();
  }
  // Runs the host until a new accumulation, begun after `passes` passes,
  // is complete and shown.
  void runToNewCompletion(std::uint64_t passes) {
    ASSERT_TRUE(runUntil([&] { return ipr()->passesRendered() >= passes + kPasses && complete(); }));
    settle();
  }
  // Serves the host for a while.
  void settle(double seconds = 0.05) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    runUntil([&] { return std::chrono::steady_clock::now() > end; });
  }
  bool queryRunning() {
    mayahost::MelResult result = session().runMel("marlox -ipr -ir;");
    return result.ok && result.value.asInt() != 0;
  }

  static constexpr int kWidth = 16;
  static constexpr int kHeight = 12;
  static constexpr int kPasses = 4;
};

TEST_F(IprTest, RendersPassByPassIntoTheRenderViewAndIdlesWhenComplete) {
  startIpr();
  EXPECT_TRUE(queryRunning());
  runToCompletion();
  const mayahost::RenderViewState view = mayahost::renderView();
  EXPECT_EQ(view.width, 16u);
  EXPECT_EQ(view.height, 12u);
  EXPECT_TRUE(view.rendering);
  EXPECT_EQ(view.camera, "|persp|perspShape");
  EXPECT_GE(view.updateCount, 1);
  EXPECT_GT(centre()[0], 0.0f) << "the sphere fills the centre";
  // Every update was made and shown on the main thread, through the idle
  // command; none waits.
  for (const mayahost::RenderViewUpdate& u : mayahost::renderViewUpdates()) {
    EXPECT_FALSE(u.offMainThread);
    EXPECT_TRUE(u.applied);
  }
  EXPECT_EQ(ipr()->passesRendered(), static_cast<std::uint64_t>(kPasses));

  // Complete and unchanged: no pass, no update, yet still running.
  const std::size_t renders = qeltest::callCount("qelContextRender");
  const int updates = mayahost::renderView().updateCount;
  settle(0.2);
  EXPECT_EQ(qeltest::callCount("qelContextRender"), renders);
  EXPECT_EQ(mayahost::renderView().updateCount, updates);
  EXPECT_TRUE(queryRunning());

  mel("marlox -ipr -st;");
  EXPECT_EQ(ipr(), nullptr);
  EXPECT_FALSE(mayahost::renderView().rendering);
  EXPECT_FALSE(queryRunning());
}

// Each edit after completion renders again; all but the tone mapping start
// a fresh accumulation (the frame buffers are cleared).
TEST_F(IprTest, EditsRenderAgainAndRestartTheAccumulation) {
  mel("pointLight -n key -i 1; setAttr key.translateY 20;");
  startIpr();
  runToCompletion();
  struct Edit {
    const char* what;
    const char* mel;
    bool restarts;
  };
  const Edit edits[] = {
      {"a material attribute", "setAttr lambert1.color -type double3 1 0 0;", true},
      {"a light's intensity", "setAttr keyShape.intensity 4;", true},
      {"a moved transform", "setAttr ball.translateX 2;", true},
      {"a new object", "polyCube -n box; setAttr box.translateZ 12;", true},
      {"a camera change", "setAttr persp.translateX 1;", true},
      {"a render setting", "setAttr TolvanePelorinGlobals.maxRayDepth 3;", true},
      {"the tone mapping", "setAttr TolvanePelorinGlobals.toneMappingLinearScale 2;", false},
      {"a deleted object", "delete box;", true},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    const std::uint64_t updatesBefore = ipr()->sceneUpdates();
    const std::uint64_t passesBefore = ipr()->passesRendered();
    const std::size_t clearsBefore = qeltest::callCount("qelFrameBufferClear");
    const int shownBefore = mayahost::renderView().updateCount;
    mel(edit.mel);
    if (edit.restarts) {
      runToNewCompletion(passesBefore);
      EXPECT_GT(mayahost::renderView().updateCount, shownBefore) << "the edit is shown";
      EXPECT_GT(qeltest::callCount("qelFrameBufferClear"), clearsBefore);
      EXPECT_EQ(ipr()->copiedPassCount(), kPasses) << "a whole new accumulation";
    } else {
      ASSERT_TRUE(runUntil([&] {
        return ipr()->sceneUpdates() > updatesBefore && mayahost::renderView().updateCount > shownBefore &&
               complete();
      }));
      settle();
      EXPECT_EQ(qeltest::callCount("qelFrameBufferClear"), clearsBefore);
      EXPECT_EQ(ipr()->passesRendered(), passesBefore) << "the post effects only";
      EXPECT_EQ(ipr()->copiedPassCount(), kPasses) << "the pass count is kept";
    }
  }
  EXPECT_TRUE(queryRunning());
}

// A scripted user edits the material while passes run: the next image
// shown after the one in flight has the new colour, and the accumulation
// starts again.
TEST_F(IprTest, AnEditDuringAPassIsShownInTheNextPass) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 1000000;");
  mel("setAttr lambert1.color -type double3 0 0 1;");
  startIpr();
  ASSERT_TRUE(runUntil([] { return ipr()->copiedPassCount() >= 3 && mayahost::renderView().updateCount >= 2; }));
  // Taken as the edit has been made.
  int shownAtEdit = 0;
  std::uint64_t passesAtEdit = 0;
  std::size_t clearsAtEdit = 0;
  mayahost::ScriptedUser user;
  user.mel(0.05, "setAttr lambert1.color -type double3 1 0 0;");
  user.call(0.05, [&] {
    shownAtEdit = mayahost::renderView().updateCount;
    passesAtEdit = ipr()->passesRendered();
    clearsAtEdit = qeltest::callCount("qelFrameBufferClear");
  });
  // Red shows in the centre.
  auto red = [] {
    const std::vector<float> p = centre();
    return p[0] > 0.0f && p[2] < p[0] * 0.05f;
  };
  ASSERT_TRUE(user.run(20.0, red));
  EXPECT_TRUE(user.allSucceeded());
  // At most the pass in flight ended before the edit was applied.
  EXPECT_LE(ipr()->passesBeforeLastUpdate(), passesAtEdit + 1);
  // Shown: the update waiting with an older pass, the pass in flight, then
  // the edit's.
  EXPECT_LE(mayahost::renderView().updateCount - shownAtEdit, 3);
  EXPECT_GT(qeltest::callCount("qelFrameBufferClear"), clearsAtEdit) << "the accumulation started again";
}

TEST_F(IprTest, ManyPassesBetweenIdleTimesGiveOneUpdateWithTheLatestPixels) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 6;");
  startIpr();
  // Only the render thread's main-thread requests are served: the idle
  // queue waits while all six passes are rendered.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ipr()->copiedPassCount() < 6 && std::chrono::steady_clock::now() < deadline) {
    MarloxThread::runMainThreadQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(ipr()->copiedPassCount(), 6);
  EXPECT_EQ(session().idleQueueSize(), 1u);
  session().drainIdle();
  EXPECT_EQ(mayahost::renderView().updateCount, 1);
  EXPECT_GT(centre()[0], 0.0f);
  // That one update carried the last pass: nothing further is shown.
  settle(0.1);
  EXPECT_EQ(mayahost::renderView().updateCount, 1);
  EXPECT_EQ(ipr()->passesRendered(), 6u);
}

TEST_F(IprTest, PauseRendersNothingAndResumeGoesOn) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 1000000;");
  startIpr();
  ASSERT_TRUE(runUntil([] { return ipr()->passesRendered() >= 2; }));
  mel("marlox -ipr -p true;");
  EXPECT_TRUE(ipr()->isPaused());
  // A pass in progress ends.
  std::uint64_t passes = ipr()->passesRendered();
  for (int i = 0; i < 50; ++i) {
    settle(0.05);
    if (ipr()->passesRendered() == passes) break;
    passes = ipr()->passesRendered();
  }
  settle(0.2);
  EXPECT_EQ(ipr()->passesRendered(), passes);
  EXPECT_TRUE(queryRunning()) << "paused is still running";

  const std::uint64_t updates = ipr()->sceneUpdates();
  mel("setAttr ball.translateX 1;");
  mel("marlox -ipr -p false;");
  EXPECT_FALSE(ipr()->isPaused());
  ASSERT_TRUE(runUntil([&] { return ipr()->passesRendered() >= passes + 2; }));
  EXPECT_EQ(ipr()->sceneUpdates(), updates + 1) << "the scene is refreshed once on resume";
}

TEST_F(IprTest, ARegionMarkedInTheRenderViewRendersOnlyThatRegion) {
  startIpr();
  runToCompletion();
  EXPECT_FALSE(ipr()->usesRegion());
  const std::vector<float> before = centre();

  mayahost::markRenderViewRegion(2, 9, 3, 8);
  mel("setAttr lambert1.color -type double3 1 0 0;");
  const int regionStarts = mayahost::renderView().regionStartCount;
  const std::size_t recordsBefore = mayahost::renderViewUpdates().size();
  const std::uint64_t passes = ipr()->passesRendered();
  const std::vector<float> outsideBefore = mayahost::renderViewPixel(12, 6);
  mel("marlox -ipr -re;");
  EXPECT_TRUE(ipr()->usesRegion());
  const RenderRegion region = ipr()->region();
  EXPECT_EQ(region.left, 2u);
  EXPECT_EQ(region.right, 9u);
  EXPECT_EQ(region.bottom, 3u);
  EXPECT_EQ(region.top, 8u);
  EXPECT_EQ(mayahost::renderView().regionStartCount, regionStarts + 1);
  runToNewCompletion(passes);
  const std::vector<mayahost::RenderViewUpdate> records = mayahost::renderViewUpdates();
  ASSERT_GT(records.size(), recordsBefore);
  for (std::size_t i = recordsBefore; i < records.size(); ++i) {
    EXPECT_EQ(records[i].left, 2u);
    EXPECT_EQ(records[i].right, 9u);
    EXPECT_EQ(records[i].bottom, 3u);
    EXPECT_EQ(records[i].top, 8u);
  }
  // Inside the region the edit shows (the centre, 8 x 6, lies inside);
  // outside it the old pixels stay.
  EXPECT_GT(difference(centre(), before), 0.0f);
  EXPECT_EQ(mayahost::renderViewPixel(12, 6), outsideBefore);

  mayahost::clearRenderViewRegion();
  const std::uint64_t regionPasses = ipr()->passesRendered();
  mel("marlox -ipr -re;");
  EXPECT_FALSE(ipr()->usesRegion());
  EXPECT_EQ(ipr()->region().right, 15u);
  EXPECT_EQ(ipr()->region().top, 11u);
  runToNewCompletion(regionPasses);
  EXPECT_EQ(mayahost::renderViewUpdates().back().right, 15u);
}

TEST_F(IprTest, FlagsCombineInTheirOrder) {
  // -d wins over the IPR branch.
  mel("marlox -d 0 -ipr -s -w 16 -h 12 -cam persp;");
  EXPECT_EQ(ipr(), nullptr);
  // Bad starts fail before an IPR is made.
  EXPECT_FALSE(tryMel("marlox -ipr -s -w 0 -h 12 -cam persp;"));
  EXPECT_TRUE(logHas("Invalid dimensions"));
  EXPECT_FALSE(tryMel("marlox -ipr -s -w 16 -h 12 -cam ball;"));
  EXPECT_TRUE(logHas("Invalid camera"));
  EXPECT_EQ(ipr(), nullptr);
  // Nothing to act on: success.
  EXPECT_TRUE(tryMel("marlox -ipr -st -p 1 -re -u;"));
  EXPECT_FALSE(queryRunning());

  startIpr();
  MarloxIpr* first = ipr();
  mel("marlox -ipr -s -w 8 -h 8 -cam persp;");
  EXPECT_EQ(ipr(), first) << "-s with an IPR present leaves it";
  // -ir ends the call: -u is not handled.
  ASSERT_TRUE(runUntil([] { return session().idleQueueSize() == 1; }));
  mayahost::MelResult both = session().runMel("marlox -ipr -ir -u;");
  EXPECT_TRUE(both.ok);
  EXPECT_EQ(both.value.asInt(), 1);
  EXPECT_TRUE(ipr()->updatePending());
  // Start is handled before stop: nothing survives the call.
  mel("marlox -ipr -st -s -w 16 -h 12 -cam persp;");
  EXPECT_EQ(ipr(), nullptr);
  mel("marlox -ipr -s -st -w 16 -h 12 -cam persp;");
  EXPECT_EQ(ipr(), nullptr);
}

TEST_F(IprTest, StopReturnsOnlyAfterTheRenderThreadLeftTheStep) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 1000000;");
  startIpr();
  ASSERT_TRUE(runUntil([] { return ipr()->passesRendered() >= 2; }));
  mel("marlox -ipr -st;");
  EXPECT_EQ(ipr(), nullptr);
  const std::size_t renders = qeltest::callCount("qelContextRender");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(qeltest::callCount("qelContextRender"), renders);
  // A queued update finds no IPR and does nothing.
  settle();
  EXPECT_EQ(session().idleFailures(), 0);
}

// The render step waits in a scene update for the main thread, which never
// serves it before the stop: the stop serves it and returns.
TEST_F(IprTest, StopWhileAStepWaitsForTheMainThreadReturns) {
  startIpr();
  runToCompletion();
  mel("setAttr ball.translateX 3;");
  // Neither the timers nor the idle queue run: the request stays queued.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (MarloxThread::mainThreadQueueSize() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(MarloxThread::mainThreadQueueSize(), 0u) << "the step waits for the main thread";
  mel("marlox -ipr -st;");
  EXPECT_EQ(ipr(), nullptr);
  EXPECT_EQ(MarloxThread::mainThreadQueueSize(), 0u);
  // The host is usable: a new IPR renders.
  startIpr();
  runToCompletion();
}

TEST_F(IprTest, AFailedPassIsShownOnceAndTheNextQueryDeletesTheIpr) {
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 2);
  startIpr();
  // Only main-thread requests run: the error waits for the query.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ipr()->hasError() && std::chrono::steady_clock::now() < deadline) {
    MarloxThread::runMainThreadQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(ipr()->hasError());
  EXPECT_FALSE(ipr()->isRunning());
  mayahost::MelResult query = session().runMel("marlox -ipr -ir;");
  EXPECT_FALSE(query.ok);
  EXPECT_EQ(query.value.asInt(), 0);
  EXPECT_EQ(ipr(), nullptr);
  session().drainIdle();  // the dialog, and the queued update that finds no IPR
  session().drainIdle();
  EXPECT_EQ(session().dialogs().size(), 1u);
  EXPECT_FALSE(mayahost::renderView().rendering);

  // A second IPR works.
  qeltest::clearInjections();
  startIpr();
  runToCompletion();
  EXPECT_GT(centre()[0], 0.0f);
}

TEST_F(IprTest, AFailedPassDeletesTheIprThroughItsQueuedUpdate) {
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 2);
  startIpr();
  ASSERT_TRUE(runUntil([] { return ipr() == nullptr; }));
  // The render thread queues the dialog beside the update: it may come on
  // the next idle round.
  EXPECT_TRUE(runUntil([] { return !session().dialogs().empty(); }, 5.0));
  EXPECT_EQ(session().dialogs().size(), 1u);
  EXPECT_FALSE(queryRunning());
}

TEST_F(IprTest, AnExceptionInTheCommandDeletesTheIprAndTheNextStartWorks) {
  // The frame buffers cannot be cleared as the start makes them.
  qeltest::injectStatus("qelFrameBufferClear", QEL_ERROR_UNSPECIFIED, 1);
  EXPECT_FALSE(tryMel("marlox -ipr -s -w 16 -h 12 -cam persp;"));
  EXPECT_EQ(ipr(), nullptr);
  session().drainIdle();
  EXPECT_EQ(session().dialogs().size(), 1u) << "the dialog is forced";
  qeltest::clearInjections();
  startIpr();
  runToCompletion();
  EXPECT_GT(centre()[0], 0.0f);
}

TEST_F(IprTest, DeletingWhatTheCameraLooksAtOrTheCameraItself) {
  startIpr();
  runToCompletion();
  const std::vector<float> sphere = centre();
  const std::uint64_t passes = ipr()->passesRendered();
  // The user deletes it from Python.
  mayahost::ScriptedUser user;
  user.python(0.02, "import maya.cmds as cmds\ncmds.delete('ball')");
  ASSERT_TRUE(user.run(20.0, [&] { return ipr()->passesRendered() >= passes + kPasses && complete(); }));
  EXPECT_TRUE(user.allSucceeded());
  EXPECT_EQ(node("ball").isNull(), true);
  settle();
  EXPECT_GT(difference(centre(), sphere), 0.0f) << "the background shows where the sphere was";

  // The camera goes: the IPR keeps running without it and stops cleanly.
  mel("delete persp;");
  settle(0.2);
  EXPECT_NE(ipr(), nullptr);
  mel("marlox -ipr -st;");
  EXPECT_EQ(ipr(), nullptr);
}

TEST_F(IprTest, ClosingTheRenderViewWhileRendering) {
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 1000000;");
  startIpr();
  ASSERT_TRUE(runUntil([] { return mayahost::renderView().updateCount >= 1; }));
  mayahost::closeRenderView();
  const int shown = mayahost::renderView().updateCount;
  const std::uint64_t passes = ipr()->passesRendered();
  ASSERT_TRUE(runUntil([&] { return ipr()->passesRendered() >= passes + 3; }));
  EXPECT_EQ(mayahost::renderView().updateCount, shown) << "the closed view takes no pixels";
  EXPECT_TRUE(queryRunning());
  mel("marlox -ipr -st;");
  // A new IPR opens the view again.
  startIpr();
  EXPECT_TRUE(mayahost::renderView().open);
  ASSERT_TRUE(runUntil([&] { return mayahost::renderView().updateCount > shown; }));
}

