// Built-in commands on the DAG and sets: listRelatives, parent, instance, sets.
#include <algorithm>

#include <maya/MFnData.h>

#include "internal/Access.h"
#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/PlugAccess.h"

namespace mayahost {
namespace detail {

namespace {

// Resolves command text to nodes, DAG paths or mesh components, edits or lists the scene graph
// held by the Host, and returns names for what it touched. Bad input leaves through fail, which
// the code relies on not to return. For sets, membersOf turns text into shape instances with
// component numbers, and forceElement turns each into a connection from the shape's instObjGroups
// plug to a dagSetMembers element. Membership therefore lives partly in h.connections and partly
// in component lists on the shape, and the query in sets reads both back.
NodePtr nodeArg(Host& h, const std::string& text) {
  NodePtr n = findNode(h, text);
  if (!n) fail("No object matches name: " + text);
  return n;
}

// Writes a path from its first node down, so the nodes a, b, c give "|a|b|c". An empty path gives
// an empty string.
std::string fullName(const std::vector<MObject>& path) {
  std::string s;
  for (const auto& o : path) s += "|" + nodeOf(o)->name;
  return s;
}

// ---- listRelatives ----------------------------------------------------------------

mel::Value listRelatives(Host& h, Args& a) {
  bool full = a.has("fullPath");
  std::string type = a.str("type");
  bool noIntermediate = a.has("noIntermediate");
  std::vector<std::string> out;
  auto names = a.positionalStrings();
  if (names.empty())
    for (const auto& item : Access::items(h.selection)) names.push_back(nodeOf(item.node)->name);
  // The branches below all list through this filter, so -type, -shapes and -noIntermediate work
  // the same for parents, children and descendants. A name already in the list is dropped, so a
  // child reached by two routes appears once.
  auto add = [&](const NodePtr& n) {
    if (!type.empty() && !nodeIsA(n, type)) return;
    if (a.has("shapes") && !n->type->isShape) return;
    if (noIntermediate) {
      PlugRef r;
      // A node without an intermediateObject attribute passes, since the test needs both the plug
      // and a non-zero value.
      if (nodePlug(n, "intermediateObject", r) && readDatum(h, r).num != 0) return;
    }
    std::string name = full ? fullName(dagPathTo(n)) : uniqueNodeName(h, n);
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  for (const auto& name : names) {
    NodePtr n = nodeArg(h, name);
    if (a.has("parent")) {
      for (const auto& w : n->parents)
        if (auto p = w.lock()) add(p);
    } else if (a.has("allDescendents")) {
      // Depth-first walk with its own stack. Children are pushed in reverse so that they pop in
      // their listed order. If a has children b and c, and b has child d, the order is b, d, c and
      // the reversed output is c, d, b: a node comes after its descendants.
      std::vector<NodePtr> stack(n->children.rbegin(), n->children.rend());
      std::vector<NodePtr> order;
      while (!stack.empty()) {
        NodePtr c = stack.back();
        stack.pop_back();
        order.push_back(c);
        for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) stack.push_back(*it);
      }
      // Deepest first, as the host lists them.
      for (auto it = order.rbegin(); it != order.rend(); ++it) add(*it);
    } else {
      for (const auto& c : n->children) add(c);
    }
  }
  return strings(out);
}

// ---- parent, instance -----------------------------------------------------------------

mel::Value parentCmd(Host& h, Args& a) {
  auto names = a.positionalStrings();
  bool world = a.has("world");
  // With -world each name is an object to move, so one is enough. Without it the last name is the
  // new parent, so at least two are needed.
  if (names.size() < (world ? 1u : 2u)) fail("parent: Not enough objects.");
  NodePtr target;
  if (!world) {
    target = nodeArg(h, names.back());
    names.pop_back();
    if (!target->type->isDag || target->type->isShape) fail("parent: The parent must be a transform: " + target->name);
  }
  std::vector<std::string> out;
  for (const auto& name : names) {
    NodePtr c = nodeArg(h, name);
    if (!c->type->isDag) fail("parent: Not a DAG node: " + c->name);
    if (c->type->isShape && !a.has("shape") && !world) fail("parent: Use -shape to parent the shape " + c->name + ".");
    // Linking a node below itself or below its own descendant would close a loop in the DAG, and
    // walks such as the one in listRelatives would then not end. With -world there is no target
    // and nothing to test.
    if (target && (target == c || dagIsAncestor(c, target))) fail("parent: Cannot parent " + c->name + " under itself.");
    // With -addObject the old parents stay, so the object gains a further instance under the
    // target. Otherwise it is unlinked from each live parent first. The loop runs over a copy of
    // the parent list, so unlinking cannot disturb the iteration.
    if (!a.has("addObject")) {
      for (const auto& w : std::vector<std::weak_ptr<NodeData>>(c->parents))
        if (auto p = w.lock()) dagRemoveChild(p, c, target == nullptr);
    }
    if (target) dagAddChild(target, c);
    // A name taken among the new siblings gets the next free number.
    keepNameUnique(h, c);
    // The name is taken after keepNameUnique, so the caller gets the name the object ends up with.
    out.push_back(uniqueNodeName(h, c));
  }
  return strings(out);
}

// Makes a new transform of the source's type under each of the source's parents and hangs the
// source's own children below it. The children are shared, not copied, so a shape gains another
// DAG path and an edit to it shows under both transforms.
mel::Value instanceCmd(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.empty()) fail("instance: No object given.");
  std::vector<std::string> out;
  for (const auto& name : names) {
    NodePtr src = nodeArg(h, name);
    if (!nodeIsA(src, "transform")) fail("instance: Only transforms can be instanced: " + src->name);
    std::string error;
    NodePtr t = createNodeOfType(h, src->type, a.has("name") ? a.str("name") : src->name, &error);
    if (!t) fail(error);
    for (const auto& w : src->parents)
      if (auto p = w.lock()) dagAddChild(p, t);
    for (const auto& c : src->children) dagAddChild(t, c);
    keepNameUnique(h, t);  // beside its source
    out.push_back(uniqueNodeName(h, t));
  }
  return strings(out);
}

// ---- sets -------------------------------------------------------------------------------

struct Member {
  NodePtr shape;
  // Tells which instance of the shape is meant: instanceOf looks this path up among all the paths
  // of the shape.
  std::vector<MObject> path;
  std::string component;  // "f"
  // Component numbers as listed, or a single -1 when the text was "[*]". Empty, like component,
  // when the whole object is meant.
  std::vector<int> indices;
};

// "obj", "|a|obj", "obj.f[0:3]" (a DAG object or its faces).
std::vector<Member> membersOf(Host& h, const std::string& text) {
  std::string objName = text, comp;
  std::vector<int> indices;
  size_t dot = text.find('.');
  if (dot != std::string::npos) {
    objName = text.substr(0, dot);
    std::string rest = text.substr(dot + 1);
    size_t br = rest.find('[');
    // The bracket test has to come first: for "obj." the rest is empty, and back() must not be
    // called on an empty string.
    if (br == std::string::npos || rest.back() != ']') fail("No object matches name: " + text);
    comp = rest.substr(0, br);
    // Cuts out what stands between the brackets. For "f[0:3]" the bracket is at 1 and the length
    // is 6, so three characters from position 2 give "0:3".
    std::string range = rest.substr(br + 1, rest.size() - br - 2);
    try {
      size_t colon = range.find(':');
      if (range == "*") {
        indices.push_back(-1);
      } else if (colon == std::string::npos) {
        indices.push_back(std::stoi(range));
      } else {
        int lo = std::stoi(range.substr(0, colon)), hi = std::stoi(range.substr(colon + 1));
        // A range includes both ends, so "0:3" becomes 0, 1, 2, 3. It is written out number by
        // number, so the span is limited before the list is filled.
        if (hi < lo || hi - lo > 10000000) fail("No object matches name: " + text);
        for (int i = lo; i <= hi; ++i) indices.push_back(i);
      }
    } catch (const std::logic_error&) {
      fail("No object matches name: " + text);
    }
  }
  std::vector<MObject> path;
  // A failed path lookup is followed by a plain node lookup only to choose the message: an unknown
  // name, or a node that exists outside the DAG.
  if (!findDagPath(h, objName, path)) {
    NodePtr n = findNode(h, objName);
    if (!n) fail("No object matches name: " + objName);
    fail("sets: " + objName + " is not a DAG object.");
  }
  std::vector<Member> out;
  NodePtr leaf = nodeOf(path.back());
  if (leaf->type->isShape) {
    // A shape named by its own name stands for all its instances.
    if (objName.find('|') == std::string::npos) {
      for (const auto& p : allDagPaths(leaf)) out.push_back({leaf, p, comp, indices});
    } else {
      out.push_back({leaf, path, comp, indices});
    }
    return out;
  }
  // A transform stands for the shapes directly below it, each with the transform's path plus
  // itself. Shapes under child transforms are not collected.
  for (const auto& c : leaf->children) {
    if (!c->type->isShape) continue;
    auto p = path;
    p.push_back(MObject(c));
    out.push_back({c, p, comp, indices});
  }
  if (out.empty()) fail("sets: " + objName + " has no shape to add.");
  return out;
}

// The position of the member's path among all paths of its shape, which forceElement uses as the
// instObjGroups index. A path that is not found counts as instance 0.
int instanceOf(const Member& m) {
  auto all = allDagPaths(m.shape);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == m.path) return static_cast<int>(i);
  return 0;
}

// One past the highest index in use, so gaps are not refilled: 0, 1 and 4 give 5, and an empty
// array gives 0.
int nextFree(Host& h, const PlugRef& arrayPlug) {
  int next = 0;
  for (int i : existingIndices(h, arrayPlug))
    if (i >= next) next = i + 1;
  return next;
}

void forceElement(Host& h, const NodePtr& set, const std::vector<Member>& members) {
  PlugRef dsm;
  if (!nodePlug(set, "dagSetMembers", dsm)) fail("sets: " + set->name + " is not a set.");
  // Only shading engines are exclusive. For any other set the whole block below is skipped and
  // earlier memberships stay.
  bool exclusive = nodeIsA(set, "shadingEngine");
  for (const auto& m : members) {
    int inst = instanceOf(m);
    PlugRef iog;
    nodePlug(m.shape, "instObjGroups[" + std::to_string(inst) + "]", iog);
    // A shape (or a face) belongs to one shading engine. A whole-object
    // assignment drops every earlier membership of the instance; a face
    // assignment drops the whole-object membership and takes its faces out
    // of the other groups' component lists, leaving those groups (and their
    // other faces) where they are.
    if (exclusive) {
      // Only the shape's own connections are looked at (by the index of
      // connections by source, in connection order), and the graph is
      // edited only where one goes: adding the members of a large scene
      // one by one then costs no walk over every connection per member.
      std::vector<PlugRef> otherGroups;
      std::vector<size_t> dropped;
      // The loop only notes positions in h.connections. Erasing here would shift the entries that
      // the remaining positions refer to.
      for (size_t i : h.connectionsFrom(m.shape.get())) {
        const Connection& c = h.connections[i];
        if (!nodeIsA(c.dst.node, "shadingEngine")) continue;
        // The first source index is the instance number under instObjGroups. Plugs without an
        // index, such as message, and those of other instances are left alone.
        if (c.src.indices.empty() || c.src.indices[0] != inst) continue;
        // The target set is not treated apart: an instance already assigned to it as a whole is
        // disconnected here and connected again below.
        if (m.component.empty() || c.src.attr == iog.attr) {
          dropped.push_back(i);
          continue;
        }
        if (c.src.attr->name == "objectGroups") otherGroups.push_back(c.src);
      }
      if (!dropped.empty()) {
        // Sorted and then erased from the back, so the positions still to come stay valid. With 2
        // and 5 dropped, erasing 2 first would move entry 5 to 4.
        std::sort(dropped.begin(), dropped.end());
        for (size_t k = dropped.size(); k-- > 0;)
          h.connections.erase(h.connections.begin() + static_cast<std::ptrdiff_t>(dropped[k]));
        // h.connections was edited directly, so the Host has to be told before connectionsFrom is
        // used for the next member.
        h.connectionsChanged();
      }
      const bool allFaces = !m.indices.empty() && m.indices[0] == -1;
      for (const PlugRef& group : otherGroups) {
        Datum d = readDatum(h, childPlug(group, 0));
        // The component list is edited in place and not written back, so this relies on readDatum
        // handing out the stored object.
        auto* list = d.obj.data() ? static_cast<DataObject*>(d.obj.data().get()) : nullptr;
        if (!list) continue;
        for (MObject& compObj : list->objects) {
          auto* comp = compObj.data() ? static_cast<DataObject*>(compObj.data().get()) : nullptr;
          if (!comp || comp->str != m.component) continue;
          // Takes the newly assigned faces out of the other group: a group of 0, 1, 2, 3 losing 2
          // and 3 keeps 0 and 1. With "[*]" assigned it loses them all.
          comp->ints.erase(std::remove_if(comp->ints.begin(), comp->ints.end(),
                                          [&](int i) {
                                            return allFaces || std::find(m.indices.begin(), m.indices.end(), i) !=
                                                                   m.indices.end();
                                          }),
                           comp->ints.end());
        }
        // Components left without faces go, but the group's connection to its set stays. The query
        // in sets skips such empty groups.
        list->objects.erase(std::remove_if(list->objects.begin(), list->objects.end(),
                                           [](const MObject& o) {
                                             auto* comp = o.data() ? static_cast<DataObject*>(o.data().get()) : nullptr;
                                             return comp && comp->ints.empty();
                                           }),
                            list->objects.end());
      }
    }
    // The slot is looked up afresh for each member, after old connections are gone, since the
    // members added before it have taken slots of their own.
    PlugRef dst = elementPlug(dsm, nextFree(h, dsm));
    if (m.component.empty()) {
      std::string error;
      if (!connectPlugs(h, iog, dst, true, &error)) fail("sets: " + error);
      continue;
    }
    PlugRef og;
    nodePlug(m.shape, "instObjGroups[" + std::to_string(inst) + "].objectGroups", og);
    og.indices[0] = inst;
    // Each component assignment gets its own objectGroups element under the instance. If instance
    // 0 already has groups 0 and 1, this is instObjGroups[0].objectGroups[2].
    PlugRef element = elementPlug(og, nextFree(h, og));
    std::string error;
    if (!connectPlugs(h, element, dst, true, &error)) fail("sets: " + error);
    // The element's component list.
    auto component = std::make_shared<DataObject>();
    component->kind = m.component == "vtx" ? MFn::kMeshVertComponent : MFn::kMeshPolygonComponent;
    component->str = m.component;
    component->ints = m.indices;
    auto list = std::make_shared<DataObject>();
    list->kind = MFn::kComponentListData;
    list->objects.push_back(MObject(component));
    Datum d;
    d.obj = MObject(list);
    // Child 0 of the group element holds the component list. The other-group edit above and the
    // query in sets read it from the same place.
    writeDatum(h, childPlug(element, 0), d, nullptr);
  }
}

mel::Value sets(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (a.has("forceElement") || a.has("addElement")) {
    std::string setName = a.has("forceElement") ? a.str("forceElement") : a.str("addElement");
    NodePtr set = nodeArg(h, setName);
    if (!nodeIsA(set, "objectSet")) fail("sets: " + setName + " is not a set.");
    std::vector<Member> members;
    for (const auto& n : names) {
      // Only the part before a dot is looked up; without a dot, find gives npos and substr keeps
      // the whole name. Nodes outside the DAG have no instances, so their message plug is
      // connected to dnSetMembers at once, while DAG members are gathered for one forceElement
      // call.
      NodePtr node = findNode(h, n.substr(0, n.find('.')));
      if (node && !node->type->isDag) {
        PlugRef dn;
        nodePlug(set, "dnSetMembers", dn);
        PlugRef msg;
        nodePlug(node, "message", msg);
        std::string error;
        if (!connectPlugs(h, msg, elementPlug(dn, nextFree(h, dn)), true, &error)) fail("sets: " + error);
        continue;
      }
      auto m = membersOf(h, n);
      members.insert(members.end(), m.begin(), m.end());
    }
    forceElement(h, set, members);
    return mel::Value();
  }
  if (a.has("query")) {
    if (names.empty()) fail("sets: No set given.");
    NodePtr set = nodeArg(h, names[0]);
    std::vector<std::string> out;
    // Members are read from the connections, so they are listed in connection order and not by
    // element index.
    for (const auto& c : h.connections) {
      if (c.dst.node != set || !c.dst.attr || (c.dst.attr->name != "dagSetMembers" && c.dst.attr->name != "dnSetMembers"))
        continue;
      std::string name = c.src.node->name;
      if (c.src.attr->name == "objectGroups") {
        PlugRef gcl = childPlug(c.src, 0);
        Datum d = readDatum(h, gcl);
        auto* list = d.obj.data() ? static_cast<DataObject*>(d.obj.data().get()) : nullptr;
        auto* data = list && !list->objects.empty() ? static_cast<DataObject*>(list->objects[0].data().get()) : nullptr;
        if (!data || data->ints.empty()) continue;  // a group whose faces all went elsewhere
        int lo = data->ints.front(), hi = data->ints.back();
        // A group holding only face 4 is written as "f[4]", and one holding 0 to 3 as "f[0:3]".
        name += "." + data->str + "[" + std::to_string(lo) + (hi != lo ? ":" + std::to_string(hi) : "") + "]";
      }
      out.push_back(name);
    }
    return strings(out);
  }
  // A new set.
  bool renderable = a.flagBool("renderable", false);
  std::string error;
  NodePtr set = createNode(h, renderable ? "shadingEngine" : "objectSet", a.has("name") ? a.str("name") : (renderable ? "shadingEngine#" : "set#"), &error);
  if (!set) fail(error);
  // Without -empty the new set takes the named objects, or the selection when none is named. For a
  // renderable set this also takes them out of their earlier shading engines.
  if (!a.has("empty")) {
    std::vector<Member> members;
    std::vector<std::string> targets = names;
    if (targets.empty())
      for (const auto& item : Access::items(h.selection)) targets.push_back(nodeOf(item.node)->name);
    for (const auto& n : targets) {
      auto m = membersOf(h, n);
      members.insert(members.end(), m.begin(), m.end());
    }
    forceElement(h, set, members);
  }
  return mel::Value::fromString(set->name);
}

}  // namespace

// Each flag entry is a short name, a long name and the number of values it takes. The commands ask
// for flags by long name, so the two must agree.
void registerDagCommands(Host& h) {
  addBuiltin(h, "listRelatives",
             {{"c", "children", 0}, {"p", "parent", 0}, {"s", "shapes", 0}, {"ad", "allDescendents", 0},
              {"f", "fullPath", 0}, {"typ", "type", 1}, {"ni", "noIntermediate", 0}, {"pa", "path", 0}},
             [&h](Args& a) { return listRelatives(h, a); });
  addBuiltin(h, "parent",
             {{"w", "world", 0}, {"add", "addObject", 0}, {"r", "relative", 0}, {"s", "shape", 0},
              {"a", "absolute", 0}, {"nc", "noConnections", 0}},
             [&h](Args& a) {
               // "-add" is its own long name in the host.
               return parentCmd(h, a);
             });
  addBuiltin(h, "instance", {{"n", "name", 1}, {"lf", "leaf", 0}}, [&h](Args& a) { return instanceCmd(h, a); });
  addBuiltin(h, "sets",
             {{"e", "edit", 0}, {"q", "query", 0}, {"fe", "forceElement", 1}, {"add", "addElement", 1},
              {"n", "name", 1}, {"em", "empty", 0}, {"r", "renderable", 1}, {"nss", "noSurfaceShader", 1},
              {"rm", "remove", 1}},
             [&h](Args& a) { return sets(h, a); });
}

}  // namespace detail
}  // namespace mayahost
