#pragma once
// The texture value node, "QELTexture" (a 2D texture): an image file
// sampled by the renderer's image texture. In the order they are added:
//
//   uvCoord       uv    two floats (0, 0)               input
//   uvFilterSize  fs    two floats (0, 0)               input
//   out           o     colour                          output
//   filename      src   string, a file name             setting
//   mapChannel    mc    enum "0" (0), "1" (1); 0        setting
//
// Without a connection to "uvCoord" the image follows the UV set of the map
// channel. "uvFilterSize" is there for the host's placement networks; the
// renderer filters the image itself (bilinearly), so it is not translated.
// Texture nodes that name the same file share one image in the scope.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Texture : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C4F;

  static void* creator();
  static MStatus initialize();

  // An IMAGE_TEXTURE node of the file's image; the null value for an empty
  // file name (a file that cannot be read samples the scope's fallback
  // image).
  mxo::Value getValue(Scope& scope) override;

  static MObject uvCoord;
  static MObject uvFilterSize;
  static MObject out;
  static MObject filename;
  static MObject mapChannel;
};

}  // namespace Galvor
