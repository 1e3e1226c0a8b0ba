#pragma once
// What the Render View holds and how it was driven, for tests and the host
// program; the plug-in side is MRenderView. Main thread only. Session::reset
// empties the view.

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
  std::string camera;      // the full path of the current camera
};

OPENMAYA_EXPORT RenderViewState renderView();
// The pixel at column x, row y counted from the bottom (RGBA; zeros outside).
OPENMAYA_EXPORT std::vector<float> renderViewPixel(unsigned int x, unsigned int y);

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
