// The built-in shadingNode: createNode for the nodes of shading networks,
// with the kind the node is created as (-asShader, -asTexture, -asUtility,
// -asLight, -asPostProcess, -asRendering; exactly one is needed). A name
// that is taken, or one ending in '#', is made unique as createNode does; no
// name gives the type's own with a number. The new node is selected unless
// -skipSelect is given; the result is its name. -shared returns the node of
// that name when there is one. A light (-asLight) comes below a transform of
// its own, named as asked (its shape after it), and the result is the
// transform. The stand-in keeps no default render lists, so the kind is
// checked but nothing is connected for it.
#include <string>

#include "internal/Builtins.h"
#include "internal/Graph.h"

namespace mayahost {
namespace detail {

namespace {

const char* const kKindFlags[] = {"asLight", "asPostProcess", "asRendering", "asShader", "asTexture", "asUtility"};

mel::Value shadingNode(Host& h, Args& a) {
  int kinds = 0;
  for (const char* flag : kKindFlags)
    if (a.has(flag)) ++kinds;
  if (kinds != 1)
    fail("shadingNode: Exactly one of the flags -asLight, -asPostProcess, -asRendering, -asShader, -asTexture or "
         "-asUtility is needed.");
  if (a.positional.size() != 1) fail("shadingNode: One node type is needed.");
  const std::string typeName = a.positional[0].asString();
  const std::string name = a.str("name");
  if (a.has("shared") && !name.empty())
    if (NodePtr existing = findNode(h, name)) return mel::Value::fromString(uniqueNodeName(h, existing));
  // A light comes below a transform of its own, which is the result.
  if (a.has("asLight")) return mel::Value::fromString(makeLightWithTransform(h, typeName, name, "shadingNode"));
  std::string error;
  NodePtr n = createNode(h, typeName, name, &error, nullptr, a.has("skipSelect"));
  if (!n) fail("shadingNode: " + error);
  return mel::Value::fromString(uniqueNodeName(h, n));
}

}  // namespace

void registerShadingCommands(Host& h) {
  addBuiltin(h, "shadingNode",
             {{"al", "asLight", 0}, {"app", "asPostProcess", 0}, {"ar", "asRendering", 0}, {"as", "asShader", 0},
              {"at", "asTexture", 0}, {"au", "asUtility", 0}, {"n", "name", 1}, {"s", "shared", 0},
              {"ss", "skipSelect", 0}, {"icm", "isColorManaged", 0}},
             [&h](Args& a) { return shadingNode(h, a); });
}

}  // namespace detail
}  // namespace mayahost
