/*
 * Holds the tables that describe what the plug-in registers with the host, together with the
 * lookups over them; the glTF translator is the one item registered from here directly. Node rows
 * are built on first use from a fixed part and the shading catalogue, while the other tables are
 * fixed. A node's classification string is put together from its row's rule, the draw
 * classification found under its type name and a swatch suffix. The tables are tied together by
 * names alone, so a type must be spelled alike in each of them.
 */
#include "shell/Registrations.h"

#include <cstring>

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "interchange/MarloxAxfDLLExists.h"
#include "lights/MarloxEnvironmentLight.h"
#include "lights/MarloxIBL.h"
#include "lights/MarloxIBLOverride.h"
#include "lights/MarloxIESLightLocator.h"
#include "lights/MarloxIESLightLocatorOverride.h"
#include "lights/MarloxLocationCmd.h"
#include "lights/MarloxSkyLocator.h"
#include "lights/MarloxSkyLocatorOverride.h"
#include "nodes/ShadingNodeCatalogue.h"
#include "render/MarlMaterialViewRenderer.h"
#include "render/MarloxImageComparing.h"
#include "render/MarloxCmd.h"
#include "render/MarloxMaterialSwatchRender.h"
#include "render/MarloxViewportCmd.h"
#include "shell/MarloxGlobals.h"
#include "shell/MarloxRenderPass.h"
#include "shell/MayaStatus.h"
#include "shell/PluginVersion.h"

namespace {

constexpr const char* kSource = "Registrations";

// Its address goes into the MarloxAxfDLLExists row, so the converter is looked for when a reader
// of the row calls it, not when the table is built.
bool axfConverterMissing() { return !isAxfConverterAvailable(); }

// A null name matches nothing, not even another null, so the lookups below return null for a null
// argument. The comparison is case-sensitive.
bool sameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Node types, in registration order. Their full order, by phase:
//   settings:  TolvanePelorinGlobals
//   scene:     QELIBL, QELSky, QELIES, QELEnvLight, QELRenderPass
//   shading:   QELMaterial, QELBlendMaterial, QELVolumeMaterial, QELSubsurfaceMaterial,
//              QELUberMaterial, QELTransparentMaterial, QELShadowCatcherMaterial,
//              QELDisplacement, QELFresnel, QELChecker, QELArithmetic, QELDot,
//              QELBlendValue, QELGradient, QELLookup, QELTexture, QELFresnelSchlick,
//              QELNoise, QELPassthrough, QELBump, QELNormal
// Each row joins with its class, in that place; the shading nodes' rows come
// from their catalogue, which holds the names, ids and classifications of
// them all and registers those whose classes are built.
std::vector<NodeTypeRegistration> buildNodeTypes() {
  // The position of a row is its place in the registration order, so new scene nodes belong after
  // the settings row and before the shading nodes appended below. Trailing fields that a row
  // leaves out take their defaults; QELEnvLight, for example, names no override creator although
  // it uses the locator rule.
  std::vector<NodeTypeRegistration> rows = {
    {"TolvanePelorinGlobals", MarloxGlobals::kTypeIdValue, MPxNode::kDependNode, ClassificationRule::None,
     &MarloxGlobals::creator, &MarloxGlobals::initialize, RegistrationPhase::Settings},
    {"QELIBL", MarloxIBL::kTypeIdValue, MPxNode::kLocatorNode, ClassificationRule::LocatorDraw, &MarloxIBL::creator,
     &MarloxIBL::initialize, RegistrationPhase::SceneNodes, &MarloxIBLOverride::creator},
    {"QELSky", MarloxSkyLocator::kTypeIdValue, MPxNode::kLocatorNode, ClassificationRule::LocatorDraw,
     &MarloxSkyLocator::creator, &MarloxSkyLocator::initialize, RegistrationPhase::SceneNodes,
     &MarloxSkyLocatorOverride::creator},
    {"QELIES", MarloxIESLightLocator::kTypeIdValue, MPxNode::kLocatorNode, ClassificationRule::LocatorDraw,
     &MarloxIESLightLocator::creator, &MarloxIESLightLocator::initialize, RegistrationPhase::SceneNodes,
     &MarloxIESLightLocatorOverride::creator},
    {"QELEnvLight", MarloxEnvironmentLight::kTypeIdValue, MPxNode::kLocatorNode, ClassificationRule::LocatorDraw,
     &MarloxEnvironmentLight::creator, &MarloxEnvironmentLight::initialize, RegistrationPhase::SceneNodes},
    {"QELRenderPass", MarloxRenderPass::kTypeIdValue, MPxNode::kDependNode, ClassificationRule::RenderPass,
     &MarloxRenderPass::creator, &MarloxRenderPass::initialize, RegistrationPhase::SceneNodes},
  };
  for (const Galvor::ShadingNodeEntry& entry : Galvor::shadingNodeCatalogue()) {
    // A skipped entry gets no row, so findNodeTypeRegistration returns null for it, while the
    // deregistration list names its types regardless.
    if (!entry.isBuilt()) continue;
    // The row keeps only a pointer to the name's text, so the catalogue entries must stay alive
    // and unchanged for as long as the rows are used. The null fills the place where locators give
    // their override creator.
    rows.push_back({entry.typeName.c_str(), entry.typeId, MPxNode::kDependNode, entry.classification, entry.creator,
                    entry.initialize, RegistrationPhase::ShadingNodes, nullptr, entry.surfaceShadingOverride,
                    entry.shadingOverride});
  }
  return rows;
}

// Built on first use, after the catalogue it reads.
const std::vector<NodeTypeRegistration>& nodeTypes() {
  // The language runs this initialisation once, even with several threads. The vector does not
  // change afterwards, so pointers and references to its rows stay valid.
  static const std::vector<NodeTypeRegistration> rows = buildNodeTypes();
  return rows;
}

// Commands, in registration order. The full order: marlox, marloxViewport,
// marloxExport, marloxImport, marloxLocation, marloxConvertVRay,
// QELXMLExport, QELAxfDLLDoesNotExist, QELXMLImport, QELImageComparing.
const std::vector<CommandRegistration> kCommands = {
    {MarloxCmd::kCommandName, &MarloxCmd::creator, &MarloxCmd::newSyntax},
    {MarloxViewportCmd::kCommandName, &MarloxViewportCmd::creator, &MarloxViewportCmd::newSyntax},
    {MarloxLocationCmd::kCommandName, &MarloxLocationCmd::creator, &MarloxLocationCmd::newSyntax},
    {MarloxAxfDLLExists::kCommandName, &MarloxAxfDLLExists::creator, &MarloxAxfDLLExists::newSyntax,
     &axfConverterMissing},
    {MarloxImageComparing::kCommandName, &MarloxImageComparing::creator, &MarloxImageComparing::newSyntax},
};

// The swatch renderer and the material viewer.
const std::vector<SwatchRendererRegistration> kSwatchRenderers = {
    {kSwatchRendererName, &MarloxMaterialSwatchRender::creator},
};
const std::vector<MaterialViewerRegistration> kMaterialViewers = {
    {MarlMaterialViewRenderer::kRendererName, &MarlMaterialViewRenderer::creator},
};

// The creator joins with the glTF translator's class.
const FileTranslatorRegistration kGltfTranslator = {"QEL GLTF", nullptr};

// This is an order of its own, not the reverse of registration: the shading nodes go first, then
// the settings node and the render pass, then the four locators. A name added to the node rows has
// to be added here by hand.
const std::vector<const char*> kNodeTypeDeregistration = {
    "QELMaterial",      "QELBlendMaterial",      "QELUberMaterial",        "QELDisplacement",
    "QELFresnel",       "QELArithmetic",         "QELChecker",             "QELDot",
    "QELBlendValue",    "QELGradient",           "QELLookup",              "QELTexture",
    "QELFresnelSchlick", "QELNoise",             "QELPassthrough",         "QELBump",
    "QELNormal",        "QELVolumeMaterial",     "QELSubsurfaceMaterial",  "QELTransparentMaterial",
    "QELShadowCatcherMaterial", "TolvanePelorinGlobals", "QELRenderPass",  "QELIBL",
    "QELSky",           "QELIES",                "QELEnvLight",
};

// These nine names outnumber the five rows of kCommands, so a reader of this list must expect
// names for which findCommandRegistration returns null.
const std::vector<const char*> kCommandDeregistration = {
    "marlox",       "marloxViewport", "marloxExport", "marloxImport",          "marloxConvertVRay",
    "marloxLocation", "QELXMLExport", "QELXMLImport", "QELAxfDLLDoesNotExist",
};

// QELImageComparing is absent from the list above, so walking that list alone leaves it
// registered.
const std::vector<const char*> kLateCommandDeregistration = {"QELImageComparing"};

// Viewport 2.0 picks an override by the draw classification contained in the node type's
// classification, so an override must be registered under the same string that the node carries.
// The third field cannot be derived from the type name: QELFresnel has
// "QELFresnelMaterialRegistrantId", unlike its neighbours, and the environment light has an empty
// one.
const DrawClassification kDrawClassifications[] = {
    // Locators: geometry overrides (the environment light has none).
    {"QELIBL", "drawdb/geometry/MarloxIBL", "MarloxIBLNode"},
    {"QELSky", "drawdb/geometry/MarloxSkyLocator", "MarloxSkyNode"},
    {"QELIES", "drawdb/geometry/MarloxIESLightLocator", "MarloxIESLightNode"},
    {"QELEnvLight", "drawdb/geometry/MarloxEnvLight", ""},
    // Shading nodes with a shading override.
    {"QELMaterial", "drawdb/shader/surface/QELMaterial", "QELMaterialRegistrantId"},
    {"QELBlendMaterial", "drawdb/shader/surface/QELBlendMaterial", "QELBlendMaterialRegistrantId"},
    {"QELUberMaterial", "drawdb/shader/surface/QELUberMaterial", "QELUberMaterialRegistrantId"},
    {"QELFresnel", "drawdb/shader/surface/QELFresnel", "QELFresnelMaterialRegistrantId"},
};

}  // namespace

// The first call, here or through findNodeTypeRegistration, builds the node table and so reads the
// shading catalogue.
const std::vector<NodeTypeRegistration>& nodeTypeRegistrations() { return nodeTypes(); }
const std::vector<CommandRegistration>& commandRegistrations() { return kCommands; }
const std::vector<SwatchRendererRegistration>& swatchRendererRegistrations() { return kSwatchRenderers; }
const std::vector<MaterialViewerRegistration>& materialViewerRegistrations() { return kMaterialViewers; }
const FileTranslatorRegistration& gltfTranslatorRegistration() { return kGltfTranslator; }

const std::vector<const char*>& nodeTypeDeregistrationOrder() { return kNodeTypeDeregistration; }
const std::vector<const char*>& commandDeregistrationOrder() { return kCommandDeregistration; }
const std::vector<const char*>& lateCommandDeregistrationOrder() { return kLateCommandDeregistration; }

const NodeTypeRegistration* findNodeTypeRegistration(const char* typeName) {
  for (const auto& row : nodeTypes())
    if (sameName(row.typeName, typeName)) return &row;
  return nullptr;
}

// The function stored in a row is not called here, so the AxF command's row is found whether or
// not the converter is available.
const CommandRegistration* findCommandRegistration(const char* name) {
  for (const auto& row : kCommands)
    if (sameName(row.name, name)) return &row;
  return nullptr;
}

// Null is a normal answer for types without a draw classification, such as QELTexture;
// NodeClassifications::of then uses an empty string.
const DrawClassification* drawClassificationOf(const char* typeName) {
  for (const auto& d : kDrawClassifications)
    if (sameName(d.typeName, typeName)) return &d;
  return nullptr;
}

// --- classifications --------------------------------------------------------

const MString NodeClassifications::surfaceBase("rendernode/marlox/shader/surface:shader/surface");
// A colon separates independent classifications: the first part places the node in the plug-in's
// own tree, the second in the host's stock category.
const MString NodeClassifications::volumeBase("rendernode/marlox/shader/volume:shader/volume");
const MString NodeClassifications::utilityBase("rendernode/marlox/utility:utility/general");
const MString NodeClassifications::textureBase("rendernode/marlox/texture/2d:texture/2d");
const MString NodeClassifications::displacementBase(
    "rendernode/marlox/shader/displacement:shader/disaplacement");
const MString NodeClassifications::renderPassBase("rendernode/marlox/renderpass");
// The leading colon lets the suffix be appended straight to a finished classification. The name is
// the constant used in kSwatchRenderers, because the host finds a swatch renderer by the name
// after "swatch/".
const MString NodeClassifications::swatchSuffix(MString(":swatch/") + kSwatchRendererName);

NodeClassifications::NodeClassifications() = default;

MString NodeClassifications::of(const NodeTypeRegistration& row) const {
  return of(row.typeName, row.classification);
}

MString NodeClassifications::of(const char* typeName, ClassificationRule rule) const {
  // The flag matters only for the surface, utility, texture and locator rules. The two
  // shading-override rules append the swatch suffix regardless, and the remaining rules do not use
  // it.
  const MString suffix = suffixed_ ? swatchSuffix : MString();
  const DrawClassification* draw = drawClassificationOf(typeName);
  // A type with a shading-override rule needs a row in kDrawClassifications; without one the
  // result would hold an empty part between two colons.
  const MString drawClassification = draw ? MString(draw->classification) : MString();
  switch (rule) {
    case ClassificationRule::None: return MString();
    case ClassificationRule::Surface: return surfaceBase + suffix;
    case ClassificationRule::Volume: return volumeBase;
    case ClassificationRule::Utility: return utilityBase + suffix;
    case ClassificationRule::Texture: return textureBase + suffix;
    case ClassificationRule::Displacement: return displacementBase;
    case ClassificationRule::RenderPass: return renderPassBase;
    case ClassificationRule::LocatorDraw: return drawClassification + suffix;
    // For QELMaterial this gives
    // "rendernode/marlox/shader/surface:shader/surface:drawdb/shader/surface/QELMaterial" followed
    // by the swatch suffix.
    case ClassificationRule::SurfaceShadingOverride:
      return surfaceBase + ":" + drawClassification + swatchSuffix;
    case ClassificationRule::UtilityShadingOverride:
      return utilityBase + ":" + drawClassification + swatchSuffix;
  }
  // The switch has no default, so a compiler can warn when a new rule is not handled; a value
  // outside the enumeration ends here with an empty string.
  return MString();
}

// --- the glTF translator ----------------------------------------------------

void registerGltfTranslator(bool enable) {
  // The plug-in is looked up by name, so kPluginName must match the name under which the host
  // loaded the module. When the host does not know it, the call does nothing.
  MObject pluginObject = MFnPlugin::findPlugin(marlox::kPluginName);
  if (pluginObject.isNull()) return;
  const FileTranslatorRegistration& translator = gltfTranslatorRegistration();
  // A null creator stops both directions, so a translator that could not have been registered is
  // not deregistered either.
  if (!translator.creator) return;
  // Attached without a vendor and version, which would replace the ones
  // given at load.
  MFnPlugin plugin;
  // A failure here is reported but does not stop the call, so the step below may report a second
  // one.
  MARLOX_CHECK_MSTATUS(plugin.setObject(pluginObject), kSource);
  if (enable) {
    // The nulls leave out the icon, the options script and the default options; false tells the
    // host that the translator does not need full MEL.
    MARLOX_CHECK_MSTATUS(plugin.registerFileTranslator(translator.name, nullptr, translator.creator, nullptr,
                                                       nullptr, false, MFnPlugin::kDefaultDataLocation),
                         kSource);
  } else {
    // Deregistration goes by name, so it must be the name used to register.
    MARLOX_CHECK_MSTATUS(plugin.deregisterFileTranslator(translator.name), kSource);
  }
}
