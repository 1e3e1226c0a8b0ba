#include "render/MarloxIpr.h"

#include <chrono>
#include <exception>
#include <thread>

#include <maya/MGlobal.h>

#include "render/RenderProgressBars.h"
#include "shell/MarloxThread.h"
#include "shell/RenderSettings.h"

using Galvor::MarloxThread;

namespace {

// How long a step that has nothing to do sleeps: the render thread then
// costs next to nothing, and an edit is seen within this time.
constexpr std::chrono::milliseconds kIdleStep(5);

// Holds a host mutex for its lifetime. On the main thread the wait serves
// the main-thread queue: the holder may be a render step that waits for the
// main thread.
class Hold {
 public:
  explicit Hold(MMutexLock& lock) : lock_(lock) {
    if (MarloxThread::isMainThread()) {
      while (!lock_.tryLock())
        if (MarloxThread::runMainThreadQueue() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    } else {
      lock_.lock();
    }
  }
  ~Hold() { lock_.unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  MMutexLock& lock_;
};

// Whether a render thread will still run the queued step.
bool renderThreadRuns() { return MarloxThread::isEnabled() && MarloxThread::hasRenderThread(); }

}  // namespace

MarloxIpr::MarloxIpr() = default;

MarloxIpr::~MarloxIpr() {
  try {
    stop();
  } catch (...) {
    error_.reportException(std::current_exception(), false);
  }
  alive_->store(false);
  // The renderer objects are released on a render-capable thread; the
  // clearing itself runs on the main thread (this one).
  try {
    MarloxThread::runProcOnceAndWait([this] { context_.cleanScene(); });
  } catch (...) {
    error_.reportException(std::current_exception(), false);
  }
}

void MarloxIpr::setCamera(const MDagPath& camera) {
  camera_ = camera;
  MRenderView::setCurrentCamera(camera_);
}

void MarloxIpr::setResolution(std::uint32_t width, std::uint32_t height) {
  width_ = width;
  height_ = height;
}

RenderRegion MarloxIpr::region() const {
  std::lock_guard<std::mutex> guard(regionMutex_);
  return region_;
}

void MarloxIpr::updateRegion() {
  {
    std::lock_guard<std::mutex> guard(regionMutex_);
    unsigned int left = 0, right = 0, bottom = 0, top = 0;
    // With nothing marked and nothing rendered yet the view has no region:
    // the whole image then.
    const bool known = static_cast<bool>(MRenderView::getRenderRegion(left, right, bottom, top));
    region_.left = left;
    region_.right = right;
    region_.bottom = bottom;
    region_.top = top;
    const std::uint32_t regionWidth = region_.right - region_.left + 1;
    const std::uint32_t regionHeight = region_.top - region_.bottom + 1;
    // A region that leaves the image (the view still showing a larger
    // image) is not one this render can show: the whole image then.
    const bool inside = region_.left <= region_.right && region_.bottom <= region_.top && region_.right < width_ &&
                        region_.top < height_;
    useRegion_ = known && inside && regionWidth != 0 && regionHeight != 0 &&
                 !(regionWidth == width_ && regionHeight == height_);
    if (!useRegion_) region_ = width_ > 0 && height_ > 0 ? RenderRegion::whole(width_, height_) : RenderRegion{};
    const std::size_t count =
        width_ > 0 && height_ > 0 ? static_cast<std::size_t>(region_.width()) * region_.height() : 0;
    pixels_.assign(count, RV_PIXEL{0, 0, 0, 0});
  }
  if (!running_.load()) return;
  // The pass in progress ends first: the context's region is the pass's.
  MarloxThread::runProcOnceAndWait([this] {
    Hold hold(renderLock_);
    context_.setUseRegion(useRegion_);
    if (useRegion_) context_.setRegion(region_);
    context_.markSceneChanged();
  });
  if (running_.load()) restartRenderView();
}

bool MarloxIpr::start() {
  bool showWarning = false;
  if (!MarloxThread::runOnceAndWait<bool>([&] { return startBody(showWarning); })) return false;
  if (showWarning) showShaderCacheWarning(shaderCacheWarningShown_);
  restartRenderView();
  updatePending_.store(false);
  running_.store(true);
  std::shared_ptr<std::atomic<bool>> alive = alive_;
  MarloxThread::postToRenderThread([this, alive] { return alive->load() && runRenderStep(); });
  return true;
}

bool MarloxIpr::startBody(bool& showWarning) {
  if (running_.load()) stop();
  if (width_ == 0 || height_ == 0) return false;
  // The colour, and of the outputs that the colour's composite reads, those
  // the render settings make active.
  context_.setAovEnabled(MarloxAOVs::kColor, true);
  RenderSettings settings;
  readRenderSettings(settings);
  for (int id : {MarloxAOVs::kOpacity, MarloxAOVs::kBackground, MarloxAOVs::kShadowCatcher})
    if (settings.aovs.aov(static_cast<std::size_t>(id)).active) context_.setAovEnabled(id, true);
  context_.setPreview(true);
  if (!context_.buildScene(false, false, false)) return false;  // reported
  refreshRequested_.store(true);
  context_.setResolution(width_, height_, true, 0);
  context_.setCamera(camera_, true);
  context_.resetRenderClock();
  context_.setUseRegion(useRegion_);
  if (context_.isFirstPassWithEmptyShaderCache()) showWarning = true;
  if (useRegion_) context_.setRegion(region_);
  return true;
}

void MarloxIpr::restartRenderView() {
  if (renderViewStarted_) {
    MRenderView::endRender();
    renderViewStarted_ = false;
  }
  startRenderViewRender(width_, height_, useRegion_ ? &region_ : nullptr, true);
  renderViewStarted_ = true;
  paused_.store(false);
  context_.setState(MarloxContext::StateRendering);
  refreshRequested_.store(true);
}

bool MarloxIpr::stop() {
  // The next step sees the stopped state and leaves the queue. An IPR that
  // no longer runs (a failed step) still ends its Render View render.
  if (running_.load()) context_.setState(MarloxContext::StateStopped);
  if (renderViewStarted_) {
    MRenderView::endRender();
    renderViewStarted_ = false;
  }
  if (!running_.load()) return true;
  // A step waiting for the main thread (a scene update's host work) is
  // served meanwhile, so the wait always ends.
  MarloxThread::waitWhileServingMainThread([this] { return !running_.load() || !renderThreadRuns(); });
  // No render thread runs the step any more (the plug-in is going): the
  // step stays queued but will not touch this object.
  if (running_.load()) {
    alive_->store(false);
    running_.store(false);
  }
  return true;
}

bool MarloxIpr::setPaused(bool paused) {
  if (paused) {
    context_.setState(MarloxContext::StatePaused);
  } else {
    context_.setState(MarloxContext::StateRendering);
    refreshRequested_.store(true);
  }
  paused_.store(paused);
  return true;
}

bool MarloxIpr::runRenderStep() {
  bool result = false;
  try {
    result = renderStep();
  } catch (...) {
    error_.reportException(std::current_exception(), true);
    errorSeen_.store(true);
    result = false;
    // The queued update meets the error and deletes the IPR; the pixels of
    // the last good pass stay shown.
    try {
      requestRenderViewUpdate();
    } catch (...) {
    }
  }
  running_.store(result);
  return result;
}

bool MarloxIpr::renderStep() {
  MarloxThread::checkRenderThread();
  const MarloxContext::State state = context_.state();
  if (state == MarloxContext::StateStopped) return false;
  if (state != MarloxContext::StateRendering) {
    // Paused or updating: the IPR idles.
    std::this_thread::sleep_for(kIdleStep);
    return true;
  }
  // Pending edits are applied when an update, a restart or a resume asked
  // for it, and also when no scene update has happened since the last
  // image was shown: an edit made during a pass reaches the next pass,
  // while a burst of edits costs at most one scene update per image shown.
  // The request is taken before the refresh: one made meanwhile stays for
  // the next step.
  const bool asked = refreshRequested_.exchange(false);
  if (asked || !refreshedSinceShown_.load()) refreshScene();
  if (context_.state() != MarloxContext::StateRendering) return true;

  // A scene update that changed something clears the buffers with the next
  // pass: that pass is always rendered. An update that changed nothing the
  // passes see (tone mapping) only needs its post effects re-read.
  const bool restart = context_.needsClearBuffers();
  const bool updated = context_.exchangeUpdatedFlag(true);
  if (restart || context_.shouldContinueRendering()) {
    renderAndCopy(true);
  } else if (updated) {
    renderAndCopy(false);
  } else {
    // The accumulation is complete: edits are still looked for on every
    // step, so that one renders again at once.
    std::this_thread::sleep_for(kIdleStep);
  }
  return true;
}

void MarloxIpr::renderAndCopy(bool pass) {
  Hold render(renderLock_);
  try {
    if (pass) {
      context_.render(false);
      passesRendered_.fetch_add(1);
    }
    Hold pixels(pixelLock_);
    copyPixels();
  } catch (...) {
    requestRenderViewUpdate();
    throw;
  }
  requestRenderViewUpdate();
}

void MarloxIpr::refreshScene() {
  if (!context_.needsUpdate()) return;
  // A stop ends the update early; what it left is not needed any more.
  MarloxThread::runProcOnceAndWait([this] {
    Hold hold(renderLock_);
    const std::uint64_t passes = passesRendered_.load();
    if (context_.updateScene(false, [this] { return context_.state() == MarloxContext::StateStopped; })) {
      passesBeforeLastUpdate_.store(passes);
      sceneUpdates_.fetch_add(1);
      refreshedSinceShown_.store(true);
    }
  });
}

void MarloxIpr::copyPixels() {
  std::lock_guard<std::mutex> guard(regionMutex_);
  // The region is changing: its new size arrives with the next pass.
  if (pixels_.size() != static_cast<std::size_t>(region_.width()) * region_.height() || pixels_.empty()) return;
  static_assert(sizeof(RV_PIXEL) == 4 * sizeof(float), "a Render View pixel is four floats");
  context_.readFrameBuffer(reinterpret_cast<float*>(pixels_.data()), MarloxAOVs::kColor,
                           static_cast<int>(context_.width()), static_cast<int>(context_.height()), region_, true,
                           false, true);
  copiedPassCount_.store(context_.passCount());
}

void MarloxIpr::requestRenderViewUpdate() {
  if (updatePending_.exchange(true)) return;
  MGlobal::executeCommandOnIdle(kUpdateCommand, false);
}

void MarloxIpr::updateRenderView() {
  updatePending_.store(false);
  if (context_.state() != MarloxContext::StateRendering) return;
  {
    Hold hold(pixelLock_);
    if (!pixels_.empty()) {
      // A closed Render View refuses the pixels; the IPR goes on.
      MRenderView::updatePixels(region_.left, region_.right, region_.bottom, region_.top, pixels_.data(), true);
      MRenderView::refresh(region_.left, region_.right, region_.bottom, region_.top);
    }
  }
  if (shaderCacheWarningShown_) closeShaderCacheWarning(shaderCacheWarningShown_);
  refreshedSinceShown_.store(false);
  refreshRequested_.store(true);
}
