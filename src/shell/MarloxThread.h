#pragma once
// The render thread and the two work queues.
//
// One render thread runs the steps that render loops post (production, IPR,
// viewport, swatches, material viewer); each step is called again every
// cycle until it reports that it is finished. Code off the main thread gets
// host work done through the main-thread queue, which the host's 0.01 s
// timer drains, and so does every main-thread waiter. Synchronous
// render-thread calls run on the calling thread. One mutex guards both
// queues and is never held while an item runs.
//
// All members are static: there is one render thread per loaded plug-in.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <maya/MTypes.h>

namespace Galvor {

class MarloxThread {
 public:
  // A work item of either queue. Items are made with make_shared and held
  // only through shared references.
  class QueueItemBase {
   public:
    virtual ~QueueItemBase() = default;
    // Performs the item's work once; never lets an exception escape.
    virtual void run() = 0;
    bool isDone() const { return done_.load(); }

   protected:
    void setDone() { done_.store(true); }
    // Stores the exception being handled; a promise already satisfied
    // keeps its value (nothing waits for the exception then).
    template <typename Promise>
    static void storeException(Promise& promise) {
      try {
        promise.set_exception(std::current_exception());
      } catch (...) {
      }
    }

   private:
    friend class MarloxThread;
    std::atomic<bool> done_{false};
    // Set while a drain runs the item, so that a drain nested inside it
    // (a waiter inside an item) does not run it again.
    std::atomic<bool> running_{false};
  };

  // A one-shot item producing a T: run calls the function, sets done, then
  // stores the result (or the exception thrown) in the promise.
  template <typename T>
  class RunOnceQueueItem : public QueueItemBase {
   public:
    explicit RunOnceQueueItem(std::function<T()> fn) : future_(promise_.get_future()), fn_(std::move(fn)) {}
    void run() override {
      try {
        T value = fn_();
        setDone();
        promise_.set_value(std::move(value));
      } catch (...) {
        storeException(promise_);
        setDone();
      }
    }
    std::future<T>& future() { return future_; }

   private:
    std::promise<T> promise_;  // before the future taken from it
    std::future<T> future_;
    std::function<T()> fn_;
  };

  // The same for a function returning nothing.
  class RunOnceProcQueueItem : public QueueItemBase {
   public:
    explicit RunOnceProcQueueItem(std::function<void()> fn);
    void run() override;
    std::future<void>& future() { return future_; }

   private:
    std::promise<void> promise_;  // before the future taken from it
    std::future<void> future_;
    std::function<void()> fn_;
  };

  // True on the recorded main thread.
  static bool isMainThread();
  // Records the calling thread as the host's main thread.
  static void setMainThread();
  static std::uint32_t mainThreadId();

  // True on the render thread and on every thread while it is inside a
  // synchronous render-thread call.
  static bool isRenderThread();

  // Enables (starts the render thread and installs the 0.01 s main-thread
  // timer) or disables (removes the timer, then joins the render thread
  // after its current cycle). Disabling on the main thread serves the
  // main-thread queue while it waits, so a render step blocked on a
  // main-thread request cannot hold the join up. Repeating a call changes
  // nothing further. Call it on the main thread.
  static void setUseThread(bool enable);
  static bool isEnabled() { return enabled_.load(); }
  // True while a render thread object exists (started and not yet joined).
  static bool hasRenderThread();

  // Starts the render thread when it is enabled and not running.
  static void checkRenderThread();

  // Posts a repeating step: called once per cycle of its queue until it
  // returns false (or throws; the exception is dropped).
  static void postToRenderThread(std::function<bool()> step);
  static void postToMainThread(std::function<bool()> step);

  // Runs fn on the main thread and returns its result: at once when called
  // there, otherwise through the main-thread queue, blocking until it ran.
  // An exception of fn is rethrown here. Throws std::logic_error off the
  // main thread when no main thread has been recorded. Use runOnMainThread<T>(fn) or let
  // the result type be deduced from fn.
  template <typename T, typename Fn>
  static T runOnMainThread(Fn&& fn);
  template <typename Fn>
  static auto runOnMainThread(Fn&& fn) -> std::invoke_result_t<Fn&>;

  // The synchronous render-thread call: runs fn on the calling thread,
  // which counts as render-capable while it runs; starts the render thread
  // first when it is enabled and not running.
  template <typename T, typename Fn>
  static T runOnceAndWait(Fn&& fn);
  template <typename Fn>
  static auto runOnceAndWait(Fn&& fn) -> std::invoke_result_t<Fn&>;
  static void runProcOnceAndWait(const std::function<void()>& fn);

  // Drops a reference inside a render-thread call, so that the last release
  // of a renderer handle happens on a render-capable thread.
  template <typename Ref>
  static void releaseOnRenderThread(Ref& reference) {
    runProcOnceAndWait([&reference] { reference.reset(); });
  }

  // Runs one cycle of the main-thread queue on the calling thread; returns
  // the number of items it ran.
  static std::size_t runMainThreadQueue();

  // Waits on the calling thread until finished() is true. On the main
  // thread the main-thread queue is served between checks; elsewhere the
  // thread sleeps. Checks every 10 ms at the latest.
  static void waitWhileServingMainThread(const std::function<bool()>& finished);

  // The host's timer callback: serves the main-thread queue when called on
  // the main thread.
  static void onMainThreadTimer(float elapsedTime, float lastTime, void* clientData);

  // Adds the calling thread to the render-capable set; true when it was not
  // there yet. unmarkRenderThread(true) removes it again.
  static bool markRenderThread();
  static void unmarkRenderThread(bool added);

  // Names a thread for debuggers and system tools.
  static void setThreadName(std::uint32_t threadId, const char* name);

  // Tests: disables and joins, empties both queues, forgets the main
  // thread, and leaves the enabled flag set as at load.
  static void reset();
  static std::size_t renderQueueSize();
  static std::size_t mainThreadQueueSize();

 private:
  template <typename T>
  static T waitForMainThread(std::function<T()> fn);
  static void appendToMainThreadQueue(std::shared_ptr<QueueItemBase> item);
  static void startRenderThread();
  static void renderThreadMain();

  static std::atomic<bool> enabled_;
};

// ----------------------------------------------------------------------------

template <typename T>
T MarloxThread::waitForMainThread(std::function<T()> fn) {
  // With no main thread recorded nobody would ever serve the request.
  if (mainThreadId() == 0) throw std::logic_error("runOnMainThread: the main thread is not known");
  if constexpr (std::is_void_v<T>) {
    auto item = std::make_shared<RunOnceProcQueueItem>(std::move(fn));
    std::future<void>& result = item->future();
    appendToMainThreadQueue(item);
    result.get();
  } else {
    auto item = std::make_shared<RunOnceQueueItem<T>>(std::move(fn));
    std::future<T>& result = item->future();
    appendToMainThreadQueue(item);
    return result.get();
  }
}

template <typename T, typename Fn>
T MarloxThread::runOnMainThread(Fn&& fn) {
  if (isMainThread()) {
    if constexpr (std::is_void_v<T>) {
      fn();
      return;
    } else {
      return fn();
    }
  }
  return waitForMainThread<T>(std::function<T()>(std::forward<Fn>(fn)));
}

template <typename Fn>
auto MarloxThread::runOnMainThread(Fn&& fn) -> std::invoke_result_t<Fn&> {
  return runOnMainThread<std::invoke_result_t<Fn&>>(std::forward<Fn>(fn));
}

template <typename T, typename Fn>
T MarloxThread::runOnceAndWait(Fn&& fn) {
  checkRenderThread();
  struct Mark {
    bool added = markRenderThread();
    ~Mark() { unmarkRenderThread(added); }
  } mark;
  if constexpr (std::is_void_v<T>) {
    fn();
  } else {
    return fn();
  }
}

template <typename Fn>
auto MarloxThread::runOnceAndWait(Fn&& fn) -> std::invoke_result_t<Fn&> {
  return runOnceAndWait<std::invoke_result_t<Fn&>>(std::forward<Fn>(fn));
}

// The repeating item: run calls the function; the item is done when it
// returned false (then its promise is satisfied) or threw.
class QueueItem : public MarloxThread::QueueItemBase {
 public:
  explicit QueueItem(std::function<bool()> fn);
  void run() override;

 private:
  std::promise<void> promise_;  // before the future taken from it
  std::future<void> future_;
  std::function<bool()> fn_;
};

}  // namespace Galvor
