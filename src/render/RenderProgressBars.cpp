#include "render/RenderProgressBars.h"

#include <atomic>
#include <chrono>

#include <maya/MGlobal.h>
#include <maya/MString.h>

namespace {

std::atomic<RenderProgressBars::Clock> testClock{nullptr};

std::int64_t clockMilliseconds() {
  if (RenderProgressBars::Clock clock = testClock.load()) return clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The progress window's statements: not echoed, not undoable.
void run(const char* command) { MGlobal::executeCommand(command, false, false); }

int query(const char* command) {
  int result = 0;
  MGlobal::executeCommand(command, result, false, false);
  return result;
}

// The warning window's statements are echoed.
void runEchoed(const char* command) { MGlobal::executeCommand(command, true, false); }

constexpr const char* kBeginMainBar =
    "progressBar -edit -beginProgress -isInterruptable true -status \"Rendering...\" -maxValue 100 "
    "$gMainProgressBar;";
constexpr const char* kEndMainBar = "progressBar -edit -endProgress $gMainProgressBar;";

}  // namespace

RenderProgressBars::RenderProgressBars(bool unlimited) : unlimited_(unlimited) {
  run("window -title \"Rendering...\" -widthHeight 250 250 -tlc 0 0 qelProductionRenderingInfoWindow;");
  run("window -edit -height 35 qelProductionRenderingInfoWindow;");
  run("columnLayout - adjustableColumn true qelProductionRenderingInfoWindow;");
  run("text -label \"Rendering...[Press ESC to Cancel]\" qelProductionRenderingInfoWindow;");
  if (unlimited_) {
    run("text -label \"Unlimited render time\" -align \"center\";");
  } else {
    if (query("progressBar -q -exists qelPlaceHolderProgressBar;"))
      run("progressBar -edit -vis true qelPlaceHolderProgressBar;");
    else
      run("progressBar qelPlaceHolderProgressBar;");
    run("progressBar -edit -pr 1 -ann \"Rendering...\" -maxValue 100 qelPlaceHolderProgressBar;");
  }
  run("showWindow qelProductionRenderingInfoWindow;");
  windowShown_ = true;
  run(kBeginMainBar);

  // An Esc pressed before this render may still be reported: the main bar
  // is restarted (which consumes it) and asked again at once, a few times
  // at most; the count to 100 then runs to its end.
  int restarts = 0;
  for (int i = 1; i <= 100; ++i) {
    if (restarts < kMaxStaleRestarts && isCancelled()) {
      ++restarts;
      restartMainBar();
      run("refresh -f;");
      lastQuerySecond_ = -1;  // ask the host afresh, not the kept answer
      cancelled_ = false;
      i = 0;
      continue;
    }
    setProgress(i);
  }
  // Whatever is left of a stale Esc after the last restart is not this
  // render's: the host is asked again in the next clock second.
  cancelled_ = false;
  lastQuerySecond_ = static_cast<int>(clockMilliseconds() / 1000);
  restartMainBar();
  run("progressBar -edit -pr 1 $gMainProgressBar;");
  setProgress(0);
  run("refresh -f;");
}

RenderProgressBars::~RenderProgressBars() {
  run(kEndMainBar);
  if (!unlimited_ && windowShown_) run("progressBar -edit -vis false qelPlaceHolderProgressBar;");
  if (windowShown_) run("deleteUI qelProductionRenderingInfoWindow;");
  windowShown_ = false;
  run("refresh -f;");
  lastProgress_ = -1;
}

void RenderProgressBars::restartMainBar() {
  run(kEndMainBar);
  run(kBeginMainBar);
}

void RenderProgressBars::setProgress(int value) {
  if (value == lastProgress_) return;
  if (windowShown_ && !unlimited_ && !query("progressBar -ex qelPlaceHolderProgressBar;")) {
    // The user closed the window.
    cancelled_ = true;
    windowShown_ = false;
  }
  run((MString("progressBar -edit -pr ") + value + " $gMainProgressBar;").asChar());
  if (!unlimited_ && windowShown_) run((MString("progressBar -edit -pr ") + value + " qelPlaceHolderProgressBar;").asChar());
  lastProgress_ = value;
}

bool RenderProgressBars::isCancelled() {
  const int second = static_cast<int>(clockMilliseconds() / 1000);
  if (second != lastQuerySecond_) {
    cancelled_ = query("progressBar -q -ic $gMainProgressBar;") != 0;
    lastQuerySecond_ = second;
  }
  return cancelled_;
}

void RenderProgressBars::setClockForTests(Clock clock) { testClock.store(clock); }

void showShaderCacheWarning(bool& shown) {
  runEchoed("window -title \"Warning!\" -widthHeight 250 35 -tlc 0 0 qelCachingShadersWarningWindow;");
  runEchoed("window -edit -height 35 qelCachingShadersWarningWindow;");
  runEchoed("columnLayout - adjustableColumn true qelCachingShadersWarningWindow;");
  runEchoed("text -label \"Rebuilding Tolvane Pelorin shader cache.\" -fn \"boldLabelFont\" -bgc 1 1 1 -h 20");
  runEchoed("text -label \"Please wait, this may take up to one minute...\" -fn \"boldLabelFont\" -bgc 1 1 1 -h 20");
  runEchoed("showWindow qelCachingShadersWarningWindow;");
  runEchoed("refresh -f;");
  shown = true;
}

void closeShaderCacheWarning(bool& shown) {
  run("deleteUI qelCachingShadersWarningWindow;");
  run("refresh -f;");
  shown = false;
}
