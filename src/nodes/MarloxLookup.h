#pragma once
// The lookup value node, "QELLookup": a geometric quantity of the shading
// point, read by the renderer. In the order they are added:
//
//   type   t   enum, default "UV0"     setting
//   out    o   point                   output
//
// The fields of "type" carry the renderer's lookup codes, which go to the
// renderer unchanged: "UV0" 0 (the first UV set), "UV1" 5 (the second),
// "Incident" 3 (the direction from the eye to the point), "Normal" 1 (the
// shading normal), "World XYZ" 2 (the world position).

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "context/ShadingNode.h"

namespace Galvor {

class Lookup : public ValueNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C4D;

  static void* creator();
  static MStatus initialize();

  // An INPUT_LOOKUP node of the type's code.
  mxo::Value getValue(Scope& scope) override;

  static MObject type;
  static MObject out;
};

}  // namespace Galvor
