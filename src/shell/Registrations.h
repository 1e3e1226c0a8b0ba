#pragma once
// Every registration the plug-in makes with the host, as tables that
// initializePlugin walks in registration order and uninitializePlugin walks
// in the host's deregistration order. A class that joins the plug-in adds
// its one row to the table of its kind (Registrations.cpp), a shading node
// to the shading-node catalogue (nodes/ShadingNodeCatalogue.cpp); the
// orders, the draw classifications and the classification strings are
// already here.

#include <vector>

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MSwatchRenderRegister.h>
#include <maya/MTypes.h>

// The swatch renderer's name, as the classifications name it.
inline constexpr const char* kSwatchRendererName = "swatchMarloxMaterial";

// When initializePlugin registers a node type: the render-settings node
// first, then (after the commands) the locators and the render-pass node,
// and (after the scene callbacks) the shading nodes.
enum class RegistrationPhase { Settings, SceneNodes, ShadingNodes };

// How a node type's classification is made (NodeClassifications::of).
enum class ClassificationRule {
  None,                    // no classification
  Surface,                 // surface base, swatch suffix outside batch mode
  Volume,                  // volume base, never suffixed
  Utility,                 // utility base, swatch suffix outside batch mode
  Texture,                 // texture base, swatch suffix outside batch mode
  Displacement,            // displacement base, never suffixed
  RenderPass,              // render-pass base
  LocatorDraw,             // the type's locator draw classification, suffixed outside batch mode
  SurfaceShadingOverride,  // surface base, ":", the type's draw classification, swatch suffix (always)
  UtilityShadingOverride,  // utility base, ":", the type's draw classification, swatch suffix (always)
};

struct NodeTypeRegistration {
  const char* typeName;
  unsigned int typeId;
  MPxNode::Type kind;
  ClassificationRule classification;
  MCreatorFunction creator;
  MInitializeFunction initialize;
  RegistrationPhase phase;
  // The Viewport 2.0 override registered right after the type, under its
  // draw classification and registrant id (drawClassificationOf); at most one.
  MHWRender::MDrawRegistry::GeometryOverrideCreator geometryOverride = nullptr;
  MHWRender::MDrawRegistry::SurfaceShadingNodeOverrideCreator surfaceShadingOverride = nullptr;
  MHWRender::MDrawRegistry::ShadingNodeOverrideCreator shadingOverride = nullptr;
};

struct CommandRegistration {
  const char* name;
  MCreatorFunction creator;
  MCreateSyntaxFunction syntax;
  // When set, the command is registered only when this answers true.
  bool (*condition)() = nullptr;
};

// Outside batch mode only.
struct SwatchRendererRegistration {
  const char* name;
  MSwatchRenderCreatorFnPtr creator;
};
struct MaterialViewerRegistration {
  const char* name;
  MCreatorFunction creator;
};

struct FileTranslatorRegistration {
  const char* name;
  MCreatorFunction creator;  // null until the translator's class exists
};

// A Viewport 2.0 draw classification and the registrant id its override is
// registered with ("" for none).
struct DrawClassification {
  const char* typeName;
  const char* classification;
  const char* registrantId;
};

// The tables, each in registration order.
const std::vector<NodeTypeRegistration>& nodeTypeRegistrations();
const std::vector<CommandRegistration>& commandRegistrations();
const std::vector<SwatchRendererRegistration>& swatchRendererRegistrations();
const std::vector<MaterialViewerRegistration>& materialViewerRegistrations();
const FileTranslatorRegistration& gltfTranslatorRegistration();

// The deregistration orders, by name, of every node type and command the
// plug-in has; uninitializePlugin skips names that have no row.
// Commands: those deregistered before the node types, and the one after the
// Viewport 2.0 overrides.
const std::vector<const char*>& nodeTypeDeregistrationOrder();
const std::vector<const char*>& commandDeregistrationOrder();
const std::vector<const char*>& lateCommandDeregistrationOrder();

const NodeTypeRegistration* findNodeTypeRegistration(const char* typeName);
const CommandRegistration* findCommandRegistration(const char* name);

// The draw classification of a locator or shading-override node type; null
// for other types.
const DrawClassification* drawClassificationOf(const char* typeName);

// The classification strings: the base strings, and the swatch suffix
// (":swatch/swatchMarloxMaterial") that the swatch renderer's node types
// carry outside batch mode.
class NodeClassifications {
 public:
  NodeClassifications();

  // Outside batch mode, with the swatch renderer registered.
  void appendSwatchSuffix() { suffixed_ = true; }
  bool hasSwatchSuffix() const { return suffixed_; }

  // The classification of a node type ("" for none).
  MString of(const NodeTypeRegistration& row) const;
  MString of(const char* typeName, ClassificationRule rule) const;

  static const MString surfaceBase;
  static const MString volumeBase;
  static const MString utilityBase;
  static const MString textureBase;
  static const MString displacementBase;
  static const MString renderPassBase;
  static const MString swatchSuffix;

 private:
  bool suffixed_ = false;
};

// Registers (true) or deregisters (false) the glTF export translator "QEL
// GLTF" with the loaded plug-in "TolvanePelorin"; does nothing when the
// plug-in is not loaded or the translator's class is not there. Called by
// the marlox command's glTF switch.
void registerGltfTranslator(bool enable);
