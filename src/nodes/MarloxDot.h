#pragma once
// The dot value node, "QELDot": the renderer's procedural dot pattern over
// the node's texture coordinates. In the order they are added:
//
//   uvCoord     uv    two floats (0, 0), slider 0.1 to 100   input
//   uvScale     uvs   float 1                                 input
//   out         o     colour                                  output
//   mapChannel  mc    enum "0" (0), "1" (1); 0                setting
//
// Without a connection to "uvCoord" the dots follow the UV set of the map
// channel.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Dot : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C4E;

  static void* creator();
  static MStatus initialize();

  // A DOT_TEXTURE node over the coordinates; "uv_scale" only when the scale
  // is not the constant 1.
  mxo::Value getValue(Scope& scope) override;

  static MObject uvCoord;
  static MObject uvScale;
  static MObject out;
  static MObject mapChannel;
};

}  // namespace Galvor
