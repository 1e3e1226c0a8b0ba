#pragma once
// What the Render View holds and how it was driven, for tests and the host
// program; the plug-in side is MRenderView. Main thread only, except where
// marked. Session::reset empties the view and records the calling thread as
// the host's main thread.
//
// Pixel updates (updatePixels, refresh) made off the main thread are queued
// as the real host queues a renderer's updates to its window: they are
// shown on the main thread at its next idle drain (Session::drainIdle and
// processEvents). Every update is recorded with the moment it was made and
// the moment it was shown.

#include <chrono>
#include <string>
#include <vector>

#include <maya/MTypes.h>

namespace mayahost {

struct RenderViewState {
  unsigned int width = 0;
  unsigned int height = 0;
  // width x height RGBA floats, 0 to 1 for colours given as 0 to 255; the
  // bottom row first, as renderers write them.
  std::vector<float> pixels;
  bool rendering = false;  // between a start and endRender
  int startCount = 0;      // startRender and startRegionRender calls
  int regionStartCount = 0;
  int clearCount = 0;      // starts that cleared the background
  int endCount = 0;
  int updateCount = 0;     // updatePixels calls that wrote pixels
  int refreshCount = 0;
  int deferredCount = 0;   // updates made off the main thread, shown later
  bool open = true;        // the window; a start opens it again
  int closeCount = 0;
  std::string camera;      // the full path of the current camera
};

// One pixel update or refresh of the view, as recorded.
struct RenderViewUpdate {
  enum class Kind { Pixels, Refresh };
  Kind kind = Kind::Pixels;
  unsigned int left = 0, right = 0, bottom = 0, top = 0;
  std::chrono::steady_clock::time_point made;   // the call
  std::chrono::steady_clock::time_point shown;  // applied on the main thread
  bool offMainThread = false;
  bool applied = false;    // false: refused (no render running, a bad region)
};

OPENMAYA_EXPORT RenderViewState renderView();
// The pixel at column x, row y counted from the bottom (RGBA; zeros outside).
OPENMAYA_EXPORT std::vector<float> renderViewPixel(unsigned int x, unsigned int y);

// The updates since the reset (the latest 100000), oldest first.
OPENMAYA_EXPORT std::vector<RenderViewUpdate> renderViewUpdates();
OPENMAYA_EXPORT void clearRenderViewUpdates();
// Updates made off the main thread and not shown yet (thread-safe).
OPENMAYA_EXPORT std::size_t pendingRenderViewUpdates();

// The user closes the Render View window: the render it showed stops
// taking pixels (updates fail) until a renderer starts a render again,
// which opens the window.
OPENMAYA_EXPORT void closeRenderView();

// The region the user marked (inclusive, rows from the bottom); cleared by
// clearRenderViewRegion.
OPENMAYA_EXPORT void markRenderViewRegion(unsigned int left, unsigned int right, unsigned int bottom,
                                          unsigned int top);
OPENMAYA_EXPORT void clearRenderViewRegion();

// Saves the image as the Render View's File > Save does: 8-bit for formats
// that hold no floats, top row first; the format comes from the name's
// extension. False with the reason when there is no image or it cannot be
// written.
OPENMAYA_EXPORT bool saveRenderViewImage(const std::string& path, std::string* error = nullptr);

}  // namespace mayahost
