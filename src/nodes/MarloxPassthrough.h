#pragma once
// The passthrough value node, "QELPassthrough": forwards its colour through
// a renderer PASSTHROUGH node. In the order they are added:
//
//   color   c   colour (0, 0, 0)   input
//   out     o   colour             output

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Passthrough : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C52;

  static void* creator();
  static MStatus initialize();

  // A PASSTHROUGH node of the colour (what feeds it, else its own value).
  mxo::Value getValue(Scope& scope) override;

  static MObject color;
  static MObject out;
};

}  // namespace Galvor
