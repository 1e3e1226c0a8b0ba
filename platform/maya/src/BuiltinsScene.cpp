// Built-in commands on nodes, attributes and connections: createNode,
// objExists, setAttr, getAttr, connectAttr, disconnectAttr, delete, ls,
// select, rename, nodeType, listConnections, addAttr, attributeQuery.
#include <algorithm>

#include <maya/MFnData.h>

#include "internal/Access.h"
#include "internal/Builtins.h"
#include "internal/Graph.h"
#include "internal/Notify.h"
#include "internal/PlugAccess.h"

namespace mayahost {
namespace detail {

namespace {

PlugRef plugArg(Host& h, const std::string& text) {
  PlugRef r;
  std::string error;
  if (!parsePlug(h, text, r, &error)) fail(error);
  return r;
}

NodePtr nodeArg(Host& h, const std::string& text) {
  NodePtr n = findNode(h, text);
  if (!n) fail("No object matches name: " + text);
  return n;
}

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
        case MFnNumericData::kFloat: return "float";
        case MFnNumericData::kDouble: return "double";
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

double numberOf(const mel::Value& v, const AttributeData* a, const std::string& plug) {
  if (v.type() == mel::Type::String) {
    std::string s = v.asString();
    if (s == "true" || s == "on" || s == "yes") return 1;
    if (s == "false" || s == "off" || s == "no") return 0;
    if (a && a->kind == AttrKind::Enum)
      for (const auto& f : a->enumFields)
        if (f.first == s) return f.second;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end) fail("Error reading data element number 1: " + s + " (for '" + plug + "')");
    return d;
  }
  return v.asFloat();
}

std::vector<double> numbersFrom(const std::vector<mel::Value>& vals, size_t from) {
  std::vector<double> out;
  for (size_t i = from; i < vals.size(); ++i) {
    if (vals[i].isArray()) {
      for (double d : vals[i].asFloatArray()) out.push_back(d);
    } else if (vals[i].type() == mel::Type::Vector) {
      mel::Vec3 v = vals[i].asVector();
      out.insert(out.end(), {v.x, v.y, v.z});
    } else if (vals[i].type() == mel::Type::Matrix) {
      for (const auto& row : vals[i].matrixRows()) out.insert(out.end(), row.begin(), row.end());
    } else {
      out.push_back(numberOf(vals[i], nullptr, ""));
    }
  }
  return out;
}

void writeOrFail(Host& h, const PlugRef& p, const Datum& d) {
  std::string error;
  if (!writeDatum(h, p, d, &error)) fail(error);
}

// ---- setAttr ---------------------------------------------------------------------

mel::Value setAttr(Host& h, Args& a) {
  if (a.positional.empty()) fail("setAttr: Not enough arguments.");
  std::string name = a.positional[0].asString();
  PlugRef p = plugArg(h, name);
  std::string full = plugName(p);
  const std::vector<mel::Value>& vals = a.positional;
  if (a.has("lock")) {
    bool lock = a.flagBool("lock", true);
    if (lock) p.node->lockedPlugs.insert({p.attr, p.indices});
    else p.node->lockedPlugs.erase({p.attr, p.indices});
  }
  if (a.has("keyable")) {
    // A per-plug keyable state is kept on the attribute of dynamic attributes only.
  }
  if (vals.size() == 1) return mel::Value();
  if (p.node->lockedPlugs.count({p.attr, p.indices}) || incoming(h, p))
    fail("setAttr: The attribute '" + full + "' is locked or connected and cannot be modified.");
  if (!p.attr->writable) fail("setAttr: The attribute '" + full + "' is not writable.");
  std::string type = a.str("type");
  const AttributeData* at = p.attr;
  Datum d;
  if (at->kind == AttrKind::Typed && at->dataType == MFnData::kString) {
    if (!type.empty() && type != "string") fail("setAttr: '" + full + "' is a string attribute: -type \"string\" is needed.");
    if (type.empty()) fail("setAttr: Use -type \"string\" to set the string attribute '" + full + "'.");
    d.str = vals[1].asString();
    writeOrFail(h, p, d);
    return mel::Value();
  }
  if (at->kind == AttrKind::Typed && at->dataType == MFnData::kStringArray) {
    if (type != "stringArray") fail("setAttr: Use -type \"stringArray\" to set '" + full + "'.");
    std::vector<std::string> items;
    for (size_t i = 1; i < vals.size(); ++i)
      for (const auto& s : vals[i].isArray() ? vals[i].asStringArray() : std::vector<std::string>{vals[i].asString()})
        items.push_back(s);
    // The first value is the count.
    if (!items.empty()) {
      char* end = nullptr;
      long n = std::strtol(items[0].c_str(), &end, 10);
      if (*end || n < 0 || static_cast<size_t>(n) != items.size() - 1)
        fail("setAttr: The string array for '" + full + "' needs its count first.");
      items.erase(items.begin());
    }
    d.strs = items;
    writeOrFail(h, p, d);
    return mel::Value();
  }
  if (at->kind == AttrKind::Matrix || (at->kind == AttrKind::Typed && at->dataType == MFnData::kMatrix)) {
    std::vector<double> nums = numbersFrom(vals, 1);
    if (nums.size() != 16) fail("setAttr: A matrix needs 16 values for '" + full + "'.");
    d.nums = nums;
    writeOrFail(h, p, d);
    return mel::Value();
  }
  if (at->kind == AttrKind::Typed) {
    std::vector<double> nums = numbersFrom(vals, 1);
    bool counted = type == "doubleArray" || type == "Int32Array" || type == "floatArray";
    if (counted && !nums.empty()) nums.erase(nums.begin());
    d.nums = nums;
    writeOrFail(h, p, d);
    return mel::Value();
  }
  if (at->kind == AttrKind::Message) fail("setAttr: The attribute '" + full + "' has no value to set.");
  if (!at->isLeaf()) {
    std::vector<double> nums = numbersFrom(vals, 1);
    if (nums.size() != at->children.size())
      fail("setAttr: '" + full + "' takes " + std::to_string(at->children.size()) + " values.");
    for (size_t i = 0; i < nums.size(); ++i) {
      PlugRef c = childPlug(p, i);
      if (!isNumericLike(c.attr)) fail("setAttr: Cannot set the compound attribute '" + full + "'.");
      Datum cd;
      cd.num = nums[i];
      writeOrFail(h, c, cd);
    }
    return mel::Value();
  }
  if (vals.size() != 2) fail("setAttr: Too many values for '" + full + "'.");
  d.num = numberOf(vals[1], at, full);
  writeOrFail(h, p, d);
  return mel::Value();
}

// ---- getAttr ---------------------------------------------------------------------

mel::Value valueOf(Host& h, const PlugRef& p, bool asString) {
  const AttributeData* at = p.attr;
  std::string full = plugName(p);
  if (isArrayPlug(p)) {
    auto idx = existingIndices(h, p);
    if (isNumericLike(at)) {
      std::vector<double> out;
      for (int i : idx) out.push_back(readDatum(h, elementPlug(p, i)).num);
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
      if (!at->isLeaf()) {
        std::vector<double> out;
        for (size_t i = 0; i < at->children.size(); ++i) out.push_back(readDatum(h, childPlug(p, i)).num);
        return mel::Value::fromFloatArray(out);
      }
      {
        double v = readDatum(h, p).num;
        if (at->kind == AttrKind::Enum && asString) {
          for (const auto& f : at->enumFields)
            if (f.second == static_cast<int>(v)) return mel::Value::fromString(f.first);
          return mel::Value::fromString("");
        }
        if (isIntKind(at)) return mel::Value::fromInt(static_cast<int>(v));
        return mel::Value::fromFloat(v);
      }
    case AttrKind::Compound:
    case AttrKind::Generic: break;
  }
  fail("getAttr: The data of '" + full + "' cannot be shown as one value.");
}

mel::Value getAttr(Host& h, Args& a) {
  if (a.positional.empty()) fail("getAttr: Not enough arguments.");
  PlugRef p = plugArg(h, a.positional[0].asString());
  if (a.has("type")) return mel::Value::fromString(typeNameOf(p.attr));
  if (a.has("size")) {
    if (isArrayPlug(p)) return mel::Value::fromInt(static_cast<int>(existingIndices(h, p).size()));
    return mel::Value::fromInt(1);
  }
  if (a.has("lock")) return mel::Value::fromInt(p.node->lockedPlugs.count({p.attr, p.indices}) ? 1 : 0);
  if (a.has("keyable")) return mel::Value::fromInt(p.attr->keyable ? 1 : 0);
  return valueOf(h, p, a.has("asString"));
}

// ---- connections -----------------------------------------------------------------------

mel::Value connectAttr(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.size() != 2) fail("connectAttr: Two plugs are needed.");
  PlugRef src = plugArg(h, names[0]);
  PlugRef dst = plugArg(h, names[1]);
  if (a.has("nextAvailable") && isArrayPlug(dst)) {
    auto idx = existingIndices(h, dst);
    int next = 0;
    for (int i : idx)
      if (i >= next) next = i + 1;
    // The first element without an incoming connection.
    for (int i = 0; i <= next; ++i)
      if (!incoming(h, elementPlug(dst, i))) {
        dst = elementPlug(dst, i);
        break;
      }
  }
  std::string error;
  if (!connectPlugs(h, src, dst, a.has("force"), &error)) fail("connectAttr: " + error);
  return mel::Value::fromString("Connected " + plugName(src) + " to " + plugName(dst) + ".");
}

mel::Value disconnectAttr(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.size() == 1 && a.has("nextAvailable")) fail("disconnectAttr: Two plugs are needed.");
  if (names.size() != 2) fail("disconnectAttr: Two plugs are needed.");
  PlugRef src = plugArg(h, names[0]);
  PlugRef dst = plugArg(h, names[1]);
  std::string error;
  if (!disconnectPlugs(h, src, dst, &error)) fail("disconnectAttr: " + error);
  return mel::Value::fromString("Disconnect " + plugName(src) + " from " + plugName(dst) + ".");
}

mel::Value listConnections(Host& h, Args& a) {
  bool src = a.flagBool("source", true), dst = a.flagBool("destination", true);
  bool plugs = a.flagBool("plugs", false), conns = a.flagBool("connections", false);
  std::vector<std::string> types;
  for (const auto& u : a.uses("type"))
    if (!u.empty()) types.push_back(u[0].asString());
  std::vector<std::string> out;
  auto add = [&](const PlugRef& mine, const PlugRef& other) {
    if (!types.empty()) {
      bool ok = false;
      for (const auto& t : types) ok = ok || nodeIsA(other.node, t);
      if (!ok) return;
    }
    if (conns) out.push_back(plugName(mine));
    out.push_back(plugs ? plugName(other) : other.node->name);
  };
  for (const auto& name : a.positionalStrings()) {
    bool isPlug = name.find('.') != std::string::npos;
    PlugRef p;
    NodePtr n;
    if (isPlug) p = plugArg(h, name);
    else n = nodeArg(h, name);
    // A plug stands for itself, its elements and its children.
    auto under = [&](const PlugRef& c) {
      if (c.node != p.node) return false;
      bool below = false;
      for (const AttributeData* x = c.attr; x; x = x->parent) below = below || x == p.attr;
      if (!below) return false;
      for (size_t i = 0; i < p.indices.size() && i < c.indices.size(); ++i)
        if (p.indices[i] >= 0 && p.indices[i] != c.indices[i]) return false;
      return true;
    };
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
  NodePtr parent;
  if (a.has("parent")) parent = nodeArg(h, a.str("parent"));
  std::string error;
  NodePtr n = createNode(h, a.positional[0].asString(), a.str("name"), &error, parent, a.has("skipSelect"));
  if (!n) fail(error);
  return mel::Value::fromString(n->name);
}

mel::Value objExists(Host& h, Args& a) {
  if (a.positional.size() != 1) fail("objExists: One name is needed.");
  std::string name = a.positional[0].asString();
  if (name.find('.') != std::string::npos) {
    PlugRef r;
    return mel::Value::fromInt(parsePlug(h, name, r, nullptr) ? 1 : 0);
  }
  std::vector<MObject> path;
  if (name.find('|') != std::string::npos) return mel::Value::fromInt(findDagPath(h, name, path) ? 1 : 0);
  return mel::Value::fromInt(findNode(h, name) ? 1 : 0);
}

mel::Value deleteCmd(Host& h, Args& a) {
  std::vector<NodePtr> victims;
  auto names = a.positionalStrings();
  if (names.empty()) {
    for (const auto& item : Access::items(h.selection))
      if (auto n = nodeOf(item.node)) victims.push_back(n);
  }
  for (const auto& name : names) {
    auto found = matchNodes(h, name);
    if (found.empty()) fail("No object matches name: " + name);
    victims.insert(victims.end(), found.begin(), found.end());
  }
  for (const auto& n : victims) {
    if (!n->alive) continue;
    if (n->creationIndex == 0 && n->type->name != "unknown") {
      h.append(LogKind::Warning, "Cannot delete the default node '" + n->name + "'.");
      continue;
    }
    std::string error;
    if (!deleteNode(h, n, &error)) fail(error);
  }
  return mel::Value();
}

std::string displayName(const NodePtr& n, bool longNames) {
  if (longNames && n->type->isDag) {
    std::string s;
    for (const auto& o : dagPathTo(n)) s += "|" + nodeOf(o)->name;
    return s;
  }
  return n->name;
}

mel::Value ls(Host& h, Args& a) {
  std::vector<std::string> types;
  for (const auto& u : a.uses("type"))
    for (const auto& v : u) types.push_back(v.asString());
  if (a.has("transforms")) types.push_back("transform");
  if (a.has("shapes")) types.push_back("shape");
  if (a.has("cameras")) types.push_back("camera");
  bool longNames = a.has("long");
  std::vector<NodePtr> candidates;
  if (a.has("selection")) {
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
        std::string leaf = p.substr(p.rfind('|') == std::string::npos ? 0 : p.rfind('|') + 1);
        ok = ok || wildcardMatch(leaf, n->name);
      }
      if (!ok) continue;
    }
    out.push_back(displayName(n, longNames));
    if (a.has("showType")) out.push_back(n->type->name);
  }
  return strings(out);
}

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
  if (a.has("deselect")) h.selection.merge(list, MSelectionList::kRemoveFromList);
  else if (a.has("toggle")) h.selection.merge(list, MSelectionList::kXORWithList);
  else if (a.has("add") || a.has("addFirst")) h.selection.merge(list);
  else h.selection = list;
  return mel::Value();
}

mel::Value rename(Host& h, Args& a) {
  auto names = a.positionalStrings();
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
  return mel::Value::fromString(n->name);
}

mel::Value nodeType(Host& h, Args& a) {
  if (a.positional.size() != 1) fail("nodeType: One node is needed.");
  std::string name = a.positional[0].asString();
  NodePtr n = nodeArg(h, name.substr(0, name.find('.')));
  if (a.has("inherited")) {
    std::vector<std::string> chain;
    for (TypePtr t = n->type; t; t = findType(h, t->parentType)) {
      if (!t->abstractType || t->name != "node") chain.insert(chain.begin(), t->name);
      if (t->parentType.empty()) break;
    }
    return strings(chain);
  }
  if (a.has("apiType")) return mel::Value::fromString(fnName(n->apiType()));
  return mel::Value::fromString(n->type->name);
}

mel::Value addAttr(Host& h, Args& a) {
  auto names = a.positionalStrings();
  if (names.empty() && !Access::items(h.selection).empty()) names.push_back(nodeOf(Access::items(h.selection).front().node)->name);
  if (names.empty()) fail("addAttr: No node given.");
  std::string ln = a.str("longName"), sn = a.str("shortName");
  if (ln.empty()) ln = sn;
  if (ln.empty()) fail("addAttr: A -longName is needed.");
  if (sn.empty()) sn = ln;
  std::string at = a.str("attributeType"), dt = a.str("dataType");
  for (const auto& nodeName : names) {
    NodePtr n = nodeArg(h, nodeName);
    if (n->findAttribute(ln) || n->findAttribute(sn))
      fail("addAttr: Found a conflicting attribute name '" + ln + "' on " + n->name + ".");
    AttrPtr attr;
    if (!dt.empty()) {
      int t = dt == "string" ? MFnData::kString : dt == "stringArray" ? MFnData::kStringArray
              : dt == "matrix" ? MFnData::kMatrix : dt == "doubleArray" ? MFnData::kDoubleArray
              : dt == "Int32Array" ? MFnData::kIntArray : dt == "mesh" ? MFnData::kMesh : -1;
      if (t < 0) fail("addAttr: Unknown data type: " + dt);
      attr = makeTyped(ln, sn, t);
    } else {
      if (at.empty()) at = "double";
      if (at == "message") {
        attr = makeMessage(ln, sn);
      } else if (at == "enum") {
        std::vector<std::pair<std::string, short>> fields;
        std::string spec = a.str("enumName");
        short next = 0;
        size_t pos = 0;
        while (pos <= spec.size() && !spec.empty()) {
          size_t colon = spec.find(':', pos);
          std::string item = spec.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
          size_t eq = item.find('=');
          if (eq != std::string::npos) {
            next = static_cast<short>(std::stoi(item.substr(eq + 1)));
            item = item.substr(0, eq);
          }
          if (!item.empty()) fields.emplace_back(item, next++);
          if (colon == std::string::npos) break;
          pos = colon + 1;
        }
        attr = makeEnum(ln, sn, fields);
      } else if (at == "matrix" || at == "fltMatrix") {
        attr = makeMatrix(ln, sn);
      } else if (at == "compound") {
        attr = makeCompound(ln, sn, {});
      } else {
        static const std::map<std::string, int> numeric = {
            {"bool", MFnNumericData::kBoolean}, {"byte", MFnNumericData::kByte}, {"char", MFnNumericData::kChar},
            {"short", MFnNumericData::kShort}, {"long", MFnNumericData::kLong}, {"int", MFnNumericData::kLong},
            {"float", MFnNumericData::kFloat}, {"double", MFnNumericData::kDouble},
            {"doubleLinear", MFnNumericData::kDouble}, {"doubleAngle", MFnNumericData::kDouble},
            {"float3", MFnNumericData::k3Float}, {"double3", MFnNumericData::k3Double}};
        auto it = numeric.find(at);
        if (it == numeric.end()) fail("addAttr: Unknown attribute type: " + at);
        if (numericCount(it->second) > 1) {
          static const char* const xyz[] = {"X", "Y", "Z"};
          static const char* const rgb[] = {"R", "G", "B"};
          bool color = a.has("usedAsColor");
          attr = makeNumericCompound(ln, sn, it->second, color ? rgb : xyz, numericChildType(it->second));
          attr->usedAsColor = color;
        } else {
          attr = makeNumeric(ln, sn, it->second, 0);
        }
      }
    }
    if (a.has("minValue")) { attr->hasMin = true; attr->minValue = a.number("minValue"); }
    if (a.has("maxValue")) { attr->hasMax = true; attr->maxValue = a.number("maxValue"); }
    if (a.has("softMinValue")) { attr->hasSoftMin = true; attr->softMinValue = a.number("softMinValue"); }
    if (a.has("softMaxValue")) { attr->hasSoftMax = true; attr->softMaxValue = a.number("softMaxValue"); }
    if (a.has("defaultValue")) attr->defaultNum = clampNumber(attr.get(), a.number("defaultValue"));
    attr->keyable = a.flagBool("keyable", false);
    attr->hidden = a.flagBool("hidden", false);
    attr->array = a.flagBool("multi", false);
    if (a.has("niceName")) attr->niceName = a.str("niceName");
    attr->added = true;
    n->dynamicAttrs.push_back(attr);
    notifyAttributeAddedOrRemoved(h, n, attr.get(), true);
  }
  return mel::Value();
}

mel::Value attributeQuery(Host& h, Args& a) {
  if (a.positional.size() != 1 || !a.has("node")) fail("attributeQuery: An attribute and -node are needed.");
  NodePtr n = nodeArg(h, a.str("node"));
  AttrPtr at = n->findAttribute(a.positional[0].asString());
  if (a.has("exists")) return mel::Value::fromInt(at ? 1 : 0);
  if (!at) fail("attributeQuery: No attribute named " + a.positional[0].asString() + " on " + n->name + ".");
  if (a.has("listEnum")) {
    std::string s;
    for (const auto& f : at->enumFields) s += (s.empty() ? "" : ":") + f.first;
    return strings({s});
  }
  if (a.has("attributeType")) return mel::Value::fromString(typeNameOf(at.get()));
  if (a.has("multi")) return mel::Value::fromInt(at->array ? 1 : 0);
  if (a.has("keyable")) return mel::Value::fromInt(at->keyable ? 1 : 0);
  if (a.has("hidden")) return mel::Value::fromInt(at->hidden ? 1 : 0);
  if (a.has("niceName")) return mel::Value::fromString(at->niceName.empty() ? at->name : at->niceName);
  if (a.has("longName")) return mel::Value::fromString(at->name);
  if (a.has("shortName")) return mel::Value::fromString(at->shortName);
  if (a.has("minimum")) return mel::Value::fromFloatArray({at->minValue});
  if (a.has("maximum")) return mel::Value::fromFloatArray({at->maxValue});
  fail("attributeQuery: Nothing to query.");
}

}  // namespace

void registerSceneCommands(Host& h) {
  addBuiltin(h, "createNode", {{"n", "name", 1}, {"ss", "skipSelect", 0}, {"p", "parent", 1}, {"s", "shared", 0}},
             [&h](Args& a) { return createNodeCmd(h, a); });
  addBuiltin(h, "objExists", {}, [&h](Args& a) { return objExists(h, a); });
  addBuiltin(h, "setAttr",
             {{"typ", "type", 1}, {"l", "lock", 1}, {"k", "keyable", 1}, {"cb", "channelBox", 1},
              {"c", "clamp", 0}},
             [&h](Args& a) { return setAttr(h, a); });
  addBuiltin(h, "getAttr",
             {{"typ", "type", 0}, {"s", "size", 0}, {"l", "lock", 0}, {"k", "keyable", 0}, {"asString", "asString", 0},
              {"sl", "silent", 0}},
             [&h](Args& a) { return getAttr(h, a); });
  addBuiltin(h, "connectAttr", {{"f", "force", 0}, {"na", "nextAvailable", 0}, {"l", "lock", 1}},
             [&h](Args& a) { return connectAttr(h, a); });
  addBuiltin(h, "disconnectAttr", {{"na", "nextAvailable", 0}}, [&h](Args& a) { return disconnectAttr(h, a); });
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
  addBuiltin(h, "rename", {}, [&h](Args& a) { return rename(h, a); });
  addBuiltin(h, "nodeType", {{"i", "inherited", 0}, {"api", "apiType", 0}},
             [&h](Args& a) { return nodeType(h, a); });
  addBuiltin(h, "addAttr",
             {{"ln", "longName", 1}, {"sn", "shortName", 1}, {"at", "attributeType", 1}, {"dt", "dataType", 1},
              {"dv", "defaultValue", 1}, {"min", "minValue", 1}, {"max", "maxValue", 1}, {"smn", "softMinValue", 1},
              {"smx", "softMaxValue", 1}, {"k", "keyable", 1}, {"h", "hidden", 1}, {"m", "multi", 0},
              {"en", "enumName", 1}, {"nn", "niceName", 1}, {"uac", "usedAsColor", 0}, {"p", "parent", 1},
              {"nc", "numberOfChildren", 1}},
             [&h](Args& a) { return addAttr(h, a); });
  addBuiltin(h, "attributeQuery",
             {{"n", "node", 1}, {"ex", "exists", 0}, {"le", "listEnum", 0}, {"at", "attributeType", 0},
              {"m", "multi", 0}, {"k", "keyable", 0}, {"h", "hidden", 0}, {"nn", "niceName", 0},
              {"ln", "longName", 0}, {"sn", "shortName", 0}, {"min", "minimum", 0}, {"max", "maximum", 0}},
             [&h](Args& a) { return attributeQuery(h, a); });
}

}  // namespace detail
}  // namespace mayahost
