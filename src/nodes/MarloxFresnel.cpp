/*
 * Gives a Fresnel value two independent forms: getValue builds a renderer node for translation,
 * while the nested Override has Viewport 2.0 draw the node with a stock host fragment. The two
 * share no state, so a change to one does not show in the other.
 */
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
  // Reading only the connection keeps the default (0, 0, 0) away from the renderer; a zero vector
  // has no direction and could not serve as a normal. The same holds for the incident direction
  // below.
  fresnel.setValue("normal", scope.getConnectedValue(MPlug(self, normalMap)));
  fresnel.setValue("invec", scope.getConnectedValue(MPlug(self, inVec)));
  return mxo::Value(fresnel);
}

// ---- Viewport 2.0 -----------------------------------------------------------------------

MHWRender::MPxShadingNodeOverride* Fresnel::Override::creator(const MObject& obj) { return new Override(obj); }

Fresnel::Override::Override(const MObject& obj) : MPxShadingNodeOverride(obj), node_(obj) {}

Fresnel::Override::~Override() = default;

MHWRender::DrawAPI Fresnel::Override::supportedDrawAPIs() const { return MHWRender::kAllDevices; }

bool Fresnel::Override::allowConnections() const { return true; }

// This name and the one returned by outputForConnection belong together: the output must exist on
// this fragment, so replacing one means checking the other.
MString Fresnel::Override::fragmentName() const { return "mayaSamplerInfo"; }

void Fresnel::Override::getCustomMappings(MHWRender::MAttributeParameterMappingList&) {}

MString Fresnel::Override::outputForConnection(const MPlug&, const MPlug&) { return "facingRatio"; }

// With no attribute mapped to a parameter, an edit to "ior" leaves the fragment as it is.
bool Fresnel::Override::valueChangeRequiresFragmentRebuild(const MPlug*) const { return false; }

// An override gathers node values here for updateShader to apply; as that sets nothing, there is
// nothing to gather.
void Fresnel::Override::updateDG() {}

void Fresnel::Override::updateShader(MHWRender::MShaderInstance&, const MHWRender::MAttributeParameterMappingList&) {}

}  // namespace Galvor
