/*
 * Declares one colour input and one colour output, and translates them into a renderer node that
 * hands the colour on unchanged.
 */
#include "nodes/MarloxPassthrough.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Passthrough::color;
MObject Passthrough::out;

void* Passthrough::creator() { return new Passthrough(); }

MStatus Passthrough::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&color, "color", "c", T::Color, {0, 0, 0}, R::Input},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output}},
                         out, &addAttribute, &attributeAffects, "MarloxPassthrough");
  return MS::kSuccess;
}

mxo::Value Passthrough::getValue(Scope& scope) {
  const mxo::ValueNode passthrough(scope.getMaterialSystem(), QEL_MATERIAL_NODE_PASSTHROUGH);
  // Uses getValue, where the noise node's coordinates use getConnectedValue: an unconnected colour
  // still has a meaningful value of its own, so it must reach the renderer too.
  passthrough.setValue("color", scope.getValue(MPlug(thisMObject(), color)));
  return mxo::Value(passthrough);
}

}  // namespace Galvor
