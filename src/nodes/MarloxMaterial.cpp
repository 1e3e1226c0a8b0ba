/*
 * Translates a material node into one renderer shader whose kind an integer setting selects, and
 * gives the host a plain colour and transparency. getShader finds the renderer type through
 * kTypes, then walks kInputs to fill the shader, while compute only copies colours. Both depend on
 * the static handles that initialize fills. getShader also adjusts the roughness slider, so
 * translating has an effect on the interface.
 */
#include "nodes/MarloxMaterial.h"

#include <algorithm>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>

#include <TolvanePelorin/qel.h>

#include "context/Scope.h"
#include "nodes/MaterialHelpers.h"
#include "shell/MayaStatus.h"
#include "wrapper/Value.h"

namespace Galvor {

namespace {

constexpr const char* kSource = "MarloxMaterial";

// "type" value -> renderer node type, searched from the first entry.
constexpr std::pair<int, unsigned> kTypes[] = {
    {Material::kDiffuse, QEL_MATERIAL_NODE_DIFFUSE},
    {Material::kMicrofacet, QEL_MATERIAL_NODE_MICROFACET},
    {Material::kMicrofacetRefraction, QEL_MATERIAL_NODE_MICROFACET_REFRACTION},
    {Material::kReflect, QEL_MATERIAL_NODE_REFLECTION},
    {Material::kRefract, QEL_MATERIAL_NODE_REFRACTION},
    {Material::kTransparent, QEL_MATERIAL_NODE_TRANSPARENT},
    {Material::kEmissive, QEL_MATERIAL_NODE_EMISSIVE},
    {Material::kWard, QEL_MATERIAL_NODE_WARD},
    {Material::kOrenNayar, QEL_MATERIAL_NODE_ORENNAYAR},
    {Material::kDiffuseRefraction, QEL_MATERIAL_NODE_DIFFUSE_REFRACTION},
};

// Attribute -> renderer input, in the order they are set.
struct InputRow {
  // A pointer, not a copy: the table is built before initialize runs, while the handles are still
  // null, and sees them once they are filled. getShader also compares these addresses to recognise
  // a row.
  const MObject* attribute;
  const char* input;
};
// transparency and wattsPerSqm have no row: the first reaches only the host's outTransparency, the
// second is multiplied into the emissive colour.
const InputRow kInputs[] = {
    {&Material::color, "color"},           {&Material::normalMap, "normal"},
    {&Material::roughness, "roughness"},   {&Material::roughnessX, "roughness_x"},
    {&Material::roughnessY, "roughness_y"}, {&Material::rotation, "rotation"},
    {&Material::refractiveIndex, "ior"},
};

// The plug of the node's attribute of that name; null when it has none.
MPlug plugNamed(const MObject& node, const char* name) {
  // A failed lookup is turned into a null plug, so callers test isNull before they read.
  MStatus status;
  const MPlug plug = MFnDependencyNode(node).findPlug(name, true, &status);
  return status ? plug : MPlug();
}

}  // namespace

MObject Material::type;
MObject Material::color;
MObject Material::transparency;
MObject Material::normalMap;
MObject Material::refractiveIndex;
MObject Material::roughness;
MObject Material::wattsPerSqm;
MObject Material::roughnessX;
MObject Material::roughnessY;
MObject Material::rotation;
MObject Material::outColor;
MObject Material::outTransparency;
MObject Material::disableSwatch;
MObject Material::swatchIterations;

void* Material::creator() { return new Material(); }

unsigned Material::rendererNodeType(int typeValue) {
  for (const auto& [value, nodeType] : kTypes)
    if (value == typeValue) return nodeType;
  // A value without an entry, such as 42, falls back to diffuse, so the caller gets a usable type
  // in every case.
  return QEL_MATERIAL_NODE_DIFFUSE;
}

MStatus Material::initialize() {
  MFnEnumAttribute enumeration;
  type = enumeration.create("type", "t", kDiffuse);
  const char* const names[] = {"Diffuse",  "Microfacet", "Microfacet Refraction", "Reflect",    "Refract",
                               "Transparent", "Emissive", "Ward",                  "Oren-Nayar", "Diffuse Refraction"};
  // The position in names becomes the stored value that rendererNodeType looks up, so the order
  // has to agree with the Material constants, and reordering would relabel saved materials. The
  // bound of 10 must grow with the list, or a new name stays off the menu.
  for (short i = 0; i < 10; ++i) enumeration.addField(names[i], i);
  applyAttributeRole(enumeration, AttributeRole::Setting);

  MFnNumericAttribute fn;
  MStatus defaults;
  color = createColorAttribute(fn, "color", "c", 0.644f, 0.644f, 0.644f, AttributeRole::Input, defaults);
  MARLOX_CHECK_MSTATUS(defaults, kSource);
  transparency = createColorAttribute(fn, "transparency", "it", 0, 0, 0, AttributeRole::Input, defaults);
  normalMap = fn.createPoint("normalMap", "nm");
  applyAttributeRole(fn, AttributeRole::Input);
  refractiveIndex =
      createNumericAttribute(fn, "refractiveIndex", "ri", MFnNumericData::kFloat, 4.5, AttributeRole::Input);
  // Soft limits shape the slider only, so a typed index of 6 is kept.
  fn.setSoftMin(1.0);
  fn.setSoftMax(5.0);
  roughness = createNumericAttribute(fn, "roughness", "rg", MFnNumericData::kFloat, 0.5, AttributeRole::Input);
  fn.setSoftMin(0.0);
  fn.setSoftMax(0.9);
  wattsPerSqm = createNumericAttribute(fn, "wattsPerSqm", "wqm", MFnNumericData::kFloat, 1.0, AttributeRole::Input);
  // These limits are hard, unlike those of the roughness: the value multiplies the emitted colour,
  // and a negative one would emit negative light.
  fn.setMin(0.0);
  fn.setMax(10000000.0);
  fn.setSoftMax(100.0);
  roughnessX = createNumericAttribute(fn, "roughnessX", "rgX", MFnNumericData::kFloat, 0.5, AttributeRole::Input);
  fn.setSoftMin(0.0);
  fn.setSoftMax(1.0);
  roughnessY = createNumericAttribute(fn, "roughnessY", "rgY", MFnNumericData::kFloat, 0.5, AttributeRole::Input);
  fn.setSoftMin(0.0);
  fn.setSoftMax(1.0);
  rotation = createNumericAttribute(fn, "rotation", "rt", MFnNumericData::kFloat, 0.0, AttributeRole::Input);
  outColor = createColorAttribute(fn, "outColor", "oc", 0, 0, 0, AttributeRole::Output, defaults);
  outTransparency = createColorAttribute(fn, "outTransparency", "ot", 0, 0, 0, AttributeRole::Output, defaults);
  disableSwatch =
      createNumericAttribute(fn, "disableSwatch", "ds", MFnNumericData::kBoolean, 0, AttributeRole::Input);
  swatchIterations =
      createNumericAttribute(fn, "swatchIterations", "swi", MFnNumericData::kInt, 1, AttributeRole::Input);
  fn.setMin(1);
  fn.setMax(64);

  for (const MObject* a : {&type, &color, &transparency, &normalMap, &refractiveIndex, &roughness, &wattsPerSqm,
                           &roughnessX, &roughnessY, &rotation, &outColor, &outTransparency, &disableSwatch,
                           &swatchIterations})
    MARLOX_CHECK_MSTATUS(addAttribute(*a), kSource);
  // From here on the dependencies are declared, which needs the attributes added above. The two
  // swatch settings take no part, so changing them marks neither output dirty.
  MARLOX_CHECK_MSTATUS(attributeAffects(type, outColor), kSource);
  MARLOX_CHECK_MSTATUS(attributeAffects(color, outColor), kSource);
  MARLOX_CHECK_MSTATUS(attributeAffects(transparency, outTransparency), kSource);
  // compute reads none of these, but the link marks outColor dirty when one changes, so whatever
  // depends on it is notified.
  for (const MObject* a : {&normalMap, &refractiveIndex, &roughness, &wattsPerSqm, &roughnessX, &roughnessY, &rotation})
    MARLOX_CHECK_MSTATUS(attributeAffects(*a, outColor), kSource);
  return MS::kSuccess;
}

// This cannot move to the constructor: Maya ties the node's internal object to the instance only
// after construction.
void Material::postConstructor() { setMPSafe(true); }

MStatus Material::compute(const MPlug& plug, MDataBlock& dataBlock) {
  if (isPlugOf(plug, outColor)) {
    copyColor(plug, dataBlock, color, outColor);
    return MS::kSuccess;
  }
  if (isPlugOf(plug, outTransparency)) {
    copyColor(plug, dataBlock, transparency, outTransparency);
    return MS::kSuccess;
  }
  // Reports that the plug is not computed here, which leaves it to Maya's default handling.
  return MS::kUnknownParameter;
}

mxo::Shader Material::getShader(Scope& scope) {
  const MObject self = thisMObject();
  int typeValue = 0;
  const MPlug typePlug = plugNamed(self, "type");
  // A missing attribute or a failed read selects 0, the "Diffuse" entry.
  if (typePlug.isNull() || !typePlug.getValue(typeValue)) typeValue = 0;
  float power = 1.0f;
  // For the other types the power is not read and stays at 1.
  if (typeValue == kEmissive) {
    const MPlug watts = plugNamed(self, "wattsPerSqm");
    if (!watts.isNull()) watts.getValue(power);
  }
  const unsigned nodeType = rendererNodeType(typeValue);
  const mxo::Shader shader = mxo::Shader::createPlain(scope.getMaterialSystem(), nodeType);

  for (const InputRow& row : kInputs) {
    const MPlug plug(self, *row.attribute);
    // The normal is taken only from a connection, since its stored (0, 0, 0) is no direction; the
    // other inputs also use their typed values.
    mxo::Value value = row.attribute == &normalMap ? scope.getConnectedValue(plug) : scope.getValue(plug);
    // An unconnected normal ends here, and its input stays unset on the shader.
    if (!value.isConstant() && !value.getNode().isValid()) continue;
    // The power travels inside the colour: a component of 0.5 with wattsPerSqm at 10 is sent as 5.
    if (nodeType == QEL_MATERIAL_NODE_EMISSIVE && row.attribute == &color) value = value * mxo::Value(power);
    shader.setValue(row.input, value);
  }

  // The slider follows the translated roughness.
  const mxo::Value r = scope.getValue(MPlug(self, roughness));
  // A roughness fed by a node has no single number, so it counts as 0 and gives the minimum of 0.9
  // below.
  const float current = r.isConstant() ? r.x : 0.0f;
  // Twice the roughness, rounded to a whole number, but at least 0.9: 0.5 gives 1, 0.2 rounds to 0
  // and so gives 0.9, and 3 gives 6.
  const float softMax = std::max(0.9f, static_cast<float>(static_cast<int>(2.0f * current + 0.5f)));
  // The soft maximum belongs to the attribute, which all nodes of this type share, so the last
  // material translated sets it for them all.
  MFnNumericAttribute(roughness).setSoftMax(softMax);
  return shader;
}

}  // namespace Galvor
