// The standard material's translation: one uber material of the
// material-support library, its parameters set layer by layer.
//
// Values come through the scope (what feeds an attribute, else its own value
// as a constant); switches are read as booleans. A layer that is off gets
// only its weight, set to zero; the keys it does not set keep the library's
// defaults. Mode and zero-weight calls go through checkStatus: a critical
// code throws, any other failure is reported and the next parameter is set.
#include "nodes/MarloxStandardMaterial.h"

#include <maya/MPlugArray.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qelx.h>

#include "context/Displacement.h"
#include "context/Scope.h"
#include "nodes/UberMaterialKeys.h"
#include "shell/Log.h"
#include "wrapper/MarloxError.h"
#include "wrapper/Value.h"

namespace Galvor {

namespace {

// The parameters of one uber material being built from one node.
class UberParameters {
 public:
  UberParameters(Scope& scope, const MObject& node, const mxo::Shader& shader)
      : scope_(scope), node_(node), shader_(shader) {}

  bool isOn(const MObject& attribute) const { return MPlug(node_, attribute).asBool(); }
  mxo::Value valueOf(const MObject& attribute) const { return scope_.getValue(MPlug(node_, attribute)); }

  // The attribute's value as the key's parameter.
  void set(unsigned key, const MObject& attribute) const { shader_.setParameter(key, valueOf(attribute)); }
  // A mode or flag key.
  void setMode(unsigned key, unsigned value) const {
    const mxo::ShaderData* d = shader_.data();
    checkStatus(qelxMaterialSetParameterU(d->supportContext, d->supportMaterial, key, value));
  }
  // A weight switched off.
  void setZero(unsigned key) const {
    const mxo::ShaderData* d = shader_.data();
    checkStatus(qelxMaterialSetParameterF(d->supportContext, d->supportMaterial, key, 0, 0, 0, 0));
  }

 private:
  Scope& scope_;
  const MObject& node_;
  const mxo::Shader& shader_;
};

}  // namespace

mxo::Shader StandardMaterial::getShader(Scope& scope) {
  using namespace UberKey;
  const MObject self = thisMObject();
  const mxo::Shader shader(scope.getMaterialSystem(), scope.getContext(), QELX_MATERIAL_UBER);
  const UberParameters p(scope, self, shader);

  if (p.isOn(diffuse)) {
    p.set(kDiffuseColor, diffuseColor);
    p.set(kDiffuseWeight, diffuseWeight);
    p.set(kDiffuseRoughness, diffuseRoughness);
  } else {
    p.setZero(kDiffuseWeight);
  }

  const bool reflecting = p.isOn(reflections);
  const bool metal = p.isOn(reflectMetalMaterial);
  if (reflecting) {
    p.set(kReflectionColor, reflectColor);
    p.set(kReflectionWeight, reflectWeight);
    p.set(kReflectionRoughness, reflectRoughness);
    p.set(kReflectionAnisotropy, reflectAnisotropy);
    p.set(kReflectionAnisotropyRotation, reflectAnisotropyRotation);
    if (metal) {
      p.setMode(kReflectionMode, kModeMetal);
      p.set(kReflectionMetalnessOrIor, reflectMetalness);
    } else {
      p.setMode(kReflectionMode, kModeDielectric);
      p.set(kReflectionMetalnessOrIor, reflectIOR);
    }
  } else {
    p.setZero(kReflectionWeight);
  }

  if (p.isOn(clearCoat)) {
    p.set(kCoatColor, coatColor);
    p.set(kCoatWeight, coatWeight);
    p.set(kCoatRoughness, coatRoughness);
    if (p.isOn(coatMetalMaterial)) {
      p.setMode(kCoatMode, kModeMetal);
      p.set(kCoatMetalnessOrIor, coatMetalness);
    } else {
      p.setMode(kCoatMode, kModeDielectric);
      p.set(kCoatMetalnessOrIor, coatIOR);
    }
  } else {
    p.setZero(kCoatWeight);
  }

  if (p.isOn(refraction)) {
    p.set(kRefractionColor, refractColor);
    p.set(kRefractionWeight, refractWeight);
    p.set(kRefractionRoughness, refractRoughness);
    p.set(kRefractionIor, refractIOR);
    // Linked only to a dielectric reflection that is there.
    const bool linked = p.isOn(refractLinkToReflect) && reflecting && !metal;
    p.setMode(kRefractionLinkMode, linked ? kLinkToReflection : kLinkOwnIor);
    p.setMode(kRefractionThinSurface, p.isOn(refractThinSurface) ? 1 : 0);
  } else {
    p.setZero(kRefractionWeight);
  }

  if (p.isOn(emissive)) {
    p.set(kEmissionColor, emissiveColor);
    p.set(kEmissionWeight, emissiveWeight);
    p.setMode(kEmissionSides, p.isOn(emissiveDoubleSided) ? kBothSides : kFrontSideOnly);
  } else {
    p.setZero(kEmissionWeight);
  }

  if (p.isOn(sssEnable)) {
    p.set(kSubsurfaceWeight, sssWeight);
    // The diffuse colour even while the diffuse layer is off.
    p.set(kSubsurfaceColor, p.isOn(sssUseDiffuseColor) ? diffuseColor : sssColor);
    p.set(kSubsurfaceTransmission, volumeTransmission);
    p.set(kSubsurfaceScatter, volumeScatter);
    p.set(kSubsurfaceDensity, volumeDensity);
    p.set(kSubsurfaceDensityToo, volumeDensity);
    p.set(kSubsurfaceDirection, scatteringDirection);
    p.setMode(kSubsurfaceMultipleScattering, p.isOn(multipleScattering) ? 1 : 0);
  } else {
    p.setZero(kSubsurfaceWeight);
  }

  // Transparency off sets nothing at all.
  if (p.isOn(transparencyEnable)) p.set(kTransparency, transparencyLevel);

  // Only a normal-map or bump node counts; any other node is refused with an
  // error line, while nothing connected (a constant) or a node of no known
  // type passes silently.
  if (p.isOn(normalMapEnable)) {
    const mxo::Value normal = p.valueOf(normalMap);
    if (!normal.isConstant() && normal.getNode().isValid()) {
      const int type = normal.getNode().data()->nodeType;
      if (type == static_cast<int>(QEL_MATERIAL_NODE_NORMAL_MAP) || type == static_cast<int>(QEL_MATERIAL_NODE_BUMP_MAP))
        shader.setParameter(kNormalMap, normal);
      else if (type > 0)
        logPrint(kLogLevelError, "%s NormalMap: invalid node type %d\n", MFnDependencyNode(self).name().asChar(),
                 type);
    }
  }

  // Through the virtual, so that a class deriving from this one may answer
  // differently. Only the map is used here: the mesh translation applies the
  // heights, subdivision, crease weight and boundary to the shape.
  const MObject displacementNode = getDisplacementNode();
  if (!displacementNode.isNull()) {
    auto* displacement = dynamic_cast<Displacement*>(MFnDependencyNode(displacementNode).userNode());
    mxo::Value map;
    float minHeight = 0.0f, maxHeight = 0.0f, creaseWeight = 0.0f;
    int subdivision = 0, boundary = 0;
    if (displacement &&
        displacement->getValues(scope, map, minHeight, maxHeight, subdivision, creaseWeight, boundary))
      shader.setParameter(kDisplacement, map);
  }
  return shader;
}

mxo::Shader StandardMaterial::getVolumeShader(Scope&) { return mxo::Shader(); }

MObject StandardMaterial::getDisplacementNode() {
  const MObject self = thisMObject();
  if (!MPlug(self, displacementEnable).asBool()) return MObject();
  MStatus status;
  const MPlug plug = MFnDependencyNode(self).findPlug(displacementMap, true, &status);
  if (!status || plug.isNull()) return MObject();
  MPlugArray sources;
  plug.connectedTo(sources, true, false);
  if (sources.length() == 0) return MObject();
  return sources[0].node();
}

}  // namespace Galvor
