#pragma once
// The windows that accompany renders, built with MEL on the main thread.
//
// RenderProgressBars shows a production render's progress in a window of
// its own ("qelProductionRenderingInfoWindow", with the progress bar
// "qelPlaceHolderProgressBar", or the text "Unlimited render time" for a
// render without an end) and in the host's main progress bar, and tells
// whether the user pressed Esc or closed the window. The host is asked for
// Esc at most once a clock second (the query is a MEL command); closing the
// window is seen at the next progress change.
//
// The shader-cache warning window ("qelCachingShadersWarningWindow") tells
// the user that the renderer is compiling its shaders, which makes the
// first pass slow.
//
// MEL failures (a window name in use, say) are reported by the host and the
// next statement runs. Main thread only.

#include <cstdint>

class RenderProgressBars {
 public:
  // Milliseconds of a monotonic clock (any starting point).
  using Clock = std::int64_t (*)();

  // Opens the window and starts the main progress bar. An Esc left over
  // from before (the host still reports it) does not cancel the new render:
  // the main bar is restarted until the host no longer reports it, a few
  // times at most.
  explicit RenderProgressBars(bool unlimited);
  // Ends the main progress bar and removes the window.
  virtual ~RenderProgressBars();
  RenderProgressBars(const RenderProgressBars&) = delete;
  RenderProgressBars& operator=(const RenderProgressBars&) = delete;

  // Shows a new value (percent) in both bars; notices a closed window.
  void setProgress(int value);
  // Whether the user cancelled: the host's interrupt state, asked at most
  // once a clock second (the answer is kept in between), or a closed window.
  bool isCancelled();

  bool isUnlimited() const { return unlimited_; }
  bool isWindowShown() const { return windowShown_; }
  int lastProgress() const { return lastProgress_; }

  // Tests: read the clock from clock; null restores the steady clock.
  static void setClockForTests(Clock clock);

  // How often the constructor restarts the main bar for a stale Esc.
  static constexpr int kMaxStaleRestarts = 3;

 private:
  // Ends the main bar and starts it again.
  void restartMainBar();

  bool unlimited_ = false;
  int lastProgress_ = -1;
  int lastQuerySecond_ = -1;
  bool cancelled_ = false;
  bool windowShown_ = false;
};

// Opens the shader-cache warning window and sets the caller's flag.
void showShaderCacheWarning(bool& shown);
// Closes it and clears the flag.
void closeShaderCacheWarning(bool& shown);
