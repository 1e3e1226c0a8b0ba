/*
 * Registers a two-colour blend with the host and, on translation, reads both ends and the weight
 * through the scope before handing them to the material system. initialize fills the static
 * handles from which getValue makes its plugs, so it has to run first.
 */
#include "nodes/MarloxBlendValue.h"

#include <maya/MPlug.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/MaterialSystem.h"

namespace Galvor {

MObject BlendValue::inputA;
MObject BlendValue::inputB;
MObject BlendValue::weight;
MObject BlendValue::out;

void* BlendValue::creator() { return new BlendValue(); }

MStatus BlendValue::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&inputA, "inputA", "a", T::Color, {0, 0, 0}, R::Input},
                          {&inputB, "inputB", "b", T::Color, {0, 0, 0}, R::Input},
                          {&weight, "weight", "w", T::Float, {0.5f}, R::Input, true, 0, 1},
                          {&out, "out", "o", T::Color, {0, 0, 0}, R::Output}},
                         out, &addAttribute, &attributeAffects, "MarloxBlendValue");
  return MS::kSuccess;
}

mxo::Value BlendValue::getValue(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::Value a = scope.getValue(MPlug(self, inputA));
  const mxo::Value b = scope.getValue(MPlug(self, inputB));
  const mxo::Value w = scope.getValue(MPlug(self, weight));
  // The argument order fixes the direction of the weight: with a and b swapped, a weight of 0
  // would give inputB.
  return scope.getMaterialSystem().valueBlend(a, b, w);
}

}  // namespace Galvor
