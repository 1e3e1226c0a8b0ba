/*
 * Keeps one panel's image going as a loop between the host's frames and a repeating render step.
 * Each frame enters at frameToTexture, which uploads the pixels of the last pass and then has
 * refresh run on the render thread to follow the panel's size, playback and scene. Refresh then
 * either makes sure the step is posted or, while playing with the animation cache on, draws the
 * frame itself through frameCache_. The step renders a pass, reads it back and schedules a
 * refresh, which brings the next frame. Locks are taken in one order: the context's state lock,
 * renderLock_, then pixelLock_. An exception is kept in error_, and refresh fails while it is
 * there.
 */
#include "render/MarloxViewport.h"

#include <chrono>
#include <thread>

#include <maya/MAnimControl.h>
#include <maya/MGlobal.h>
#include <maya/MViewport2Renderer.h>

#include "render/RenderProgressBars.h"
#include "render/ViewportPanelMenu.h"
#include "shell/MarloxThread.h"
#include "shell/MayaExiting.h"

using Galvor::MarloxThread;

namespace {

// Holds an MMutexLock for a scope.
class MutexHold {
 public:
  explicit MutexHold(MMutexLock& lock) : lock_(lock) { lock_.lock(); }
  ~MutexHold() { lock_.unlock(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  MMutexLock& lock_;
};

bool playingBack() { return MAnimControl::isPlaying() || MAnimControl::isScrubbing(); }

// The frame cache's byte bound from the option variable, in MiB.
std::uint64_t frameCacheLimit() {
  bool exists = false;
  const int mib = MGlobal::optionVarIntValue(MarloxViewport::kCacheLimitOptionVar, &exists);
  if (!exists || mib <= 0) return ViewportFrameCache::kDefaultMaxBytes;
  // Widened to 64 bits before the shift, so 4096 MiB gives 4294967296 bytes instead of overflowing
  // an int.
  return std::uint64_t(mib) << 20;
}

// The description of every viewport texture: width x height texels of four
// 32-bit floats.
void describeTexture(MHWRender::MTextureDescription& desc, int width, int height) {
  desc.setToDefault2DTexture();
  desc.fWidth = static_cast<unsigned>(width);
  desc.fHeight = static_cast<unsigned>(height);
  desc.fDepth = 1;
  // Four floats of 4 bytes are 16 bytes a texel: 1920 x 1080 makes 30720 bytes a row and 33177600
  // a slice.
  desc.fBytesPerRow = static_cast<unsigned>(width) * 16;
  desc.fBytesPerSlice = static_cast<unsigned>(width) * 16 * static_cast<unsigned>(height);
  desc.fMipmaps = 1;
  desc.fArraySlices = 1;
  desc.fFormat = MHWRender::kR32G32B32A32_FLOAT;
  desc.fTextureType = MHWRender::kImage2D;
  desc.fEnvMapType = MHWRender::kEnvNone;
}

MHWRender::MTextureManager* textureManager() {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  return renderer ? renderer->getTextureManager() : nullptr;
}

}  // namespace

MarloxViewport::MarloxViewport(const MString& panelName)
    : panelName_(panelName), frameCache_(frameCacheLimit()), ticket_(std::make_shared<StepTicket>()) {
  // Built on the render thread while the constructor waits. A failure is kept in initFailed_, and
  // the object exists all the same.
  initFailed_ = !MarloxThread::runOnceAndWait<bool>([this] { return initialize(); });
  M3dView::getM3dViewFromModelPanel(panelName_, view_);
  addPanelMenu();
}

MarloxViewport::~MarloxViewport() {
  // The step must have ended before the scene is cleaned, as it renders from the same context.
  stop();
  MarloxThread::runProcOnceAndWait([this] {
    context_.cleanScene();
    // At exit the host has torn Viewport 2.0 down, or is about to.
    if (!mayaExiting.load()) releaseTexture();
  });
}

// Scales the longer side down to kMaxSide and the other in proportion: a width of twice kMaxSide
// with a height of kMaxSide becomes kMaxSide by half of it. The division rounds down, so a very
// thin target can come out with a side of 0, which refresh tests for after this call.
void MarloxViewport::clampSize(std::uint32_t& width, std::uint32_t& height) {
  if (width > height && width > kMaxSide) {
    height = height * kMaxSide / width;
    width = kMaxSide;
  } else if (height > kMaxSide) {
    width = width * kMaxSide / height;
    height = kMaxSide;
  }
}

bool MarloxViewport::initialize() {
  try {
    texture_ = nullptr;
    textureDescription_.setToDefault2DTexture();
    textureDescription_.fFormat = MHWRender::kR32G32B32A32_FLOAT;
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    const bool openGL = renderer && renderer->drawAPIIsOpenGL();
    context_.setAovEnabled(0, true);
    context_.setPreview(true);
    return context_.buildScene(true, openGL, true);
  } catch (...) {
    error_.reportException(std::current_exception(), true);
    return false;
  }
}

// Follows the panel in a fixed order: playback criterion, size, scene, then the image. The size
// goes first because resize marks the scene changed, and the update after it picks that up.
MStatus MarloxViewport::refresh() {
  MarloxThread::checkRenderThread();
  if (error_.hadError()) return MS::kFailure;
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  if (!renderer) return MS::kFailure;
  unsigned int targetWidth = 0, targetHeight = 0;
  MStatus status = renderer->outputTargetSize(targetWidth, targetHeight);
  if (!status) return status;
  std::uint32_t w = targetWidth, h = targetHeight;
  clampSize(w, h);
  // A sliver of a panel: nothing to render (the panel keeps its image).
  if (w == 0 || h == 0) return MS::kSuccess;

  const bool playing = playingBack();
  // With GL interop the image stays in the context's own buffer and no floats are read back, so
  // there is nothing the frame cache could store.
  const bool useCache = playing && animationCache_.load() && !context_.isGlInterop();
  // A step that is posted but has not run yet counts: the cache path's
  // passes must not meet it.
  if (useCache && postedOrRunning_.load()) stop();
  // The criterion (one pass a frame while playing) is the step's to read:
  // it is set while no step runs, and a change of playback restarts the
  // step around it. Edits of the render settings reach it through the
  // scene update.
  if (!postedOrRunning_.load() || playing != criteriaPlaying_) {
    if (postedOrRunning_.load()) stop();
    context_.readCompletionCriteria(playing);
    criteriaPlaying_ = playing;
  }

  if (w != context_.width() || h != context_.height()) {
    status = resize(w, h);
    if (!status) return status;
  }
  status = updateScene();
  if (!status) return status;
  if (error_.hadError()) return MS::kFailure;
  if (useCache) return renderCachedFrame(static_cast<int>(w), static_cast<int>(h));
  if (!postedOrRunning_.load()) start();
  return MS::kSuccess;
}

MStatus MarloxViewport::frameToTexture() {
  // Done before refresh, so a frame shows the pass finished before it. The upload holds pixelLock_
  // to keep the step from writing into pixels_ meanwhile; under interop the pixels never pass
  // through here.
  if (!context_.isGlInterop() && newPixels_.load()) {
    MutexHold hold(pixelLock_);
    uploadTexture(pixels_.data(), static_cast<int>(context_.width()), static_cast<int>(context_.height()));
  }
  return MarloxThread::runOnceAndWait<MStatus>([this] { return refresh(); });
}

bool MarloxViewport::start() {
  if (postedOrRunning_.load()) stop();
  if (context_.width() == 0 || context_.height() == 0) return false;
  {
    MarloxContext::StateLock lock(&context_, "MarloxViewport::start");
    context_.setState(MarloxContext::StateRendering);
  }
  running_.store(false);
  failureCount_.store(0);
  // A new ticket for each posted step: the old one may be marked cancelled and still be held by an
  // item in the queue, and that mark must not stop the new step.
  std::shared_ptr<StepTicket> ticket = std::make_shared<StepTicket>();
  ticket_ = ticket;
  postedOrRunning_.store(true);
  MarloxThread::postToRenderThread([this, ticket] {
    std::lock_guard<std::mutex> hold(ticket->mutex);
    // Tested before any member is used, because an item left in the queue may run after stop, when
    // the viewport may already be deleted.
    if (ticket->cancelled) return false;
    bool again = false;
    try {
      again = renderStep();
    } catch (...) {
      // Reported before the flags clear: whoever waits for the end sees it.
      error_.reportException(std::current_exception(), true);
      running_.store(false);
      postedOrRunning_.store(false);
      return false;
    }
    // The flags follow the step's answer: postedOrRunning_ stays set while the step repeats and
    // falls with its last cycle, which is what stop waits for.
    running_.store(again);
    if (!again) postedOrRunning_.store(false);
    return again;
  });
  return true;
}

// Ends the step in two stages: the stopped state makes a running step answer false, and the
// ticket's mark turns away one that never got to run. The flags are cleared here as well, for the
// step that could not clear them itself.
bool MarloxViewport::stop() {
  if (postedOrRunning_.load()) {
    context_.setState(MarloxContext::StateStopped);
    // A step that runs ends at its next cycle; one that is posted but has
    // not started cannot be waited for once the render thread is off.
    MarloxThread::waitWhileServingMainThread([this] {
      return !postedOrRunning_.load() || !MarloxThread::isEnabled() || !MarloxThread::hasRenderThread();
    });
    {
      // Waits for a cycle in progress; later cycles of this step see the mark.
      std::lock_guard<std::mutex> hold(ticket_->mutex);
      ticket_->cancelled = true;
    }
    postedOrRunning_.store(false);
    running_.store(false);
  }
  if (warningShown_ && passRendered_.load()) closeShaderCacheWarning(warningShown_);
  return true;
}

// One cycle of the repeating step: false only once the context is stopped, true for a pass done,
// an idle wait or a failure that may be tried again.
bool MarloxViewport::renderStep() {
  MarloxThread::checkRenderThread();
  const MarloxContext::State state = context_.state();
  if (state == MarloxContext::StateStopped) return false;
  if (state != MarloxContext::StateRendering) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  // Idles only when all three tests agree. The order matters: the updated flag is exchanged only
  // when no clear is pending, and the completion test comes last. The short sleep keeps the idle
  // loop from taking a whole core.
  if (!context_.needsClearBuffers() && !context_.exchangeUpdatedFlag(true) && !context_.shouldContinueRendering()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
  }
  try {
    MarloxContext::StateLock lock(&context_, "MarloxContext::StateRendering");
    {
      // Released before pixelLock_ is taken, so an upload waits at most for the read-back and not
      // for a whole pass.
      MutexHold render(renderLock_);
      context_.render(false);
      passRendered_.store(true);
    }
    {
      MutexHold pixels(pixelLock_);
      readFrame(nullptr);
    }
    // A good pass takes one failure off the count, so occasional failures fade while repeated ones
    // add up.
    if (failureCount_.load() > 0) failureCount_.fetch_sub(1);
  } catch (...) {
    scheduleRefresh();
    // fetch_add gives the old count, hence the + 1. Starting from 0, kMaxFailures failures in a
    // row are tried again and the next one is thrown on to the posted item, which reports it and
    // ends the step.
    if (failureCount_.fetch_add(1) + 1 > kMaxFailures) throw;
    scheduleRefresh();
    return true;
  }
  scheduleRefresh();
  return true;
}

MStatus MarloxViewport::updateScene() {
  MarloxThread::checkRenderThread();
  try {
    if (context_.needsUpdate()) context_.updateScene(true, [] { return false; });
    return MS::kSuccess;
  } catch (...) {
    error_.reportException(std::current_exception(), true);
    return MS::kFailure;
  }
}

MStatus MarloxViewport::resize(std::uint32_t width, std::uint32_t height) {
  try {
    MutexHold render(renderLock_);
    MutexHold pixels(pixelLock_);
    // The cache key holds the panel and the scene state but not the size, so images of the old
    // size have to go here.
    frameCache_.clear();
    // uploadTexture updates a texture that exists and makes one only when there is none, so the
    // old size has to be released first.
    releaseTexture();
    if (context_.isFirstPassWithEmptyShaderCache()) {
      warningPending_.store(true);
      passRendered_.store(false);
    }
    const std::size_t count = std::size_t(width) * height;
    if (context_.isGlInterop()) {
      pixels_.assign(count * 4, 0.0f);
      // Every fourth float is alpha: the panel starts as opaque black rather than transparent.
      for (std::size_t i = 0; i < count; ++i) pixels_[i * 4 + 3] = 1.0f;
      uploadTexture(pixels_.data(), static_cast<int>(width), static_cast<int>(height));
      // The stand-in's textures have no OpenGL name: the context makes its
      // resolved buffer of its own then.
      if (texture_) context_.resize(width, height, false, 0);
    } else {
      // Resized before the read-back, because readFrame takes its width and height from the
      // context.
      context_.resize(width, height, false, 0);
      pixels_.assign(count * 4, 0.0f);
      readFrame(nullptr);
      uploadTexture(pixels_.data(), static_cast<int>(width), static_cast<int>(height));
    }
    // A view of its own: the render step reads view_ to schedule refreshes.
    M3dView view;
    MStatus status = M3dView::getM3dViewFromModelPanel(panelName_, view);
    if (!status) return status;
    MDagPath camera;
    status = view.getCamera(camera);
    if (!status) return status;
    if (camera.isValid()) context_.setCamera(camera, true);
    context_.markSceneChanged();
    return MS::kSuccess;
  } catch (...) {
    error_.reportException(std::current_exception(), true);
    return MS::kFailure;
  }
}

// Reads the context's image into target, or into pixels_ when target is null; for pixels_ the
// caller holds pixelLock_. Only that second case sets newPixels_, since a cached frame is uploaded
// by its own caller. Under interop target is not touched.
void MarloxViewport::readFrame(std::vector<float>* target) {
  if (context_.isGlInterop()) {
    context_.outputFrameBuffer(0);
    return;
  }
  const int w = static_cast<int>(context_.width());
  const int h = static_cast<int>(context_.height());
  if (w == 0 || h == 0) return;
  std::vector<float>& into = target ? *target : pixels_;
  into.resize(std::size_t(w) * h * 4);
  context_.readFrameBuffer(into.data(), 0, w, h, MarloxContext::Region::whole(w, h), false, false, false);
  if (!target) newPixels_.store(true);
}

MStatus MarloxViewport::uploadTexture(const float* pixels, int width, int height) {
  if (texture_) return texture_->update(pixels, false, 0, nullptr);
  MHWRender::MTextureManager* manager = textureManager();
  if (manager) {
    describeTexture(textureDescription_, width, height);
    texture_ = manager->acquireTexture("", textureDescription_, pixels, false);
    if (texture_) texture_->textureDescription(textureDescription_);
  }
  // Tells takeTextureChanged that the texture was made anew; an update in place leaves the flag
  // alone.
  textureCreated_ = true;
  return MS::kSuccess;
}

// Draws one playback frame without the repeating step, which refresh has stopped before. A frame
// whose scene state was met before is uploaded from the cache without a pass.
MStatus MarloxViewport::renderCachedFrame(int width, int height) {
  try {
    // Drops the mark of an earlier pass, which the next frameToTexture would otherwise upload over
    // the cached frame.
    newPixels_.store(false);
    const std::string key = ViewportFrameCache::key(panelName_.str(), context_.sceneStateHash());
    const std::size_t floats = std::size_t(width) * height * 4;
    std::vector<float>& pixels = frameCache_.acquire(key.c_str(), floats);
    // An entry of another length has no image for this size yet: a 640 x 360 frame needs 921600
    // floats. Only then is a pass rendered into it.
    if (pixels.size() != floats) {
      pixels.assign(floats, 0.0f);
      // The context mutex before the render lock, as everywhere.
      MarloxContext::StateLock lock(&context_, "MarloxViewport::renderCachedFrame");
      MutexHold render(renderLock_);
      context_.render(false);
      passRendered_.store(true);
      readFrame(&pixels);
    }
    return uploadTexture(pixels.data(), width, height);
  } catch (...) {
    error_.reportException(std::current_exception(), true);
    return MS::kFailure;
  }
}

MStatus MarloxViewport::setCamera(const MDagPath& camera) {
  return MarloxThread::runOnceAndWait<MStatus>([&] {
    try {
      // Waits for a pass in progress, so the camera does not change in the middle of one.
      MutexHold render(renderLock_);
      context_.setCamera(camera, true);
      context_.markSceneChanged();
      return MStatus(MS::kSuccess);
    } catch (...) {
      error_.reportException(std::current_exception(), true);
      return MStatus(MS::kFailure);
    }
  });
}

void MarloxViewport::setRenderMode(int mode) {
  MarloxThread::runProcOnceAndWait([&] {
    MutexHold render(renderLock_);
    context_.setRenderMode(static_cast<std::uint32_t>(mode));
    context_.markSceneChanged();
    scheduleRefresh();
  });
}

void MarloxViewport::clearFrameCache() {
  frameCache_.clear();
  scheduleRefresh();
}

void MarloxViewport::setAnimationCache(bool on) {
  animationCache_.store(on);
  scheduleRefresh();
}

MStatus MarloxViewport::updateShaderCacheWarning() {
  // The window closes only after a pass has been rendered. Otherwise the exchange takes the
  // request that resize left, so each request opens the window once.
  if (warningShown_ && passRendered_.load()) {
    closeShaderCacheWarning(warningShown_);
  } else if (warningPending_.exchange(false)) {
    showShaderCacheWarning(warningShown_);
  }
  return error_.hadError() ? MS::kFailure : MS::kSuccess;
}

// Reading clears the flag, so a new texture is reported to one caller only.
bool MarloxViewport::takeTextureChanged() {
  const bool changed = textureCreated_;
  textureCreated_ = false;
  return changed;
}

// Must be paired with unlockPixels. While it is held, the render step waits before its read-back,
// so the shared texture is not written during the blit; without interop the upload has its own
// hold and nothing is locked here.
void MarloxViewport::lockPixels() {
  if (context_.isGlInterop()) pixelLock_.lock();
}

void MarloxViewport::unlockPixels() {
  if (context_.isGlInterop()) pixelLock_.unlock();
}

void MarloxViewport::addPanelMenu() { addViewportPanelMenu(panelName_); }

void MarloxViewport::removePanelMenu() { removeViewportPanelMenu(panelName_); }

// Clears the pointer even when Viewport 2.0 has no texture manager any more, so the next upload
// makes a new texture. Calling it with no texture does nothing.
void MarloxViewport::releaseTexture() {
  if (!texture_) return;
  if (MHWRender::MTextureManager* manager = textureManager()) manager->releaseTexture(texture_);
  texture_ = nullptr;
}

void MarloxViewport::scheduleRefresh() { view_.scheduleRefresh(); }
