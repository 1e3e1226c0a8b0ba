// Writing Maya ASCII files: the scene's references, units and file info,
// then its nodes (DAG nodes parents first), their dynamic attributes and
// values, instances, and last the connections. Angles are written in the
// scene's angle unit, which the file's currentUnit statement names.
#include "internal/MaWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <maya/MFnData.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>

#include "internal/Graph.h"
#include "internal/MeshComponents.h"
#include "internal/MeshData.h"
#include "internal/NurbsGeometry.h"
#include "internal/Plugins.h"
#include "internal/PlugAccess.h"
#include "internal/Units.h"

namespace fs = std::filesystem;

namespace mayahost {
namespace detail {

namespace {

// DataWord::literal() does the quoting, so names, paths and values here share one literal form
// with the words of stored data.
std::string quote(const std::string& s) {
  DataWord w;
  w.isString = true;
  w.text = s;
  return w.literal();
}

std::string num(double v, bool isFloat = false) {
  char buf[40];
  std::snprintf(buf, sizeof buf, isFloat ? "%.9g" : "%.17g", v);
  return buf;
}

// A creation index of 0 marks the nodes the host makes itself; node() and nodeRef() both rely on
// it.
bool isDefault(const NodePtr& n) { return n->creationIndex == 0; }

// How statements name a node: default nodes from the root namespace.
std::string nodeRef(const Host& h, const NodePtr& n) {
  // Default DAG nodes do not take this path: like ordinary nodes they get their name from
  // uniqueNodeName().
  if (isDefault(n) && !n->type->isDag) return ":" + n->name;
  return uniqueNodeName(h, n);
}

// A node with a former type is written under that name, not under the type it has in the host now.
std::string typeOf(const NodePtr& n) { return n->formerType.empty() ? n->type->name : n->formerType; }

// These names serve both as addAttr's -at type and as setAttr's -type for numeric compounds. A
// kind that is not listed comes out as "double".
const char* numericName(int t) {
  switch (t) {
    case MFnNumericData::kBoolean: return "bool";
    case MFnNumericData::kByte: return "byte";
    case MFnNumericData::kChar: return "char";
    case MFnNumericData::kShort: return "short";
    case MFnNumericData::kLong: return "long";
    case MFnNumericData::kInt64: return "int64";
    case MFnNumericData::kFloat: return "float";
    case MFnNumericData::k2Float: return "float2";
    case MFnNumericData::k3Float: return "float3";
    case MFnNumericData::k2Double: return "double2";
    case MFnNumericData::k3Double: return "double3";
    case MFnNumericData::k4Double: return "double4";
    case MFnNumericData::k2Long: return "long2";
    case MFnNumericData::k3Long: return "long3";
    case MFnNumericData::k2Short: return "short2";
    case MFnNumericData::k3Short: return "short3";
    default: return "double";
  }
}

// Returns null for a type without a name here. addAttr() checks for that, while value() calls it
// only for array types that are listed.
const char* dataName(int t) {
  switch (t) {
    case MFnData::kString: return "string";
    case MFnData::kStringArray: return "stringArray";
    case MFnData::kMatrix: return "matrix";
    case MFnData::kDoubleArray: return "doubleArray";
    case MFnData::kIntArray: return "Int32Array";
    case MFnData::kFloatArray: return "floatArray";
    case MFnData::kPointArray: return "pointArray";
    case MFnData::kVectorArray: return "vectorArray";
    case MFnData::kMesh: return "mesh";
    case MFnData::kComponentList: return "componentList";
    default: return nullptr;
  }
}

// Builds the whole file as text in o_. A Writer serves for one text() call, since o_ is never
// emptied and a second call would append to the first. Writing is not read-only: values() spills
// mesh components into the node and shouldSave may set values, hence the non-const Host.
class Writer {
 public:
  explicit Writer(Host& h) : h_(h) {}

  // The order matters to whoever reads the file from top to bottom: units come before any value
  // expressed in them, a parent before its children, and instances and connections after all
  // nodes, because both ends must exist by then.
  std::string text(const std::string& name) {
    o_ << "//Maya ASCII 2017 scene\n//Name: " << name << "\n//Codeset: UTF-8\n";
    for (const auto& r : h_.references) {
      std::string args = "-ns " + quote(r.ns) + " -rfn " + quote(r.node) + " -typ \"mayaAscii\" " + quote(r.path);
      // A loaded reference gets two statements, this one with -rdi and then the plain "file -r"
      // below; an unloaded one gets only the latter.
      if (r.loaded) o_ << "file -rdi 1 " << args << ";\n";
      o_ << "file -r -ns " << quote(r.ns) << " -dr 1 -rfn " << quote(r.node) << " -typ \"mayaAscii\" " << quote(r.path)
         << ";\n";
    }
    o_ << "requires maya \"2017\";\n";
    for (const auto& p : h_.plugins) o_ << "requires " << quote(p->name) << " " << quote(p->data()->version) << ";\n";
    // Must stand before the nodes, because angle values below are converted to this unit and would
    // be misread under another one.
    o_ << "currentUnit -l " << h_.linearUnit << " -a " << h_.angleUnit << " -t " << timeName() << ";\n";
    for (const auto& [k, v] : h_.fileInfo) o_ << "fileInfo " << quote(k) << " " << quote(v) << ";\n";
    // DAG nodes from the world down, each below its first parent; then the rest.
    std::set<const NodeData*> done;
    // A DAG node without a live parent is a root; dag() reaches the others through their parents.
    for (const auto& n : h_.nodes)
      if (n->type->isDag && firstParent(n) == nullptr) dag(n, done);
    for (const auto& n : h_.nodes)
      if (!done.count(n.get()) && !n->type->isDag) node(n, nullptr);
    instances();
    connections();
    o_ << "// End of " << name << "\n";
    return o_.str();
  }

 private:
  std::string timeName() {
    static const std::pair<int, const char*> names[] = {
        {MTime::kHours, "hour"},   {MTime::kMinutes, "min"},    {MTime::kSeconds, "sec"},
        {MTime::kMilliseconds, "millisec"}, {MTime::kGames, "game"}, {MTime::kFilm, "film"},
        {MTime::kPALFrame, "pal"}, {MTime::kNTSCFrame, "ntsc"}, {MTime::kShowScan, "show"},
        {MTime::kPALField, "palf"}, {MTime::kNTSCField, "ntscf"}};
    // A time unit outside the table falls through to "film".
    for (const auto& [u, n] : names)
      if (u == h_.timeUnit) return n;
    return "film";
  }

  // Parents are weak pointers, so expired ones are passed over. The first live parent is where the
  // node is created; dag() and instances() must agree on it, or an instance would be written twice
  // or not at all.
  static NodePtr firstParent(const NodePtr& n) {
    for (const auto& w : n->parents)
      if (auto p = w.lock()) return p;
    return nullptr;
  }

  void dag(const NodePtr& n, std::set<const NodeData*>& done) {
    // The insert doubles as the visited test, so a node is written once even if it is reached
    // again.
    if (!done.insert(n.get()).second) return;
    node(n, firstParent(n));
    // A child is followed only from its first parent. A shape under A and B is created while A is
    // visited; instances() adds B later.
    for (const auto& c : n->children)
      if (firstParent(c) == n) dag(c, done);
  }

  // The values are collected in body before the header is written, so that the addAttr statements
  // can go between createNode and the setAttr lines that may refer to those dynamic attributes.
  // askShouldSave() has to run first, since values() and forcedValues() both read the choices it
  // leaves.
  void node(const NodePtr& n, const NodePtr& parent) {
    if (!n->referenceNode.empty()) return;  // its reference's file has it
    bool shared = isDefault(n);
    std::ostringstream body;
    askShouldSave(n);
    values(n, body);
    forcedValues(n, body);
    if (shared && !n->type->isDag) {
      // Named even without values: reading makes the host's default nodes it names.
      o_ << "select -ne :" << n->name << ";\n" << body.str();
      return;
    }
    // With -s createNode makes a shared node, which is reused if the reading scene already has it
    // instead of being duplicated.
    o_ << "createNode " << typeOf(n) << (shared ? " -s" : "") << " -n " << quote(n->name);
    if (parent) o_ << " -p " << quote(uniqueNodeName(h_, parent));
    o_ << ";\n";
    // Names no node: it acts on the one createNode has just selected, as do the addAttr and
    // setAttr lines that follow.
    o_ << "\trename -uid " << quote(n->uuid.asString().str()) << ";\n";
    for (const auto& a : n->dynamicAttrs) addAttr(*a, nullptr);
    o_ << body.str();
    // Comes last because a locked node refuses to be renamed or to gain attributes.
    if (n->locked) o_ << "\tlockNode -l 1 ;\n";
  }

  // Flags are written only where the attribute departs from the command's defaults. A compound
  // states its number of children with -nc and is followed at once by one addAttr for each of
  // them, naming it with -p.
  void addAttr(const AttributeData& a, const AttributeData* parent) {
    o_ << "\taddAttr -ci true";
    if (a.array) o_ << " -m";
    if (a.keyable) o_ << " -k true";
    if (a.hidden) o_ << " -h true";
    if (!a.storable) o_ << " -s false";
    if (!a.readable) o_ << " -r false";
    if (!a.writable) o_ << " -w false";
    if (a.usedAsColor) o_ << " -uac";
    if (a.usedAsFilename) o_ << " -uaf";
    o_ << " -sn " << quote(a.shortName) << " -ln " << quote(a.name);
    if (!a.niceName.empty()) o_ << " -nn " << quote(a.niceName);
    // Limits and the default in the scene's angle unit, as the values.
    auto ui = [&](double v) { return a.unit == AttrUnit::Angle ? angleToUi(h_, v) : v; };
    if (a.hasMin) o_ << " -min " << num(ui(a.minValue));
    if (a.hasMax) o_ << " -max " << num(ui(a.maxValue));
    if (a.hasSoftMin) o_ << " -smn " << num(ui(a.softMinValue));
    if (a.hasSoftMax) o_ << " -smx " << num(ui(a.softMaxValue));
    // A default of 0 is left out, as that is what addAttr assumes.
    if (isNumericLike(&a) && a.defaultNum != 0) o_ << " -dv " << num(ui(a.defaultNum));
    if (!a.children.empty() || a.kind == AttrKind::Compound) o_ << " -nc " << a.children.size();
    switch (a.kind) {
      case AttrKind::Numeric: {
        std::string type = numericName(a.numericType);
        // Only the scalar types take a suffix, giving names such as "doubleAngle" or
        // "doubleLinear"; a "double3" keeps its plain name.
        if ((type == "double" || type == "float") && a.unit != AttrUnit::None)
          type += a.unit == AttrUnit::Angle ? "Angle" : "Linear";
        o_ << " -at " << quote(type);
        break;
      }
      case AttrKind::Enum: {
        std::string fields;
        // Each field carries its number, as in "off=0:on=5", so gaps and values out of sequence
        // survive.
        for (const auto& [n, v] : a.enumFields) fields += (fields.empty() ? "" : ":") + n + "=" + std::to_string(v);
        o_ << " -en " << quote(fields) << " -at \"enum\"";
        break;
      }
      case AttrKind::Message: o_ << " -at \"message\""; break;
      case AttrKind::Matrix: o_ << " -at " << quote(a.matrixIsFloat ? "fltMatrix" : "matrix"); break;
      case AttrKind::Compound: o_ << " -at \"compound\""; break;
      case AttrKind::Typed: {
        const char* t = dataName(a.dataType);
        o_ << " -dt " << quote(t ? t : "string");
        break;
      }
      case AttrKind::Generic: o_ << " -dt " << quote(a.keptType.empty() ? "nurbsCurve" : a.keptType); break;
    }
    if (parent) o_ << " -p " << quote(parent->name);
    o_ << ";\n";
    // Children follow their parent's statement because -p needs it declared. The recursion handles
    // nested compounds the same way.
    for (const auto& c : a.children) addAttr(*c, &a);
  }

  // A plug as statements name it after a createNode: ".t", ".vt[3]".
  static std::string rel(const PlugRef& p) { return "\"." + plugName(p, false, false) + "\""; }

  // Writes the node's set values in attribute order, then its lock, keyable and channel box
  // states. Children of a numeric compound are gathered into one statement where possible;
  // anything else goes through value() or, for a mesh's outMesh, meshComponents().
  void values(const NodePtr& n, std::ostringstream& out) {
    // Components read in bulk are written as the element values they are.
    spillMeshComponents(*n, nullptr);
    // In the node's attribute order.
    std::map<const AttributeData*, size_t> order;
    size_t k = 0;
    for (const auto& a : n->allAttributes()) order[a.get()] = k++;
    std::vector<const std::pair<const PlugKey, Datum>*> items;
    // Values of attributes the node does not list are dropped here. The items point into
    // n->values, so entries must not be removed from it while the loop below runs.
    for (const auto& item : n->values)
      if (order.count(item.first.first)) items.push_back(&item);
    // Elements of one array sort by index, which lets the run search below start at the lowest
    // index of each run.
    std::sort(items.begin(), items.end(), [&](const auto* x, const auto* y) {
      size_t ox = order[x->first.first], oy = order[y->first.first];
      return ox != oy ? ox < oy : x->first.second < y->first.second;
    });
    std::set<PlugKey> grouped;
    bool wroteMesh = false;
    for (const auto* item : items) {
      const AttributeData* a = item->first.first;
      PlugRef p;
      p.node = n;
      p.attr = a;
      p.indices = item->first.second;
      // A plug with an incoming connection gets its value from the connectAttr statement at the
      // end, so none is written.
      if (!a->storable || incoming(h_, p)) continue;
      if (choiceOf(a) == Choice::Skip) continue;
      // Already written as part of an earlier compound statement.
      if (grouped.count(item->first)) continue;
      const AttributeData* parent = a->parent;
      // A numeric compound whose children are all set: one statement, and
      // one for a run of such array elements.
      if (parent && parent->kind == AttrKind::Numeric && !parent->children.empty()) {
        PlugRef whole = parentPlug(p);
        std::vector<double> nums;
        int count = 0;
        // Starts at the compound holding this child and walks up the array while each element is
        // complete. Outside an array the own index is negative and the loop ends after one pass.
        // With .vt[0] to .vt[2] fully set, count becomes 3 and nums holds nine values.
        for (int index = ownIndex(whole);; ++index) {
          PlugRef el = index >= 0 ? elementPlug(whole, index) : whole;
          std::vector<double> these;
          for (size_t i = 0; i < parent->children.size(); ++i) {
            PlugRef c = childPlug(el, i);
            auto it = n->values.find({c.attr, c.indices});
            if (it == n->values.end() || grouped.count({c.attr, c.indices})) break;
            these.push_back(plugValueToUi(h_, c, it->second.num));
          }
          // A missing child, one already written or a connection into the element ends the run. If
          // that happens at the first element, count stays 0 and this child is written alone by
          // value().
          if (these.size() != parent->children.size() || incoming(h_, el)) break;
          for (size_t i = 0; i < parent->children.size(); ++i) {
            PlugRef c = childPlug(el, i);
            grouped.insert({c.attr, c.indices});
          }
          nums.insert(nums.end(), these.begin(), these.end());
          ++count;
          if (index < 0) break;
        }
        if (count > 0) {
          bool isFloat = numericChildType(parent->numericType) == MFnNumericData::kFloat;
          std::string name = rel(whole);
          if (count > 1) {
            // Replaces the last index with a range: a run of 3 from "a[2].b[5]" becomes
            // "a[2].b[5:7]", leaving the outer index as it is. The -s flag tells the reader how
            // many elements to expect.
            std::string path = plugName(whole, false, false);
            path = path.substr(0, path.rfind('[')) + "[" + std::to_string(ownIndex(whole)) + ":" +
                   std::to_string(ownIndex(whole) + count - 1) + "]";
            name = "-s " + std::to_string(count) + " \"." + path + "\"";
          }
          out << "\tsetAttr " << name << " -type " << quote(numericName(parent->numericType));
          for (double v : nums) out << " " << number(a, v, isFloat);
          out << ";\n";
          continue;
        }
      }
      // A mesh shape's geometry is written as component attributes instead of one mesh value, and
      // only once.
      if (n->type->name == "mesh" && a->name == "outMesh") {
        if (!wroteMesh) meshComponents(n, item->second, out);
        wroteMesh = true;
        continue;
      }
      value(p, item->second, out);
    }
    for (const auto& key : n->lockedPlugs) {
      PlugRef p{n, key.first, key.second};
      if (order.count(key.first)) out << "\tsetAttr -l on " << rel(p) << ";\n";
    }
    // Both states are written; a plug without an entry gets no statement and keeps its attribute's
    // own setting.
    for (const auto& [key, on] : n->keyablePlugs) {
      PlugRef p{n, key.first, key.second};
      if (order.count(key.first)) out << "\tsetAttr -k " << (on ? "on " : "off ") << rel(p) << ";\n";
    }
    for (const auto& [key, on] : n->channelBoxPlugs) {
      PlugRef p{n, key.first, key.second};
      if (order.count(key.first)) out << "\tsetAttr -cb " << (on ? "on " : "off ") << rel(p) << ";\n";
    }
  }

  // What a plug-in node's shouldSave said of an attribute's plug.
  enum class Choice { Host, Save, Skip };

  // Asks a plug-in node's shouldSave for the plug of every storable
  // attribute outside arrays, in the node's attribute order, before any of
  // its values is written (the node may set values as it is asked). A
  // compound's answer holds for the children below it.
  void askShouldSave(const NodePtr& n) {
    // The answers hold for one node only. Nodes without a plug-in object leave the map empty,
    // which makes choiceOf() return Host and forcedValues() do nothing.
    choices_.clear();
    if (!n->user) return;
    for (const auto& a : n->allAttributes()) {
      if (!a->storable || a->arrayDepth() > 0) continue;
      PlugRef p{n, a.get(), {}};
      bool saving = false;
      // The plug-in is handed the host's own answer to start from: true if the attribute or
      // anything below it holds a value outside arrays.
      for (const auto& [key, v] : n->values)
        if (key.first && key.second.empty() && isUnder(key.first, a.get())) saving = true;
      MStatus status;
      // Plug-in code may throw. The exception is logged and counted as no answer, so the rest of
      // the scene is still written.
      try {
        status = n->user->shouldSave(plugOf(p), saving);
      } catch (...) {
        status = MS::kFailure;
        h_.append(LogKind::Error, "Exception in shouldSave of " + n->name);
      }
      // Any status but success leaves no entry, and the attribute falls back to its parent's
      // answer or to the host's own rule.
      if (status == MS::kSuccess) choices_[a.get()] = saving ? Choice::Save : Choice::Skip;
    }
  }

  static bool isUnder(const AttributeData* a, const AttributeData* ancestor) {
    for (; a; a = a->parent)
      if (a == ancestor) return true;
    return false;
  }

  // The answer for the attribute: its own, else its nearest parent's.
  Choice choiceOf(const AttributeData* a) const {
    for (; a; a = a->parent) {
      auto it = choices_.find(a);
      if (it != choices_.end()) return it->second;
    }
    return Choice::Host;
  }

  // The leaves that shouldSave asked to write although they hold no set
  // value: their default values.
  void forcedValues(const NodePtr& n, std::ostringstream& out) {
    if (choices_.empty()) return;
    for (const auto& a : n->allAttributes()) {
      if (!a->storable || a->arrayDepth() > 0 || !a->isLeaf() || choiceOf(a.get()) != Choice::Save) continue;
      PlugRef p{n, a.get(), {}};
      // Plugs that hold a value were already handled by values(), and connected ones need none.
      if (n->values.count({a.get(), {}}) || incoming(h_, p)) continue;
      value(p, defaultDatum(a.get()), out);
    }
  }

  static std::string number(const AttributeData* a, double v, bool isFloat) {
    if (a->kind == AttrKind::Numeric && a->numericType == MFnNumericData::kBoolean) return v != 0 ? "yes" : "no";
    // Enum values are stored as doubles but written as whole numbers, without decimals or
    // exponent.
    if (a->kind == AttrKind::Enum) return std::to_string(static_cast<long long>(v));
    return num(v, isFloat);
  }

  // The order of the tests matters. Data kept as words is taken first, whatever its type, and only
  // then do the numeric, matrix and typed branches apply. String arrays are kept out of the first
  // branch because their strings still need quoting, while kept words go out as they are.
  void value(const PlugRef& p, const Datum& d, std::ostringstream& out) {
    const AttributeData* a = p.attr;
    std::string head = "\tsetAttr " + rel(p);
    if (a->kind == AttrKind::Generic || (a->kind == AttrKind::Typed && !d.strs.empty() && !d.str.empty() &&
                                         a->dataType != MFnData::kStringArray)) {
      // With neither words nor numbers there is nothing to set, so no statement is written.
      if (d.strs.empty() && d.nums.empty()) return;
      out << head;
      if (!d.str.empty()) out << " -type " << quote(d.str);
      if (!d.strs.empty()) {
        for (const auto& w : d.strs) out << " " << w;
      } else {
        for (double v : d.nums) out << " " << num(v);
      }
      out << ";\n";
      return;
    }
    if (isNumericLike(a)) {
      out << head << " " << number(a, plugValueToUi(h_, p, d.num), a->numericType == MFnNumericData::kFloat)
          << ";\n";
      return;
    }
    if (a->kind == AttrKind::Matrix || (a->kind == AttrKind::Typed && a->dataType == MFnData::kMatrix)) {
      out << head << " -type \"matrix\"";
      // A matrix kept in its transform form is written from its words; the plain form lists its
      // numbers.
      if (d.str == "xform" && !d.strs.empty()) {
        for (const auto& w : d.strs) out << " " << w;
      } else {
        for (double v : d.nums) out << " " << num(v);
      }
      out << ";\n";
      return;
    }
    if (a->kind != AttrKind::Typed) return;
    switch (a->dataType) {
      case MFnData::kString: out << head << " -type \"string\" " << quote(d.str) << ";\n"; return;
      case MFnData::kStringArray:
        out << head << " -type \"stringArray\" " << d.strs.size();
        for (const auto& s : d.strs) out << " " << quote(s);
        out << ";\n";
        return;
      case MFnData::kDoubleArray:
      case MFnData::kIntArray:
      case MFnData::kFloatArray:
      case MFnData::kPointArray:
      case MFnData::kVectorArray: {
        // The leading count is in elements, not numbers: 8 numbers are 2 points of four, and 6
        // numbers are 2 vectors of three.
        size_t per = a->dataType == MFnData::kPointArray ? 4 : a->dataType == MFnData::kVectorArray ? 3 : 1;
        out << head << " -type " << quote(dataName(a->dataType)) << " " << d.nums.size() / per;
        for (double v : d.nums) out << " " << num(v);
        out << ";\n";
        return;
      }
      case MFnData::kComponentList: componentList(head, d, out); return;
      case MFnData::kNurbsSurface:
        if (const NurbsSurfaceGeometry* surface = nurbsGeometryOf(d.obj)) {
          const std::vector<double> words = nurbsSurfaceWords(*surface);
          out << head << " -type \"nurbsSurface\"";
          // The fifth word is the surface's rational flag, which this data format spells yes or
          // no; the others are plain numbers.
          for (size_t i = 0; i < words.size(); ++i)
            out << " " << (i == 4 ? (words[i] != 0 ? "yes" : "no") : num(words[i]));
          out << ";\n";
        }
        return;
      case MFnData::kMesh:
        if (const MeshGeometry* g = meshGeometryOf(d.obj)) {
          out << head << " -type \"mesh\"";
          meshValue(*g, out);
          out << ";\n";
        }
        return;
      default: return;
    }
  }

  // Turns each component object into compact index strings. The list is built before anything is
  // written, because its length comes first in the statement. Without list data no statement
  // appears, but an empty list is written with a count of 0.
  static void componentList(const std::string& head, const Datum& d, std::ostringstream& out) {
    auto* list = d.obj.data() ? static_cast<DataObject*>(d.obj.data().get()) : nullptr;
    if (!list) return;
    std::vector<std::string> items;
    for (const auto& o : list->objects) {
      auto* c = o.data() ? static_cast<DataObject*>(o.data().get()) : nullptr;
      if (!c) continue;
      std::vector<int> ids = c->ints;
      // An index of -1 stands for all components and makes the other indices irrelevant.
      if (std::find(ids.begin(), ids.end(), -1) != ids.end()) {
        items.push_back(c->str + "[*]");
        continue;
      }
      // Sorting and removing duplicates on a copy makes neighbours adjacent, so runs can be
      // joined: 5, 1, 2, 3, 3 becomes "[1:3]" and "[5]".
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      for (size_t i = 0; i < ids.size();) {
        size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        items.push_back(c->str + "[" + std::to_string(ids[i]) + (j > i ? ":" + std::to_string(ids[j]) : "") + "]");
        i = j + 1;
      }
    }
    out << head << " -type \"componentList\" " << items.size();
    for (const auto& s : items) out << " " << quote(s);
    out << ";\n";
  }

  // A mesh made through the API, written as a shape's components: its UV
  // sets, vertices, edges (hard or smooth), faces with their UVs, and the
  // normals that were set.
  void meshComponents(const NodePtr& n, const Datum& d, std::ostringstream& out) {
    const MeshGeometry* g = meshGeometryOf(d.obj);
    if (!g) return;
    for (const auto& [key, v] : n->values)
      if (key.first && key.first->parent && key.first->parent->name == "vrts") return;  // its components are written
    MeshGeometry edged;
    const MeshGeometry* with = g;
    // Faces are written as lists of edges, so a mesh without edges gets them built first. This is
    // done on a copy, as the stored geometry is const here.
    if (g->edges.empty() && !g->counts.empty()) {
      edged = *g;
      edged.buildEdges(false);
      with = &edged;
    }
    for (size_t s = 0; s < with->uvSets.size(); ++s) {
      const MeshUvSet& set = with->uvSets[s];
      const std::string at = "\".uvst[" + std::to_string(s) + "]";
      out << "\tsetAttr " << at << ".uvsn\" -type \"string\" " << quote(set.name) << ";\n";
      // An empty set writes only its name; size() - 1 would wrap around for it.
      if (!set.u.empty()) {
        out << "\tsetAttr -s " << set.u.size() << " " << at << ".uvsp[0:" << set.u.size() - 1 << "]\" -type \"float2\"";
        for (size_t i = 0; i < set.u.size(); ++i) out << " " << num(set.u[i], true) << " " << num(set.v[i], true);
        out << ";\n";
      }
    }
    if (!with->currentUvSet.empty()) out << "\tsetAttr \".cuvs\" -type \"string\" " << quote(with->currentUvSet) << ";\n";
    const size_t vertices = with->vertexCount();
    if (vertices) {
      out << "\tsetAttr -s " << vertices << " \".vt[0:" << vertices - 1 << "]\"";
      for (double v : with->points) out << " " << num(v, true);
      out << ";\n";
    }
    if (!with->edges.empty()) {
      // Each edge is its two vertices and a flag that is non-zero for a smooth edge, as
      // meshValue() shows by spelling it out.
      out << "\tsetAttr -s " << with->edges.size() << " \".ed[0:" << with->edges.size() - 1 << "]\"";
      for (const auto& e : with->edges) out << " " << e[0] << " " << e[1] << " " << e[2];
      out << ";\n";
    }
    // Offsets of each face's first corner in the flat per-corner arrays. For two quads they are 0
    // and 4, so corner 2 of face 1 is entry 6.
    const std::vector<int>& starts = with->faceStarts();
    // Normals are written only when there is one for every face corner, three numbers each.
    if (with->normals.size() == 3 * with->connects.size()) {
      for (size_t fv = 0; fv < with->connects.size(); ++fv) {
        // Corners above this bound get no statement. The indices can therefore have gaps, which is
        // why normals are written singly instead of as a range.
        if (with->normals[3 * fv] > 1e19f) continue;
        out << "\tsetAttr \".n[" << fv << "]\" -type \"float3\" " << num(with->normals[3 * fv], true) << " "
            << num(with->normals[3 * fv + 1], true) << " " << num(with->normals[3 * fv + 2], true) << ";\n";
      }
    }
    if (!with->faceEdges.empty() && !with->counts.empty()) {
      out << "\tsetAttr -s " << with->counts.size() << " \".fc[0:" << with->counts.size() - 1
          << "]\" -type \"polyFaces\"";
      for (size_t f = 0; f < with->counts.size(); ++f) {
        out << " f " << with->counts[f];
        for (int k = 0; k < with->counts[f]; ++k) out << " " << with->faceEdges[static_cast<size_t>(starts[f] + k)];
        for (size_t s = 0; s < with->uvSets.size(); ++s) {
          const MeshUvSet& set = with->uvSets[s];
          const int count = with->counts[f];
          bool all = true;
          // A face takes part in a UV set only if all its corners have a UV there; one negative
          // index leaves out the whole face for that set. A mapped quad in set 0 adds " mu 0 4"
          // and its four UV indices.
          for (int k = 0; k < count && all; ++k) all = set.faceVertexUvs[static_cast<size_t>(starts[f] + k)] >= 0;
          if (!all) continue;
          out << " mu " << s << " " << count;
          for (int k = 0; k < count; ++k) out << " " << set.faceVertexUvs[static_cast<size_t>(starts[f] + k)];
        }
      }
      out << ";\n";
    }
  }

  // Writes a mesh held as a data value. Normals and texture coordinates are given as empty lists,
  // so only points, edges and faces are carried.
  static void meshValue(const MeshGeometry& g, std::ostringstream& out) {
    out << " \"v\" " << g.points.size() / 3;
    for (double v : g.points) out << " " << num(v, true);
    out << " \"vn\" 0 \"vt\" 0 \"e\" " << g.edges.size();
    for (const auto& e : g.edges) out << " " << e[0] << " " << e[1] << (e[2] ? " \"smooth\"" : " \"hard\"");
    out << " \"face\"";
    size_t at = 0;
    for (int count : g.counts) {
      out << " \"l\" " << count;
      // The position runs on across faces, since faceEdges is one flat list; the bound stops
      // reading if it is shorter than the face counts imply.
      for (int k = 0; k < count && at < g.faceEdges.size(); ++k) out << " " << g.faceEdges[at++];
    }
    out << " \"end\"";
  }

  // Adds the parents beyond the first, under which dag() has already created the node. A shape
  // below a and b is created under a, then added to b with "parent -s -nc -r -add".
  void instances() {
    for (const auto& n : h_.nodes) {
      if (!n->type->isDag || !n->referenceNode.empty()) continue;
      auto paths = allDagPaths(n);
      bool first = true;
      for (const auto& w : n->parents) {
        auto p = w.lock();
        if (!p) continue;
        if (first) {
          first = false;
          continue;
        }
        std::string from;
        // Builds a full path from the root, such as "|a|s", so that the node is named without
        // ambiguity.
        for (const auto& o : dagPathTo(n)) from += "|" + nodeOf(o)->name;
        o_ << "parent " << (n->type->isShape ? "-s " : "") << "-nc -r -add " << quote(from) << " "
           << quote(uniqueNodeName(h_, p)) << ";\n";
      }
    }
  }

  void connections() {
    for (const auto& c : h_.connections) {
      // Connections recorded for a reference are left out, as are those with an end on a node that
      // is no longer alive.
      if (!c.reference.empty() || !c.src.node->alive || !c.dst.node->alive) continue;
      o_ << "connectAttr " << quote(nodeRef(h_, c.src.node) + "." + plugName(c.src, false, false)) << " "
         << quote(nodeRef(h_, c.dst.node) + "." + plugName(c.dst, false, false)) << ";\n";
    }
  }

  Host& h_;
  // Receives statements in file order; values go through a separate body stream first.
  std::ostringstream o_;
  std::map<const AttributeData*, Choice> choices_;  // of the node being written
};

}  // namespace

std::string maText(Host& h, const std::string& name) { return Writer(h).text(name); }

// Writes to a temporary file beside the target and renames it into place, so a failed write leaves
// an existing file untouched. On failure it returns false and, if error is not null, stores a
// message there.
bool writeMaFile(Host& h, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  // The text is complete before the disk is touched.
  std::string text = maText(h, fs::path(path).filename().string());
  fs::path target(path);
  // A bare file name has an empty parent path, which means the current directory. The temporary
  // file must share the target's directory because rename does not work across file systems.
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp overwrites the X's in place, so it needs a writable, null-terminated buffer. It
  // creates the file with mode 0600, which is why the mode is widened before the rename.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail("Cannot write " + path + ": " + std::strerror(errno));
  std::string tmp(name.data());
  size_t done = 0;
  // write may take only part of the data, so the loop continues from what was accepted and repeats
  // a call interrupted by a signal.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close and unlink can change errno.
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("Cannot write " + path + ": " + std::strerror(e));
    }
    done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that the target name does not come to refer to
  // contents still unwritten after a crash.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail("Cannot write " + path + ": " + std::strerror(errno));
  }
  ::chmod(tmp.c_str(), 0644);
  // Replaces the target in one step: a reader sees either the old file or the complete new one.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return fail("Cannot write " + path + ": " + std::strerror(e));
  }
  return true;
}

}  // namespace detail
}  // namespace mayahost
