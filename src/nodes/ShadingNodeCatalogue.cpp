/*
 * Builds the table that describes the shading node types and answers lookups by type name.
 * buildCatalogue gathers each class's functions in a Hooks value, and row joins it with the fixed
 * facts into an entry. The first call to shadingNodeCatalogue runs this, and later calls share the
 * same vector. applyAttributeRole stands apart from the table and gives a newly created attribute
 * its flags. A new node type needs its header, its Hooks value and its row here.
 */
#include "nodes/ShadingNodeCatalogue.h"

#include <maya/MFnAttribute.h>

#include "context/Displacement.h"
#include "nodes/MarloxArithmetic.h"
#include "nodes/MarloxBlendMaterial.h"
#include "nodes/MarloxBlendValue.h"
#include "nodes/MarloxBump.h"
#include "nodes/MarloxChecker.h"
#include "nodes/MarloxDot.h"
#include "nodes/MarloxFresnel.h"
#include "nodes/MarloxFresnelSchlick.h"
#include "nodes/MarloxGradient.h"
#include "nodes/MarloxLookup.h"
#include "nodes/MarloxMaterial.h"
#include "nodes/MarloxNoise.h"
#include "nodes/MarloxNormal.h"
#include "nodes/MarloxPassthrough.h"
#include "nodes/MarloxShadowCatcherMaterial.h"
#include "nodes/MarloxStandardMaterial.h"
#include "nodes/MarloxSurfaceShadingOverrides.h"
#include "nodes/MarloxTexture.h"
#include "nodes/MarloxTransparentMaterial.h"
#include "nodes/MarloxVolumeMaterial.h"
#include "nodes/SubsurfaceMaterial.h"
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
  // A default Hooks leaves all four members null, and isBuilt then reports false because it needs
  // both creator and initialize. The values below are filled by position, so the member order
  // matters.
  MCreatorFunction creator = nullptr;
  MInitializeFunction initialize = nullptr;
  // A row uses at most one of the two override creators, and it must agree with the row's override
  // kind: surfaceOverride for SurfaceShadingNode, shadingOverride for ShadingNode. Fresnel needs
  // the second, so it passes nullptr for the first.
  MHWRender::MDrawRegistry::SurfaceShadingNodeOverrideCreator surfaceOverride = nullptr;
  MHWRender::MDrawRegistry::ShadingNodeOverrideCreator shadingOverride = nullptr;
};

// Derives the type name from the suffix, so "Texture" becomes "QELTexture". The entry is filled by
// position and has to follow the member order of ShadingNodeEntry; the neighbouring bools compute
// and shouldSave could be swapped without a compile error. The text pointers are stored as given
// and must outlive the entry, which the string literals in the rows do.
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
                          hooks.surfaceOverride,
                          hooks.shadingOverride};
}

// The ids are written out again here, so each has to equal its class's kTypeIdValue, for example
// 0x126C4F for Texture and 0x126C57 for VolumeMaterial.
std::vector<ShadingNodeEntry> buildCatalogue() {
  const Hooks material{&Material::creator, &Material::initialize, &MarloxMaterialNodeOverride::creator};
  const Hooks blendMaterial{&BlendMaterial::creator, &BlendMaterial::initialize, &BlendMaterial::Override::creator};
  // Two values are enough for a class without a viewport override: the remaining members stay
  // null, in step with Override::None in its row.
  const Hooks volumeMaterial{&VolumeMaterial::creator, &VolumeMaterial::initialize};
  const Hooks subsurfaceMaterial{&SubsurfaceMaterial::creator, &SubsurfaceMaterial::initialize};
  // This class registers under the suffix "UberMaterial", so a lookup needs "QELUberMaterial" and
  // not the class name.
  const Hooks standardMaterial{&StandardMaterial::creator, &StandardMaterial::initialize,
                               &MarloxStandardMaterialNodeOverride::creator};
  const Hooks transparentMaterial{&TransparentMaterial::creator, &TransparentMaterial::initialize};
  const Hooks shadowCatcherMaterial{&ShadowCatcherMaterial::creator, &ShadowCatcherMaterial::initialize};
  const Hooks displacement{&Displacement::creator, &Displacement::initialize};
  // The value nodes.
  const Hooks fresnel{&Fresnel::creator, &Fresnel::initialize, nullptr, &Fresnel::Override::creator};
  const Hooks checker{&Checker::creator, &Checker::initialize};
  const Hooks arithmetic{&Arithmetic::creator, &Arithmetic::initialize};
  const Hooks dot{&Dot::creator, &Dot::initialize};
  const Hooks blendValue{&BlendValue::creator, &BlendValue::initialize};
  const Hooks gradient{&Gradient::creator, &Gradient::initialize};
  const Hooks lookup{&Lookup::creator, &Lookup::initialize};
  const Hooks texture{&Texture::creator, &Texture::initialize};
  const Hooks fresnelSchlick{&FresnelSchlick::creator, &FresnelSchlick::initialize};
  const Hooks noise{&Noise::creator, &Noise::initialize};
  const Hooks passthrough{&Passthrough::creator, &Passthrough::initialize};
  const Hooks bump{&Bump::creator, &Bump::initialize};
  const Hooks normal{&Normal::creator, &Normal::initialize};
  // The bit mask in a row has to follow what the class implements: VolumeMaterial passes
  // kGetShader | kGetVolumeShader, 2 + 8 = 10, and UberMaterial's four bits give 1 + 2 + 8 + 16 =
  // 27. The post-constructor kind must match too: TransparentMaterial and VolumeMaterial call just
  // setMPSafe(true), hence MPSafeOnly. The two bools after it tell whether compute and shouldSave
  // are overridden; UberMaterial is the only row with the second one true.
  return {
      row("Material", 0x126C45, "Galvor::Material", Kind::SurfaceMaterial, Rule::SurfaceShadingOverride,
          "MarloxMaterial", kGetShader, Post::MPSafeOnly, true, false, Override::SurfaceShadingNode,
          "MarloxMaterialNodeOverride", material),
      row("BlendMaterial", 0x126C41, "Galvor::BlendMaterial", Kind::SurfaceMaterial, Rule::SurfaceShadingOverride,
          "MarloxBlendMaterial", kGetShader | kGetVolumeShader, Post::FileLoadedHook, true, false,
          Override::SurfaceShadingNode, "Galvor::BlendMaterial::Override", blendMaterial),
      row("VolumeMaterial", 0x126C57, "Galvor::VolumeMaterial", Kind::VolumeMaterial, Rule::Volume,
          "MarloxVolumeMaterial", kGetShader | kGetVolumeShader, Post::MPSafeOnly, true, false, Override::None, "",
          volumeMaterial),
      row("SubsurfaceMaterial", 0x126C5A, "Galvor::SubsurfaceMaterial", Kind::SurfaceMaterial, Rule::Surface,
          "SubsurfaceMaterial", kGetShader | kGetVolumeShader, Post::MPSafeOnly, true, false, Override::None, "",
          subsurfaceMaterial),
      row("UberMaterial", 0x126C47, "Galvor::StandardMaterial", Kind::SurfaceMaterial, Rule::SurfaceShadingOverride,
          "MarloxStandardMaterial", kOnFileLoaded | kGetShader | kGetVolumeShader | kGetDisplacementNode,
          Post::FileLoadedHookThenMPSafe, true, true, Override::SurfaceShadingNode,
          "MarloxStandardMaterialNodeOverride", standardMaterial),
      row("TransparentMaterial", 0x126C58, "Galvor::TransparentMaterial", Kind::SurfaceMaterial, Rule::Surface,
          "MarloxTransparentMaterial", kGetShader, Post::MPSafeOnly, true, false, Override::None, "",
          transparentMaterial),
      row("ShadowCatcherMaterial", 0x126C5E, "Galvor::ShadowCatcherMaterial", Kind::SurfaceMaterial, Rule::Surface,
          "MarloxShadowCatcherMaterial", kGetShader | kGetDisplacementNode, Post::FileLoadedHook, true, false,
          Override::None, "", shadowCatcherMaterial),
      row("Displacement", 0x126C5C, "Galvor::Displacement", Kind::Displacement, Rule::Displacement,
          "MarloxDisplacement", kGetShader, Post::FileLoadedHook, false, false, Override::None, "", displacement),
      row("Fresnel", 0x126C42, "Galvor::Fresnel", Kind::UtilityValue, Rule::UtilityShadingOverride, "MarloxFresnel",
          kValue, Post::FileLoadedHook, false, false, Override::ShadingNode, "Galvor::Fresnel::Override", fresnel),
      row("Checker", 0x126C49, "Galvor::Checker", Kind::UtilityValue, Rule::Utility, "MarloxChecker", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", checker),
      row("Arithmetic", 0x126C4A, "Galvor::Arithmetic", Kind::UtilityValue, Rule::Utility, "MarloxArithmetic", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", arithmetic),
      row("Dot", 0x126C4E, "Galvor::Dot", Kind::UtilityValue, Rule::Utility, "MarloxDot", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", dot),
      row("BlendValue", 0x126C4B, "Galvor::BlendValue", Kind::UtilityValue, Rule::Utility, "MarloxBlendValue", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", blendValue),
      row("Gradient", 0x126C4C, "Galvor::Gradient", Kind::UtilityValue, Rule::Utility, "MarloxGradient", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", gradient),
      row("Lookup", 0x126C4D, "Galvor::Lookup", Kind::UtilityValue, Rule::Utility, "MarloxLookup", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", lookup),
      row("Texture", 0x126C4F, "Galvor::Texture", Kind::TextureValue, Rule::Texture, "MarloxTexture", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", texture),
      row("FresnelSchlick", 0x126C50, "Galvor::FresnelSchlick", Kind::UtilityValue, Rule::Utility,
          "MarloxFresnelSchlick", kValue, Post::FileLoadedHook, false, false, Override::None, "", fresnelSchlick),
      row("Noise", 0x126C51, "Galvor::Noise", Kind::UtilityValue, Rule::Utility, "MarloxNoise", kValue,
          Post::FileLoadedHook, false, false, Override::None, "", noise),
      row("Passthrough", 0x126C52, "Galvor::Passthrough", Kind::UtilityValue, Rule::Utility, "MarloxPassthrough",
          kValue, Post::FileLoadedHook, false, false, Override::None, "", passthrough),
      row("Bump", 0x126C53, "Galvor::Bump", Kind::UtilityValue, Rule::Utility, "MarloxBump", kOnFileLoaded | kValue,
          Post::FileLoadedHook, false, false, Override::None, "", bump),
      row("Normal", 0x126C54, "Galvor::Normal", Kind::UtilityValue, Rule::Utility, "MarloxNormal",
          kOnFileLoaded | kValue, Post::FileLoadedHook, false, false, Override::None, "", normal),
  };
}

}  // namespace

const std::vector<ShadingNodeEntry>& shadingNodeCatalogue() {
  // A function-local static is initialised on first use, and only once even when several threads
  // arrive together. Building on demand also keeps the table independent of the order in which
  // static objects in different source files are initialised.
  static const std::vector<ShadingNodeEntry> rows = buildCatalogue();
  return rows;
}

// Scans the rows for the full, case-sensitive type name, so "QELDot" is found and "Dot" is not.
// The result points into the shared vector, which is const once built, so it stays valid and the
// caller must not delete it.
const ShadingNodeEntry* findShadingNode(const char* typeName) {
  // Comparing a std::string with a null pointer is undefined, so null is answered before the loop.
  if (!typeName) return nullptr;
  for (const ShadingNodeEntry& entry : shadingNodeCatalogue())
    if (entry.typeName == typeName) return &entry;
  return nullptr;
}

// Acts on the attribute that the function set is attached to, so the attribute must be created
// first. A new AttributeRole enumerator needs a case here; without one the attribute would keep
// the flags it was created with.
void applyAttributeRole(MFnAttribute& attribute, AttributeRole role) {
  switch (role) {
    case AttributeRole::Input: makeInputAttribute(attribute); return;
    case AttributeRole::Setting: makeNonConnectableInputAttribute(attribute); return;
    case AttributeRole::Output: makeOutputAttribute(attribute); return;
  }
}

}  // namespace Galvor
