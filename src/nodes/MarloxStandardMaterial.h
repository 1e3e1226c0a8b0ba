#pragma once
// The standard material, node type "QELUberMaterial": the plug-in's general
// surface shader. One layered material (diffuse, reflection, clear coat,
// refraction, emission, subsurface scattering, transparency, a normal map
// and displacement), each layer behind its own switch.
//
// Inside the host the node computes only a preview colour (outColor is the
// diffuse colour, outTransparency white). For the renderer it becomes one
// uber material of the material-support library when the translation scope
// asks for its shader; it has no volume part. Its displacement comes from
// the displacement node connected to displacementMap while the switch is on.
//
// Versions: 1 is the earlier layout (one normal input per layer and
// reflectRoughnessX, still on the node, hidden and not stored, so old files
// read), 2 the current one (reflectRoughness, one normalMap behind
// normalMapEnable). A node carries 1 until it is saved, when shouldSave
// stamps 2; a node read from a file with a version below 2 upgrades itself
// once the open or import has finished. Nodes made by the user or by
// scripts are never upgraded.
//
// The definitions by concern:
//   MarloxStandardMaterial.cpp          the node: attributes, compute, save, construction
//   MarloxStandardMaterialShader.cpp    the translation into the uber material
//   MarloxStandardMaterialUpgrade.cpp   the version upgrade

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include "context/ShadingNode.h"
#include "wrapper/Shader.h"

namespace Galvor {

class StandardMaterial : public ShaderNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C47;
  static const MTypeId id;
  // The layout that shouldSave stamps; older nodes read from files upgrade.
  static constexpr int kCurrentVersion = 2;

  // ---- The node (MarloxStandardMaterial.cpp) ---------------------------------------

  static void* creator();
  // Creates the 54 attributes, adds them in the node's order and declares
  // that each one but the version and the two outputs affects both outputs.
  // Statuses are reported in the host's way; always succeeds.
  static MStatus initialize();

  // The file-loaded hook (the node was read from a file), then MP-safe.
  void postConstructor() override;
  // outColor (or a child of it): the diffuse colour; outTransparency: white;
  // any other plug: kUnknownParameter.
  MStatus compute(const MPlug& plug, MDataBlock& dataBlock) override;
  // Asked for materialVersion, stamps the current version first; the rest
  // is the host's default.
  MStatus shouldSave(const MPlug& plug, bool& isSaving) override;

  // ---- The version upgrade (MarloxStandardMaterialUpgrade.cpp) ----------------------

  // Runs the upgrade.
  void onFileLoaded() override;
  // Below version 2: carries reflectRoughnessX over to reflectRoughness and
  // the first connected per-layer normal input to normalMap (switching the
  // normal map on), then disconnects every old input. The version is left as
  // read; the next save stamps it.
  void UpgradeMaterial();

  // ---- Translation (MarloxStandardMaterialShader.cpp) -------------------------------

  // A new, uncommitted uber material, layer by layer. Throws
  // MarloxException "Unable to create qelx material" when it cannot be made.
  mxo::Shader getShader(Scope& scope) override;
  // None: the standard material has no volume part.
  mxo::Shader getVolumeShader(Scope& scope) override;
  // With displacementEnable on, the node that feeds displacementMap (the
  // first source); else, or with none, the null object.
  MObject getDisplacementNode() override;

  // The attributes, in the node's order.
  static MObject materialVersion;
  static MObject outColor;
  static MObject outTransparency;
  static MObject diffuse;
  static MObject diffuseColor;
  static MObject diffuseWeight;
  static MObject diffuseRoughness;
  static MObject reflections;
  static MObject reflectColor;
  static MObject reflectWeight;
  static MObject reflectRoughness;
  static MObject reflectAnisotropy;
  static MObject reflectAnisotropyRotation;
  static MObject reflectMetalMaterial;
  static MObject reflectMetalness;
  static MObject reflectIOR;
  static MObject reflectRoughnessX;
  static MObject clearCoat;
  static MObject coatColor;
  static MObject coatIOR;
  static MObject coatWeight;
  static MObject coatRoughness;
  static MObject coatMetalMaterial;
  static MObject coatMetalness;
  static MObject refraction;
  static MObject refractColor;
  static MObject refractWeight;
  static MObject refractRoughness;
  static MObject refractIOR;
  static MObject refractLinkToReflect;
  static MObject refractThinSurface;
  static MObject emissive;
  static MObject emissiveColor;
  static MObject emissiveWeight;
  static MObject emissiveDoubleSided;
  static MObject transparencyLevel;
  static MObject displacementMap;
  static MObject normalMap;
  static MObject normalMapEnable;
  static MObject transparencyEnable;
  static MObject displacementEnable;
  static MObject sssEnable;
  static MObject sssUseDiffuseColor;
  static MObject sssColor;
  static MObject sssWeight;
  static MObject volumeScatter;
  static MObject volumeTransmission;
  static MObject volumeDensity;
  static MObject scatteringDirection;
  static MObject multipleScattering;
  static MObject diffuseNormal;
  static MObject reflectNormal;
  static MObject coatNormal;
  static MObject refNormal;
};

// Carries one attribute of a node over to another: the old plug's value
// (the whole value, every child of a compound) becomes the new plug's, and
// each source connected into the old plug is connected into the new one as
// well (a connection the host refuses is left out). With onlyIfConnected,
// a plug that nothing feeds changes nothing and the answer is false.
bool moveAttributeConnections(MFnDependencyNode& node, const MObject& oldAttribute, const MObject& newAttribute,
                              bool onlyIfConnected);
// Disconnects every source connected into the attribute's plug of the node.
void disconnectAttributeSources(MFnDependencyNode& node, const MObject& attribute);

}  // namespace Galvor
