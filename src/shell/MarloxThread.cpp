#include "shell/MarloxThread.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <maya/MMessage.h>
#include <maya/MTimerMessage.h>

#include "shell/os/Thread.h"

namespace Galvor {

namespace {

using Queue = std::vector<std::shared_ptr<MarloxThread::QueueItemBase>>;

constexpr std::chrono::milliseconds kIdleSleep(10);
constexpr float kTimerPeriod = 0.01f;

// The two queues and their one mutex (a leaf lock: held only to copy,
// append to or rebuild a queue).
std::mutex queueMutex;
Queue renderQueue;
Queue mainThreadQueue;

std::mutex renderCapableMutex;
std::set<std::uint32_t> renderCapableThreads;

std::atomic<std::uint32_t> mainThread{0};

// The render thread and the timer; changed only under threadMutex, which is
// never taken while queueMutex is held.
std::mutex threadMutex;
std::unique_ptr<std::thread> renderThread;
// Set by the render thread as its last action, so that a joining main
// thread knows when to stop serving its queue.
std::shared_ptr<std::atomic<bool>> renderThreadFinished;
std::atomic<MCallbackId> timerCallbackId{0};

Queue snapshot(const Queue& queue) {
  std::lock_guard<std::mutex> lock(queueMutex);
  return queue;
}

void dropFinished(Queue& queue) {
  std::lock_guard<std::mutex> lock(queueMutex);
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [](const std::shared_ptr<MarloxThread::QueueItemBase>& item) {
                               return item->isDone();
                             }),
              queue.end());
}

}  // namespace

std::atomic<bool> MarloxThread::enabled_{true};

namespace {

// Destroyed first among this file's statics when the library unloads: a
// render thread still present then would end the process (a joinable
// std::thread being destroyed), so it is stopped and joined here instead.
struct UnloadGuard {
  ~UnloadGuard() {
    if (MarloxThread::hasRenderThread() || timerCallbackId.load() != 0) MarloxThread::setUseThread(false);
  }
} unloadGuard;

}  // namespace

// --- items ------------------------------------------------------------------

MarloxThread::RunOnceProcQueueItem::RunOnceProcQueueItem(std::function<void()> fn)
    : future_(promise_.get_future()), fn_(std::move(fn)) {}

void MarloxThread::RunOnceProcQueueItem::run() {
  try {
    fn_();
    setDone();
    promise_.set_value();
  } catch (...) {
    storeException(promise_);
    setDone();
  }
}

QueueItem::QueueItem(std::function<bool()> fn) : future_(promise_.get_future()), fn_(std::move(fn)) {}

void QueueItem::run() {
  try {
    if (!fn_()) {
      setDone();
      promise_.set_value();
    }
  } catch (...) {
    storeException(promise_);
    setDone();
  }
}

// --- threads ----------------------------------------------------------------

bool MarloxThread::isMainThread() {
  std::uint32_t id = mainThread.load();
  return id != 0 && id == os::currentThreadId();
}

void MarloxThread::setMainThread() { mainThread.store(os::currentThreadId()); }

std::uint32_t MarloxThread::mainThreadId() { return mainThread.load(); }

bool MarloxThread::isRenderThread() {
  std::lock_guard<std::mutex> lock(renderCapableMutex);
  return renderCapableThreads.count(os::currentThreadId()) != 0;
}

bool MarloxThread::markRenderThread() {
  std::lock_guard<std::mutex> lock(renderCapableMutex);
  return renderCapableThreads.insert(os::currentThreadId()).second;
}

void MarloxThread::unmarkRenderThread(bool added) {
  if (!added) return;
  std::lock_guard<std::mutex> lock(renderCapableMutex);
  renderCapableThreads.erase(os::currentThreadId());
}

void MarloxThread::setThreadName(std::uint32_t threadId, const char* name) {
  // Naming is a courtesy to debuggers: a refusal changes nothing.
  os::setThreadName(threadId, name ? name : "");
}

void MarloxThread::startRenderThread() {
  std::lock_guard<std::mutex> lock(threadMutex);
  if (!enabled_.load()) return;
  if (renderThread) {
    // A thread that left its loop (disabled from inside a step, then
    // enabled again) is joined and replaced.
    if (!renderThreadFinished->load() || renderThread->get_id() == std::this_thread::get_id()) return;
    renderThread->join();
    renderThread.reset();
  }
  auto finished = std::make_shared<std::atomic<bool>>(false);
  renderThreadFinished = finished;
  renderThread = std::make_unique<std::thread>([finished] {
    renderThreadMain();
    finished->store(true);
  });
}

bool MarloxThread::hasRenderThread() {
  std::lock_guard<std::mutex> lock(threadMutex);
  return renderThread != nullptr;
}

void MarloxThread::checkRenderThread() {
  if (enabled_.load()) startRenderThread();
}

void MarloxThread::renderThreadMain() {
  setThreadName(os::currentThreadId(), "* MarloxThread *");
  bool added = markRenderThread();
  while (enabled_.load()) {
    Queue items = snapshot(renderQueue);
    if (items.empty()) {
      std::this_thread::sleep_until(std::chrono::steady_clock::now() + kIdleSleep);
      continue;
    }
    for (const auto& item : items) {
      if (!item->isDone()) item->run();
      std::this_thread::yield();
    }
    dropFinished(renderQueue);
    std::this_thread::yield();
  }
  unmarkRenderThread(added);
}

void MarloxThread::setUseThread(bool enable) {
  enabled_.store(enable);
  if (enable) {
    startRenderThread();
    std::lock_guard<std::mutex> lock(threadMutex);
    if (timerCallbackId.load() == 0)
      timerCallbackId.store(MTimerMessage::addTimerCallback(kTimerPeriod, &MarloxThread::onMainThreadTimer));
    return;
  }

  std::unique_ptr<std::thread> thread;
  std::shared_ptr<std::atomic<bool>> finished;
  {
    std::lock_guard<std::mutex> lock(threadMutex);
    MCallbackId timer = timerCallbackId.exchange(0);
    if (timer != 0) MMessage::removeCallback(timer);
    if (renderThread && renderThread->get_id() == std::this_thread::get_id()) {
      // Asked from inside a render step: the thread ends after this cycle
      // and the next disable on the main thread joins it.
      return;
    }
    thread = std::move(renderThread);
    finished = std::move(renderThreadFinished);
  }
  if (!thread) return;
  // A render step may be blocked on a main-thread request: serve the queue
  // until the thread has left its loop.
  if (isMainThread()) waitWhileServingMainThread([&finished] { return finished->load(); });
  if (thread->joinable()) thread->join();
}

// --- queues -----------------------------------------------------------------

void MarloxThread::postToRenderThread(std::function<bool()> step) {
  checkRenderThread();
  auto item = std::make_shared<QueueItem>(std::move(step));
  std::lock_guard<std::mutex> lock(queueMutex);
  renderQueue.push_back(std::move(item));
}

void MarloxThread::postToMainThread(std::function<bool()> step) {
  checkRenderThread();
  appendToMainThreadQueue(std::make_shared<QueueItem>(std::move(step)));
}

void MarloxThread::appendToMainThreadQueue(std::shared_ptr<QueueItemBase> item) {
  std::lock_guard<std::mutex> lock(queueMutex);
  mainThreadQueue.push_back(std::move(item));
}

void MarloxThread::runProcOnceAndWait(const std::function<void()>& fn) { runOnceAndWait<void>(fn); }

std::size_t MarloxThread::runMainThreadQueue() {
  Queue items = snapshot(mainThreadQueue);
  if (items.empty()) return 0;
  std::size_t ran = 0;
  for (const auto& item : items) {
    // Skip items that finished or are running further up this thread's
    // stack (a drain nested in an item).
    if (item->isDone() || item->running_.exchange(true)) continue;
    item->run();
    item->running_.store(false);
    ++ran;
  }
  dropFinished(mainThreadQueue);
  return ran;
}

void MarloxThread::waitWhileServingMainThread(const std::function<bool()>& finished) {
  const bool serve = isMainThread();
  while (!finished()) {
    if (serve && runMainThreadQueue() > 0) continue;
    std::this_thread::sleep_for(serve ? std::chrono::milliseconds(1) : kIdleSleep);
  }
}

void MarloxThread::onMainThreadTimer(float, float, void*) {
  if (isMainThread()) runMainThreadQueue();
}

// --- tests ------------------------------------------------------------------

void MarloxThread::reset() {
  setUseThread(false);
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    renderQueue.clear();
    mainThreadQueue.clear();
  }
  {
    std::lock_guard<std::mutex> lock(renderCapableMutex);
    renderCapableThreads.clear();
  }
  mainThread.store(0);
  enabled_.store(true);
}

std::size_t MarloxThread::renderQueueSize() {
  std::lock_guard<std::mutex> lock(queueMutex);
  return renderQueue.size();
}

std::size_t MarloxThread::mainThreadQueueSize() {
  std::lock_guard<std::mutex> lock(queueMutex);
  return mainThreadQueue.size();
}

}  // namespace Galvor
