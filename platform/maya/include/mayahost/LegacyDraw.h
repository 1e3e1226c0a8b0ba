#pragma once
// The legacy (OpenGL) viewport's drawing of a locator, for tests and the
// host program; main thread only. Each view's OpenGL context is an
// offscreen buffer of kLegacyViewSize x kLegacyViewSize pixels on the X
// display that DISPLAY names, made at the view's first beginGL. Without a
// display nothing is drawn (drawn stays false).

#include <string>
#include <vector>

#include <maya/M3dView.h>
#include <maya/MTypes.h>

namespace mayahost {

constexpr int kLegacyViewSize = 128;

struct OPENMAYA_EXPORT LegacyDraw {
  bool drawn = false;  // false: no such locator shape, or no OpenGL context
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // bottom row first, as glReadPixels gives it
  // Pixels that differ from the black background.
  int litPixels() const;
};

// Clears the view to black, sets the current colour to white and an
// orthographic camera looking at the shape's bounding box from slightly
// above, calls the shape's user node's draw with the view, its path, the
// style and the status, and reads the pixels back.
OPENMAYA_EXPORT LegacyDraw drawLegacyLocator(const std::string& shapePath,
                                             M3dView::DisplayStyle style = M3dView::kWireFrame,
                                             M3dView::DisplayStatus status = M3dView::kDormant);

// Destroys every view's context and closes the display connection; call it
// before the X server goes away. Safe to call with none open.
OPENMAYA_EXPORT void releaseLegacyContexts();

}  // namespace mayahost
