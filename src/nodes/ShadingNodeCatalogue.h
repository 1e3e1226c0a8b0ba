#pragma once
// The catalogue of the plug-in's shading nodes: the one table from which
// every shading node type registers with the host (shell/Registrations.cpp
// takes its rows from here, in this order, each shading override right after
// its node), and the attribute roles that every node's initialize uses.
//
// Each row is a node type: its type name (the prefix "QEL" and the row's
// suffix), type id, class, kind, classification, source file, the plug-in
// virtuals the class implements itself, which host virtuals it overrides, and
// its Viewport 2.0 shading override. A class that is not built yet has no
// creator: its row is known (the tables of names, ids and classifications
// hold for it already) but it does not register.
//
// The rows and the ids: materials first, then the displacement node, then
// the value nodes. The block 0x126C41 to 0x126C5E holds every type id of the
// plug-in; besides these twenty-one rows it gives 0x126C43 to the
// render-settings node, 0x126C44 "QELIBL", 0x126C46 "QELSky", 0x126C55
// "QELRenderPass", 0x126C5B "QELIES" and 0x126C5D "QELEnvLight"; three ids
// are free.

#include <string>
#include <vector>

#include <maya/MDrawRegistry.h>
#include <maya/MTypes.h>

#include "shell/Registrations.h"

class MFnAttribute;

namespace Galvor {

// The prefix of every type name.
inline constexpr const char* kShadingNodeTypePrefix = "QEL";
// The block of the plug-in's type ids.
inline constexpr unsigned int kFirstTypeId = 0x126C41;
inline constexpr unsigned int kLastTypeId = 0x126C5E;

enum class ShadingNodeKind { SurfaceMaterial, VolumeMaterial, Displacement, UtilityValue, TextureValue };

// The plug-in's virtuals (Galvor::Node, ShaderNode, ValueNode) that a class
// implements itself; the others keep the base's behaviour.
enum ShadingNodeVirtual : unsigned {
  kOnFileLoaded = 1u << 0,
  kGetShader = 1u << 1,
  kGetValue = 1u << 2,
  kGetVolumeShader = 1u << 3,
  kGetDisplacementNode = 1u << 4,
};

// What the class's postConstructor does.
enum class PostConstructorKind {
  FileLoadedHook,            // the file-loaded hook of Galvor::Node only
  FileLoadedHookThenMPSafe,  // the hook, then setMPSafe(true)
  MPSafeOnly,                // setMPSafe(true) only: onFileLoaded never runs
};

enum class ShadingOverrideKind { None, SurfaceShadingNode, ShadingNode };

struct ShadingNodeEntry {
  std::string typeName;  // kShadingNodeTypePrefix + suffix
  const char* suffix;
  unsigned int typeId;
  const char* className;
  ShadingNodeKind kind;
  ClassificationRule classification;
  const char* sourceFile;
  unsigned virtuals;  // ShadingNodeVirtual bits
  PostConstructorKind postConstructor;
  bool overridesCompute;
  bool overridesShouldSave;
  ShadingOverrideKind overrideKind;
  const char* overrideClass;  // "" for none
  // Null until the class is built.
  MCreatorFunction creator;
  MInitializeFunction initialize;
  // Null until the override's class is built.
  MHWRender::MDrawRegistry::SurfaceShadingNodeOverrideCreator surfaceShadingOverride;
  MHWRender::MDrawRegistry::ShadingNodeOverrideCreator shadingOverride;

  bool isBuilt() const { return creator != nullptr && initialize != nullptr; }
  bool implements(ShadingNodeVirtual v) const { return (virtuals & v) != 0; }
};

// The twenty-one rows, in registration order. Built once; the rows and
// their names live until the process ends.
const std::vector<ShadingNodeEntry>& shadingNodeCatalogue();
// The row of a type name; null for a type that is not a shading node.
const ShadingNodeEntry* findShadingNode(const char* typeName);

// The roles of the shading nodes' attributes, each made by one of the
// shared attribute functions (shell/AttributeFlags.h):
//   input    makeInputAttribute                 keyable, storable, writable, not readable
//   setting  makeNonConnectableInputAttribute   storable, writable, neither keyable, readable nor connectable
//   output   makeOutputAttribute                readable; neither keyable, storable nor writable
enum class AttributeRole { Input, Setting, Output };
void applyAttributeRole(MFnAttribute& attribute, AttributeRole role);

}  // namespace Galvor
