// The host's surface materials as renderer materials. Lambert, blinn, phong,
// phongE and anisotropic are mapped onto the DIFFUSE, MICROFACET, WARD,
// TRANSPARENT and BLEND nodes with constants that match the host's look;
// the plug-in's materials translate themselves; any other node becomes a
// diffuse material coloured by its value (a texture, or the host's own
// rendering of it).
#include "context/Scope.h"

#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <TolvanePelorin/qel.h>

#include "context/ShadingNode.h"

namespace Galvor {

namespace {

// The host's type ids of the materials mapped here.
constexpr unsigned int kAnisotropicId = 0x52414E49;  // RANI
constexpr unsigned int kBlinnId = 0x52424C4E;        // RBLN
constexpr unsigned int kLambertId = 0x524C414D;      // RLAM
constexpr unsigned int kPhongEId = 0x52504845;       // RPHE
constexpr unsigned int kPhongId = 0x5250484F;        // RPHO

constexpr float kPi = 3.14159265358979323846f;

// A node without the attribute gives a null plug instead of an error, which getConnectedValue in
// turn answers with the null value.
MPlug plugOf(const MFnDependencyNode& node, const char* name) {
  MStatus status;
  MPlug plug = node.findPlug(name, true, &status);
  return status ? plug : MPlug();
}

}  // namespace

mxo::Shader Scope::plainShader(unsigned type) const { return mxo::Shader::createPlain(d_->materialSystem, type); }

// Works in two stages: a material gives a shader directly, and a node without a valid one is tried
// as the colour of a diffuse material. A plug-in material whose getShader returns an invalid
// shader reaches the second stage too.
mxo::Shader Scope::parseShader(const MObject& node) {
  if (!d_ || node.isNull()) return mxo::Shader();
  MFnDependencyNode fn(node);
  const mxo::MaterialSystem& ms = d_->materialSystem;
  mxo::Shader result;
  // userNode is null for the host's built-in nodes, and a dynamic_cast of null is null, so those
  // go on to the type id switch.
  if (auto* material = dynamic_cast<ShaderNode*>(fn.userNode())) {
    result = material->getShader(*this);
  } else {
    switch (fn.typeId().id()) {
      case kAnisotropicId: result = parseAnisotropic(fn); break;
      case kBlinnId: result = parseBlinn(fn); break;
      case kLambertId: result = parseLambert(fn); break;
      case kPhongEId: result = parsePhongE(fn); break;
      case kPhongId: result = parsePhong(fn); break;
      default: break;
    }
  }
  if (result.isValid()) {
    // Transparency blends towards a transparent material; a connected
    // normal goes to the outermost node.
    const mxo::Value transparency = getValue(fn, "transparency");
    // A constant black transparency adds no blend node, nor does the null value. A connected one
    // is blended in even if it evaluates to black, since its result is not known here.
    if ((transparency.isConstant() && transparency.nonZeroXYZ()) || (!transparency.isConstant() && !transparency.isNull()))
      result = ms.shaderBlend(result, plainShader(QEL_MATERIAL_NODE_TRANSPARENT), transparency);
    const mxo::Value normal = getConnectedValue(plugOf(fn, "normalCamera"));
    // Must follow the blend: set earlier, the normal would sit on the material inside the blend
    // node.
    if (!normal.isNull()) result.setValue("normal", normal);
    return result;
  }
  const mxo::Value value = parseValue(node, MString());
  // result is still invalid here, so getShader stores nothing for this node.
  if (value.isNull()) return result;
  result = plainShader(QEL_MATERIAL_NODE_DIFFUSE);
  result.setValue("color", value);
  return result;
}

// Has no fallback like parseShader's: only the plug-in's own materials can give a volume shader.
mxo::Shader Scope::parseVolumeShader(const MObject& node) {
  if (!d_ || node.isNull()) return mxo::Shader();
  MFnDependencyNode fn(node);
  if (auto* material = dynamic_cast<ShaderNode*>(fn.userNode())) return material->getVolumeShader(*this);
  return mxo::Shader();
}

mxo::Shader Scope::parseLambert(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  const mxo::Value diffuse = getValue(plugOf(node, "diffuse"), mxo::Value(1.0f));
  mxo::Shader shader = plainShader(QEL_MATERIAL_NODE_DIFFUSE);
  shader.setValue("color", ms.valueMul(getValue(node, "color"), diffuse));
  return shader;
}

mxo::Shader Scope::parseAnisotropic(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  mxo::Shader diffuse = plainShader(QEL_MATERIAL_NODE_DIFFUSE);
  diffuse.setValue("color", ms.valueMul(getValue(node, "color"), getValue(node, "diffuse")));
  mxo::Shader ward = plainShader(QEL_MATERIAL_NODE_WARD);
  const mxo::Value roughness = getValue(node, "roughness");
  const mxo::Value specular = getValue(node, "specularColor");
  const mxo::Value angle = getValue(node, "angle");
  mxo::Value spreadX = getValue(node, "spreadX");
  mxo::Value spreadY = getValue(node, "spreadY");
  // A constant spread counts as 98 at most; a connected one is not limited.
  if (spreadX.isConstant() && spreadX.x > 98.0f) spreadX = mxo::Value(98.0f);
  if (spreadY.isConstant() && spreadY.x > 98.0f) spreadY = mxo::Value(98.0f);
  const mxo::Value one(1.0f), hundred(100.0f);
  // The spread is a percentage taken off the roughness along its axis. With roughness 0.7, a
  // spread of 13 gives 0.7 * 0.87 = 0.609 and 98 gives 0.7 * 0.02 = 0.014; the limit keeps a
  // constant spread of 100 from bringing the roughness to 0.
  const mxo::Value roughnessX = ms.valueMul(roughness, ms.valueSub(one, ms.valueDiv(spreadX, hundred)));
  const mxo::Value roughnessY = ms.valueMul(roughness, ms.valueSub(one, ms.valueDiv(spreadY, hundred)));
  // The angle in degrees, as a rotation in radians the other way.
  const float theta = angle.isConstant() ? -angle.x * kPi / 180.0f : 0.0f;
  ward.setValue("color", specular);
  // An angle of 90 degrees becomes about -1.571. A connected angle has no number to convert at
  // this point and leaves the rotation at 0.
  ward.setValue("rotation", mxo::Value(theta, theta, theta, 0.0f));
  ward.setValue("roughness_x", roughnessX);
  ward.setValue("roughness_y", roughnessY);
  return ms.shaderBlend(diffuse, ward, mxo::Value(0.5f));
}

mxo::Shader Scope::parseBlinn(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  mxo::Shader diffuse = plainShader(QEL_MATERIAL_NODE_DIFFUSE);
  diffuse.setValue("color", ms.valueMul(getValue(node, "color"), getValue(node, "diffuse")));
  const mxo::Value eccentricity = getValue(node, "eccentricity");
  const mxo::Value rollOff = getValue(node, "specularRollOff");
  mxo::Shader specular = plainShader(QEL_MATERIAL_NODE_MICROFACET);
  specular.setValue("color", getValue(node, "specularColor"));
  const mxo::Value root = ms.valuePow(eccentricity, mxo::Value(0.5f));
  // Eccentricity 0.3 gives (0.548 - 0.1) * 0.45, about 0.2, and 1 gives 0.405. Below 0.01 the root
  // is under 0.1, and the maximum with 0 keeps the roughness from going negative.
  const mxo::Value roughness =
      ms.valueMul(ms.valueMax(ms.valueSub(root, mxo::Value(0.1f)), mxo::Value(0.0f, 0.0f, 0.0f, 0.0f)), mxo::Value(0.45f));
  specular.setValue("roughness", roughness);
  specular.setValue("ior", mxo::Value(1.0f));
  // The roll-off counts squared: 0.7 gives 0.49 * 0.15 + 0.002 = 0.0755. At 0 the highlight still
  // keeps a weight of 0.002.
  const mxo::Value weight =
      ms.valueAdd(ms.valueMul(ms.valueMul(rollOff, rollOff), mxo::Value(0.15f)), mxo::Value(0.002f));
  return ms.shaderBlend(diffuse, specular, weight);
}

mxo::Shader Scope::parsePhong(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  mxo::Shader diffuse = plainShader(QEL_MATERIAL_NODE_DIFFUSE);
  diffuse.setValue("color", ms.valueMul(getValue(node, "color"), getValue(node, "diffuse")));
  mxo::Shader specular = plainShader(QEL_MATERIAL_NODE_MICROFACET);
  specular.setValue("color", getValue(node, "specularColor"));
  specular.setValue("roughness", cosinePowerToRoughness(getValue(node, "cosinePower")));
  specular.setValue("ior", mxo::Value(1.0f));
  // The weight is fixed, unlike in parseBlinn and parsePhongE, so cosinePower changes the
  // roughness of the highlight but not its share.
  return ms.shaderBlend(diffuse, specular, mxo::Value(0.35f, 0.35f, 0.35f, 0.0f));
}

mxo::Value Scope::cosinePowerToRoughness(const mxo::Value& cosinePower) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  // A higher power means a tighter highlight, hence a lower roughness. A power of 20 gives 0.8^3 *
  // 0.45 + 0.01 = 0.2404, 0 gives 0.46 and 100 gives 0.01. The clamp comes before the subtraction
  // so that powers above 100 do not make the base of the cube negative.
  const mxo::Value share = ms.valueClamp(ms.valueDiv(cosinePower, mxo::Value(100.0f)));
  const mxo::Value cube = ms.valuePow(ms.valueSub(mxo::Value(1.0f), share), mxo::Value(3.0f));
  return ms.valueAdd(ms.valueMul(cube, mxo::Value(0.45f)), mxo::Value(0.01f));
}

mxo::Shader Scope::parsePhongE(const MFnDependencyNode& node) {
  const mxo::MaterialSystem& ms = d_->materialSystem;
  mxo::Shader diffuse = plainShader(QEL_MATERIAL_NODE_DIFFUSE);
  diffuse.setValue("color", ms.valueMul(getValue(node, "color"), getValue(node, "diffuse")));
  const mxo::Value roughness = getValue(node, "roughness");
  const mxo::Value whiteness = getValue(node, "whiteness");
  const mxo::Value highlight = getValue(node, "highlightSize");
  const mxo::Value specularColor = getValue(node, "specularColor");
  mxo::Shader specular = plainShader(QEL_MATERIAL_NODE_MICROFACET);
  // Whiteness scales only four tenths of the colour: a specular colour of 1 with whiteness 0.5
  // gives 0.6 + 0.4 * 0.5 = 0.8, and whiteness 0 still leaves 0.6.
  specular.setValue("color", ms.valueMix(specularColor, ms.valueMul(specularColor, whiteness), mxo::Value(0.4f)));
  specular.setValue("roughness", ms.valueMul(ms.valueMul(roughness, highlight), mxo::Value(0.5f)));
  specular.setValue("ior", mxo::Value(1.0f));
  // Roughness also drives the share of the highlight, so a rougher one weighs more: 0.5 gives
  // 0.16, and 0 leaves 0.01.
  const mxo::Value weight = ms.valueAdd(ms.valueMul(roughness, mxo::Value(0.3f)), mxo::Value(0.01f));
  return ms.shaderBlend(diffuse, specular, weight);
}

}  // namespace Galvor
