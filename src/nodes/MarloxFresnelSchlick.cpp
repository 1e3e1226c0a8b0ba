/*
 * Builds a renderer Schlick node from a reflectance and two optional vectors. initialize declares
 * the attributes and fills the static handles, and getValue turns those into plugs, reading the
 * reflectance in full but the vectors only through their connections.
 */
#include "nodes/MarloxFresnelSchlick.h"

#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/ValueNodeAttributes.h"
#include "wrapper/Node.h"

namespace Galvor {

MObject FresnelSchlick::reflectance;
MObject FresnelSchlick::normalMap;
MObject FresnelSchlick::inVec;
MObject FresnelSchlick::out;

void* FresnelSchlick::creator() { return new FresnelSchlick(); }

MStatus FresnelSchlick::initialize() {
  using T = ValueAttributeType;
  using R = AttributeRole;
  addValueNodeAttributes({{&reflectance, "reflectance", "k", T::Float, {0}, R::Input, true, 0, 1},
                          {&normalMap, "normalMap", "nm", T::Float3, {0, 0, 0}, R::Input},
                          {&inVec, "inVec", "inVec", T::Float3, {0, 0, 0}, R::Input},
                          {&out, "out", "o", T::Float, {0}, R::Output}},
                         out, &addAttribute, &attributeAffects, "MarloxFresnelSchlick");
  return MS::kSuccess;
}

mxo::Value FresnelSchlick::getValue(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::ValueNode fresnel(scope.getMaterialSystem(), QEL_MATERIAL_NODE_FRESNEL_SCHLICK);
  // The default of 0 is a meaningful input: in Schlick's formula the factor still climbs to 1 at
  // grazing angles.
  fresnel.setValue("reflectance", scope.getValue(MPlug(self, reflectance)));
  // An unconnected normal must not be sent as its stored zero vector, which points nowhere.
  fresnel.setValue("normal", scope.getConnectedValue(MPlug(self, normalMap)));
  fresnel.setValue("invec", scope.getConnectedValue(MPlug(self, inVec)));
  return mxo::Value(fresnel);
}

}  // namespace Galvor
