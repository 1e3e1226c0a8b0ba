// The render thread and its queues, driven the way the host drives them:
// the main-thread queue is served by the host session's timer pump.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <mayahost/Session.h>

#include "shell/MarloxThread.h"
#include "shell/os/Thread.h"

namespace {

using Galvor::MarloxThread;

// Bounds every wait so that a fault shows as a failure, not a hung test.
constexpr auto kPatience = std::chrono::seconds(10);

mayahost::Session& session() { return mayahost::Session::current(); }

// Polls done() about once a millisecond and gives up with false after kPatience. Pass pumpTimers
// as true when the condition depends on main-thread requests being served, and false when the
// render thread must get there by itself. done() runs on the calling thread, so whatever it reads
// from the render thread has to be atomic or locked.
template <typename Pred>
bool waitFor(Pred done, bool pumpTimers) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (pumpTimers) session().pumpTimers();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Threads of this process that carry the render thread's name.
int renderThreadsRunning() {
  int count = 0;
  // Linux keeps one folder per thread here, named after the thread's id.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::uint32_t id = static_cast<std::uint32_t>(std::stoul(task.path().filename().string()));
    // The kernel keeps 15 bytes of a thread name, so "* MarloxThread *" loses its last star and
    // ends in the space.
    if (os::threadName(id) == "* MarloxThread ") ++count;
  }
  return count;
}

// MarloxThread and the session are process-wide state, so each test starts from a reset of both.
// setMainThread() has to come after the reset, which forgets the main thread. The reset in
// TearDown runs while the fixture still exists, since queued items may hold a pointer to it, and
// the count after it shows that no render thread is left.
class RenderThread : public ::testing::Test {
 protected:
  void SetUp() override {
    MarloxThread::reset();
    session().reset();
    MarloxThread::setMainThread();
  }
  void TearDown() override {
    MarloxThread::reset();
    EXPECT_EQ(renderThreadsRunning(), 0);
  }

  // Called on the render thread while the test thread may read the trace, hence the lock here and
  // the copy returned by trace().
  void record(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    trace_.push_back(entry);
  }
  std::vector<std::string> trace() {
    std::lock_guard<std::mutex> lock(mutex_);
    return trace_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> trace_;
};

TEST_F(RenderThread, RepeatingItemsRunOncePerCycleUntilFinished) {
  // Posted while stopped, so that the first cycle sees all three.
  MarloxThread::setUseThread(false);
  auto a = std::make_shared<std::atomic<int>>(0);
  MarloxThread::postToRenderThread([this, a] {
    // n is 1, 2 and 3 on successive calls, so the item asks to be kept twice (1 < 3, 2 < 3) and
    // ends on the third.
    int n = ++*a;
    record("A" + std::to_string(n));
    if (n == 1) {
      // Appended during a cycle: runs in the next one, after A.
      MarloxThread::postToRenderThread([this] {
        record("C");
        return false;
      });
    }
    return n < 3;
  });
  MarloxThread::postToRenderThread([this] {
    record("B");  // finished at its first call
    return false;
  });
  MarloxThread::postToRenderThread([this]() -> bool {
    record("D");
    // An exception counts as finished: D is dropped after one call and the later cycles go on.
    throw std::runtime_error("a failing step ends, once");
  });
  EXPECT_FALSE(MarloxThread::hasRenderThread());
  EXPECT_EQ(MarloxThread::renderQueueSize(), 3u);

  MarloxThread::setUseThread(true);
  ASSERT_TRUE(waitFor([&] { return MarloxThread::renderQueueSize() == 0 && *a == 3; }, false));
  // First cycle: A1, B, D. Second: A2, then C, which was queued behind A during the first. Third:
  // A3 alone.
  EXPECT_EQ(trace(), (std::vector<std::string>{"A1", "B", "D", "A2", "C", "A3"}));
}

TEST_F(RenderThread, MainThreadRequestsFromTheRenderThreadAreServedByTheTimer) {
  MarloxThread::setUseThread(true);
  std::atomic<bool> finished{false};
  std::atomic<bool> ranOnMain{false}, procRanOnMain{false}, stepOnRenderThread{false};
  std::atomic<int> result{0};
  // A plain string is enough: it is written before the atomic finished is set and read only after
  // that has been seen.
  std::string error;
  MarloxThread::postToRenderThread([&] {
    stepOnRenderThread = MarloxThread::isRenderThread() && !MarloxThread::isMainThread();
    // Blocks the render thread until the main thread has run the lambda, then hands its result
    // back.
    result = MarloxThread::runOnMainThread<int>([&] {
      ranOnMain = MarloxThread::isMainThread();
      return 42;
    });
    MarloxThread::runOnMainThread([&] { procRanOnMain = MarloxThread::isMainThread(); });
    try {
      MarloxThread::runOnMainThread<std::string>([]() -> std::string { throw std::runtime_error("no texture"); });
    } catch (const std::runtime_error& e) {
      error = e.what();  // rethrown here, on the render thread
    }
    finished = true;
    return false;
  });
  // Pumping is essential here: the timer is what serves the three requests, and without it the
  // step would stay blocked in the first one.
  ASSERT_TRUE(waitFor([&] { return finished.load(); }, true));
  EXPECT_TRUE(stepOnRenderThread);
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(procRanOnMain);
  EXPECT_EQ(error, "no texture");
  EXPECT_EQ(MarloxThread::mainThreadQueueSize(), 0u);
}

TEST_F(RenderThread, MainThreadCallsRunInlineAlsoInsideAQueuedItem) {
  MarloxThread::setUseThread(true);
  // Nothing pumps the timers at this point, so a call that queued itself from the main thread
  // would never return.
  EXPECT_EQ(MarloxThread::runOnMainThread([] { return 7; }), 7);

  int inner = 0;
  MarloxThread::postToMainThread([&] {
    // The queue is already being drained by this very thread; waiting for a queued request here
    // would be waiting for itself.
    inner = MarloxThread::runOnMainThread<int>([] { return 9; });
    return false;
  });
  // Posting, unlike runOnMainThread, queues even when called on the main thread.
  EXPECT_EQ(MarloxThread::mainThreadQueueSize(), 1u);
  session().pumpTimers();
  EXPECT_EQ(inner, 9);
  EXPECT_EQ(MarloxThread::mainThreadQueueSize(), 0u);
}

TEST_F(RenderThread, ADrainNestedInAnItemRunsNoItemTwice) {
  int outer = 0, other = 0;
  MarloxThread::postToMainThread([&] {
    ++outer;
    // The nested drain must pass over the item that is running, or it would call itself without
    // end. It runs the second item, which the outer drain must then not run again.
    MarloxThread::runMainThreadQueue();  // a waiter inside an item
    return false;
  });
  MarloxThread::postToMainThread([&] {
    ++other;
    return false;
  });
  MarloxThread::runMainThreadQueue();
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(MarloxThread::mainThreadQueueSize(), 0u);
}

TEST_F(RenderThread, DisablingJoinsWhileARenderStepWaitsOnTheMainThread) {
  MarloxThread::setUseThread(true);
  std::atomic<bool> waiting{false}, served{false}, returned{false};
  MarloxThread::postToRenderThread([&] {
    // Set just before the request, so the main thread may start disabling before or after the
    // request is queued; both orders must end well.
    waiting = true;
    MarloxThread::runOnMainThread([&] { served = true; });
    returned = true;
    return false;
  });
  // No timer pump: only the disabling main thread can serve the request.
  ASSERT_TRUE(waitFor([&] { return waiting.load(); }, false));
  // Joining alone would deadlock, as the step waits for the main thread and the main thread for
  // the step. The main-thread queue therefore has to be served during the join.
  MarloxThread::setUseThread(false);
  EXPECT_TRUE(served);
  EXPECT_TRUE(returned);
  EXPECT_FALSE(MarloxThread::hasRenderThread());
  EXPECT_EQ(session().timerCount(), 0u);
  EXPECT_EQ(renderThreadsRunning(), 0);
}

TEST_F(RenderThread, EnablingTwiceStartsOneThreadAndOneTimerDisablingTwiceIsHarmless) {
  MarloxThread::setUseThread(true);
  MarloxThread::setUseThread(true);
  EXPECT_TRUE(MarloxThread::isEnabled());
  EXPECT_EQ(session().timerCount(), 1u);
  // The new thread carries its name only some time after it was started, so the count is awaited
  // before it is compared.
  ASSERT_TRUE(waitFor([] { return renderThreadsRunning() >= 1; }, false));
  EXPECT_EQ(renderThreadsRunning(), 1);

  MarloxThread::setUseThread(false);
  MarloxThread::setUseThread(false);
  EXPECT_FALSE(MarloxThread::isEnabled());
  EXPECT_FALSE(MarloxThread::hasRenderThread());
  EXPECT_EQ(session().timerCount(), 0u);
  EXPECT_EQ(renderThreadsRunning(), 0);

  // While disabled, posting queues and starts nothing.
  MarloxThread::postToRenderThread([] { return false; });
  MarloxThread::checkRenderThread();
  MarloxThread::runProcOnceAndWait([] {});
  EXPECT_FALSE(MarloxThread::hasRenderThread());
  // Only the posted item is left: the synchronous call ran at once and never entered the queue.
  EXPECT_EQ(MarloxThread::renderQueueSize(), 1u);
}

TEST_F(RenderThread, SynchronousCallsRunOnTheCallingThreadAsRenderCapable) {
  MarloxThread::setUseThread(true);
  EXPECT_FALSE(MarloxThread::isRenderThread());
  std::uint32_t ranOn = 0;
  bool capable = false;
  // Runs on the caller, here the main thread, which counts as a render thread only while the call
  // lasts.
  int value = MarloxThread::runOnceAndWait<int>([&] {
    ranOn = os::currentThreadId();
    capable = MarloxThread::isRenderThread();
    return 3;
  });
  EXPECT_EQ(value, 3);
  EXPECT_EQ(ranOn, MarloxThread::mainThreadId());
  EXPECT_TRUE(capable);
  EXPECT_FALSE(MarloxThread::isRenderThread());

  EXPECT_THROW(MarloxThread::runProcOnceAndWait([] { throw std::runtime_error("scene update failed"); }),
               std::runtime_error);
  // The temporary mark must come off when the callable throws as well.
  EXPECT_FALSE(MarloxThread::isRenderThread());

  auto handle = std::make_shared<int>(5);
  std::weak_ptr<int> watch = handle;
  // Empties the caller's handle too. It was the last owner, so the object is gone when the call
  // returns.
  MarloxThread::releaseOnRenderThread(handle);
  EXPECT_FALSE(handle);
  EXPECT_TRUE(watch.expired());

  // On the render thread the id stays in the set afterwards.
  std::atomic<bool> done{false}, stillCapable{false};
  MarloxThread::postToRenderThread([&] {
    // The render thread was in the set before this call, so the call must not take it out at the
    // end.
    MarloxThread::runProcOnceAndWait([] {});
    stillCapable = MarloxThread::isRenderThread();
    done = true;
    return false;
  });
  ASSERT_TRUE(waitFor([&] { return done.load(); }, false));
  EXPECT_TRUE(stillCapable);
}

TEST_F(RenderThread, WaitingWithoutAKnownMainThreadIsAnErrorNotAHang) {
  // The worker is not the main thread, and with none known nobody could ever serve its request; it
  // gets a std::logic_error instead of waiting.
  MarloxThread::reset();  // forgets the main thread
  std::string error;
  std::thread worker([&] {
    try {
      MarloxThread::runOnMainThread([] {});
    } catch (const std::logic_error& e) {
      error = e.what();
    }
  });
  // The join also makes the plain error string readable here.
  worker.join();
  EXPECT_NE(error.find("main thread"), std::string::npos);
  // The refused request leaves no entry behind for a later drain to run.
  EXPECT_EQ(MarloxThread::mainThreadQueueSize(), 0u);
}

}  // namespace
