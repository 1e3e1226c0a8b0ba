/*
 * Translates a transparent surface into one renderer node and gives the host a plain colour to
 * display. The two paths share only the color attribute: compute copies its evaluated value to
 * outColor, while getShader passes its plug to the scope, so that a connection can be translated.
 */
#include "nodes/MarloxTransparentMaterial.h"

#include <maya/MFnNumericAttribute.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/MaterialHelpers.h"
#include "shell/MayaStatus.h"

namespace Galvor {

namespace {
constexpr const char* kSource = "MarloxTransparentMaterial";
}

MObject TransparentMaterial::color;
MObject TransparentMaterial::outColor;

void* TransparentMaterial::creator() { return new TransparentMaterial(); }

MStatus TransparentMaterial::initialize() {
  MFnNumericAttribute fn;
  MStatus defaults;
  // The next create call overwrites defaults, so this status has to be reported before it.
  color = createColorAttribute(fn, "color", "dc", 0.5f, 0.5f, 0.5f, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  outColor = createColorAttribute(fn, "outColor", "oc", 0, 0, 0, AttributeRole::Output, defaults);
  MARLOX_CHECK_MSTATUS(addAttribute(color), kSource);
  MARLOX_CHECK_MSTATUS(addAttribute(outColor), kSource);
  // Both attributes must already be added when the dependency is declared; it is what makes a
  // change of color dirty outColor.
  MARLOX_CHECK_MSTATUS(attributeAffects(color, outColor), kSource);
  return MS::kSuccess;
}

void TransparentMaterial::postConstructor() { setMPSafe(true); }

MStatus TransparentMaterial::compute(const MPlug& plug, MDataBlock& dataBlock) {
  if (!isPlugOf(plug, outColor)) return MS::kUnknownParameter;
  copyColor(plug, dataBlock, color, outColor);
  return MS::kSuccess;
}

mxo::Shader TransparentMaterial::getShader(Scope& scope) {
  const mxo::Shader shader = mxo::Shader::createPlain(scope.getMaterialSystem(), QEL_MATERIAL_NODE_TRANSPARENT);
  shader.setValue("color", scope.getValue(MPlug(thisMObject(), color)));
  return shader;
}

}  // namespace Galvor
