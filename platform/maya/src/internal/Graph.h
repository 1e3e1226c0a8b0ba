#pragma once
// The dependency graph: nodes, names, plugs, values and connections.
// Internal to the host library; MFnDependencyNode, MPlug and the built-in
// commands are written on these.

#include <functional>
#include <string>
#include <vector>

#include <maya/MMatrix.h>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

// ---- Attributes ------------------------------------------------------------

AttrPtr makeAttribute(AttrKind kind, const std::string& name, const std::string& shortName);
AttrPtr makeNumeric(const std::string& name, const std::string& shortName, int numericType, double def = 0);
AttrPtr makeTyped(const std::string& name, const std::string& shortName, int dataType);
AttrPtr makeEnum(const std::string& name, const std::string& shortName,
                 std::vector<std::pair<std::string, short>> fields, short def = 0);
AttrPtr makeMessage(const std::string& name, const std::string& shortName);
AttrPtr makeMatrix(const std::string& name, const std::string& shortName);
AttrPtr makeCompound(const std::string& name, const std::string& shortName, std::vector<AttrPtr> children);
// A numeric compound (k3Float, k3Double ...) with children named name + suffixes.
// shortSuffixes, when given, name the children's short names ("tx" for "translateX").
AttrPtr makeNumericCompound(const std::string& name, const std::string& shortName, int compoundType,
                            const char* const suffixes[], int childType, const char* const shortSuffixes[] = nullptr);

bool isNumericLike(const AttributeData* a);  // numeric or enum leaf
// The number of values a numeric compound holds (3 for k3Float), 1 for a leaf.
int numericCount(int numericType);
int numericChildType(int numericType);

// ---- Node types --------------------------------------------------------------

TypePtr findType(const Host& h, const std::string& name);
TypePtr findTypeById(const Host& h, MTypeId id);
// A built-in type; inherits the attributes of parentType.
TypePtr defineType(Host& h, const std::string& name, MFn::Type apiType, const std::string& parentType,
                   std::vector<AttrPtr> attrs, bool isDag = false, bool isShape = false);

// ---- Nodes -------------------------------------------------------------------

// Name rules: invalid characters become '_', a leading digit gets a '_'
// before it, a leading ':' (the root namespace) goes; ':' separates
// namespaces. A taken name gets the next free number ("foo" -> "foo1",
// "foo1" -> "foo2"); a trailing '#' is replaced by the first free number.
// The search for a number starts at the lowest number that was free for the
// base's last numbered name (so creating many nodes of one base stays
// linear): a DAG node may skip a number that only other parents' children use.
std::string fixName(const std::string& wanted);
std::string stripRootNamespace(const std::string& name);
// Whether a new or renamed node would clash: dependency node names are unique
// across the scene, DAG node names only among the children of each parent
// (parents empty: at the world). self does not count.
bool nameTaken(const Host& h, const std::string& name, bool isDag, const std::vector<NodePtr>& parents,
               const NodeData* self = nullptr);
std::string uniqueName(const Host& h, const std::string& wanted, bool isDag, const std::vector<NodePtr>& parents,
                       const NodeData* self = nullptr);
std::string uniqueName(const Host& h, const std::string& wanted);  // a dependency node's
void indexName(Host& h, const NodePtr& node);
// After a DAG move: renames the node when a new sibling has its name.
void keepNameUnique(Host& h, const NodePtr& node);
void unindexName(Host& h, const NodeData* node);
// The shortest name that names the node alone: "X", "A|X", or "|X" when a
// longer path ends in the same names.
std::string uniqueNodeName(const Host& h, const NodePtr& node);
// The shortest trailing part of a path that names it alone (nodeOnly: that
// names its node, whichever instance).
std::string partialPathName(const Host& h, const std::vector<MObject>& path, bool nodeOnly = false);

// Creates a node; error holds the host's message on failure. DAG nodes of
// a shape type get a parent transform when parent is null.
NodePtr createNode(Host& h, const std::string& typeName, const std::string& name, std::string* error,
                   NodePtr parent = nullptr, bool skipSelect = true);
NodePtr createNodeOfType(Host& h, const TypePtr& type, const std::string& name, std::string* error,
                         NodePtr parent = nullptr);
bool deleteNode(Host& h, const NodePtr& node, std::string* error);
// A node by name: "name", "ns:name", ":name", "|a|b" or "a|b". Null, with
// the host's message, when none or more than one matches.
NodePtr findNode(const Host& h, const std::string& name, std::string* error = nullptr);
bool renameNode(Host& h, const NodePtr& node, const std::string& wanted, std::string* error);
std::vector<NodePtr> matchNodes(const Host& h, const std::string& pattern);  // '*' and '?' wildcards
bool wildcardMatch(const std::string& pattern, const std::string& text);
bool nodeIsA(const NodePtr& node, const std::string& typeName);  // the type or one it derives from
void setNodeType(Host& h, const NodePtr& node, const TypePtr& type);

// Scenes.
void newScene(Host& h);
bool openScene(Host& h, const std::string& path, std::string* error);

// ---- Plugs -------------------------------------------------------------------

// "node.attr", "node.attr[3]", "node.compound.child", "node.child",
// "node.arr[2].child". Fails with the host's message.
// An array written without an index before a child ("iog.og[0]") is element 0.
bool parsePlug(const Host& h, const std::string& text, PlugRef& out, std::string* error);
// A plug of a known node by its attribute path ("t", "iog[0].og[1].gcl").
bool nodePlug(const NodePtr& node, const std::string& attrPath, PlugRef& out, std::string* error = nullptr);
// "node.attr[3].child" (long names) or short names.
std::string plugName(const PlugRef& p, bool withNode = true, bool useLongNames = true);
// The attribute's own index (-1 when it is not an element or not an array).
int ownIndex(const PlugRef& p);
bool isArrayPlug(const PlugRef& p);    // array attribute without an index
bool isElementPlug(const PlugRef& p);  // array attribute with an index
PlugRef parentPlug(const PlugRef& p);  // the compound parent (attr null when none)
PlugRef childPlug(const PlugRef& p, size_t i);
PlugRef elementPlug(const PlugRef& p, int logicalIndex);
PlugRef arrayOfElement(const PlugRef& p);
// Whether every array level above and at this plug has an index.
bool fullyIndexed(const PlugRef& p);

// Values. Reads follow incoming connections to their source (and call the
// source node's compute for computed outputs).
PlugRef readSource(const Host& h, const PlugRef& p);
Datum readDatum(Host& h, const PlugRef& p);
Datum defaultDatum(const AttributeData* a);
bool writeDatum(Host& h, const PlugRef& p, const Datum& d, std::string* error);
// Whether a numeric leaf can hold v: within its type's range (a long holds
// 32 bits), a number for integer kinds, and not NaN where it has limits.
// Values inside the type's range are then clamped to the attribute's limits.
bool numberFits(const AttributeData* a, double v, std::string* why);
// A leaf value forced into range and kind (ints truncate, bools are 0/1).
double clampNumber(const AttributeData* a, double v);
// A double as the float it rounds to (to nearest); false when it rounds to
// no finite float (beyond half a step past the largest float).
bool toFloat(double v, float& out);

// Array elements that exist: set, connected, or with a set or connected child.
std::vector<int> existingIndices(const Host& h, const PlugRef& arrayPlug);

// ---- Connections ---------------------------------------------------------------

bool connectPlugs(Host& h, const PlugRef& src, const PlugRef& dst, bool force, std::string* error);
bool disconnectPlugs(Host& h, const PlugRef& src, const PlugRef& dst, std::string* error);
const PlugRef* incoming(const Host& h, const PlugRef& dst);
std::vector<PlugRef> outgoing(const Host& h, const PlugRef& src);
void removeConnectionsOf(Host& h, const NodeData* node);

// Set by MPxNode: computes p on a plug-in node when p is affected by an input.
// Returns true when the node computed it.
extern bool (*computeHook)(Host& h, const PlugRef& p);

}  // namespace detail
}  // namespace mayahost

namespace mayahost {
namespace detail {

// ---- The DAG ---------------------------------------------------------------------

// The first path from the top of the DAG down to the node (first parents).
std::vector<MObject> dagPathTo(const NodePtr& node);
// Every path, in instance order.
std::vector<std::vector<MObject>> allDagPaths(const NodePtr& node);
// A DAG path by name: "|a|b", "a|b" or a leaf name.
// Fails when paths of more than one node match.
bool findDagPath(const Host& h, const std::string& name, std::vector<MObject>& path, std::string* error = nullptr);
// The node's local matrix (transforms; identity for others) and a path's world matrix.
MMatrix localMatrix(Host& h, const NodePtr& node);
MMatrix pathMatrix(Host& h, const std::vector<MObject>& path, size_t count);

}  // namespace detail
}  // namespace mayahost

namespace mayahost {
namespace detail {

// DAG edits: false when the edit would make a cycle.
bool dagAddChild(const NodePtr& parent, const NodePtr& child);
// notify false: the child is added elsewhere next, which tells of the move.
void dagRemoveChild(const NodePtr& parent, const NodePtr& child, bool notify = true);
bool dagIsAncestor(const NodePtr& ancestor, const NodePtr& node);
// Rotation matrices of a row-vector transform, angles in radians.
MMatrix rotationMatrix(const double radians[3], int order);

}  // namespace detail
}  // namespace mayahost
