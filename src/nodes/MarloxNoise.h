#pragma once
// The noise value node, "QELNoise": the renderer's procedural 2D noise,
// tinted by a colour, over the texture coordinates. In the order they are
// added:
//
//   uvCoord   uv   two floats (0, 0)              input
//   color     c    colour (0.644, 0.644, 0.644)   input
//   out       o    colour                         output
//
// Without a connection to "uvCoord" the renderer's "uv" is left unset (the
// renderer then reads the first UV set).

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Noise : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C51;

  static void* creator();
  static MStatus initialize();

  // A NOISE2D_TEXTURE node of the colour.
  mxo::Value getValue(Scope& scope) override;

  static MObject uvCoord;
  static MObject color;
  static MObject out;
};

}  // namespace Galvor
