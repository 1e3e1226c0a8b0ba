/*
 * Defines a translucent material by turning its attributes into two shaders, one for the surface
 * and one for the medium inside. The host runs initialize to fill the static attribute handles;
 * all instances share them, and compute and both shader methods look up their plugs through them,
 * so it has to come first. compute passes a single colour through to the output, while getShader
 * and getVolumeShader read the node's values and build fresh shaders from them on each call.
 */
#include "nodes/SubsurfaceMaterial.h"

#include <maya/MFnNumericAttribute.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/MarloxVolumeMaterial.h"
#include "nodes/MaterialHelpers.h"
#include "shell/MayaStatus.h"
#include "wrapper/Value.h"

namespace Galvor {

namespace {
constexpr const char* kSource = "SubsurfaceMaterial";
}

MObject SubsurfaceMaterial::outColor;
MObject SubsurfaceMaterial::surfaceColor;
MObject SubsurfaceMaterial::surfaceIntensity;
MObject SubsurfaceMaterial::subsurfaceColor;
MObject SubsurfaceMaterial::density;
MObject SubsurfaceMaterial::scatterColor;
MObject SubsurfaceMaterial::scatterAmount;
MObject SubsurfaceMaterial::emissionColor;
MObject SubsurfaceMaterial::scatteringDirection;
MObject SubsurfaceMaterial::multiscatter;

void* SubsurfaceMaterial::creator() { return new SubsurfaceMaterial(); }

MStatus SubsurfaceMaterial::initialize() {
  // One function set serves every attribute and works on the one created last, so each range call
  // must stay directly below its own creation.
  MFnNumericAttribute fn;
  MStatus defaults;
  outColor = createColorAttribute(fn, "outColor", "oc", 0, 0, 0, AttributeRole::Output, defaults);
  // The output is added before any input because attributeAffects needs both of its attributes to
  // be on the node already.
  MARLOX_CHECK_MSTATUS(addAttribute(outColor), kSource);
  // Adds an input and makes it affect outColor.
  auto add = [](const MObject& input) {
    MARLOX_CHECK_MSTATUS(addAttribute(input), kSource);
    MARLOX_CHECK_MSTATUS(attributeAffects(input, outColor), kSource);
  };

  surfaceColor = createColorAttribute(fn, "surfaceColor", "surfc", 1, 1, 1, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  add(surfaceColor);
  surfaceIntensity =
      createNumericAttribute(fn, "surfaceIntensity", "surfi", MFnNumericData::kFloat, 0.5, AttributeRole::Input);
  fn.setMin(0.0);
  fn.setMax(1.0);
  add(surfaceIntensity);
  subsurfaceColor = createColorAttribute(fn, "subsurfaceColor", "c", 1, 1, 1, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  add(subsurfaceColor);
  density = createNumericAttribute(fn, "density", "d", MFnNumericData::kFloat, 1.0, AttributeRole::Input);
  fn.setMin(0.0);
  // A soft maximum bounds the slider alone: a density of 250 can still be typed in, whereas setMin
  // is a hard limit.
  fn.setSoftMax(100.0);
  add(density);
  scatterColor = createColorAttribute(fn, "scatterColor", "scatc", 1, 1, 1, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  add(scatterColor);
  scatterAmount =
      createNumericAttribute(fn, "scatterAmount", "scata", MFnNumericData::kFloat, 0.5, AttributeRole::Input);
  fn.setMin(0.0);
  fn.setSoftMax(1.0);
  add(scatterAmount);
  emissionColor = createColorAttribute(fn, "emissionColor", "ec", 0, 0, 0, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  add(emissionColor);
  scatteringDirection =
      createNumericAttribute(fn, "scatteringDirection", "dir", MFnNumericData::kFloat, 0.0, AttributeRole::Input);
  fn.setMin(-1.0);
  fn.setMax(1.0);
  add(scatteringDirection);
  multiscatter =
      createNumericAttribute(fn, "multiscatter", "multi", MFnNumericData::kBoolean, 1, AttributeRole::Input);
  add(multiscatter);
  return MS::kSuccess;
}

// This cannot move into the constructor: the node's Maya object is not attached until
// postConstructor runs.
void SubsurfaceMaterial::postConstructor() { setMPSafe(true); }

MStatus SubsurfaceMaterial::compute(const MPlug& plug, MDataBlock& dataBlock) {
  if (!isPlugOf(plug, outColor)) return MS::kUnknownParameter;
  copyColor(plug, dataBlock, subsurfaceColor, outColor);
  return MS::kSuccess;
}

mxo::Shader SubsurfaceMaterial::getShader(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::MaterialSystem ms = scope.getMaterialSystem();
  // Read as one number because the branches below must choose now which nodes to build.
  const float intensity = MPlug(self, surfaceIntensity).asFloat();
  if (intensity <= 0.0f) return mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_TRANSPARENT);

  const MPlug surface(self, surfaceColor);
  mxo::Shader shader = scope.getConnectedShader(surface);
  if (!shader.isValid()) {
    shader = mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_DIFFUSE);
    shader.setValue("color", scope.getValue(surface));
  }
  // An intensity of 0.25 gives a quarter of the surface material over three quarters of
  // transparency; at 1 the blend node is left out.
  if (intensity < 1.0f)
    shader = ms.shaderBlend(mxo::Shader::createPlain(ms, QEL_MATERIAL_NODE_TRANSPARENT), shader, mxo::Value(intensity));
  return shader;
}

mxo::Shader SubsurfaceMaterial::getVolumeShader(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::Value scatter = scope.getValue(MPlug(self, scatterColor));
  const mxo::Value amount = scope.getValue(MPlug(self, scatterAmount));
  const mxo::Value subsurface = scope.getValue(MPlug(self, subsurfaceColor));
  const mxo::Value emission = scope.getValue(MPlug(self, emissionColor));
  // Wrapped as a value so that it can multiply the colours below, which may be node networks
  // instead of constants.
  const mxo::Value d(MPlug(self, density).asFloat());
  const float g = MPlug(self, scatteringDirection).asFloat();
  const bool multiple = MPlug(self, multiscatter).asBool();
  // With density 2, amount 0.5 and a white scatter colour, scattering is 1 per channel; a
  // subsurface colour of 0.8 gives absorption (1 - 0.8) x 2 = 0.4. A white subsurface colour
  // absorbs nothing, and density 0 cancels scattering, absorption and emission together.
  return VolumeMaterial::makeVolumeShader(scope, (amount * d) * scatter, (mxo::Value(1.0f) - subsurface) * d,
                                          emission * d, g, multiple);
}

}  // namespace Galvor
