#include "render/SwatchRenderContext.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <maya/MSpinLock.h>

#include "context/MarloxContext.h"
#include "context/MarloxMesh.h"
#include "shell/MarloxThread.h"

using Galvor::MarloxThread;

namespace {

// The shared record: the context, the lock serialising its use, the
// cleaned flag, whether a swatch scene stands, and the owner's token.
struct SwatchRenderState {
  MarloxContext context;
  MSpinLock lock;
  std::atomic<std::uint8_t> cleanedAtExit{0};
  bool built = false;
  std::atomic<std::uint64_t> owner{0};

  SwatchRenderState() { buildScene(); }
  // At process exit: the scene goes unless the exit hook cleaned it.
  ~SwatchRenderState() {
    if (built && !cleanedAtExit.load()) context.cleanScene();
  }
  SwatchRenderState(const SwatchRenderState&) = delete;
  SwatchRenderState& operator=(const SwatchRenderState&) = delete;

  void buildScene() {
    context.setCallbacksDisabled(true);
    built = context.buildSwatchScene();
  }
};

// Guards making and forgetting the record; never held while rendering.
std::mutex& recordMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<SwatchRenderState>& record() {
  static std::unique_ptr<SwatchRenderState> shared;
  return shared;
}

// The record, made (with its scene) on first use, its scene built again
// after a clean. The scene is built again on the main thread only: a
// render-thread item finds it gone and stops.
SwatchRenderState& state() {
  std::lock_guard<std::mutex> guard(recordMutex());
  std::unique_ptr<SwatchRenderState>& shared = record();
  if (!shared) {
    shared = std::make_unique<SwatchRenderState>();
  } else if (shared->cleanedAtExit.load() && MarloxThread::isMainThread()) {
    shared->buildScene();
    shared->cleanedAtExit.store(0);
  }
  return *shared;
}

// The record when it exists, as it is (no build).
SwatchRenderState* existingState() {
  std::lock_guard<std::mutex> guard(recordMutex());
  return record().get();
}

// Holds the spin lock; on the main thread the wait serves the main-thread
// queue, so that a render-thread holder waiting for the main thread goes on.
class SwatchLockGuard {
 public:
  explicit SwatchLockGuard(MSpinLock& lock) : lock_(lock) {
    if (!MarloxThread::isMainThread()) {
      lock_.lock();
      return;
    }
    while (!lock_.tryLock()) {
      if (MarloxThread::runMainThreadQueue() == 0) std::this_thread::yield();
    }
  }
  ~SwatchLockGuard() { lock_.unlock(); }
  SwatchLockGuard(const SwatchLockGuard&) = delete;
  SwatchLockGuard& operator=(const SwatchLockGuard&) = delete;

 private:
  MSpinLock& lock_;
};

}  // namespace

MarloxContext& swatchRenderContext() { return state().context; }

MSpinLock& swatchRenderLock() { return state().lock; }

std::uint8_t swatchSceneCleanedAtExit() {
  SwatchRenderState* s = existingState();
  return s ? s->cleanedAtExit.load() : 0;
}

void setSwatchSceneCleanedAtExit() {
  if (SwatchRenderState* s = existingState()) s->cleanedAtExit.store(1);
}

void cleanSwatchScene() {
  SwatchRenderState* s = existingState();
  if (!s || !s->built) return;
  SwatchLockGuard held(s->lock);
  s->context.cleanScene();
  s->built = false;
  s->owner.store(0);
}

std::uint64_t newSwatchToken() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

bool claimSwatchScene(std::uint64_t token) {
  SwatchRenderState& s = state();
  if (!s.lock.tryLock()) return false;
  std::uint64_t expected = 0;
  const bool owned = s.owner.compare_exchange_strong(expected, token) || expected == token;
  s.lock.unlock();
  return owned;
}

void releaseSwatchScene(std::uint64_t token) {
  SwatchRenderState* s = existingState();
  if (!s) return;
  std::uint64_t expected = token;
  s->owner.compare_exchange_strong(expected, 0);
}

bool swatchSceneBuilt() {
  SwatchRenderState* s = existingState();
  return s && s->built && !s->cleanedAtExit.load();
}

bool ownsSwatchScene(std::uint64_t token) {
  SwatchRenderState* s = existingState();
  return s && s->owner.load() == token;
}

void prepareSwatchScene(const MObject& node, int resolution) {
  SwatchRenderState& s = state();
  SwatchLockGuard held(s.lock);
  MarloxContext& context = s.context;
  context.setSwatchCompletion(node);
  context.resetRenderClock();
  // The node goes to the shader translation as it is: a plug-in material
  // gives its own shader, a utility or texture node a diffuse material of
  // its value.
  if (auto* mesh = dynamic_cast<MarloxMesh*>(context.findObject("mesh"))) {
    std::vector<MeshElement>& elements = mesh->getElements();
    if (!elements.empty() && elements.front().shape.isValid()) {
      MeshElement& element = elements.front();
      element.shader = context.getShader(node, false);
      element.volumeShader = context.getVolumeShader(node, false);
      element.shape.setShader(element.shader);
      element.shape.setVolumeShader(element.volumeShader);
    }
  }
  // Swatches are square: either side differing means a new size.
  const auto size = static_cast<std::uint32_t>(resolution);
  if (context.width() != size || context.height() != size) context.setResolution(size, size, false, 0);
}

std::vector<float> readSwatchPixels(int& width, int& height) {
  SwatchRenderState& s = state();
  SwatchLockGuard held(s.lock);
  width = static_cast<int>(s.context.width());
  height = static_cast<int>(s.context.height());
  return s.context.readColorPixels();
}

void resetSwatchRenderContext() {
  cleanSwatchScene();
  std::unique_ptr<SwatchRenderState> gone;
  {
    std::lock_guard<std::mutex> guard(recordMutex());
    gone.swap(record());
  }
  // The destructor cleans a scene that is still built.
  gone.reset();
}
