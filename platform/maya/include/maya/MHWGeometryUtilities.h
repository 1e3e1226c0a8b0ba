#pragma once
// Viewport 2.0 helpers for geometry overrides.

#include <maya/MColor.h>
#include <maya/MTypes.h>

class MDagPath;

namespace MHWRender {

// The colours Viewport 2.0 draws a node's wires in.
class OPENMAYA_EXPORT MGeometryUtilities {
 public:
  // The active colour (0.26, 1, 0.64) when the path is selected, else the
  // dormant colour (0, 0.016, 0.376); alpha 1.
  static MColor wireframeColor(const MDagPath& path);
};

}  // namespace MHWRender
