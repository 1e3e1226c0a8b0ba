#pragma once
// The interactive preview render (IPR): one camera rendered into the host's
// Render View, pass after pass, while the user edits the scene. Every edit
// restarts the accumulation (a tone-mapping edit only re-applies the post
// effects); the Render View shows the latest pass.
//
// The render command owns the one global IPR (RenderSessions.h) and drives
// it with marlox -ipr and -s, -st, -p, -ir, -re, -u. Unlike a production
// render the context follows scene edits, no stamp is drawn and no file is
// written, and the IPR never ends by itself: it lives until it is stopped.
//
// How an edit reaches the image: the context's host callback marks objects
// dirty; the next render step applies the pending changes on the render
// thread, which clears the frame buffers; the next pass starts a fresh
// accumulation. A step applies changes when the Render View update (the
// idle-time command "marlox -ipr -updateRenderView"), a restart or a resume
// asked for it, or when no scene update has run since the last image was
// shown. So an edit made during a pass reaches the next pass, a burst of
// edits costs at most one scene update per image shown, and the render
// thread never waits for the main thread to show a pass: it copies the
// pixels and queues at most one idle-time update.
//
// Completion: passes are rendered while the render settings' completion
// criterion asks for more, and always after a scene update that cleared the
// buffers. An update that cleared nothing (tone mapping alone) re-reads the
// post-processed pixels and renders a pass only while the criterion allows.
// Once the criterion is met the IPR idles (sleeping between steps, so an
// unchanged scene costs next to nothing) and looks for edits on every step:
// an edit after completion renders again at once.
//
// Threads: the command, start, stop, pause, the region and the Render View
// update run on the main thread; the render steps on the render thread.
// Lock order on the render thread: renderLock_, pixelLock_, regionMutex_.
// The main thread takes pixelLock_ alone (the update), regionMutex_ alone
// (a region change) or renderLock_ alone (the region hand-over); every
// main-thread wait serves the main-thread queue, so a step that waits for
// the main thread while holding renderLock_ (a scene update's host work)
// always finishes. Flags that both threads touch are atomics.
//
// Lifetime: the render step refers to the object; stop (and so the
// destructor) returns only after the render thread has left the step, or at
// once when there is no render thread to run it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <maya/MDagPath.h>
#include <maya/MMutexLock.h>
#include <maya/MRenderView.h>

#include "context/MarloxContext.h"
#include "render/MarloxAOVs.h"
#include "wrapper/MarloxError.h"

class MarloxIpr {
 public:
  // The idle-time command that shows the latest pixels.
  static constexpr const char* kUpdateCommand = "marlox -ipr -updateRenderView";

  // Nothing renders yet: all flags false, size and region zero.
  MarloxIpr();
  // Stops, then cleans the context's scene.
  virtual ~MarloxIpr();
  MarloxIpr(const MarloxIpr&) = delete;
  MarloxIpr& operator=(const MarloxIpr&) = delete;

  // Stores the camera and makes it the Render View's current camera.
  void setCamera(const MDagPath& camera);
  void setResolution(std::uint32_t width, std::uint32_t height);
  // Takes the Render View's marked region (the whole image when it marks
  // none or the whole image); while running, hands it to the context and
  // restarts the Render View.
  void updateRegion();
  // Builds the scene and posts the render step. False when nothing was
  // started (a zero size, no renderer context); renderer exceptions of the
  // scene build propagate to the caller.
  bool start();
  // Ends the render step and the Render View render; returns after the
  // render thread has left the step. Answers true.
  bool stop();
  // True pauses (no pass is rendered), false resumes and refreshes the
  // scene first. Answers true.
  bool setPaused(bool paused);
  bool isRunning() const { return running_.load(); }
  bool isPaused() const { return paused_.load(); }
  // Whether a render step has failed (reported with a dialog) since the
  // IPR was made.
  bool hasError() const { return errorSeen_.load(); }
  // Copies the latest pixels into the Render View; the idle-time command's
  // work. Main thread.
  void updateRenderView();

  // What tests and benchmarks read (any thread).
  // Passes rendered since the IPR was made, the accumulation's pass count
  // at the last copy, and the scene updates that ran to their end.
  std::uint64_t passesRendered() const { return passesRendered_.load(); }
  std::int32_t copiedPassCount() const { return copiedPassCount_.load(); }
  std::uint64_t sceneUpdates() const { return sceneUpdates_.load(); }
  // The passes rendered before the last scene update began.
  std::uint64_t passesBeforeLastUpdate() const { return passesBeforeLastUpdate_.load(); }
  bool updatePending() const { return updatePending_.load(); }
  // Main thread.
  bool usesRegion() const { return useRegion_; }
  RenderRegion region() const;
  MarloxContext& context() { return context_; }

 private:
  // The part of the start that builds the context; showWarning: the first
  // pass will compile the shader cache.
  bool startBody(bool& showWarning);
  // Starts the Render View again (the background kept) and the context
  // rendering; the next step applies pending changes first.
  void restartRenderView();
  // The render thread's step: renderStep, its result kept as running_; an
  // exception is reported (dialog forced) and ends the step.
  bool runRenderStep();
  bool renderStep();
  // Applies pending scene changes under renderLock_.
  void refreshScene();
  // The colour output of the region into pixels_ (under regionMutex_).
  void copyPixels();
  // Queues the idle-time update unless one is waiting.
  void requestRenderViewUpdate();
  // A pass (or only the read of the post-processed pixels), the copy and
  // the update request; the request is made even when the pass throws.
  void renderAndCopy(bool pass);

  MarloxContext context_;
  MDagPath camera_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  RenderRegion region_;               // regionMutex_
  std::vector<RV_PIXEL> pixels_;      // pixelLock_ (and regionMutex_ for its size)
  bool useRegion_ = false;            // regionMutex_ off the main thread
  bool renderViewStarted_ = false;    // main thread
  std::atomic<bool> running_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> refreshRequested_{false};
  std::atomic<bool> updatePending_{false};
  // A scene update has run since the last image was shown.
  std::atomic<bool> refreshedSinceShown_{false};
  MMutexLock pixelLock_;
  MMutexLock renderLock_;
  MarloxError error_;
  std::atomic<bool> errorSeen_{false};
  bool shaderCacheWarningShown_ = false;  // main thread
  mutable std::mutex regionMutex_;
  std::atomic<std::uint64_t> passesRendered_{0};
  std::atomic<std::int32_t> copiedPassCount_{0};
  std::atomic<std::uint64_t> sceneUpdates_{0};
  std::atomic<std::uint64_t> passesBeforeLastUpdate_{0};
  // False once the object is going: a queued step that still runs then
  // leaves its queue without touching the object.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
