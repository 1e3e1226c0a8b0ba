/*
 * Runs one render as a chain of queue items: start builds the context on the render thread, then
 * posts a progress poll to the main thread and a step to the render thread. Each step that finds
 * the context rendering does one pass, publishes its progress and sends the pixels to the Render
 * View, and asks to be called again. A cancel, a met criterion or an exception leads through stop
 * or endAfterFailure to finish, which tears the context down. Four flags tie this together:
 * active_ says the render still has an end to come, cancelled_ asks for it, stopping_ lets it run
 * once, and alive_ guards the queued items against a deleted object.
 */
#include "render/MarloxProduction.h"

#include <chrono>
#include <exception>
#include <thread>

#include <maya/MRenderUtil.h>
#include <maya/MRenderView.h>

#include "shell/MarloxThread.h"

using Galvor::MarloxThread;

namespace {

// Holds a host mutex for its lifetime.
class Hold {
 public:
  explicit Hold(MMutexLock& lock) : lock_(lock) { lock_.lock(); }
  ~Hold() { lock_.unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  MMutexLock& lock_;
};

}  // namespace

MarloxProduction::MarloxProduction() = default;

MarloxProduction::~MarloxProduction() {
  if (active_.load()) {
    cancelled_.store(true);
    if (MarloxThread::hasRenderThread()) {
      // The step sees the cancel and ends the render; its main-thread work
      // runs here meanwhile.
      MarloxThread::waitWhileServingMainThread([this] { return !active_.load(); });
    } else {
      // Nothing runs the step any more: the render ends here.
      stop();
      active_.store(false);
    }
  }
  // The queued items hold their own reference to this flag and test it before touching a member,
  // so they can still read it once the object is gone.
  alive_->store(false);
  progressBars_.reset();
  if (context_) teardown();
}

void MarloxProduction::setCamera(const MDagPath& camera) {
  camera_ = camera;
  MRenderView::setCurrentCamera(camera_);
}

void MarloxProduction::setResolution(std::uint32_t width, std::uint32_t height) {
  width_ = width;
  height_ = height;
}

void MarloxProduction::setRegion(const RenderRegion& region) { region_ = region; }

void MarloxProduction::setCompletionCallback(CompletionCallback callback) { onDone_ = std::move(callback); }

void MarloxProduction::updateRegion() {
  // Both edges belong to the region: left 0 and right 639 make 640 columns. A right edge one below
  // the left makes 0, which counts as no region.
  const std::uint32_t regionWidth = region_.right - region_.left + 1;
  const std::uint32_t regionHeight = region_.top - region_.bottom + 1;
  useRegion_ = regionWidth != 0 && regionHeight != 0 && !(regionWidth == width_ && regionHeight == height_);
  if (!useRegion_ && width_ > 0 && height_ > 0) region_ = RenderRegion::whole(width_, height_);
  if (!active_.load()) return;
  // The change runs on the render thread, between two steps, so no pass sees a region that is half
  // set.
  MarloxThread::runProcOnceAndWait([this] {
    Hold hold(contextLock_);
    if (!context_) return;
    context_->setUseRegion(useRegion_);
    if (useRegion_) context_->setRegion(region_);
    context_->markSceneChanged();
  });
  // Asked again, because the render may have ended while this call waited for the render thread.
  if (active_.load()) restartRenderView();
}

// Runs on the render thread and needs aovs_ set by start. A false answer or an exception may leave
// a context behind; start tears it down.
bool MarloxProduction::startBody(bool& showWarning) {
  {
    Hold hold(contextLock_);
    context_ = std::make_unique<MarloxContext>();
  }
  aovs_->enableInContext(*context_);
  if (active_.load()) stop();
  if (width_ == 0 || height_ == 0) return false;
  // The scene of the moment the render starts: edits are not followed.
  context_->setCallbacksDisabled(true);
  if (!context_->buildScene(false, false, false)) return false;  // reported
  rebuildRequested_.store(true);
  context_->setResolution(width_, height_, true, 0);
  context_->setCamera(camera_, true);
  context_->resetRenderClock();
  context_->setUseRegion(useRegion_);
  if (context_->isFirstPassWithEmptyShaderCache()) showWarning = true;
  if (useRegion_) context_->setRegion(region_);
  return true;
}

bool MarloxProduction::start() {
  MRenderUtil::getCommonRenderSettings(commonSettings_);
  readRenderSettings(renderSettings_);
  const MString stampText = renderSettings_.useRenderStamp ? renderSettings_.renderStampText : MString();
  // Points into the renderSettings_ member, so the outputs live as long as this object and nothing
  // here frees them.
  aovs_ = &renderSettings_.aovs;
  stopping_.store(false);
  cancelled_.store(false);
  progress_.store(0);

  bool started = false;
  bool showWarning = false;
  try {
    started = MarloxThread::runOnceAndWait<bool>([&] { return startBody(showWarning); });
  } catch (...) {
    error_.reportException(std::current_exception(), true);
    started = false;
  }
  // Called even when startBody failed, so that the endRender at the bottom has a render to end.
  startRenderViewRender(width_, height_, useRegion_ ? &region_ : nullptr, false);

  if (started) {
    try {
      progressBars_ = std::make_unique<RenderProgressBars>(context_->isUnlimited());
      std::shared_ptr<std::atomic<bool>> alive = alive_;
      MarloxThread::postToMainThread([this, alive] { return alive->load() && pollProgress(); });
      aovs_->setRenderStampText(stampText);
      aovs_->setRegion(region_, static_cast<int>(width_), static_cast<int>(height_));
      aovs_->allocatePixels();
      displayedAov_ = &aovs_->renderViewAOV();
      if (showWarning) showShaderCacheWarning(shaderCacheWarningShown_);
      restartRenderView();
      // Set before the step is posted: the step writes its own result into active_, and a step
      // that ended at once would otherwise have its false overwritten here.
      active_.store(true);
      MarloxThread::postToRenderThread([this, alive] { return alive->load() && runRenderStep(); });
      return true;
    } catch (...) {
      error_.reportException(std::current_exception(), true);
      active_.store(false);
    }
  }
  // A start that failed leaves nothing running: the windows close, the
  // context goes and the Render View render ends again.
  progressBars_.reset();
  if (shaderCacheWarningShown_) closeShaderCacheWarning(shaderCacheWarningShown_);
  if (context_) teardown();
  MRenderView::endRender();
  return false;
}

void MarloxProduction::restartRenderView() {
  renderViewStarted_ = false;
  startRenderViewRender(width_, height_, useRegion_ ? &region_ : nullptr, true);
  renderViewStarted_ = true;
  cancelled_.store(false);
  if (context_) context_->setState(MarloxContext::StateRendering);
  rebuildRequested_.store(true);
}

bool MarloxProduction::pollProgress() {
  if (!active_.load()) return false;
  {
    Hold hold(contextLock_);
    if (progressBars_ && context_) {
      progressBars_->setProgress(progress_.load());
      // Only the user's cancel is taken here: a cancel made elsewhere (the
      // render going away) stays.
      if (progressBars_->isCancelled()) cancelled_.store(true);
      if (cancelled_.load()) progressBars_.reset();  // the window closes
    }
  }
  return !cancelled_.load();
}

bool MarloxProduction::runRenderStep() {
  bool result = false;
  try {
    result = renderStep();
  } catch (...) {
    error_.reportException(std::current_exception(), true);
    result = false;
    endAfterFailure();
  }
  // Written only after the step, and with it the whole end of the render, has run. Whoever waits
  // for active_ to fall thus finds the callback called and the context gone; stop also needs it
  // still true to do its work.
  active_.store(result);
  return result;
}

// True asks the queue to call again, false ends the repetition. A context that is neither stopped
// nor rendering is left alone and looked at again on the next call.
bool MarloxProduction::renderStep() {
  MarloxThread::checkRenderThread();
  if (!context_) return false;
  const MarloxContext::State state = context_->state();
  if (state == MarloxContext::StateStopped) return false;
  if (state != MarloxContext::StateRendering) return true;
  if (rebuildRequested_.load()) {
    rebuildScene();
    rebuildRequested_.store(false);
  }
  // Tested after the rebuild, since a cancel can break off the scene update and no pass should
  // follow that.
  if (cancelled_.load() || !context_->shouldContinueRendering()) {
    stop();
    return false;
  }
  // Taken only past the stop above, because the end leads to teardown, which takes this same lock.
  Hold hold(renderLock_);
  context_->render(false);
  context_->updateProgress();
  progress_.store(context_->progress());
  displayedAov_->readFrameBuffer(*context_, true);
  // The pixels were read on this thread; only the hand-over to the Render View and the closing of
  // the window go to the main thread.
  MarloxThread::runOnMainThread([this] {
    displayedAov_->sendToRenderView();
    if (shaderCacheWarningShown_) closeShaderCacheWarning(shaderCacheWarningShown_);
  });
  context_->setDisplayGamma(renderSettings_);
  aovs_->readFrameBuffers(*context_, false);
  return true;
}

void MarloxProduction::rebuildScene() {
  if (!context_->needsUpdate()) return;
  context_->updateScene(false, [this] { return cancelled_.load(); });
}

bool MarloxProduction::stop() {
  if (!active_.load()) return true;
  // The exchange hands false to the first caller only, so a second stop, or a failure during the
  // end, does not call the callback again.
  if (stopping_.exchange(true)) return true;  // the end runs once
  if (context_) context_->setState(MarloxContext::StateStopped);
  renderViewStarted_ = false;
  MarloxThread::runOnMainThread([this] { finish(true); });
  return true;
}

void MarloxProduction::endAfterFailure() {
  if (stopping_.exchange(true)) return;
  try {
    if (context_) context_->setState(MarloxContext::StateStopped);
    renderViewStarted_ = false;
    MarloxThread::runOnMainThread([this] { finish(false); });
  } catch (...) {
    // The main thread is gone (the host quits): nothing is left to end.
  }
}

// The callback and the teardown have a try block each, so an exception while the images are
// written still closes the windows and deletes the context.
void MarloxProduction::finish(bool rendered) {
  try {
    if (onDone_ && aovs_) onDone_(*aovs_, commonSettings_, rendered);
  } catch (...) {
    error_.reportException(std::current_exception(), true);
  }
  progressBars_.reset();
  if (shaderCacheWarningShown_) closeShaderCacheWarning(shaderCacheWarningShown_);
  try {
    if (context_) teardown();
  } catch (...) {
    error_.reportException(std::current_exception(), true);
  }
}

void MarloxProduction::teardown() {
  MarloxThread::runProcOnceAndWait([this] {
    Hold render(renderLock_);
    if (context_) context_->cleanScene();
    // Taken only for the deletion: the scene is cleaned under renderLock_ alone, and the progress
    // poll, which tests context_ under contextLock_, finds it whole or null.
    Hold context(contextLock_);
    context_.reset();
  });
}

void MarloxProduction::waitForCompletion() {
  while (active_.load()) {
    if (!MarloxThread::hasRenderThread()) {
      // No render thread will run the step: the render ends here.
      cancelled_.store(true);
      stop();
      active_.store(false);
      break;
    }
    // The step blocks on work it sends to the main thread, so a plain sleep here would leave both
    // threads waiting for each other.
    MarloxThread::runMainThreadQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
