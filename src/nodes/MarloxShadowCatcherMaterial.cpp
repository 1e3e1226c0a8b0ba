/*
 * Builds an uber material that is flagged as a shadow catcher, from attributes declared in small
 * tables at plug-in load. Translation sends data two ways: the normal map, displacement and
 * background go in as material inputs that a network may drive, while the shadow settings are
 * copied as plain numbers into the shader's record. The on/off attributes are read first and
 * decide which of the inputs are translated at all.
 */
#include "nodes/MarloxShadowCatcherMaterial.h"

#include <maya/MFnNumericAttribute.h>

#include <TolvanePelorin/qelx.h>

#include "context/Scope.h"
#include "nodes/MaterialHelpers.h"
#include "nodes/UberMaterialKeys.h"
#include "shell/MayaStatus.h"
#include "wrapper/Value.h"

namespace Galvor {

namespace {

constexpr const char* kSource = "MarloxShadowCatcherMaterial";

// One table row per float input; handle points at the static member that initialize() fills, and
// low and high become hard limits.
struct FloatSpec {
  MObject* handle;
  const char* name;
  const char* shortName;
  double low, high, defaultValue;
};
struct BoolSpec {
  MObject* handle;
  const char* name;
  const char* shortName;
  bool defaultValue;
};
struct ColorSpec {
  MObject* handle;
  const char* name;
  const char* shortName;
  float defaultValue[3];
};

}  // namespace

MObject ShadowCatcherMaterial::outColor;
MObject ShadowCatcherMaterial::swatchIterations;
MObject ShadowCatcherMaterial::bgWeight;
MObject ShadowCatcherMaterial::bgTransparency;
MObject ShadowCatcherMaterial::shadowTransp;
MObject ShadowCatcherMaterial::shadowWeight;
MObject ShadowCatcherMaterial::bgIsEnv;
MObject ShadowCatcherMaterial::useNormalMap;
MObject ShadowCatcherMaterial::useDispMap;
MObject ShadowCatcherMaterial::disableSwatch;
MObject ShadowCatcherMaterial::bgColor;
MObject ShadowCatcherMaterial::shadowColor;
MObject ShadowCatcherMaterial::normalMap;
MObject ShadowCatcherMaterial::dispMap;

void* ShadowCatcherMaterial::creator() { return new ShadowCatcherMaterial(); }

MStatus ShadowCatcherMaterial::initialize() {
  // Within each table the row order is the order in which the attributes are added to the node.
  const FloatSpec floats[] = {
      {&bgWeight, "bgWeight", "bgw", 0, 1, 1.0},
      {&bgTransparency, "bgTransparency", "bgt", 0, 1, 0.0},
      {&shadowTransp, "shadowTransp", "st", 0, 1, 0.0},
      {&shadowWeight, "shadowWeight", "sw", 0, 1, 1.0},
  };
  const BoolSpec booleans[] = {
      {&bgIsEnv, "bgIsEnv", "bgie", true},
      {&useNormalMap, "useNormalMap", "unm", false},
      {&useDispMap, "useDispMap", "udm", false},
      {&disableSwatch, "disableSwatch", "ds", false},
  };
  const ColorSpec colors[] = {
      {&bgColor, "bgColor", "bgc", {0, 0, 0}},
      {&shadowColor, "shadowColor", "sc", {0, 0, 0}},
      {&normalMap, "normalMap", "nm", {0, 0, 0}},
      {&dispMap, "dispMap", "dm", {0, 0, 0}},
  };

  MFnNumericAttribute fn;
  MStatus defaults;
  // The output is added before any input because Maya's attributeAffects needs both of its
  // attributes on the node already.
  outColor = createColorAttribute(fn, "outColor", "oc", 0, 0, 0, AttributeRole::Output, defaults);
  MARLOX_CHECK_MSTATUS(addAttribute(outColor), kSource);
  swatchIterations =
      createNumericAttribute(fn, "swatchIterations", "swi", MFnNumericData::kInt, 4, AttributeRole::Input);
  // fn acts on the attribute it created last, so limits must be set before it is reused for the
  // next one.
  fn.setMin(1);
  fn.setMax(64);
  MARLOX_CHECK_MSTATUS(addAttribute(swatchIterations), kSource);

  for (const FloatSpec& s : floats) {
    *s.handle = createNumericAttribute(fn, s.name, s.shortName, MFnNumericData::kFloat, s.defaultValue,
                                       AttributeRole::Input);
    fn.setMin(s.low);
    fn.setMax(s.high);
    fn.setDefault(s.defaultValue);
    MARLOX_CHECK_MSTATUS(addAttribute(*s.handle), kSource);
    MARLOX_CHECK_MSTATUS(attributeAffects(*s.handle, outColor), kSource);
  }
  // The creation helper takes a number as the default, hence 1 or 0 for the boolean.
  for (const BoolSpec& s : booleans) {
    *s.handle = createNumericAttribute(fn, s.name, s.shortName, MFnNumericData::kBoolean, s.defaultValue ? 1 : 0,
                                       AttributeRole::Input);
    MARLOX_CHECK_MSTATUS(addAttribute(*s.handle), kSource);
    MARLOX_CHECK_MSTATUS(attributeAffects(*s.handle, outColor), kSource);
  }
  for (const ColorSpec& s : colors) {
    *s.handle = createColorAttribute(fn, s.name, s.shortName, s.defaultValue[0], s.defaultValue[1], s.defaultValue[2],
                                     AttributeRole::Input, defaults);
    MARLOX_CHECK_MSTATUS(addAttribute(*s.handle), kSource);
    MARLOX_CHECK_MSTATUS(attributeAffects(*s.handle, outColor), kSource);
  }
  return MS::kSuccess;
}

void ShadowCatcherMaterial::postConstructor() { Node::postConstructor(); }

MStatus ShadowCatcherMaterial::compute(const MPlug& plug, MDataBlock&) {
  return isPlugOf(plug, outColor) ? MStatus(MS::kSuccess) : MStatus(MS::kUnknownParameter);
}

mxo::Shader ShadowCatcherMaterial::getShader(Scope& scope) {
  const MObject self = thisMObject();
  const mxo::Shader shader(scope.getMaterialSystem(), scope.getContext(), QELX_MATERIAL_UBER);
  // A reference into the shader's own record: the plain assignments below change the shader that
  // is returned.
  mxo::ShaderData& record = *shader.data();
  auto valueOf = [&](const MObject& attribute) { return scope.getValue(MPlug(self, attribute)); };

  // With the switch off, whatever feeds normalMap is not even translated.
  if (MPlug(self, useNormalMap).asBool()) applyNormalMap(shader, valueOf(normalMap), self);
  // Through the virtual, so that a class deriving from this one may answer
  // differently.
  applyDisplacement(scope, shader, getDisplacementNode());

  const mxo::Value color = valueOf(shadowColor);
  const mxo::Value transparency = valueOf(shadowTransp);
  // The record holds bare floats, so a value driven by a node cannot be stored in it. For example,
  // shadowColor (0.1, 0.2, 0.3) with shadowTransp 0.25 gives (0.1, 0.2, 0.3, 0.25). When the
  // colour is driven the whole block is skipped, so a constant shadowTransp is dropped with it.
  if (color.isConstant()) {
    record.shadowColor[0] = color.x;
    record.shadowColor[1] = color.y;
    record.shadowColor[2] = color.z;
    record.shadowColor[3] = transparency.isConstant() ? transparency.x : 0.0f;
  }
  const mxo::Value weight = valueOf(shadowWeight);
  if (weight.isConstant()) record.shadowWeight = weight.x;

  record.backgroundIsEnvironment = MPlug(self, bgIsEnv).asBool();
  // The background inputs are translated only when they will be used; with bgIsEnv on, edits to
  // them leave the shader as it was.
  if (!record.backgroundIsEnvironment) {
    shader.setParameter(UberKey::kDiffuseColor, valueOf(bgColor));
    shader.setParameter(UberKey::kDiffuseWeight, valueOf(bgWeight));
    shader.setParameter(UberKey::kTransparency, valueOf(bgTransparency));
  }
  record.shadowCatcher = true;
  return shader;
}

// The switch is tested before the connection, so a network left on dispMap has no effect while
// useDispMap is off. The null object is the normal answer for no displacement, and getShader
// passes it straight on to applyDisplacement.
MObject ShadowCatcherMaterial::getDisplacementNode() {
  const MObject self = thisMObject();
  if (!MPlug(self, useDispMap).asBool()) return MObject();
  return firstSourceNode(self, dispMap);
}

}  // namespace Galvor
