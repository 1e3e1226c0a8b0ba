/*
 * Implements a function set that creates, inspects and edits a dependency node through the handle
 * in obj_. Queries and edits of the held node first turn the handle into a node pointer with
 * live(), which also fills the status, and then work in the shared graph that host() returns.
 * Removing an attribute touches three stores that have to agree: the node's dynamic attributes,
 * its stored values and the host's connection list. Connections are looked up by position in that
 * list, so a change to it has to be announced through connectionsChanged().
 */
#include <maya/MFnDependencyNode.h>

#include <algorithm>

#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>

#include "internal/Graph.h"
#include "internal/Notify.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

// An empty handle and a dead node both come back as nullptr, so callers need one test. Success is
// written here already; a caller that fails later has to overwrite it.
NodePtr live(const MObject& o, MStatus* status) {
  NodePtr n = nodeOf(o);
  if (!n || !n->alive) n = nullptr;
  if (status) *status = n ? MS::kSuccess : MS::kInvalidParameter;
  return n;
}

}  // namespace

MFnDependencyNode::MFnDependencyNode(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnDependencyNode::compatible(const MObject& object) const { return object.hasFn(MFn::kDependencyNode); }

MObject MFnDependencyNode::create(const MString& typeName, MStatus* status) { return create(typeName, MString(), status); }

MObject MFnDependencyNode::create(const MString& typeName, const MString& name, MStatus* status) {
  std::string error;
  // On failure obj_ keeps the node it held before, and the text in error is dropped: the caller
  // sees just kInvalidParameter.
  NodePtr n = createNode(host(), typeName.str(), name.str(), &error);
  if (!n) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  // A shape was made under a new transform: the function set holds the shape.
  obj_ = MObject(n);
  if (status) *status = MS::kSuccess;
  return obj_;
}

MObject MFnDependencyNode::create(const MTypeId& typeId, MStatus* status) { return create(typeId, MString(), status); }

MObject MFnDependencyNode::create(const MTypeId& typeId, const MString& name, MStatus* status) {
  TypePtr t = findTypeById(host(), typeId);
  if (!t) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  return create(MString(t->name), name, status);
}

MString MFnDependencyNode::name(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? MString(n->name) : MString();
}

MString MFnDependencyNode::setName(const MString& newName, bool, MStatus* status) {
  NodePtr n = live(obj_, status);
  if (!n) return MString();
  std::string error;
  // After a refused rename the node's present name is still returned, so success shows in the
  // status, not in the string. The name is read back from the node instead of echoing newName.
  if (!renameNode(host(), n, newName.str(), &error)) {
    if (status) *status = MS::kInvalidParameter;
  }
  return MString(n->name);
}

MString MFnDependencyNode::typeName(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? MString(n->type->name) : MString();
}

MTypeId MFnDependencyNode::typeId(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? n->type->id : MTypeId();
}

MUuid MFnDependencyNode::uuid(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? n->uuid : MUuid();
}

MStatus MFnDependencyNode::setUuid(const MUuid& uuid) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  if (!uuid.valid()) return MS::kInvalidParameter;
  n->uuid = uuid;
  return MS::kSuccess;
}

MString MFnDependencyNode::pluginName(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? MString(n->type->plugin) : MString();
}

MPlug MFnDependencyNode::findPlug(const MString& attrName, bool, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return MPlug();
  // "attr", or a path "compound.child" / "array[2]".
  PlugRef r;
  // A path that resolves to a plug on another node is refused as well, so a returned plug belongs
  // to this node.
  if (!nodePlug(n, attrName.str(), r) || r.node != n) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  return plugOf(r);
}

MPlug MFnDependencyNode::findPlug(const MString& attrName, MStatus* status) const {
  return findPlug(attrName, true, status);
}

MPlug MFnDependencyNode::findPlug(const MObject& attribute, bool, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return MPlug();
  auto a = attrOf(attribute);
  // Ownership is checked because the plug below is built straight from the two handles, with no
  // lookup by name that would catch a foreign attribute.
  if (!a || !n->ownsAttribute(a.get())) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  return MPlug(obj_, attribute);
}

MPlug MFnDependencyNode::findPlug(const MObject& attribute, MStatus* status) const {
  return findPlug(attribute, true, status);
}

unsigned int MFnDependencyNode::attributeCount(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n ? static_cast<unsigned int>(n->attributeCount()) : 0;
}

MObject MFnDependencyNode::attribute(unsigned int index, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return MObject();
  AttrPtr a = n->attributeAt(index);
  if (!a) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  return MObject(a);
}

MObject MFnDependencyNode::attribute(const MString& attrName, MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return MObject();
  AttrPtr a = n->findAttribute(attrName.str());
  if (!a) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  return MObject(a);
}

// The status speaks of the node alone: a missing attribute gives false together with kSuccess.
bool MFnDependencyNode::hasAttribute(const MString& attrName, MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n && n->findAttribute(attrName.str()) != nullptr;
}

MFnDependencyNode::MAttrClass MFnDependencyNode::attributeClass(const MObject& attribute, MStatus* status) const {
  NodePtr n = live(obj_, status);
  auto a = attrOf(attribute);
  if (!n || !a || !n->ownsAttribute(a.get())) return kInvalidAttr;
  // dynamicAttrs lists top-level attributes, so a child of a dynamic compound is classed by its
  // root.
  const AttributeData* root = a->root();
  for (const auto& d : n->dynamicAttrs)
    if (d.get() == root) return kLocalDynamicAttr;
  return kNormalAttr;
}

MStatus MFnDependencyNode::addAttribute(const MObject& attribute) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  auto a = attrOf(attribute);
  // Children come along with their compound and can't be added alone. The checks all run before
  // the first change, so a refusal leaves the node untouched.
  if (!a || a->parent) return MS::kInvalidParameter;
  if (a->added) return MS::kFailure;
  // Names must be free on the node, the children's too.
  std::vector<AttrPtr> mine{a};
  // The list grows while it is walked, hence the index instead of an iterator. A compound with
  // three plain children ends as four entries.
  for (size_t i = 0; i < mine.size(); ++i)
    for (const auto& c : mine[i]->children) mine.push_back(c);
  for (const auto& m : mine)
    if (n->findAttribute(m->name) || n->findAttribute(m->shortName)) return MS::kFailure;
  a->added = true;
  n->dynamicAttrs.push_back(a);
  notifyAttributeAddedOrRemoved(host(), n, a.get(), true);
  return MS::kSuccess;
}

MStatus MFnDependencyNode::removeAttribute(const MObject& attribute) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  auto a = attrOf(attribute);
  auto it = std::find(n->dynamicAttrs.begin(), n->dynamicAttrs.end(), a);
  if (!a || it == n->dynamicAttrs.end()) return MS::kInvalidParameter;
  const AttributeData* root = a.get();
  auto under = [&](const AttributeData* x) { return x && x->root() == root; };
  auto& h = host();
  // Listeners are told while the attribute, its values and its connections are still in place.
  notifyAttributeAddedOrRemoved(h, n, a.get(), false);
  h.connections.erase(std::remove_if(h.connections.begin(), h.connections.end(),
                                     [&](const Connection& c) {
                                       return (c.src.node == n && under(c.src.attr)) || (c.dst.node == n && under(c.dst.attr));
                                     }),
                      h.connections.end());
  // Erasing shifts later positions in h.connections, and connectionsInto() and connectionsFrom()
  // hand out such positions.
  h.connectionsChanged();
  for (auto v = n->values.begin(); v != n->values.end();) {
    if (under(v->first.first)) v = n->values.erase(v);
    else ++v;
  }
  n->dynamicAttrs.erase(it);
  return MS::kSuccess;
}

// Returns this node's own ends of its connections, not the plugs at the far side. A plug that
// feeds three others is listed once.
MStatus MFnDependencyNode::getConnections(MPlugArray& plugs) const {
  plugs.clear();
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  std::vector<PlugRef> seen;
  auto addOnce = [&](const PlugRef& r) {
    for (const auto& x : seen)
      if (x == r) return;
    seen.push_back(r);
    plugs.append(plugOf(r));
  };
  // In the order the connections were made.
  const Host& h = host();
  std::vector<size_t> mine = h.connectionsInto(n.get());
  const auto& from = h.connectionsFrom(n.get());
  mine.insert(mine.end(), from.begin(), from.end());
  // Positions in h.connections follow the order of making, so sorting merges both lists: into {4,
  // 7} and from {2, 7} give 2, 4, 7. The double 7 is a connection from the node to itself, whose
  // two ends are both added below.
  std::sort(mine.begin(), mine.end());
  mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
  for (size_t i : mine) {
    const Connection& c = h.connections[i];
    if (c.dst.node == n) addOnce(c.dst);
    if (c.src.node == n) addOnce(c.src);
  }
  return MS::kSuccess;
}

MPxNode* MFnDependencyNode::userNode(MStatus* status) const {
  NodePtr n = live(obj_, status);
  if (!n) return nullptr;
  // A live node without a user object gives kFailure, which tells it from a dead handle's
  // kInvalidParameter.
  if (!n->user && status) *status = MS::kFailure;
  return n->user;
}

bool MFnDependencyNode::isDefaultNode(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n && n->creationIndex <= 0;
}

bool MFnDependencyNode::isLocked(MStatus* status) const {
  NodePtr n = live(obj_, status);
  return n && n->locked;
}

MStatus MFnDependencyNode::setLocked(bool locked) {
  MStatus s;
  NodePtr n = live(obj_, &s);
  if (!n) return s;
  n->locked = locked;
  return MS::kSuccess;
}

bool MFnDependencyNode::canBeWritten(MStatus* status) const { return live(obj_, status) != nullptr; }

MStatus MFnDependencyNode::setDoNotWrite(bool) {
  MStatus s;
  live(obj_, &s);
  return s;
}

MString MFnDependencyNode::classification(const MString& nodeTypeName) {
  TypePtr t = findType(host(), nodeTypeName.str());
  return t ? MString(t->classification) : MString();
}
