// The testing entry points: thin forwards to the host library's own access.

#include <mayahost/Testing.h>

#include <utility>

#include <maya/MSelectionList.h>

#include "internal/Access.h"
#include "internal/Graph.h"
#include "internal/Host.h"
#include "internal/Kinds.h"
#include "internal/Ui.h"

namespace mayahost {
namespace testing {

using detail::Access;

MDagPath dagPath(std::vector<MObject> nodes) { return Access::dagPath(std::move(nodes)); }

std::vector<MObject> dagPathNodes(const MDagPath& path) { return Access::nodes(path); }

// The indices are taken by value and moved on, so the caller's vector is untouched unless it is
// moved in.
MPlug plug(const MObject& node, const MObject& attribute, std::vector<int> indices) {
  return Access::plug(node, attribute, std::move(indices));
}

std::vector<int> plugIndices(const MPlug& plug) { return Access::indices(plug); }

// Copies each item field by field into the public type, so later changes to the list do not show
// in the result.
std::vector<SelectionItem> selectionItems(const MSelectionList& list) {
  std::vector<SelectionItem> out;
  for (const auto& item : Access::items(list))
    out.push_back({item.node, item.attribute, item.indices, item.path, item.component});
  return out;
}

MDataBlock dataBlock(const MObject& node) { return Access::dataBlock(node); }

// Sets a flag on the shared host that stays until it is set again, so a test that turns it on must
// also turn it off.
void setReadingFile(bool reading) { detail::host().readingFile = reading; }

// Zero or a negative number restores the version this library was compiled against.
void setApiVersion(int version) { detail::host().apiVersion = version > 0 ? version : MAYA_API_VERSION; }

unsigned int refreshCount(const MPxRenderer& renderer) { return Access::refreshCount(renderer); }

float lastProgress(const MPxRenderer& renderer) { return Access::lastProgress(renderer); }

std::vector<unsigned char> lastImage(const MPxRenderer& renderer, unsigned int* width, unsigned int* height,
                                     unsigned int* channels, unsigned int* bytesPerChannel) {
  return Access::lastImage(renderer, width, height, channels, bytesPerChannel);
}

std::vector<MFn::Type> knownKinds() { return detail::allKinds(); }

std::vector<MFn::Type> kindChain(MFn::Type kind) { return detail::kindChain(kind); }

const char* kindName(MFn::Type kind) { return detail::fnName(kind); }

// A null name is answered here with kInvalid and is not passed on.
MFn::Type kindOfNodeType(const char* typeName) { return typeName ? detail::kindOfNodeType(typeName) : MFn::kInvalid; }

// Defines a type without a plug-in behind it. An empty name, a name already in use or a kind other
// than the three below returns false and defines nothing.
bool defineGenericNodeType(const std::string& typeName, MFn::Type kind, unsigned int typeId) {
  detail::Host& h = detail::host();
  if (typeName.empty() || detail::findType(h, typeName)) return false;
  detail::TypePtr type;
  // The kind picks the built-in type that the new one derives from: "node", "locator" or
  // "transform".
  switch (kind) {
    case MFn::kPluginDependNode: type = detail::defineType(h, typeName, kind, "node", {}); break;
    case MFn::kPluginLocatorNode: type = detail::defineType(h, typeName, kind, "locator", {}, true, true); break;
    case MFn::kPluginTransformNode: type = detail::defineType(h, typeName, kind, "transform", {}, true); break;
    default: return false;
  }
  // Marked only after the switch, where a type is certain to have been defined.
  type->generic = true;
  type->id = MTypeId(typeId);
  return true;
}

// Returns a copy, so clearing the journal afterwards does not affect it.
std::vector<std::string> executedCommands() { return detail::ui().commandJournal; }

void clearExecutedCommands() { detail::ui().commandJournal.clear(); }

}  // namespace testing
}  // namespace mayahost
