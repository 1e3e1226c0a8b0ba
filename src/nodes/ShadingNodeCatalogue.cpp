#include "nodes/ShadingNodeCatalogue.h"

#include <maya/MFnAttribute.h>

#include "context/Displacement.h"
#include "nodes/MarloxStandardMaterial.h"
#include "shell/AttributeFlags.h"

namespace Galvor {

namespace {

using Rule = ClassificationRule;
using Post = PostConstructorKind;
using Kind = ShadingNodeKind;
using Override = ShadingOverrideKind;

constexpr unsigned kValue = kGetValue;

// What a built class hands the registration.
struct Hooks {
  MCreatorFunction creator = nullptr;
  MInitializeFunction initialize = nullptr;
};

ShadingNodeEntry row(const char* suffix, unsigned int id, const char* className, Kind kind, Rule classification,
                     const char* source, unsigned virtuals, Post post, bool compute, bool shouldSave,
                     Override overrideKind, const char* overrideClass, Hooks hooks = Hooks()) {
  return ShadingNodeEntry{std::string(kShadingNodeTypePrefix) + suffix,
                          suffix,
                          id,
                          className,
                          kind,
                          classification,
                          source,
                          virtuals,
                          post,
                          compute,
                          shouldSave,
                          overrideKind,
                          overrideClass,
                          hooks.creator,
                          hooks.initialize,
                          nullptr,
                          nullptr};
}

std::vector<ShadingNodeEntry> buildCatalogue() {
  const Hooks standardMaterial{&StandardMaterial::creator, &StandardMaterial::initialize};
  const Hooks displacement{&Displacement::creator, &Displacement::initialize};
  return {
      row("Material", 0x126C45, "Galvor::Material", Kind::SurfaceMaterial, Rule::SurfaceShadingOverride,
          "MarloxMaterial", kGetShader, Post::MPSafeOnly, true, false, Override::SurfaceShadingNode,
          "MarloxMaterialNodeOverride"),
      row("BlendMaterial", 0x126C41, "Galvor::BlendMaterial", Kind::SurfaceMaterial, Rule::SurfaceShadingOverride,
          "MarloxBlendMaterial", kGetShader | kGetVolumeShader, Post::FileLoadedHook, true, false,
          Override::SurfaceShadingNode, "Galvor::BlendMaterial::Override"),
      row("VolumeMaterial", 0x126C57, "Galvor::VolumeMaterial", Kind::VolumeMaterial, Rule::Volume,
          "MarloxVolumeMaterial", kGetShader | kGetVolumeShader, Post::MPSafeOnly, true, false, Override::None, ""),
      row("SubsurfaceMaterial", 0x126C5A, "Galvor::SubsurfaceMaterial", Kind::SurfaceMaterial, Rule::Surface,
          "SubsurfaceMaterial", kGetShader | kGetVolumeShader, Post::MPSafeOnly, true, false, Override::None, ""),
      row("UberMaterial", 0x126C47, "Galvor::StandardMaterial", Kind::SurfaceMaterial, Rule::SurfaceShadingOverride,
          "MarloxStandardMaterial", kOnFileLoaded | kGetShader | kGetVolumeShader | kGetDisplacementNode,
          Post::FileLoadedHookThenMPSafe, true, true, Override::SurfaceShadingNode,
          "MarloxStandardMaterialNodeOverride", standardMaterial),
      row("TransparentMaterial", 0x126C58, "Galvor::TransparentMaterial", Kind::SurfaceMaterial, Rule::Surface,
          "MarloxTransparentMaterial", kGetShader, Post::MPSafeOnly, true, false, Override::None, ""),
      row("ShadowCatcherMaterial", 0x126C5E, "Galvor::ShadowCatcherMaterial", Kind::SurfaceMaterial, Rule::Surface,
          "MarloxShadowCatcherMaterial", kGetShader | kGetDisplacementNode, Post::FileLoadedHook, true, false,
          Override::None, ""),
      row("Displacement", 0x126C5C, "Galvor::Displacement", Kind::Displacement, Rule::Displacement,
          "MarloxDisplacement", kGetShader, Post::FileLoadedHook, false, false, Override::None, "", displacement),
      row("Fresnel", 0x126C42, "Galvor::Fresnel", Kind::UtilityValue, Rule::UtilityShadingOverride, "MarloxFresnel",
          kValue, Post::FileLoadedHook, false, false, Override::ShadingNode, "Galvor::Fresnel::Override"),
      row("Checker", 0x126C49, "Galvor::Checker", Kind::UtilityValue, Rule::Utility, "MarloxChecker", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("Arithmetic", 0x126C4A, "Galvor::Arithmetic", Kind::UtilityValue, Rule::Utility, "MarloxArithmetic", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("Dot", 0x126C4E, "Galvor::Dot", Kind::UtilityValue, Rule::Utility, "MarloxDot", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("BlendValue", 0x126C4B, "Galvor::BlendValue", Kind::UtilityValue, Rule::Utility, "MarloxBlendValue", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("Gradient", 0x126C4C, "Galvor::Gradient", Kind::UtilityValue, Rule::Utility, "MarloxGradient", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("Lookup", 0x126C4D, "Galvor::Lookup", Kind::UtilityValue, Rule::Utility, "MarloxLookup", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("Texture", 0x126C4F, "Galvor::Texture", Kind::TextureValue, Rule::Texture, "MarloxTexture", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("FresnelSchlick", 0x126C50, "Galvor::FresnelSchlick", Kind::UtilityValue, Rule::Utility,
          "MarloxFresnelSchlick", kValue, Post::FileLoadedHook, false, false, Override::None, ""),
      row("Noise", 0x126C51, "Galvor::Noise", Kind::UtilityValue, Rule::Utility, "MarloxNoise", kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("Passthrough", 0x126C52, "Galvor::Passthrough", Kind::UtilityValue, Rule::Utility, "MarloxPassthrough",
          kValue, Post::FileLoadedHook, false, false, Override::None, ""),
      row("Bump", 0x126C53, "Galvor::Bump", Kind::UtilityValue, Rule::Utility, "MarloxBump", kOnFileLoaded | kValue,
          Post::FileLoadedHook, false, false, Override::None, ""),
      row("Normal", 0x126C54, "Galvor::Normal", Kind::UtilityValue, Rule::Utility, "MarloxNormal",
          kOnFileLoaded | kValue, Post::FileLoadedHook, false, false, Override::None, ""),
  };
}

}  // namespace

const std::vector<ShadingNodeEntry>& shadingNodeCatalogue() {
  static const std::vector<ShadingNodeEntry> rows = buildCatalogue();
  return rows;
}

const ShadingNodeEntry* findShadingNode(const char* typeName) {
  if (!typeName) return nullptr;
  for (const ShadingNodeEntry& entry : shadingNodeCatalogue())
    if (entry.typeName == typeName) return &entry;
  return nullptr;
}

void applyAttributeRole(MFnAttribute& attribute, AttributeRole role) {
  switch (role) {
    case AttributeRole::Input: makeInputAttribute(attribute); return;
    case AttributeRole::Setting: makeNonConnectableInputAttribute(attribute); return;
    case AttributeRole::Output: makeOutputAttribute(attribute); return;
  }
}

}  // namespace Galvor
