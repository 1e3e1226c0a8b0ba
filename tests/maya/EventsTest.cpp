// Messages, timers, the idle queue and the log.
#include <atomic>
#include <thread>
#include <vector>

#include <maya/MGlobal.h>
#include <maya/MSceneMessage.h>
#include <maya/MTimerMessage.h>

#include "HostFixture.h"

namespace {

// The two recorders are registered without client data, so they reach the test's vector through
// this pointer. It has to be set before a new scene is made while they are registered, because
// they dereference it unchecked.
std::vector<std::string>* order = nullptr;

void recordBeforeNew(void*) { order->push_back("beforeNew"); }
void recordAfterNew(void*) { order->push_back("afterNew"); }
void recordExit(void* data) { ++*static_cast<int*>(data); }

// File scope rather than client data, because the id is known only once addCallback has returned,
// and the data pointer already carries the counter.
MCallbackId selfRemoving = 0;
// Counts the call through data, then removes its own registration while the host is still
// dispatching it. selfRemoving must hold the id by the time the event fires.
void removeMyself(void* data) {
  ++*static_cast<int*>(data);
  MMessage::removeCallback(selfRemoving);
}

struct TimerLog {
  std::vector<float> elapsed;
  std::vector<float> last;
};

// Pushes one entry to both vectors per call, so equal indices in elapsed and last belong to the
// same tick.
void onTimer(float elapsed, float last, void* data) {
  auto* log = static_cast<TimerLog*>(data);
  log->elapsed.push_back(elapsed);
  log->last.push_back(last);
}

}  // namespace

using EventsTest = HostTest;

TEST_F(EventsTest, SceneMessagesFireAndGo) {
  static_assert(MSceneMessage::kMayaExiting == 30, "the host's message number");
  std::vector<std::string> seen;
  order = &seen;
  MStatus s;
  MCallbackId before = MSceneMessage::addCallback(MSceneMessage::kBeforeNew, recordBeforeNew, nullptr, &s);
  EXPECT_TRUE(s);
  EXPECT_NE(before, 0u);
  MCallbackId after = MSceneMessage::addCallback(MSceneMessage::kAfterNew, recordAfterNew);
  EXPECT_NE(before, after);
  // The node is there to be lost: objExists returning 0 below shows that newScene really emptied
  // the scene.
  mel("createNode network -n gone");
  session().newScene();
  EXPECT_EQ(seen, (std::vector<std::string>{"beforeNew", "afterNew"}));
  EXPECT_EQ(mel("objExists gone").asInt(), 0);
  mel("file -new -f");
  // The MEL command raises the same pair of messages as newScene, so 2 + 2 = 4.
  EXPECT_EQ(seen.size(), 4u);

  EXPECT_TRUE(MMessage::removeCallback(before));
  EXPECT_FALSE(MMessage::removeCallback(before));  // already gone
  session().newScene();
  EXPECT_EQ(seen.back(), "afterNew");
  // With the before callback gone, a new scene adds one entry instead of two: 4 + 1 = 5.
  EXPECT_EQ(seen.size(), 5u);

  // A callback may remove itself while it runs.
  int calls = 0;
  // recordAfterNew is still registered here, so order must stay set through the next two new
  // scenes.
  selfRemoving = MSceneMessage::addCallback(MSceneMessage::kAfterNew, removeMyself, &calls);
  session().newScene();
  session().newScene();
  EXPECT_EQ(calls, 1);

  int exits = 0;
  MSceneMessage::addCallback(MSceneMessage::kMayaExiting, recordExit, &exits);
  session().exit();
  session().exit();
  // The second exit raises no further message, so the counter stays at 1.
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(session().hasExited());
  // seen dies with this scope, and TearDown resets the session after that, so the pointer must not
  // outlive the vector.
  order = nullptr;
}

TEST_F(EventsTest, TimersRunPerPumpAndPerSimulatedTime) {
  TimerLog fast, slow;
  MStatus s;
  MCallbackId a = MTimerMessage::addTimerCallback(0.01f, onTimer, &fast, &s);
  ASSERT_TRUE(s);
  MTimerMessage::addTimerCallback(0.25f, onTimer, &slow);
  EXPECT_EQ(session().timerCount(), 2u);
  // A plain pump ignores the periods: the 0.01 and 0.25 timers run once apiece and the return
  // value is the number of calls.
  EXPECT_EQ(session().pumpTimers(), 2);  // each once
  EXPECT_EQ(fast.elapsed.size(), 1u);
  EXPECT_EQ(slow.elapsed.size(), 1u);

  fast.elapsed.clear();
  slow.elapsed.clear();
  session().pumpTimersFor(1.0);
  // One simulated second holds 1.0 / 0.01 = 100 calls. 0.01f has no exact binary form, so one call
  // more or less is accepted, while 0.25f is exact and must give 4.
  EXPECT_NEAR(static_cast<double>(fast.elapsed.size()), 100.0, 1.0);
  EXPECT_EQ(slow.elapsed.size(), 4u);
  EXPECT_NEAR(slow.elapsed.back(), 0.25f, 1e-4);
  EXPECT_NEAR(slow.last.back(), 0.25f, 1e-4);  // the previous call's elapsed time

  MMessage::removeCallback(a);
  fast.elapsed.clear();
  session().pumpTimersFor(0.5);
  EXPECT_TRUE(fast.elapsed.empty());
  MStatus bad;
  // A null function is refused with id 0 as well as a failed status.
  EXPECT_EQ(MTimerMessage::addTimerCallback(0.1f, nullptr, nullptr, &bad), 0u);
  EXPECT_FALSE(bad);
}

TEST_F(EventsTest, IdleQueueRunsWhatWasQueuedBeforeTheDrain) {
  MGlobal::executeCommandOnIdle("createNode network -n idle1");
  // A queued command that queues another: the second waits for the next drain.
  MGlobal::executeCommandOnIdle("evalDeferred_stub()");
  // Defined after the call to it was queued. The queue holds command text that is looked up at the
  // drain, so this is early enough.
  mel("global proc evalDeferred_stub() { createNode network -n idle2; }");
  MGlobal::executeCommandOnIdle("createNode network -n idle3");
  EXPECT_EQ(session().idleQueueSize(), 3u);
  EXPECT_EQ(session().drainIdle(), 3);
  EXPECT_EQ(mel("ls \"idle*\"").asStringArray(), (std::vector<std::string>{"idle1", "idle2", "idle3"}));

  // What a drained command queues waits for the next drain.
  MGlobal::executeCommandOnIdle("evalDeferred \"createNode network -n later\"");
  // This drain runs evalDeferred itself, which queues the createNode. The count is therefore 1 and
  // the node appears with the second drain.
  EXPECT_EQ(session().drainIdle(), 1);
  EXPECT_EQ(mel("objExists later").asInt(), 0);
  EXPECT_EQ(session().drainIdle(), 1);
  EXPECT_EQ(mel("objExists later").asInt(), 1);

  mel("global proc requeue() { createNode network -n again; }");
  MGlobal::executeCommand("requeue");  // not idle: runs now
  EXPECT_EQ(mel("objExists again").asInt(), 1);
  EXPECT_TRUE(MGlobal::executeCommandOnIdle("global proc chained() {} chained(); "));
  struct Hook {
    // A static member converts to the plain function pointer that addTimerCallback takes.
    static void queueFromTimer(float, float, void*) { MGlobal::executeCommandOnIdle("createNode network -n fromTimer"); }
  };
  MTimerMessage::addTimerCallback(0.01f, Hook::queueFromTimer);
  // Clears the chained command queued above, which would otherwise add to the count that
  // processEvents returns.
  session().drainIdle();
  EXPECT_EQ(session().processEvents(), 2);  // the timer, then its command
  EXPECT_EQ(mel("objExists fromTimer").asInt(), 1);
}

TEST_F(EventsTest, OtherThreadsMayLogAndQueue) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        MGlobal::displayError(MString("render thread ") + t);
        // True for i = 0, 50, 100 and 150, so 4 threads queue 4 commands apiece, 16 in total,
        // beside 4 * 200 = 800 errors.
        if (i % 50 == 0) MGlobal::executeCommandOnIdle("createNode network -n fromThread");
      }
    });
  // Joining first makes the totals final. The order in which threads interleave is unspecified, so
  // just the counts are checked.
  for (auto& th : threads) th.join();
  size_t errors = 0;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) ++errors;
  EXPECT_EQ(errors, 800u);
  EXPECT_EQ(session().drainIdle(), 16);
  // The same name is asked for 16 times; the host makes them unique with number suffixes, and the
  // wildcard finds them again.
  EXPECT_EQ(mel("size(`ls \"fromThread*\"`)").asInt(), 16);
}

TEST_F(EventsTest, LogKindsAndTheirText) {
  MGlobal::displayInfo("plain info");
  MGlobal::displayWarning("careful");
  MGlobal::displayError("broken");
  mel("print \"printed\\n\"");
  auto log = session().log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].formatted(), "plain info");
  EXPECT_EQ(log[1].formatted(), "// Warning: careful //");
  EXPECT_EQ(log[2].formatted(), "// Error: broken //");
  EXPECT_EQ(log[3].kind, mayahost::LogKind::Print);
  // Displayed lines get a newline added, while the printed text ends with the one it brought
  // itself.
  EXPECT_EQ(session().logText(), "plain info\n// Warning: careful //\n// Error: broken //\nprinted\n");
  EXPECT_TRUE(session().logContains("careful"));
  session().clearLog();
  EXPECT_TRUE(session().log().empty());

  // Modes, as MGlobal tells them.
  EXPECT_EQ(MGlobal::mayaState(), MGlobal::kBatch);
  session().setMode(MGlobal::kInteractive);
  EXPECT_EQ(MGlobal::mayaState(), MGlobal::kInteractive);
  EXPECT_EQ(mel("about -batch").asInt(), 0);
}
