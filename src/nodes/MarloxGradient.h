#pragma once
// The gradient value node, "QELGradient": the renderer's procedural
// gradient from color0 to color1 across the texture coordinates. In the
// order they are added:
//
//   uvCoord   uv   two floats (0, 0)    input
//   color0    c0   colour (0, 0, 0)     input
//   color1    c1   colour (1, 1, 1)     input
//   out       o    colour               output
//
// Without a connection to "uvCoord" the renderer's "uv" is left unset (the
// renderer then reads the first UV set).

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Gradient : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C4C;

  static void* creator();
  static MStatus initialize();

  // A GRADIENT_TEXTURE node of the two colours.
  mxo::Value getValue(Scope& scope) override;

  static MObject uvCoord;
  static MObject color0;
  static MObject color1;
  static MObject out;
};

}  // namespace Galvor
