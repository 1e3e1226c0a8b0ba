#pragma once
// The viewport renderer of one model panel: a path-traced image of the
// whole scene shown in the panel through the render override
// "MarloxOverride". It owns a render context with the scene translated into
// it, the Viewport 2.0 texture that the override blits, and a cache of
// finished frames for animation playback.
//
// The main thread (Viewport 2.0, the panel callbacks, the marloxViewport
// command) sizes it, updates its scene, uploads its pixels and changes its
// camera and render mode. The render thread runs one repeating step that
// renders a pass a cycle and reads the colour output back. Accumulation
// restarts at the first pass after any applied scene update (an edit, a
// camera or render-mode change, a resize) and otherwise refines while the
// panel is shown, up to the render settings' completion criterion.
//
// Locks, always in this order: the context mutex (the step's StateLock,
// updateScene, the cache path's pass), then the render lock (passes, size,
// camera and mode), then the pixel lock (the pixel vector, and in GL-interop
// mode the texture while the renderer writes it).
//
// The step and the main thread share the running, posted, new-pixels and
// failure fields as atomics. stop waits until a posted step has ended, and
// a step that was posted but has not yet run never runs after stop: the
// cache path's main-thread passes never overlap a step.
//
// Made only through std::make_shared by the registry (MarloxViewportManager).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MMutexLock.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTextureManager.h>

#include "context/MarloxContext.h"
#include "render/ViewportFrameCache.h"
#include "wrapper/MarloxError.h"

class MarloxViewport {
 public:
  // The longest side the viewport renders at, whatever the panel's size.
  static constexpr std::uint32_t kMaxSide = 1024;
  // Net failed passes the step tolerates before it ends.
  static constexpr int kMaxFailures = 3;
  // The option variable holding the frame cache's bound in MiB (2048 when
  // it is not set or not positive).
  static constexpr const char* kCacheLimitOptionVar = "QEL_ViewportFrameCacheMB";

  // Builds the whole scene into the context and adds the panel menu; a
  // failure sets initFailed.
  explicit MarloxViewport(const MString& panelName);
  // Stops the step, cleans the scene and releases the texture (left alone
  // while the host exits).
  ~MarloxViewport();
  MarloxViewport(const MarloxViewport&) = delete;
  MarloxViewport& operator=(const MarloxViewport&) = delete;

  // The render size for an output target: the longer side clamped to
  // kMaxSide, the other scaled with it (truncating). A side may come out 0
  // (a target far wider than tall): there is nothing to render then.
  static void clampSize(std::uint32_t& width, std::uint32_t& height);

  bool initFailed() const { return initFailed_; }
  // Prepares the context: colour output, preview mode, the scene built and
  // updated once.
  bool initialize();
  // The per-frame entry point: sizes, updates the scene, then starts the
  // step or, during playback with the cache, shows the cached frame.
  MStatus refresh();
  // Uploads freshly read pixels, then refresh (the override's set-up).
  MStatus frameToTexture();
  // Starts the render step; false when the context has no size.
  bool start();
  // Stops the step and waits for its end; always true.
  bool stop();
  // One cycle of the render step (render thread); true keeps it running.
  bool renderStep();
  MStatus updateScene();
  MStatus resize(std::uint32_t width, std::uint32_t height);
  // The colour output into target, or into the pixel vector when null.
  void readFrame(std::vector<float>* target);
  MStatus uploadTexture(const float* pixels, int width, int height);
  // Playback with the frame cache: one main-thread pass a new scene state.
  MStatus renderCachedFrame(int width, int height);
  MStatus setCamera(const MDagPath& camera);
  // The renderer's render mode (1 to 9, see marloxViewport -viewportMode).
  void setRenderMode(int mode);
  void clearFrameCache();
  void setAnimationCache(bool on);
  bool animationCache() const { return animationCache_.load(); }
  // Opens or closes the shader-cache warning window as the state asks.
  MStatus updateShaderCacheWarning();
  MHWRender::MTexture* texture() const { return texture_; }
  // Whether a texture was made since the last call; clears the flag.
  bool takeTextureChanged();
  // The pixel lock, in GL-interop mode only.
  void lockPixels();
  void unlockPixels();
  void addPanelMenu();
  void removePanelMenu();

  // Read-only views for the override, the command and tests.
  const MString& panelName() const { return panelName_; }
  MarloxContext& context() { return context_; }
  const ViewportFrameCache& frameCache() const { return frameCache_; }
  bool isRunning() const { return running_.load(); }
  // True from posting the step until it has ended.
  bool isPostedOrRunning() const { return postedOrRunning_.load(); }
  bool hasNewPixels() const { return newPixels_.load(); }
  int failureCount() const { return failureCount_.load(); }
  const MarloxError& errorReporter() const { return error_; }
  bool shaderWarningShown() const { return warningShown_; }
  bool shaderWarningPending() const { return warningPending_.load(); }
  bool passRendered() const { return passRendered_.load(); }

 private:
  // What a posted step and stop share: stop marks it cancelled under its
  // mutex, which each cycle holds while it runs, so that a step that has
  // not run yet never runs afterwards.
  struct StepTicket {
    std::mutex mutex;
    bool cancelled = false;
  };

  void releaseTexture();
  void scheduleRefresh();

  bool initFailed_ = false;
  M3dView view_;
  MarloxContext context_;
  MHWRender::MTextureDescription textureDescription_;
  MHWRender::MTexture* texture_ = nullptr;
  bool textureCreated_ = false;
  MString panelName_;
  std::atomic<bool> running_{false};
  std::atomic<bool> postedOrRunning_{false};
  std::atomic<bool> animationCache_{true};
  ViewportFrameCache frameCache_;
  std::vector<float> pixels_;
  std::atomic<bool> newPixels_{false};
  MMutexLock pixelLock_;
  MMutexLock renderLock_;
  MarloxError error_;
  std::atomic<int> failureCount_{0};
  bool warningShown_ = false;
  std::atomic<bool> warningPending_{false};
  std::atomic<bool> passRendered_{false};
  std::shared_ptr<StepTicket> ticket_;
  // The playback state the context's completion criterion was read for.
  bool criteriaPlaying_ = false;
};
