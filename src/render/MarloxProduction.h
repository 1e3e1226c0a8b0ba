#pragma once
// A production render: the current frame of one camera rendered into the
// host's Render View until the completion criteria of the render settings
// are met or the user cancels (Esc, or closing the progress window); then
// the image files of the active outputs are written (by the completion
// callback) and the Render View render ends.
//
// The render command makes one per request, configures it, gives it its
// completion callback and starts it. The passes run on the render thread as
// one repeating step; the main thread keeps the interface alive: it polls
// the progress window (and so Esc), shows each pass in the Render View and
// runs the end of the render. The scene is translated once, when the render
// starts; later edits are not followed.
//
// The end of a render, whether it finished, was cancelled or failed, runs
// once, on the main thread: the completion callback (told whether passes
// were rendered to be written), the progress and warning windows close,
// the scene is cleaned and the render context deleted. A step that throws
// is reported (dialog forced) and ends the render that way, without images.
//
// Threads and locks: renderLock is held during a pass and its read-backs,
// and during the teardown; contextLock while the context is replaced,
// while progress is polled and while the context is deleted (renderLock
// first). The render thread waits for the main thread (the Render View, the
// end) holding no lock the main thread's queue items take.
//
// Lifetime: the object must outlive its render step; the destructor of an
// active render cancels it and waits for the step to end (serving the
// main-thread queue), or ends it at once when the render thread is gone.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <maya/MCommonRenderSettingsData.h>
#include <maya/MDagPath.h>
#include <maya/MMutexLock.h>

#include "context/MarloxContext.h"
#include "render/MarloxAOVs.h"
#include "render/RenderProgressBars.h"
#include "shell/RenderSettings.h"
#include "wrapper/MarloxError.h"

class MarloxProduction {
 public:
  // Called once at the end, on the main thread, with the outputs and the
  // common settings; rendered is false when the render failed (nothing to
  // write).
  using CompletionCallback =
      std::function<void(MarloxAOVs& aovs, const MCommonRenderSettingsData& settings, bool rendered)>;

  MarloxProduction();
  virtual ~MarloxProduction();
  MarloxProduction(const MarloxProduction&) = delete;
  MarloxProduction& operator=(const MarloxProduction&) = delete;

  // Stores the camera and makes it the Render View's current camera.
  void setCamera(const MDagPath& camera);
  void setResolution(std::uint32_t width, std::uint32_t height);
  void setRegion(const RenderRegion& region);
  // Normalises the region: a region of zero size, or the whole image,
  // renders the whole image. While rendering, hands it to the context and
  // restarts the Render View.
  void updateRegion();
  void setCompletionCallback(CompletionCallback callback);

  // Reads the settings, translates the scene, starts the Render View, the
  // progress window, the progress poll and the render step. False when the
  // start failed (zero size, no renderer context, an exception reported):
  // then nothing runs and the Render View render is ended again.
  bool start();
  // Ends the render (once): see above. Answers true.
  bool stop();
  // Returns when the render has ended, serving the main-thread queue
  // meanwhile. Main thread.
  void waitForCompletion();

  bool isActive() const { return active_.load(); }
  bool isCancelled() const { return cancelled_.load(); }
  bool usesRegion() const { return useRegion_; }
  const RenderRegion& region() const { return region_; }
  const MarloxError& error() const { return error_; }
  // The displayed output's table (valid once started).
  const MarloxAOVs* aovs() const { return aovs_; }

 private:
  // The part of the start that builds the context; false for a zero size or
  // a context that could not be made. showWarning: the first pass will
  // compile the shader cache.
  bool startBody(bool& showWarning);
  // Starts the Render View again (the background kept) and the context
  // rendering, the next step applying pending changes first.
  void restartRenderView();
  // The main-thread poll of the progress window; false once inactive.
  bool pollProgress();
  // The render thread's step: renderStep, its result kept as the active
  // flag; an exception is reported and ends the render.
  bool runRenderStep();
  bool renderStep();
  void rebuildScene();
  // The end of the render on the main thread: the callback, the windows,
  // the teardown.
  void finish(bool rendered);
  // Cleans the scene and deletes the context (renderLock, then contextLock).
  void teardown();
  // The end after a failure: the callback told nothing was rendered.
  void endAfterFailure();

  std::unique_ptr<MarloxContext> context_;
  MDagPath camera_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  RenderRegion region_;
  bool useRegion_ = false;
  bool renderViewStarted_ = false;
  std::atomic<bool> active_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> rebuildRequested_{false};
  // The context's progress after the last pass, for the main thread's poll
  // (the context's own value belongs to the render thread).
  std::atomic<std::int32_t> progress_{0};
  MMutexLock renderLock_;
  MMutexLock contextLock_;
  MarloxError error_;
  MarloxAOVs* aovs_ = nullptr;
  MarloxAOV* displayedAov_ = nullptr;
  std::unique_ptr<RenderProgressBars> progressBars_;
  MCommonRenderSettingsData commonSettings_;
  RenderSettings renderSettings_;
  bool shaderCacheWarningShown_ = false;
  CompletionCallback onDone_;
  // False once the object is going: the queued items then do nothing.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
