#pragma once
// The Render View: the window that renderers show their images in. It holds
// real pixels (mayahost/RenderView.h reads them back). Rows count from the
// bottom of the image; a region is given by its inclusive left, right,
// bottom and top pixels. There is no Render View in batch mode: every call
// but doesRenderEditorExist fails there.

#include <maya/MDagPath.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

// One pixel handed to the Render View: 0 to 255 per channel, or 0 to 1 for
// high dynamic range updates.
struct RV_PIXEL {
  float r;
  float g;
  float b;
  float a;
};

class OPENMAYA_EXPORT MRenderView {
 public:
  static bool doesRenderEditorExist();
  // The camera whose image the view shows next.
  static MStatus setCurrentCamera(MDagPath& camera);
  // The region marked in the view; the whole image when none is marked.
  // Fails when nothing has been rendered yet and no region is marked.
  static MStatus getRenderRegion(unsigned int& left, unsigned int& right, unsigned int& bottom, unsigned int& top);

  // Starts showing a width x height image; the old pixels stay with
  // doNotClearBackground (when the size is the same), else they turn black.
  static MStatus startRender(unsigned int width, unsigned int height, bool doNotClearBackground = false,
                             bool immediateFeedback = false);
  // The same for a region of the image (inclusive bounds, bottom row 0).
  static MStatus startRegionRender(unsigned int imageWidth, unsigned int imageHeight, unsigned int regionLeft,
                                   unsigned int regionRight, unsigned int regionBottom, unsigned int regionTop,
                                   bool doNotClearBackground = false, bool immediateFeedback = false);
  // Writes (right - left + 1) x (top - bottom + 1) pixels, bottom row first,
  // into the image; fails outside a render or outside the image.
  static MStatus updatePixels(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top,
                              RV_PIXEL* pixels, bool isHdr = false, unsigned int numberOfChannels = 4);
  // Redraws the region (recorded).
  static MStatus refresh(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top);
  static MStatus endRender();
};
