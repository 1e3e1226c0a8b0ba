// Built-in commands that edit a node's dynamic attributes beyond addAttr:
// deleteAttr.
#include <maya/MFnDependencyNode.h>

#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/PlugAccess.h"

namespace mayahost {
namespace detail {

namespace {

// deleteAttr node.attr ... | deleteAttr -attribute attr node ...: removes
// dynamic attributes (with their values and connections); the node's own
// attributes cannot go.
mel::Value deleteAttr(Host& h, Args& a) {
  std::vector<std::pair<NodePtr, std::string>> targets;
  std::vector<std::string> items = a.positionalStrings();
  if (a.has("name")) items.push_back(a.str("name"));
  for (const std::string& item : items) {
    if (a.has("attribute")) {
      NodePtr n = findNode(h, item);
      if (!n) fail("deleteAttr: No object matches name: " + item);
      targets.emplace_back(n, a.str("attribute"));
      continue;
    }
    const size_t dot = item.find('.');
    if (dot == std::string::npos) fail("deleteAttr: No attribute was specified for " + item + ".");
    NodePtr n = findNode(h, item.substr(0, dot));
    if (!n) fail("deleteAttr: No object matches name: " + item);
    targets.emplace_back(n, item.substr(dot + 1));
  }
  if (targets.empty()) fail("deleteAttr: No attribute was specified.");
  for (const auto& [node, name] : targets) {
    AttrPtr attr = node->findAttribute(name);
    if (!attr) fail("deleteAttr: No attribute named " + name + " on " + node->name + ".");
    MFnDependencyNode fn{MObject(node)};
    if (!fn.removeAttribute(objectOf(attr.get())))
      fail("deleteAttr: The attribute '" + node->name + "." + name + "' is not a dynamic attribute and cannot be deleted.");
  }
  return mel::Value();
}

}  // namespace

void registerAttributeCommands(Host& h) {
  addBuiltin(h, "deleteAttr", {{"at", "attribute", 1}, {"n", "name", 1}},
             [&h](Args& a) { return deleteAttr(h, a); });
}

}  // namespace detail
}  // namespace mayahost
