#pragma once
// The blend value node, "QELBlendValue": inputA and inputB blended by a
// weight (0 gives inputA, 1 inputB). In the order they are added:
//
//   inputA   a    colour (0, 0, 0)               input
//   inputB   b    colour (0, 0, 0)               input
//   weight   w    float 0.5, slider 0 to 1       input
//   out      o    colour                         output
//
// The node never computes "out" inside the host; it exists to be translated.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class BlendValue : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C4B;

  static void* creator();
  static MStatus initialize();

  // The material system's blend of the three values: a constant weight at 0
  // or below gives inputA itself, at 1 or above inputB; three constants
  // fold into one; otherwise a BLEND_VALUE node.
  mxo::Value getValue(Scope& scope) override;

  static MObject inputA;
  static MObject inputB;
  static MObject weight;
  static MObject out;
};

}  // namespace Galvor
