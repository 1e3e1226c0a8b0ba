/*
 * Describes a medium to the renderer as two separate nodes: a transparent surface that carries
 * none of the attributes, and a volume node that carries the six inputs. getVolumeShader reads the
 * plugs, scales the three colours by density and hands the results to makeVolumeShader, which
 * works from its arguments alone and reads no plug. The host's display takes another path, where
 * compute copies scatterColor to outColor.
 */
#include "nodes/MarloxVolumeMaterial.h"

#include <maya/MFnNumericAttribute.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/MaterialHelpers.h"
#include "shell/MayaStatus.h"

namespace Galvor {

namespace {
constexpr const char* kSource = "MarloxVolumeMaterial";
}

MObject VolumeMaterial::scatterColor;
MObject VolumeMaterial::transmissionColor;
MObject VolumeMaterial::emissionColor;
MObject VolumeMaterial::density;
MObject VolumeMaterial::scatteringDirection;
MObject VolumeMaterial::multiscatter;
MObject VolumeMaterial::outColor;

void* VolumeMaterial::creator() { return new VolumeMaterial(); }

MStatus VolumeMaterial::initialize() {
  MFnNumericAttribute fn;
  MStatus defaults;
  scatterColor = createColorAttribute(fn, "scatterColor", "c", 1, 1, 1, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  transmissionColor = createColorAttribute(fn, "transmissionColor", "ct", 1, 1, 1, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  emissionColor = createColorAttribute(fn, "emissionColor", "ce", 0, 0, 0, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  density = createNumericAttribute(fn, "density", "d", MFnNumericData::kFloat, 1.0, AttributeRole::Input);
  // The soft limits apply to the attribute that fn created last, so they must be set before the
  // next create call. They bound the slider only: a typed density of 20 is still accepted.
  fn.setSoftMin(0.0);
  fn.setSoftMax(10.0);
  scatteringDirection =
      createNumericAttribute(fn, "scatteringDirection", "sd", MFnNumericData::kFloat, 0.0, AttributeRole::Input);
  fn.setSoftMin(-1.0);
  fn.setSoftMax(1.0);
  multiscatter = createNumericAttribute(fn, "multiscatter", "ms", MFnNumericData::kBoolean, 1, AttributeRole::Input);
  outColor = createColorAttribute(fn, "outColor", "oc", 0, 0, 0, AttributeRole::Output, defaults);

  // One list drives both loops below, and its order is the order in which the attributes are
  // added, with density ahead of emissionColor.
  const MObject* inputs[] = {&scatterColor, &transmissionColor, &density, &emissionColor, &scatteringDirection,
                             &multiscatter};
  for (const MObject* input : inputs) MARLOX_CHECK_MSTATUS(addAttribute(*input), kSource);
  MARLOX_CHECK_MSTATUS(addAttribute(outColor), kSource);
  // Runs after outColor is added, because a dependency needs both of its attributes to be on the
  // node type.
  for (const MObject* input : inputs) MARLOX_CHECK_MSTATUS(attributeAffects(*input, outColor), kSource);
  return MS::kSuccess;
}

void VolumeMaterial::postConstructor() { setMPSafe(true); }

MStatus VolumeMaterial::compute(const MPlug& plug, MDataBlock& dataBlock) {
  if (!isPlugOf(plug, outColor)) return MS::kUnknownParameter;
  copyColor(plug, dataBlock, scatterColor, outColor);
  return MS::kSuccess;
}

mxo::Shader VolumeMaterial::getShader(Scope& scope) {
  // No input is set, so none of the medium's colours reaches the surface node.
  return mxo::Shader::createPlain(scope.getMaterialSystem(), QEL_MATERIAL_NODE_TRANSPARENT);
}

mxo::Shader VolumeMaterial::makeVolumeShader(Scope& scope, const mxo::Value& sigmas, const mxo::Value& sigmaa,
                                             const mxo::Value& emission, float g, bool multiscatter) {
  const mxo::Shader shader = mxo::Shader::createPlain(scope.getMaterialSystem(), QEL_MATERIAL_NODE_VOLUME);
  shader.setValue("sigmas", sigmas);
  shader.setValue("sigmaa", sigmaa);
  shader.setValue("emission", emission);
  void* node = shader.getHandle();
  const float m = multiscatter ? 1.0f : 0.0f;
  // Their statuses are not examined: a node that cannot take them keeps
  // the renderer's defaults.
  qelMaterialNodeSetInputF(node, "g", g, g, g, g);
  qelMaterialNodeSetInputF(node, "multiscatter", m, m, m, m);
  return shader;
}

mxo::Shader VolumeMaterial::getVolumeShader(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::Value scatter = scope.getValue(MPlug(self, scatterColor));
  const mxo::Value transmission = scope.getValue(MPlug(self, transmissionColor));
  const mxo::Value emission = scope.getValue(MPlug(self, emissionColor));
  // Wrapped in a Value so that it can multiply colours that may be textures rather than constants.
  const mxo::Value d(MPlug(self, density).asFloat());
  const float g = MPlug(self, scatteringDirection).asFloat();
  const bool multiple = MPlug(self, multiscatter).asBool();
  // A transmission of 0.75 at density 4 gives sigmaa (1 - 0.75) x 4 = 1, and a scatter of 0.5
  // gives sigmas 2. With the default white transmission sigmaa is 0, so nothing is absorbed;
  // density 0 clears all three, emission included.
  return makeVolumeShader(scope, scatter * d, (mxo::Value(1.0f) - transmission) * d, emission * d, g, multiple);
}

}  // namespace Galvor
