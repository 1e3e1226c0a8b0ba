/*
 * Turns a menu choice into a renderer input-lookup node, with no table between the two: getValue
 * sends the stored enum value as it is.
 */
#include "nodes/MarloxLookup.h"

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Lookup::type;
MObject Lookup::out;

void* Lookup::creator() { return new Lookup(); }

MStatus Lookup::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  // The values do not follow menu order: "UV1" is second but is stored and sent as 5. Renumbering
  // by position would change what saved scenes look up.
  addValueNodeAttributes(
      {{&type, "type", "t", T::Enum, {0}, R::Setting, false, 0, 0,
        {{"UV0", 0}, {"UV1", 5}, {"Incident", 3}, {"Normal", 1}, {"World XYZ", 2}}},
       {&out, "out", "o", T::Point, {0, 0, 0}, R::Output}},
      out, &addAttribute, &attributeAffects, "MarloxLookup");
  return MS::kSuccess;
}

mxo::Value Lookup::getValue(Scope& scope) {
  const auto code = static_cast<unsigned>(readIntegerSetting(thisMObject(), type));
  const mxo::ValueNode lookup(scope.getMaterialSystem(), QEL_MATERIAL_NODE_INPUT_LOOKUP);
  qelMaterialNodeSetInputU(lookup.getHandle(), "value", code);
  return mxo::Value(lookup);
}

}  // namespace Galvor
