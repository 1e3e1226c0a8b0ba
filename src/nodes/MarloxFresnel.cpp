#include "nodes/MarloxFresnel.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject Fresnel::ior;
MObject Fresnel::normalMap;
MObject Fresnel::inVec;
MObject Fresnel::out;

void* Fresnel::creator() { return new Fresnel(); }

MStatus Fresnel::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&ior, "ior", "ior", T::Float, {1.5f}, R::Input, true, 1, 5},
                          {&normalMap, "normalMap", "nm", T::Float3, {0, 0, 0}, R::Input},
                          {&inVec, "inVec", "inVec", T::Float3, {0, 0, 0}, R::Input},
                          {&out, "out", "o", T::Float, {0}, R::Output}},
                         out, &addAttribute, &attributeAffects, "MarloxFresnel");
  return MS::kSuccess;
}

mxo::Value Fresnel::getValue(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::ValueNode fresnel(scope.getMaterialSystem(), QEL_MATERIAL_NODE_FRESNEL);
  fresnel.setValue("ior", scope.getValue(MPlug(self, ior)));
  fresnel.setValue("normal", scope.getConnectedValue(MPlug(self, normalMap)));
  fresnel.setValue("invec", scope.getConnectedValue(MPlug(self, inVec)));
  return mxo::Value(fresnel);
}

}  // namespace Galvor
