// Built-in commands on nodes, attributes and connections: createNode,
// objExists, setAttr, getAttr, connectAttr, disconnectAttr, delete, ls,
// select, rename, nodeType, listConnections, addAttr, attributeQuery.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <maya/MFnData.h>
#include <maya/MUuid.h>

#include "internal/Access.h"
#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/MaReader.h"
#include "internal/Notify.h"
#include "internal/PlugAccess.h"
#include "internal/Units.h"

namespace mayahost {
namespace detail {

namespace {

// Implements the scene-editing commands as functions that take the host and the parsed arguments
// and return a script value. Names are first resolved to plugs or nodes by small helpers, and a
// name that cannot be resolved ends the command through fail, which does not return. The work then
// goes to the graph functions, whose error text is passed on with the command's name in front.
// Several commands fall back on the current selection when no name is given, and node creation
// also follows the host's file-reading state. Registration at the end ties each function to its
// flags.
PlugRef plugArg(Host& h, const std::string& text) {
  PlugRef r;
  std::string error;
  if (!filePlug(h, text, r, &error)) fail(error);
  return r;
}

// For commands that cannot go on without the node: the result is never null, because a failed
// lookup ends the command here.
NodePtr nodeArg(Host& h, const std::string& text) {
  NodePtr n = findNode(h, text);
  if (!n) fail("No object matches name: " + text);
  return n;
}

// Decides whether getAttr returns an integer or a float. An enum counts as an integer by its kind,
// before its numeric type is looked at.
bool isIntKind(const AttributeData* a) {
  if (a->kind == AttrKind::Enum) return true;
  switch (a->numericType) {
    case MFnNumericData::kBoolean:
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong:
    case MFnNumericData::kInt64:
    case MFnNumericData::kAddr: return true;
    default: return false;
  }
}

// The type word reported by getAttr -type and attributeQuery -attributeType. It largely mirrors
// the words newAttribute accepts, so a new type usually needs an entry in both.
std::string typeNameOf(const AttributeData* a) {
  switch (a->kind) {
    case AttrKind::Enum: return "enum";
    case AttrKind::Message: return "message";
    case AttrKind::Matrix: return "matrix";
    case AttrKind::Compound: return "TdataCompound";
    case AttrKind::Generic: return "generic";
    case AttrKind::Typed:
      switch (a->dataType) {
        case MFnData::kString: return "string";
        case MFnData::kStringArray: return "stringArray";
        case MFnData::kMatrix: return "matrix";
        case MFnData::kIntArray: return "Int32Array";
        case MFnData::kDoubleArray: return "doubleArray";
        case MFnData::kFloatArray: return "floatArray";
        case MFnData::kPointArray: return "pointArray";
        case MFnData::kVectorArray: return "vectorArray";
        case MFnData::kMesh: return "mesh";
        case MFnData::kComponentList: return "componentList";
        default: return "data";
      }
    case AttrKind::Numeric:
      switch (a->numericType) {
        case MFnNumericData::kBoolean: return "bool";
        case MFnNumericData::kByte: return "byte";
        case MFnNumericData::kChar: return "char";
        case MFnNumericData::kShort: return "short";
        case MFnNumericData::kLong: return "long";
        case MFnNumericData::kInt64: return "int64";
        case MFnNumericData::kAddr: return "addr";
        case MFnNumericData::kFloat:
          // Angles and distances are stored as ordinary floats, so only the unit tells
          // "floatAngle" and "floatLinear" from "float".
          return a->unit == AttrUnit::Angle ? "floatAngle" : a->unit == AttrUnit::Distance ? "floatLinear" : "float";
        case MFnNumericData::kDouble:
          // The reverse of newAttribute, which stores "doubleAngle" as a double with the angle
          // unit. Without the unit test the attribute would be reported as plain "double".
          return a->unit == AttrUnit::Angle      ? "doubleAngle"
                 : a->unit == AttrUnit::Distance ? "doubleLinear"
                                                 : "double";
        case MFnNumericData::k2Short: return "short2";
        case MFnNumericData::k3Short: return "short3";
        case MFnNumericData::k2Long: return "long2";
        case MFnNumericData::k3Long: return "long3";
        case MFnNumericData::k2Float: return "float2";
        case MFnNumericData::k3Float: return "float3";
        case MFnNumericData::k2Double: return "double2";
        case MFnNumericData::k3Double: return "double3";
        case MFnNumericData::k4Double: return "double4";
        default: return "numeric";
      }
  }
  return "unknown";
}

// ---- getAttr ---------------------------------------------------------------------

// A kept word as it was given: strings lose their quotes.
std::string readDataString(const std::string& literal) {
  // Anything that does not start with a quote, or is a single character, is returned unchanged, so
  // numbers and bare words pass through.
  if (literal.size() < 2 || literal[0] != '"') return literal;
  std::string out;
  // Starts after the opening quote and stops before the last character, which is taken to be the
  // closing quote.
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    char c = literal[i];
    // A backslash is an escape only if another character lies between it and the closing quote, so
    // the closing quote is never consumed as an escaped one.
    if (c == '\\' && i + 2 < literal.size()) {
      char x = literal[++i];
      // Only n, t and r have a special meaning. Any other escaped character stands for itself,
      // which covers the quote and the backslash: a\"b becomes a"b.
      out += x == 'n' ? '\n' : x == 't' ? '\t' : x == 'r' ? '\r' : x;
      continue;
    }
    out += c;
  }
  return out;
}

// Reads a plug in three stages: a whole array, then a check that every index is given, then a
// single value by the attribute's kind. Numbers are converted to the scene's user units on the way
// out.
mel::Value valueOf(Host& h, const PlugRef& p, bool asString) {
  const AttributeData* at = p.attr;
  std::string full = plugName(p);
  if (isArrayPlug(p)) {
    // Only elements that exist are read. Elements 0 and 5 therefore give two values, and the
    // result does not show which index each came from.
    auto idx = existingIndices(h, p);
    if (isNumericLike(at)) {
      std::vector<double> out;
      for (int i : idx) out.push_back(plugValueToUi(h, p, readDatum(h, elementPlug(p, i)).num));
      // The values are gathered as doubles for both cases and narrowed only here, so unit
      // conversion is the same for integer and float arrays.
      if (isIntKind(at)) return mel::Value::fromIntArray(std::vector<int>(out.begin(), out.end()));
      return mel::Value::fromFloatArray(out);
    }
    if (at->kind == AttrKind::Typed && at->dataType == MFnData::kString) {
      std::vector<std::string> out;
      for (int i : idx) out.push_back(readDatum(h, elementPlug(p, i)).str);
      return strings(out);
    }
    fail("getAttr: The data of '" + full + "' cannot be read as one value.");
  }
  // Past the array case, a missing index means that the plug lies below an array whose element was
  // not chosen, so there is no single value to read.
  if (!fullyIndexed(p)) fail("getAttr: '" + full + "' needs an index.");
  switch (at->kind) {
    case AttrKind::Message: fail("getAttr: The attribute '" + full + "' is a message attribute and has no value.");
    case AttrKind::Matrix: return mel::Value::fromFloatArray(readDatum(h, p).nums);
    case AttrKind::Typed:
      switch (at->dataType) {
        case MFnData::kString: return mel::Value::fromString(readDatum(h, p).str);
        case MFnData::kStringArray: return strings(readDatum(h, p).strs);
        case MFnData::kIntArray: {
          auto n = readDatum(h, p).nums;
          // Integer arrays are held as doubles in the datum and converted back here. The
          // double-based arrays below are returned as they are.
          return mel::Value::fromIntArray(std::vector<int>(n.begin(), n.end()));
        }
        case MFnData::kMatrix:
        case MFnData::kDoubleArray:
        case MFnData::kFloatArray:
        case MFnData::kPointArray:
        case MFnData::kVectorArray: return mel::Value::fromFloatArray(readDatum(h, p).nums);
        default: fail("getAttr: The data of '" + full + "' cannot be shown.");
      }
    case AttrKind::Numeric:
    case AttrKind::Enum:
      // A numeric attribute with children, such as a double3, is read child by child, and each
      // child's value is converted by its own plug.
      if (!at->isLeaf()) {
        std::vector<double> out;
        for (size_t i = 0; i < at->children.size(); ++i) {
          const PlugRef c = childPlug(p, i);
          out.push_back(plugValueToUi(h, c, readDatum(h, c).num));
        }
        return mel::Value::fromFloatArray(out);
      }
      {
        double v = plugValueToUi(h, p, readDatum(h, p).num);
        if (at->kind == AttrKind::Enum && asString) {
          for (const auto& f : at->enumFields)
            if (f.second == static_cast<int>(v)) return mel::Value::fromString(f.first);
          // A number without a matching field gives an empty string instead of an error. Without
          // -asString the number itself is returned.
          return mel::Value::fromString("");
        }
        // Booleans and enums come back as integers, so a script gets 1 and not 1.0.
        if (isIntKind(at)) return mel::Value::fromInt(static_cast<int>(v));
        return mel::Value::fromFloat(v);
      }
    case AttrKind::Generic: {
      // A kept value: a string, numbers, or its words.
      Datum d = readDatum(h, p);
      if (d.str == "string" && !d.strs.empty()) return mel::Value::fromString(readDataString(d.strs[0]));
      // Equal counts mean that every word was a number: words 1, 2, 3 with three numbers give a
      // float array, and a single number gives a plain float.
      if (!d.strs.empty() && d.nums.size() == d.strs.size())
        return d.nums.size() == 1 ? mel::Value::fromFloat(d.nums[0]) : mel::Value::fromFloatArray(d.nums);
      if (d.strs.empty() && !d.nums.empty())
        return d.nums.size() == 1 ? mel::Value::fromFloat(d.nums[0]) : mel::Value::fromFloatArray(d.nums);
      std::vector<std::string> words;
      // Mixed content is returned as words, with quoted ones unquoted. A kept value with neither
      // words nor numbers ends here too, as an empty list.
      for (const auto& w : d.strs) words.push_back(readDataString(w));
      return strings(words);
    }
    case AttrKind::Compound: break;
  }
  // Compounds arrive here through the break above, since their children may differ in type and do
  // not fit one script value.
  fail("getAttr: The data of '" + full + "' cannot be shown as one value.");
}

// Only one question is answered per call, in the order tested: type, size, lock, keyable, then the
// value. With -type and -size together, the type is returned.
mel::Value getAttr(Host& h, Args& a) {
  if (a.positional.empty()) fail("getAttr: Not enough arguments.");
  PlugRef p = plugArg(h, a.positional[0].asString());
  if (a.has("type")) {
    // A kept attribute may hold data with a type word of its own, which is more exact than
    // "generic". If it has none, the general name below is used.
    if (p.attr->kind == AttrKind::Generic) {
      Datum d = readDatum(h, p);
      if (!d.str.empty()) return mel::Value::fromString(d.str);
    }
    return mel::Value::fromString(typeNameOf(p.attr));
  }
  if (a.has("size")) {
    // Counts the elements that exist, not the highest index plus one: elements 0 and 5 give 2. A
    // plug that is not an array has size 1.
    if (isArrayPlug(p)) return mel::Value::fromInt(static_cast<int>(existingIndices(h, p).size()));
    return mel::Value::fromInt(1);
  }
  // Locks are stored by attribute and index path, so this looks for an entry for exactly this
  // plug.
  if (a.has("lock")) return mel::Value::fromInt(p.node->lockedPlugs.count({p.attr, p.indices}) ? 1 : 0);
  if (a.has("keyable")) return mel::Value::fromInt(p.attr->keyable ? 1 : 0);
  return valueOf(h, p, a.has("asString"));
}

// ---- connections -----------------------------------------------------------------------

PlugRef connectArg(Host& h, const std::string& text) {
  PlugRef r;
  std::string error;
  if (!filePlug(h, text, r, &error)) fail(error);
  return r;
}

// Resolves both plugs, picks an element if -nextAvailable asks for one or the source is an array,
// then connects. The order matters, because the destination must be final before the source is
// compared with it.
mel::Value connectAttr(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.size() != 2) fail("connectAttr: Two plugs are needed.");
  PlugRef src = connectArg(h, names[0]);
  PlugRef dst = connectArg(h, names[1]);
  // A kept attribute that a file connects with -na is an array.
  if (a.has("nextAvailable") && dst.attr->kind == AttrKind::Generic && !dst.attr->array && !dst.attr->parent &&
      !incoming(h, dst) && !dst.node->values.count({dst.attr, dst.indices})) {
    // dst.attr is a pointer to const, so the owning pointer is looked up by address to change the
    // attribute. The conditions above limit this to a top-level attribute with neither a value nor
    // a connection, so no data has to be moved.
    for (const auto& x : dst.node->extraAttrs)
      if (x.get() == dst.attr) x->array = true;
    // Index -1 means that no element is chosen yet. It makes the plug stand for the whole array,
    // which the next step requires.
    dst.indices.push_back(-1);
  }
  if (a.has("nextAvailable") && isArrayPlug(dst)) {
    // Finds one index past the highest existing element, so the search has a slot to fall back on.
    // With elements 0, 1 and 3, next is 4.
    auto idx = existingIndices(h, dst);
    int next = 0;
    for (int i : idx)
      if (i >= next) next = i + 1;
    // The first element without an incoming connection.
    for (int i = 0; i <= next; ++i)
      if (!incoming(h, elementPlug(dst, i))) {
        // Gaps and unconnected elements are used before the array grows: with 0, 1 and 3 present
        // and only 0 and 3 connected, element 1 is taken.
        dst = elementPlug(dst, i);
        break;
      }
  }
  // Scene files name an instanced source by its array ("shape.iog"): element 0.
  if (isArrayPlug(src) && !isArrayPlug(dst)) src = elementPlug(src, 0);
  std::string error;
  // Whether an existing connection to the destination may be replaced depends on -force alone.
  // Without it, the refusal from connectPlugs becomes the command's error.
  if (!connectPlugs(h, src, dst, a.has("force"), &error)) fail("connectAttr: " + error);
  // Uses the final plugs, so the message shows the element that -nextAvailable picked.
  return mel::Value::fromString("Connected " + plugName(src) + " to " + plugName(dst) + ".");
}

mel::Value disconnectAttr(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.size() == 1 && a.has("nextAvailable")) fail("disconnectAttr: Two plugs are needed.");
  if (names.size() != 2) fail("disconnectAttr: Two plugs are needed.");
  // Both ends are resolved before anything is changed, so a wrong second name leaves the
  // connection in place.
  PlugRef src = plugArg(h, names[0]);
  PlugRef dst = plugArg(h, names[1]);
  std::string error;
  if (!disconnectPlugs(h, src, dst, &error)) fail("disconnectAttr: " + error);
  return mel::Value::fromString("Disconnect " + plugName(src) + " from " + plugName(dst) + ".");
}

mel::Value listConnections(Host& h, Args& a) {
  // Both directions are listed unless switched off, so -source 0 leaves only what the named node
  // or plug feeds.
  bool src = a.flagBool("source", true), dst = a.flagBool("destination", true);
  bool plugs = a.flagBool("plugs", false), conns = a.flagBool("connections", false);
  // Several -type flags widen the result: a connection is kept if the node at its other end is of
  // any of the types, derived types included.
  std::vector<std::string> types;
  for (const auto& u : a.uses("type"))
    if (!u.empty()) types.push_back(u[0].asString());
  std::vector<std::string> out;
  // Here mine is the end that matched the given name and other is the far end. The type filter
  // looks at the far end only.
  auto add = [&](const PlugRef& mine, const PlugRef& other) {
    if (!types.empty()) {
      bool ok = false;
      for (const auto& t : types) ok = ok || nodeIsA(other.node, t);
      if (!ok) return;
    }
    // With -connections the list alternates between the near plug and the far end, so callers must
    // step through it in pairs.
    if (conns) out.push_back(plugName(mine));
    // No duplicates are removed: a node joined by two connections appears twice.
    out.push_back(plugs ? plugName(other) : other.node->name);
  };
  for (const auto& name : a.positionalStrings()) {
    // A dot decides between the two forms: with one the name is a plug, without one it is a node
    // and all its connections count.
    bool isPlug = name.find('.') != std::string::npos;
    PlugRef p;
    NodePtr n;
    if (isPlug) p = plugArg(h, name);
    else n = nodeArg(h, name);
    // A plug stands for itself, its elements and its children.
    auto under = [&](const PlugRef& c) {
      if (c.node != p.node) return false;
      bool below = false;
      // Climbs from the connected attribute through its parents, so a connection to a child such
      // as "translateX" is found when "translate" is asked for.
      for (const AttributeData* x = c.attr; x; x = x->parent) below = below || x == p.attr;
      if (!below) return false;
      // Compares only the indices both plugs have, and a negative one in the request matches any
      // element. Asking for a[2] thus accepts a[2].b[1] but not a[3].
      for (size_t i = 0; i < p.indices.size() && i < c.indices.size(); ++i)
        if (p.indices[i] >= 0 && p.indices[i] != c.indices[i]) return false;
      return true;
    };
    // Results follow the order of the host's connection list. A connection from the node to itself
    // matches at both ends and is listed once for each direction.
    for (const auto& c : h.connections) {
      bool inMine = isPlug ? under(c.dst) : c.dst.node == n;
      bool outMine = isPlug ? under(c.src) : c.src.node == n;
      if (src && inMine) add(c.dst, c.src);
      if (dst && outMine) add(c.src, c.dst);
    }
  }
  return strings(out);
}

// ---- nodes -----------------------------------------------------------------------------

mel::Value createNodeCmd(Host& h, Args& a) {
  if (a.positional.size() != 1) fail("createNode: One node type is needed.");
  std::string typeName = a.positional[0].asString();
  std::string name = a.str("name");
  bool select = !a.has("skipSelect");
  // Replaces the whole selection with the one node, or does nothing under -skipSelect. Each way
  // out of this command goes through it, so reused nodes are selected like new ones.
  auto selectNode = [&](const NodePtr& n) {
    if (!select) return;
    h.selection.clear();
    h.selection.add(MObject(n));
  };
  NodePtr parent;
  // A parent that does not exist ends the command before any node is made.
  if (a.has("parent")) parent = nodeArg(h, a.str("parent"));
  // A shared node ("persp", "time1") is the one the scene has, when it has one.
  if (a.has("shared") && !name.empty()) {
    NodePtr existing;
    if (parent) {
      // With a parent, only its direct children are compared, by bare name. A node of that name
      // elsewhere in the scene is not taken for the shared one.
      std::string leaf = stripRootNamespace(name);
      for (const auto& c : parent->children)
        if (c->name == leaf) existing = c;
    } else if (NodePtr n = findNode(h, ":" + stripRootNamespace(name))) {
      // Without a parent, a DAG node qualifies only at the top level. One that sits under another
      // node is passed over.
      if (!n->type->isDag || n->parents.empty()) existing = n;
    }
    // A default node may not have been made yet. It is created on demand and then looked up again
    // by its root name.
    if (!existing && ensureDefaultNode(h, stripRootNamespace(name))) existing = findNode(h, ":" + stripRootNamespace(name));
    if (existing) {
      selectNode(existing);
      return mel::Value::fromString(uniqueNodeName(h, existing));
    }
  }
  // The scene's own default nodes (a new scene's layer managers, render
  // globals ...) are what a scene file creates under their names, once.
  if (h.fileReader && !parent && !name.empty() && h.readNamespace.empty() && !a.has("shared")) {
    NodePtr existing = findNode(h, ":" + stripRootNamespace(name));
    // Reuse needs a non-DAG default node, recognized by creation index 0, of the same type. The
    // insert succeeds only once per node, so a second createNode with the same name in the file
    // goes on to make a new node.
    if (existing && existing->creationIndex == 0 && !existing->type->isDag && existing->type->name == typeName &&
        h.fileReader->root().reusedDefaults.insert(existing.get()).second) {
      selectNode(existing);
      return mel::Value::fromString(existing->name);
    }
  }
  // Nodes of a referenced file take its namespace.
  if (!h.readNamespace.empty() && !name.empty() && name[0] != ':' && !a.has("shared"))
    name = h.readNamespace + ":" + name;
  std::string error;
  NodePtr n;
  // An unknown type is tolerated only while a file is being read. Typed as a command it goes to
  // createNode below, whose error is reported.
  if (!findType(h, typeName) && h.fileReader) {
    // A type this host does not know: an unknown node that keeps what the
    // file gives it, reported once per type.
    std::string stand = unknownTypeFor(typeName, parent != nullptr);
    // The insert returns true only the first time a type name is seen, which limits the warning to
    // one per type however many nodes use it.
    if (h.fileReader->root().unknownTypes.insert(typeName).second)
      h.append(LogKind::Warning, "Unrecognized node type '" + typeName + "': its nodes are kept as " + stand +
                                     " nodes with their attributes and connections.");
    n = createNodeOfType(h, findType(h, stand), name.empty() ? typeName + "#" : name, &error, parent);
    if (n) n->formerType = typeName;
  } else {
    n = createNode(h, typeName, name, &error, parent, true);
  }
  if (!n) fail(error);
  // Marks the node with the reference being read, if there is one, so that it can be told from the
  // scene's own nodes.
  n->referenceNode = h.readReference;
  // A new shape without a parent came with its transform: that is selected.
  NodePtr selected = n;
  // Parents are held as weak pointers, so the first one must be locked. If that fails, the node
  // itself stays selected.
  if (!parent && n->type->isDag && !n->parents.empty())
    if (auto p = n->parents.front().lock()) selected = p;
  // The transform made along with a shape belongs to the same reference and gets the same mark.
  if (selected != n) selected->referenceNode = h.readReference;
  selectNode(selected);
  // Inside a file nothing reads the result: the name alone spares a search.
  return mel::Value::fromString(h.fileReader ? n->name : uniqueNodeName(h, n));
}

mel::Value objExists(Host& h, Args& a) {
  if (a.positional.size() != 1) fail("objExists: One name is needed.");
  std::string name = a.positional[0].asString();
  // Three kinds of name are told apart: a dot means a plug, a bar means a DAG path, anything else
  // is a node name.
  if (name.find('.') != std::string::npos) {
    PlugRef r;
    // The null error pointer drops the reason for a failed parse: an unknown plug is an answer of
    // 0 here, not an error.
    return mel::Value::fromInt(parsePlug(h, name, r, nullptr) ? 1 : 0);
  }
  std::vector<MObject> path;
  if (name.find('|') != std::string::npos) return mel::Value::fromInt(findDagPath(h, name, path) ? 1 : 0);
  return mel::Value::fromInt(findNode(h, name) ? 1 : 0);
}

// Works in two passes. The nodes are collected first and deleted afterwards, so deletions cannot
// disturb the name matching or the walk over the selection.
mel::Value deleteCmd(Host& h, Args& a) {
  std::vector<NodePtr> victims;
  auto names = a.positionalStrings();
  if (names.empty()) {
    for (const auto& item : Access::items(h.selection))
      if (auto n = nodeOf(item.node)) victims.push_back(n);
  }
  for (const auto& name : names) {
    auto found = matchNodes(h, name);
    // One pattern without a match ends the command before anything has been deleted.
    if (found.empty()) fail("No object matches name: " + name);
    victims.insert(victims.end(), found.begin(), found.end());
  }
  for (const auto& n : victims) {
    // A node can be gone by its turn, for instance when it was matched by two names, so nodes no
    // longer alive are skipped without an error.
    if (!n->alive) continue;
    // Creation index 0 marks a default node. It is kept with a warning and the loop goes on, so
    // the other nodes named in the same call are still deleted.
    if (n->creationIndex == 0 && n->type->name != "unknown") {
      h.append(LogKind::Warning, "Cannot delete the default node '" + n->name + "'.");
      continue;
    }
    std::string error;
    if (!deleteNode(h, n, &error)) fail(error);
  }
  return mel::Value();
}

// Long names are built from the root down, as in "|group1|pCube1". Nodes outside the DAG have no
// path and get their unique name in either mode.
std::string displayName(const NodePtr& n, bool longNames) {
  if (longNames && n->type->isDag) {
    std::string s;
    for (const auto& o : dagPathTo(n)) s += "|" + nodeOf(o)->name;
    return s;
  }
  return uniqueNodeName(host(), n);
}

// Filters combine in two ways: the types are alternatives to each other, and so are the patterns,
// but a node must pass the type, pattern and -dag tests together.
mel::Value ls(Host& h, Args& a) {
  std::vector<std::string> types;
  for (const auto& u : a.uses("type"))
    for (const auto& v : u) types.push_back(v.asString());
  // The shorthand flags simply add to the type list, so -transforms with -type mesh lists both
  // kinds.
  if (a.has("transforms")) types.push_back("transform");
  if (a.has("shapes")) types.push_back("shape");
  if (a.has("cameras")) types.push_back("camera");
  bool longNames = a.has("long");
  std::vector<NodePtr> candidates;
  if (a.has("selection")) {
    // With -selection the candidates come in selection order, otherwise in the order of the host's
    // node list.
    for (const auto& item : Access::items(h.selection))
      if (auto n = nodeOf(item.node)) candidates.push_back(n);
  } else {
    candidates = h.nodes;
  }
  auto patterns = a.positionalStrings();
  std::vector<std::string> out;
  for (const auto& n : candidates) {
    if (a.has("dag") && !n->type->isDag) continue;
    if (!types.empty()) {
      bool ok = false;
      for (const auto& t : types) ok = ok || nodeIsA(n, t);
      if (!ok) continue;
    }
    if (!patterns.empty()) {
      bool ok = false;
      for (const auto& p : patterns) {
        // Only the part after the last bar is matched against the node's name: "group1|pCube*" is
        // tested as "pCube*".
        std::string leaf = p.substr(p.rfind('|') == std::string::npos ? 0 : p.rfind('|') + 1);
        ok = ok || wildcardMatch(leaf, n->name);
      }
      if (!ok) continue;
    }
    out.push_back(displayName(n, longNames));
    // With -showType the list alternates between name and type, two entries for each node.
    if (a.has("showType")) out.push_back(n->type->name);
  }
  return strings(out);
}

// The names are gathered in a separate list first, so an unknown name ends the command with the
// selection as it was.
mel::Value select(Host& h, Args& a) {
  if (a.has("clear")) {
    h.selection.clear();
    return mel::Value();
  }
  MSelectionList list;
  for (const auto& name : a.positionalStrings()) {
    MStatus s = list.add(MString(name));
    if (!s) fail("No object matches name: " + name);
  }
  // The first mode that matches wins: deselect, then toggle, then add. With none of them the list
  // replaces the selection, so a call without names empties it.
  if (a.has("deselect")) h.selection.merge(list, MSelectionList::kRemoveFromList);
  else if (a.has("toggle")) h.selection.merge(list, MSelectionList::kXORWithList);
  else if (a.has("add") || a.has("addFirst")) h.selection.merge(list);
  else h.selection = list;
  return mel::Value();
}

mel::Value rename(Host& h, Args& a) {
  auto names = a.positionalStrings();
  // A separate form of the command that changes the identifier and leaves the name alone.
  if (a.has("uuid")) {
    // rename -uid "UUID" [node]: the node takes that UUID.
    if (names.size() > 2 || names.empty()) fail("rename: A UUID and at most one node are needed.");
    NodePtr n;
    // With two arguments the node comes first. With one, the argument is the UUID and the first
    // selected node takes it; names.back() is the UUID in both cases.
    if (names.size() == 2) n = nodeArg(h, names[0]);
    else if (!Access::items(h.selection).empty()) n = nodeOf(Access::items(h.selection).front().node);
    if (!n) fail("rename: No node is selected to take the UUID.");
    MStatus status;
    MUuid id(MString(names.back()), &status);
    // The text is checked before the node is touched, so an invalid UUID leaves the old one in
    // place.
    if (!status) fail("rename: Invalid UUID: " + names.back());
    n->uuid = id;
    return mel::Value::fromString(n->name);
  }
  NodePtr n;
  std::string wanted;
  if (names.size() == 2) {
    n = nodeArg(h, names[0]);
    wanted = names[1];
  } else if (names.size() == 1 && !Access::items(h.selection).empty()) {
    n = nodeOf(Access::items(h.selection).front().node);
    wanted = names[0];
  } else {
    fail("rename: A node and a new name are needed.");
  }
  std::string error;
  if (!renameNode(h, n, wanted, &error)) fail("rename: " + error);
  // Reads the name back from the node instead of repeating the request, so the caller gets the
  // name the node really has.
  return mel::Value::fromString(n->name);
}

mel::Value nodeType(Host& h, Args& a) {
  if (a.positional.size() != 1) fail("nodeType: One node is needed.");
  std::string name = a.positional[0].asString();
  // Accepts "node.attr" as well, by cutting at the first dot. Without a dot, find returns npos and
  // the whole name is used.
  NodePtr n = nodeArg(h, name.substr(0, name.find('.')));
  if (a.has("inherited")) {
    std::vector<std::string> chain;
    // Climbs from the node's type to its base and inserts each name at the front, so the list runs
    // from the most general type to the node's own.
    for (TypePtr t = n->type; t; t = findType(h, t->parentType)) {
      // The abstract root type "node" is left out of the list, while other abstract types stay in.
      if (!t->abstractType || t->name != "node") chain.insert(chain.begin(), t->name);
      if (t->parentType.empty()) break;
    }
    return strings(chain);
  }
  if (a.has("apiType")) return mel::Value::fromString(fnName(n->apiType()));
  return mel::Value::fromString(n->type->name);
}

// The attribute an addAttr names: its type (-at, -dt) and its children to come (-nc).
AttrPtr newAttribute(Args& a, const std::string& ln, const std::string& sn) {
  // A data type takes precedence: if -dataType is given, -attributeType is not considered.
  std::string at = a.str("attributeType"), dt = a.str("dataType");
  if (!dt.empty()) {
    static const std::map<std::string, int> data = {
        {"string", MFnData::kString},          {"stringArray", MFnData::kStringArray},
        {"matrix", MFnData::kMatrix},          {"doubleArray", MFnData::kDoubleArray},
        {"Int32Array", MFnData::kIntArray},    {"floatArray", MFnData::kFloatArray},
        {"pointArray", MFnData::kPointArray},  {"vectorArray", MFnData::kVectorArray},
        {"mesh", MFnData::kMesh},              {"componentList", MFnData::kComponentList}};
    auto it = data.find(dt);
    if (it != data.end()) return makeTyped(ln, sn, it->second);
    // These types have no storage of their own here. They become generic attributes that remember
    // the type word and keep the value as its words.
    static const char* const kept[] = {"nurbsCurve", "nurbsSurface", "lattice", "attributeAlias", "double2", "double3",
                                       "float2", "float3", "long2", "long3", "short2", "short3", "Int64Array",
                                       "subd", "sphere", "cone", "reflectanceRGB", "spectrumRGB", "dataPolyComponent"};
    for (const char* k : kept)
      if (dt == k) {
        AttrPtr attr = makeAttribute(AttrKind::Generic, ln, sn);  // kept as written
        attr->keptType = dt;
        return attr;
      }
    fail("addAttr: Unknown data type: " + dt);
  }
  // With neither type flag the attribute is a double.
  if (at.empty()) at = "double";
  if (at == "message") return makeMessage(ln, sn);
  if (at == "enum") {
    std::vector<std::pair<std::string, short>> fields;
    std::string spec = a.str("enumName");
    short next = 0;
    size_t pos = 0;
    // Fields are separated by colons and number themselves from 0 or from the last explicit value:
    // "low:mid=5:high" gives 0, 5 and 6. An empty list skips the loop.
    while (pos <= spec.size() && !spec.empty()) {
      size_t colon = spec.find(':', pos);
      std::string item = spec.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
      size_t eq = item.find('=');
      if (eq != std::string::npos) {
        char* end = nullptr;
        long v = std::strtol(item.c_str() + eq + 1, &end, 10);
        // The text after "=" must be a decimal number to its end and fit a short, since that is
        // how field values are stored.
        if (*end || v < -32768 || v > 32767) fail("addAttr: Invalid enum value in " + item);
        next = static_cast<short>(v);
        item = item.substr(0, eq);
      }
      // An empty name adds no field and uses up no number, so "a::b" gives a the value 0 and b the
      // value 1.
      if (!item.empty()) fields.emplace_back(item, next++);
      if (colon == std::string::npos) break;
      pos = colon + 1;
    }
    return makeEnum(ln, sn, fields);
  }
  if (at == "matrix" || at == "fltMatrix") {
    AttrPtr m = makeMatrix(ln, sn);
    m->matrixIsFloat = at == "fltMatrix";
    return m;
  }
  // Created empty; later addAttr calls with -parent fill it.
  if (at == "compound") return makeCompound(ln, sn, {});
  // Several words share one storage type: "int" is stored as a long, and the linear and angle
  // variants as plain floats or doubles. What sets them apart is added below as a unit or the
  // color mark.
  static const std::map<std::string, int> numeric = {
      {"bool", MFnNumericData::kBoolean},     {"byte", MFnNumericData::kByte},
      {"char", MFnNumericData::kChar},        {"short", MFnNumericData::kShort},
      {"long", MFnNumericData::kLong},        {"int", MFnNumericData::kLong},
      {"int64", MFnNumericData::kInt64},      {"float", MFnNumericData::kFloat},
      {"double", MFnNumericData::kDouble},    {"doubleLinear", MFnNumericData::kDouble},
      {"doubleAngle", MFnNumericData::kDouble}, {"floatLinear", MFnNumericData::kFloat},
      {"floatAngle", MFnNumericData::kFloat}, {"time", MFnNumericData::kDouble},
      {"float2", MFnNumericData::k2Float},    {"float3", MFnNumericData::k3Float},
      {"double2", MFnNumericData::k2Double},  {"double3", MFnNumericData::k3Double},
      {"double4", MFnNumericData::k4Double},  {"long2", MFnNumericData::k2Long},
      {"long3", MFnNumericData::k3Long},      {"short2", MFnNumericData::k2Short},
      {"short3", MFnNumericData::k3Short},    {"reflectance", MFnNumericData::k3Float},
      {"spectrum", MFnNumericData::k3Float}};
  auto it = numeric.find(at);
  if (it == numeric.end()) fail("addAttr: Unknown attribute type: " + at);
  if (numericCount(it->second) == 1) {
    AttrPtr leaf = makeNumeric(ln, sn, it->second, 0);
    // The unit marks the value for conversion. It is also what anglesFromUi tests and what
    // typeNameOf uses to give the type word back.
    if (at == "doubleAngle" || at == "floatAngle") leaf->unit = AttrUnit::Angle;
    if (at == "doubleLinear" || at == "floatLinear") leaf->unit = AttrUnit::Distance;
    return leaf;
  }
  // The two color types imply -usedAsColor, so they get R, G and B children even without the flag.
  bool color = a.has("usedAsColor") || at == "reflectance" || at == "spectrum";
  AttrPtr attr;
  if (a.has("numberOfChildren")) {
    // Its children follow, each added with -p.
    attr = makeAttribute(AttrKind::Numeric, ln, sn);
    // The numeric type is kept although there are no children yet, because addAttr takes the
    // number of children allowed from it.
    attr->numericType = it->second;
  } else {
    static const char* const xyz[] = {"X", "Y", "Z", "W"};
    static const char* const rgb[] = {"R", "G", "B", "A"};
    // Children are named by adding a suffix: a float3 called "tint" gets tintR, tintG and tintB as
    // a color, or tintX, tintY and tintZ otherwise.
    attr = makeNumericCompound(ln, sn, it->second, color ? rgb : xyz, numericChildType(it->second));
  }
  attr->usedAsColor = color;
  return attr;
}

// The flags that describe an attribute, for a new one or an -edit.
void applyAttributeFlags(Args& a, const AttrPtr& attr) {
  // Limits must be finite. An infinite or undefined value ends the command instead of being stored
  // as a bound.
  auto number = [&](const char* flag) {
    double v = a.number(flag);
    if (!std::isfinite(v)) fail(std::string("addAttr: -") + flag + " must be a number.");
    return v;
  };
  // Giving a limit also switches it on, so -hasMinValue is not needed beside -minValue.
  if (a.has("minValue")) attr->hasMin = true, attr->minValue = number("minValue");
  if (a.has("maxValue")) attr->hasMax = true, attr->maxValue = number("maxValue");
  if (a.has("softMinValue")) attr->hasSoftMin = true, attr->softMinValue = number("softMinValue");
  if (a.has("softMaxValue")) attr->hasSoftMax = true, attr->softMaxValue = number("softMaxValue");
  // Comes after the limits on purpose: -minValue 2 -hasMinValue 0 stores the number but leaves the
  // limit off.
  if (a.has("hasMinValue")) attr->hasMin = a.flagBool("hasMinValue", false);
  if (a.has("hasMaxValue")) attr->hasMax = a.flagBool("hasMaxValue", false);
  if (a.has("hasSoftMinValue")) attr->hasSoftMin = a.flagBool("hasSoftMinValue", false);
  if (a.has("hasSoftMaxValue")) attr->hasSoftMax = a.flagBool("hasSoftMaxValue", false);
  // Handled after the limits, so the attribute already carries the new bounds when the default is
  // clamped. Attributes that are not numeric store the number unchanged.
  if (a.has("defaultValue")) {
    double v = a.number("defaultValue");
    std::string why;
    if (isNumericLike(attr.get()) && !numberFits(attr.get(), v, &why)) fail("addAttr: " + why);
    attr->defaultNum = isNumericLike(attr.get()) ? clampNumber(attr.get(), v) : v;
  }
  // These switches take a value and change only when their flag is present, so an -edit leaves the
  // other properties as they were.
  if (a.has("keyable")) attr->keyable = a.flagBool("keyable", true);
  if (a.has("hidden")) attr->hidden = a.flagBool("hidden", true);
  if (a.has("readable")) attr->readable = a.flagBool("readable", true);
  if (a.has("writable")) attr->writable = a.flagBool("writable", true);
  if (a.has("storable")) attr->storable = a.flagBool("storable", true);
  if (a.has("cachedInternally")) attr->cached = a.flagBool("cachedInternally", true);
  if (a.has("internalSet")) attr->internal = a.flagBool("internalSet", true);
  if (a.has("indexMatters")) attr->indexMatters = a.flagBool("indexMatters", true);
  // The flag takes no value and can only turn the attribute into an array, never back into a
  // single one.
  if (a.has("multi")) attr->array = true;
  if (a.has("usedAsFilename")) attr->usedAsFilename = true;
  if (a.has("disconnectBehaviour")) {
    int v = a.integer("disconnectBehaviour");
    if (v < 0 || v > 2) fail("addAttr: -disconnectBehaviour takes 0, 1 or 2.");
    attr->disconnectBehavior = v;
  }
  if (a.has("niceName")) attr->niceName = a.str("niceName");
  if (a.has("enumName") && attr->kind == AttrKind::Enum && a.has("edit")) {
    AttrPtr fresh = newAttribute(a, attr->name, attr->shortName);
    attr->enumFields = fresh->enumFields;
  }
}

// An angle attribute's default and limits are given in the scene's angle
// unit and kept in radians.
void anglesFromUi(const Host& h, const Args& a, AttributeData& attr) {
  // Must run after applyAttributeFlags, which stores the numbers as typed. Only the flags given in
  // this call are converted, since values left from before are already in radians and would be
  // converted twice. With degrees as the unit, 180 becomes about 3.14159.
  if (attr.unit != AttrUnit::Angle) return;
  if (a.has("defaultValue")) attr.defaultNum = angleFromUi(h, attr.defaultNum);
  if (a.has("minValue")) attr.minValue = angleFromUi(h, attr.minValue);
  if (a.has("maxValue")) attr.maxValue = angleFromUi(h, attr.maxValue);
  if (a.has("softMinValue")) attr.softMinValue = angleFromUi(h, attr.softMinValue);
  if (a.has("softMaxValue")) attr.softMaxValue = angleFromUi(h, attr.softMaxValue);
}

// With -edit the names are plugs whose attributes change in place. Otherwise they are nodes, and
// each of them gets a new attribute.
mel::Value addAttr(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (a.has("edit")) {
    // addAttr -e flags node.attr
    if (names.empty()) fail("addAttr: -edit needs an attribute.");
    for (const auto& n : names) {
      PlugRef p;
      std::string error;
      if (!filePlug(h, n, p, &error)) fail("addAttr: " + error);
      AttrPtr attr;
      // Finds the owning pointer for the plug's attribute by address, and accepts it only if its
      // topmost parent is one of the node's dynamic attributes. Children of a dynamic compound can
      // thus be edited, built-in attributes cannot.
      for (const auto& d : p.node->dynamicAttrs)
        for (const auto& x : p.node->allAttributes())
          if (x.get() == p.attr && d.get() == p.attr->root()) attr = x;
      if (!attr) fail("addAttr: Only dynamic attributes can be edited: " + n);
      applyAttributeFlags(a, attr);
      anglesFromUi(h, a, *attr);
    }
    return mel::Value();
  }
  // Without names, the first selected node is used and any others in the selection are left alone.
  if (names.empty() && !Access::items(h.selection).empty()) names.push_back(uniqueNodeName(h, nodeOf(Access::items(h.selection).front().node)));
  if (names.empty()) fail("addAttr: No node given.");
  std::string ln = a.str("longName"), sn = a.str("shortName");
  // Each name stands in for the other when only one is given, so one of the two is enough.
  if (ln.empty()) ln = sn;
  if (ln.empty()) fail("addAttr: A -longName is needed.");
  if (sn.empty()) sn = ln;
  for (const auto& nodeName : names) {
    NodePtr n = nodeArg(h, nodeName);
    // Both names are checked, because an attribute can be looked up by either and a clash would
    // make the lookup ambiguous.
    if (n->findAttribute(ln) || n->findAttribute(sn))
      fail("addAttr: Found a conflicting attribute name '" + ln + "' on " + n->name + ".");
    // The limit applies only while a file is read and counts top-level dynamic attributes;
    // children are held by their parents and not counted.
    if (h.fileReader && n->dynamicAttrs.size() >= kMaxKeptAttributes)
      fail("addAttr: Too many attributes on " + n->name + ".");
    // Made anew for each node, so nodes named in one call do not share an attribute, and a later
    // -edit changes one of them only.
    AttrPtr attr = newAttribute(a, ln, sn);
    applyAttributeFlags(a, attr);
    anglesFromUi(h, a, *attr);
    attr->added = true;
    if (a.has("parent")) {
      // A child of a compound added before it.
      std::string parentName = a.str("parent");
      AttrPtr parent;
      for (const auto& d : n->dynamicAttrs)
        for (const auto& x : n->allAttributes())
          if (x->matches(parentName) && x->root() == d.get()) parent = x;
      if (!parent || (parent->kind != AttrKind::Compound && parent->kind != AttrKind::Numeric))
        fail("addAttr: No compound attribute '" + parentName + "' on " + n->name + " takes children.");
      // A numeric compound takes numeric children only, and no more than its type has components:
      // a float3 refuses a fourth. A plain compound has no such limit.
      if (parent->kind == AttrKind::Numeric &&
          (!isNumericLike(attr.get()) || parent->children.size() >= static_cast<size_t>(numericCount(parent->numericType))))
        fail("addAttr: The numeric compound '" + parentName + "' takes no more children.");
      // The parent owns the child through its children list, while the link back is a plain
      // pointer. Both must be set, since lookups also climb from child to parent.
      attr->parent = parent.get();
      parent->children.push_back(attr);
    } else {
      n->dynamicAttrs.push_back(attr);
    }
    // Sent once the attribute is in place, so a listener that looks it up on the node can find it.
    notifyAttributeAddedOrRemoved(h, n, attr.get(), true);
  }
  return mel::Value();
}

mel::Value attributeQuery(Host& h, Args& a) {
  if (a.positional.size() != 1 || !a.has("node")) fail("attributeQuery: An attribute and -node are needed.");
  NodePtr n = nodeArg(h, a.str("node"));
  AttrPtr at = n->findAttribute(a.positional[0].asString());
  // Answered before the check below, so asking about a missing attribute gives 0 where the other
  // queries fail.
  if (a.has("exists")) return mel::Value::fromInt(at ? 1 : 0);
  if (!at) fail("attributeQuery: No attribute named " + a.positional[0].asString() + " on " + n->name + ".");
  if (a.has("listEnum")) {
    std::string s;
    // Joins the field names with colons, as in "low:mid:high", and returns them as an array
    // holding one string.
    for (const auto& f : at->enumFields) s += (s.empty() ? "" : ":") + f.first;
    return strings({s});
  }
  if (a.has("attributeType")) return mel::Value::fromString(typeNameOf(at.get()));
  if (a.has("multi")) return mel::Value::fromInt(at->array ? 1 : 0);
  if (a.has("keyable")) return mel::Value::fromInt(at->keyable ? 1 : 0);
  if (a.has("hidden")) return mel::Value::fromInt(at->hidden ? 1 : 0);
  // An attribute without a nice name of its own reports its long name.
  if (a.has("niceName")) return mel::Value::fromString(at->niceName.empty() ? at->name : at->niceName);
  if (a.has("longName")) return mel::Value::fromString(at->name);
  if (a.has("shortName")) return mel::Value::fromString(at->shortName);
  // Limits of angle attributes are kept in radians, so they are turned back into the scene's unit.
  // This reverses anglesFromUi.
  auto ui = [&](double v) { return at->unit == AttrUnit::Angle ? angleToUi(h, v) : v; };
  // Returned as an array with one number, not as a plain float.
  if (a.has("minimum")) return mel::Value::fromFloatArray({ui(at->minValue)});
  if (a.has("maximum")) return mel::Value::fromFloatArray({ui(at->maxValue)});
  fail("attributeQuery: Nothing to query.");
}

}  // namespace

// Each flag is listed as short name, long name and number of values, and the functions above ask
// for flags by the long name only. The lambdas hold the host by reference, so it must outlive the
// commands.
void registerSceneCommands(Host& h) {
  addBuiltin(h, "createNode", {{"n", "name", 1}, {"ss", "skipSelect", 0}, {"p", "parent", 1}, {"s", "shared", 0}},
             [&h](Args& a) { return createNodeCmd(h, a); });
  addBuiltin(h, "objExists", {}, [&h](Args& a) { return objExists(h, a); });
  // All flags take no value here, so the function tests only for their presence.
  addBuiltin(h, "getAttr",
             {{"typ", "type", 0}, {"s", "size", 0}, {"l", "lock", 0}, {"k", "keyable", 0}, {"asString", "asString", 0},
              {"sl", "silent", 0}},
             [&h](Args& a) { return getAttr(h, a); });
  addBuiltin(h, "connectAttr", {{"f", "force", 0}, {"na", "nextAvailable", 0}, {"l", "lock", 1}},
             [&h](Args& a) { return connectAttr(h, a); });
  addBuiltin(h, "disconnectAttr", {{"na", "nextAvailable", 0}}, [&h](Args& a) { return disconnectAttr(h, a); });
  // The switches take a value, because source and destination are on by default and need a way to
  // be turned off.
  addBuiltin(h, "listConnections",
             {{"s", "source", 1}, {"d", "destination", 1}, {"p", "plugs", 1}, {"c", "connections", 1},
              {"t", "type", 1}, {"sh", "shapes", 1}},
             [&h](Args& a) { return listConnections(h, a); });
  addBuiltin(h, "delete", {}, [&h](Args& a) { return deleteCmd(h, a); });
  addBuiltin(h, "ls",
             {{"typ", "type", 1}, {"sl", "selection", 0}, {"l", "long", 0}, {"dag", "dag", 0},
              {"s", "shapes", 0}, {"tr", "transforms", 0}, {"ca", "cameras", 0}, {"st", "showType", 0}},
             [&h](Args& a) { return ls(h, a); });
  addBuiltin(h, "select",
             {{"r", "replace", 0}, {"add", "add", 0}, {"af", "addFirst", 0}, {"d", "deselect", 0},
              {"cl", "clear", 0}, {"tgl", "toggle", 0}, {"ne", "noExpand", 0}},
             [&h](Args& a) { return select(h, a); });
  addBuiltin(h, "rename", {{"uid", "uuid", 0}, {"is", "ignoreShape", 0}}, [&h](Args& a) { return rename(h, a); });
  addBuiltin(h, "nodeType", {{"i", "inherited", 0}, {"api", "apiType", 0}},
             [&h](Args& a) { return nodeType(h, a); });
  // Here "keyable" and "hidden" take a value, since they set a property. The same names in
  // attributeQuery take none, since there they only choose the question.
  addBuiltin(h, "addAttr",
             {{"ln", "longName", 1}, {"sn", "shortName", 1}, {"at", "attributeType", 1}, {"dt", "dataType", 1},
              {"dv", "defaultValue", 1}, {"min", "minValue", 1}, {"max", "maxValue", 1}, {"smn", "softMinValue", 1},
              {"smx", "softMaxValue", 1}, {"hnv", "hasMinValue", 1}, {"hxv", "hasMaxValue", 1},
              {"hsn", "hasSoftMinValue", 1}, {"hsx", "hasSoftMaxValue", 1}, {"k", "keyable", 1}, {"h", "hidden", 1},
              {"r", "readable", 1}, {"w", "writable", 1}, {"s", "storable", 1}, {"ci", "cachedInternally", 1},
              {"is", "internalSet", 1}, {"im", "indexMatters", 1}, {"m", "multi", 0}, {"en", "enumName", 1},
              {"nn", "niceName", 1}, {"uac", "usedAsColor", 0}, {"uaf", "usedAsFilename", 0}, {"p", "parent", 1},
              {"nc", "numberOfChildren", 1}, {"dcb", "disconnectBehaviour", 1}, {"ct", "category", 1},
              {"fp", "fromPlugin", 1}, {"e", "edit", 0}, {"q", "query", 0}, {"ex", "exists", 0},
              {"uap", "usedAsProxy", 1}},
             [&h](Args& a) { return addAttr(h, a); });
  addBuiltin(h, "attributeQuery",
             {{"n", "node", 1}, {"ex", "exists", 0}, {"le", "listEnum", 0}, {"at", "attributeType", 0},
              {"m", "multi", 0}, {"k", "keyable", 0}, {"h", "hidden", 0}, {"nn", "niceName", 0},
              {"ln", "longName", 0}, {"sn", "shortName", 0}, {"min", "minimum", 0}, {"max", "maximum", 0}},
             [&h](Args& a) { return attributeQuery(h, a); });
}

}  // namespace detail
}  // namespace mayahost
