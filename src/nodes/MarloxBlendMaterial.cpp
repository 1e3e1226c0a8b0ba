/*
 * Mixes two inputs by a weight along separate paths: compute works out a plain colour for Maya's
 * dependency graph, getShader builds a blend for the renderer, and Override maps the attributes
 * onto a viewport fragment. Each path states the mix on its own, so a change to the weight's
 * direction must be made in all of them, and in the threshold of getVolumeShader. initialize fills
 * the static handles that compute and the shader methods use to reach their plugs, so it must run
 * first.
 */
#include "nodes/MarloxBlendMaterial.h"

#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/MaterialHelpers.h"
#include "shell/MayaStatus.h"
#include "wrapper/Value.h"

namespace Galvor {

namespace {
constexpr const char* kSource = "MarloxBlendMaterial";
}

MObject BlendMaterial::color0;
MObject BlendMaterial::color1;
MObject BlendMaterial::weight;
MObject BlendMaterial::outColor;
MObject BlendMaterial::disableSwatch;
MObject BlendMaterial::swatchIterations;

void* BlendMaterial::creator() { return new BlendMaterial(); }

MStatus BlendMaterial::initialize() {
  MFnNumericAttribute fn;
  MStatus defaults;
  color0 = createColorAttribute(fn, "color0", "c0", 0, 0, 0, AttributeRole::Input, defaults);
  color1 = createColorAttribute(fn, "color1", "c1", 0, 0, 0, AttributeRole::Input, defaults);
  weight = createNumericAttribute(fn, "weight", "w", MFnNumericData::kFloat, 0.0, AttributeRole::Input);
  // Soft limits bound only the slider, so a typed or connected weight may lie outside 0 to 1.
  // These calls act on the attribute fn created last, so they must stay directly after weight.
  fn.setSoftMin(0.0);
  fn.setSoftMax(1.0);
  outColor = createColorAttribute(fn, "outColor", "oc", 0, 0, 0, AttributeRole::Output, defaults);
  disableSwatch =
      createNumericAttribute(fn, "disableSwatch", "ds", MFnNumericData::kBoolean, 0, AttributeRole::Input);
  swatchIterations =
      createNumericAttribute(fn, "swatchIterations", "swi", MFnNumericData::kInt, 4, AttributeRole::Input);
  fn.setMin(1);
  fn.setMax(64);

  for (const MObject* a : {&color0, &color1, &weight, &outColor}) MARLOX_CHECK_MSTATUS(addAttribute(*a), kSource);
  // attributeAffects needs both attributes to be on the node already, hence the separate loop
  // after the adding one. The swatch settings are left out, so changing them does not make
  // outColor dirty.
  for (const MObject* a : {&color0, &color1, &weight}) MARLOX_CHECK_MSTATUS(attributeAffects(*a, outColor), kSource);
  MARLOX_CHECK_MSTATUS(addAttribute(disableSwatch), kSource);
  MARLOX_CHECK_MSTATUS(addAttribute(swatchIterations), kSource);
  return MS::kSuccess;
}

void BlendMaterial::postConstructor() { Node::postConstructor(); }

MStatus BlendMaterial::compute(const MPlug& plug, MDataBlock& dataBlock) {
  if (!isPlugOf(plug, outColor)) return MS::kUnknownParameter;
  MDataHandle in0 = dataBlock.inputValue(color0);  // the colours live in the handles
  MDataHandle in1 = dataBlock.inputValue(color1);
  const float3& a = in0.asFloat3();
  const float3& b = in1.asFloat3();
  const float w = dataBlock.inputValue(weight).asFloat();
  MDataHandle out = dataBlock.outputValue(outColor);
  // The weight is not clamped: at 0.25, channels 0.2 and 0.6 give 0.3, while at 1.5 they
  // extrapolate to 0.8.
  out.set(a[0] * (1 - w) + b[0] * w, a[1] * (1 - w) + b[1] * w, a[2] * (1 - w) + b[2] * w);
  out.setClean();
  dataBlock.setClean(plug);
  return MS::kSuccess;
}

mxo::Shader BlendMaterial::inputShader(Scope& scope, const MFnDependencyNode& node, const MObject& attribute) {
  const MPlug plug(node.object(), attribute);
  const mxo::Shader connected = scope.getConnectedShader(plug);
  // A valid shader whose type is still -1 holds no material, so it falls through to the diffuse
  // node, as an unconnected plug does.
  if (connected.isValid() && connected.data()->materialType != -1) return connected;
  const mxo::Shader diffuse = mxo::Shader::createPlain(scope.getMaterialSystem(), QEL_MATERIAL_NODE_DIFFUSE);
  diffuse.setValue("color", scope.getValue(plug));
  return diffuse;
}

mxo::Shader BlendMaterial::getShader(Scope& scope) {
  const MFnDependencyNode node(thisMObject());
  const mxo::Value w = scope.getValue(MPlug(node.object(), weight));
  const mxo::Shader shader0 = inputShader(scope, node, color0);
  const mxo::Shader shader1 = inputShader(scope, node, color1);
  return scope.getMaterialSystem().shaderBlend(shader0, shader1, w);
}

mxo::Shader BlendMaterial::getVolumeShader(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::Value w = scope.getValue(MPlug(self, weight));
  // A weight that is not constant has no single number here, so it counts as 0 and selects
  // color0's volume when both exist.
  const float number = w.isConstant() ? w.x : 0.0f;
  const mxo::Shader volume0 = scope.getConnectedVolumeShader(MPlug(self, color0));
  const mxo::Shader volume1 = scope.getConnectedVolumeShader(MPlug(self, color1));
  // When neither input has a volume, this returns the invalid volume1, so the caller receives an
  // invalid shader.
  if (!volume0.isValid()) return volume1;
  if (!volume1.isValid()) return volume0;
  // Exactly 0.5 goes to volume1; 0.49 still gives volume0.
  return number < 0.5f ? volume0 : volume1;
}

// ---- The viewport override ----------------------------------------------------------

MHWRender::MPxSurfaceShadingNodeOverride* BlendMaterial::Override::creator(const MObject& obj) {
  return new Override(obj);
}

BlendMaterial::Override::Override(const MObject& obj) : MPxSurfaceShadingNodeOverride(obj), node_(obj) {}

BlendMaterial::Override::~Override() = default;

MHWRender::DrawAPI BlendMaterial::Override::supportedDrawAPIs() const { return MHWRender::kAllDevices; }

bool BlendMaterial::Override::allowConnections() const { return true; }

MString BlendMaterial::Override::fragmentName() const { return "mayaBlendColors"; }

void BlendMaterial::Override::getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) {
  // The fragment gives color1 x blender + color2 x (1 - blender).
  mappings.append(MHWRender::MAttributeParameterMapping("color2", "color0", true, true));
  // Only color0 changes its name on the way to the fragment. With weight 0 the blender is 0, which
  // leaves the fragment's color2, and so color0, as in compute.
  mappings.append(MHWRender::MAttributeParameterMapping("color1", "color1", true, true));
  mappings.append(MHWRender::MAttributeParameterMapping("blender", "weight", true, true));
}

// A new value only changes fragment parameters, never the choice of fragment, since fragmentName
// returns a fixed name.
bool BlendMaterial::Override::valueChangeRequiresFragmentRebuild(const MPlug*) const { return false; }

void BlendMaterial::Override::updateDG() {}

void BlendMaterial::Override::updateShader(MHWRender::MShaderInstance&,
                                           const MHWRender::MAttributeParameterMappingList&) {}

}  // namespace Galvor
