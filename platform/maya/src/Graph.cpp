// Nodes, node types, names and scenes of the dependency graph.
#include "internal/Access.h"
#include "internal/Graph.h"
#include "internal/MaReader.h"
#include "internal/Notify.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <maya/MPxNode.h>
#include <maya/MSceneMessage.h>

namespace mayahost {
namespace detail {

// ---- Object data -------------------------------------------------------------

MFn::Type AttributeData::apiType() const {
  switch (kind) {
    case AttrKind::Numeric: return MFn::kNumericAttribute;
    case AttrKind::Enum: return MFn::kEnumAttribute;
    case AttrKind::Typed: return MFn::kTypedAttribute;
    case AttrKind::Matrix: return MFn::kMatrixAttribute;
    case AttrKind::Message: return MFn::kMessageAttribute;
    case AttrKind::Compound: return MFn::kCompoundAttribute;
    case AttrKind::Generic: return MFn::kGenericAttribute;
  }
  return MFn::kAttribute;
}

int AttributeData::arrayDepth() const {
  // Counts the array flags from this attribute up to its root, which is the number of indices a
  // full plug address needs: 1 for "vrtx" inside the array "vrts".
  int n = 0;
  for (const AttributeData* a = this; a; a = a->parent)
    if (a->array) ++n;
  return n;
}

const AttributeData* AttributeData::root() const {
  const AttributeData* a = this;
  while (a->parent) a = a->parent;
  return a;
}

// Frees the plug-in object if the node still has one. unlinkNode deletes it earlier and sets the
// pointer to null, so it is not freed twice.
NodeData::~NodeData() { delete user; }

namespace {

// Parent before children. treeAt walks in the same order, so a position in allAttributes is also
// the index for attributeAt.
void collect(const AttrPtr& a, std::vector<AttrPtr>& out) {
  out.push_back(a);
  for (const auto& c : a->children) collect(c, out);
}

}  // namespace

std::vector<AttrPtr> NodeData::rootAttributes() const {
  // The order static, extra, dynamic has to match forEachRootList, or indices from the two would
  // disagree. A node without a type still lists its extra and dynamic attributes.
  std::vector<AttrPtr> out;
  if (type) out = type->attrs;
  out.insert(out.end(), extraAttrs.begin(), extraAttrs.end());
  out.insert(out.end(), dynamicAttrs.begin(), dynamicAttrs.end());
  return out;
}

std::vector<AttrPtr> NodeData::allAttributes() const {
  std::vector<AttrPtr> out;
  for (const auto& a : rootAttributes()) collect(a, out);
  return out;
}

namespace {

size_t treeSize(const AttrPtr& a) {
  size_t n = 1;
  for (const auto& c : a->children) n += treeSize(c);
  return n;
}

// The attribute at a preorder index of the tree; index is what is left of it.
AttrPtr treeAt(const AttrPtr& a, size_t& index) {
  // The root of the tree is position 0; everything after it belongs to the children.
  if (index == 0) return a;
  --index;
  for (const auto& c : a->children) {
    // Whole subtrees are skipped by size. For index 2 in "translate", taking off the root leaves
    // 1, skipping translateX leaves 0, and translateY is returned.
    const size_t size = treeSize(c);
    if (index < size) return treeAt(c, index);
    index -= size;
  }
  return nullptr;
}

// Calls f on each root attribute list in order: static, extra, dynamic.
template <class F>
void forEachRootList(const NodeData& n, F f) {
  // Stands in for the list of a node without a type, so that f can take a reference in both cases
  // and no list is copied.
  static const std::vector<AttrPtr> none;
  f(n.type ? n.type->attrs : none);
  f(n.extraAttrs);
  f(n.dynamicAttrs);
}

}  // namespace

size_t NodeData::attributeCount() const {
  size_t count = 0;
  forEachRootList(*this, [&](const std::vector<AttrPtr>& roots) {
    for (const auto& a : roots) count += treeSize(a);
  });
  return count;
}

// Finds the attribute without building the flat list. An index at or past attributeCount gives
// null.
AttrPtr NodeData::attributeAt(size_t index) const {
  AttrPtr found;
  forEachRootList(*this, [&](const std::vector<AttrPtr>& roots) {
    for (const auto& a : roots) {
      // The return leaves the lambda for one list, and the remaining lists are still visited; this
      // test makes them do nothing.
      if (found) return;
      const size_t size = treeSize(a);
      if (index < size) {
        found = treeAt(a, index);
        return;
      }
      index -= size;
    }
  });
  return found;
}

namespace {

// The first attribute of the tree, in preorder, that has the name.
AttrPtr treeFind(const AttrPtr& a, const std::string& n) {
  if (a->matches(n)) return a;
  for (const auto& c : a->children)
    if (AttrPtr found = treeFind(c, n)) return found;
  return nullptr;
}

}  // namespace

// The first match in preorder wins, so a static attribute hides a dynamic one that matches the
// same name. No match gives null.
AttrPtr NodeData::findAttribute(const std::string& n) const {
  AttrPtr found;
  forEachRootList(*this, [&](const std::vector<AttrPtr>& roots) {
    for (const auto& a : roots) {
      if (found) return;
      found = treeFind(a, n);
    }
  });
  return found;
}

bool NodeData::ownsAttribute(const AttributeData* a) const {
  if (!a) return false;
  // The lists hold roots, so a child is traced up to its root first. The comparison is by pointer:
  // another attribute of the same name is not owned.
  const AttributeData* r = a->root();
  bool owned = false;
  forEachRootList(*this, [&](const std::vector<AttrPtr>& roots) {
    for (const auto& x : roots)
      if (x.get() == r) owned = true;
  });
  return owned;
}

// ---- Attributes ----------------------------------------------------------------

AttrPtr makeAttribute(AttrKind kind, const std::string& name, const std::string& shortName) {
  auto a = std::make_shared<AttributeData>();
  a->kind = kind;
  a->name = name;
  // An attribute made without a short name uses its long name for both.
  a->shortName = shortName.empty() ? name : shortName;
  return a;
}

AttrPtr makeNumeric(const std::string& name, const std::string& shortName, int numericType, double def) {
  auto a = makeAttribute(AttrKind::Numeric, name, shortName);
  a->numericType = numericType;
  a->defaultNum = def;
  return a;
}

AttrPtr makeTyped(const std::string& name, const std::string& shortName, int dataType) {
  auto a = makeAttribute(AttrKind::Typed, name, shortName);
  a->dataType = dataType;
  return a;
}

AttrPtr makeEnum(const std::string& name, const std::string& shortName,
                 std::vector<std::pair<std::string, short>> fields, short def) {
  auto a = makeAttribute(AttrKind::Enum, name, shortName);
  a->enumFields = std::move(fields);
  // The default is the value of a field, not its position in the list.
  a->defaultNum = def;
  return a;
}

AttrPtr makeMessage(const std::string& name, const std::string& shortName) {
  auto a = makeAttribute(AttrKind::Message, name, shortName);
  a->storable = false;
  return a;
}

AttrPtr makeMatrix(const std::string& name, const std::string& shortName) {
  return makeAttribute(AttrKind::Matrix, name, shortName);
}

// Children point back with a raw pointer while the compound owns them. An attribute can therefore
// belong to one compound: passing it to a second would overwrite its parent.
AttrPtr makeCompound(const std::string& name, const std::string& shortName, std::vector<AttrPtr> children) {
  auto a = makeAttribute(AttrKind::Compound, name, shortName);
  for (auto& c : children) {
    c->parent = a.get();
    c->added = true;
  }
  a->children = std::move(children);
  return a;
}

AttrPtr makeNumericCompound(const std::string& name, const std::string& shortName, int compoundType,
                            const char* const suffixes[], int childType, const char* const shortSuffixes[]) {
  auto a = makeAttribute(AttrKind::Numeric, name, shortName);
  a->numericType = compoundType;
  // The compound type decides how many suffixes are read, so both suffix arrays need at least that
  // many entries.
  int n = numericCount(compoundType);
  for (int i = 0; i < n; ++i) {
    // Without short suffixes the long ones serve for both names. With them, "translate" and "t"
    // yield "translateX" and "tx".
    auto c = makeNumeric(name + suffixes[i], shortName + (shortSuffixes ? shortSuffixes : suffixes)[i], childType);
    c->parent = a.get();
    c->added = true;
    a->children.push_back(c);
  }
  return a;
}

bool isNumericLike(const AttributeData* a) {
  // The kind alone does not settle it: a compound such as translate is Numeric too, hence the
  // isLeaf test. Null gives false.
  return a && a->isLeaf() && (a->kind == AttrKind::Numeric || a->kind == AttrKind::Enum);
}

int numericCount(int t) {
  // A type that is not a listed compound counts as one component, and numericChildType returns
  // such a type unchanged.
  switch (t) {
    case MFnNumericData::k2Short:
    case MFnNumericData::k2Long:
    case MFnNumericData::k2Float:
    case MFnNumericData::k2Double: return 2;
    case MFnNumericData::k3Short:
    case MFnNumericData::k3Long:
    case MFnNumericData::k3Float:
    case MFnNumericData::k3Double: return 3;
    case MFnNumericData::k4Double: return 4;
    default: return 1;
  }
}

int numericChildType(int t) {
  switch (t) {
    case MFnNumericData::k2Short:
    case MFnNumericData::k3Short: return MFnNumericData::kShort;
    case MFnNumericData::k2Long:
    case MFnNumericData::k3Long: return MFnNumericData::kLong;
    case MFnNumericData::k2Float:
    case MFnNumericData::k3Float: return MFnNumericData::kFloat;
    case MFnNumericData::k2Double:
    case MFnNumericData::k3Double:
    case MFnNumericData::k4Double: return MFnNumericData::kDouble;
    default: return t;
  }
}

// ---- Node types ------------------------------------------------------------------

TypePtr findType(const Host& h, const std::string& name) {
  auto it = h.types.find(name);
  return it == h.types.end() ? nullptr : it->second;
}

TypePtr findTypeById(const Host& h, MTypeId id) {
  // A linear scan over the types. An id of 0 is not treated as a match, so types that have no id
  // cannot be confused with one another.
  for (const auto& [n, t] : h.types)
    if (t->id == id && id.id() != 0) return t;
  return nullptr;
}

// Builds a type from its base plus attrs and registers it under its name. An unknown base is not
// an error: the type then starts without inherited attributes, so bases have to be defined first.
TypePtr defineType(Host& h, const std::string& name, MFn::Type apiType, const std::string& parentType,
                   std::vector<AttrPtr> attrs, bool isDag, bool isShape) {
  auto t = std::make_shared<NodeTypeData>();
  t->name = name;
  t->apiType = apiType;
  t->parentType = parentType;
  t->isDag = isDag;
  t->isShape = isShape;
  TypePtr p = findType(h, parentType);
  if (p) {
    // Copies pointers, not attributes: a base and its derived types share the same AttributeData,
    // and a change to one attribute shows in all of them. Attributes added to the base's list
    // later do not reach types already defined.
    t->attrs = p->attrs;
    t->affects = p->affects;
  }
  setTypeKinds(*t, p.get());
  for (auto& a : attrs) {
    a->added = true;
    t->attrs.push_back(a);
  }
  // Defining a name again replaces the entry, while existing nodes keep the type object they
  // already point to.
  h.types[name] = t;
  return t;
}

bool nodeIsA(const NodePtr& node, const std::string& typeName) {
  if (!node || !node->type) return false;
  const Host& h = host();
  // Starts at the node's own type, so a node is also what its type says. Bases are looked up by
  // name, and one that is not registered ends the walk with false.
  for (TypePtr t = node->type; t; t = findType(h, t->parentType)) {
    if (t->name == typeName) return true;
    // A type that names itself as its base would otherwise loop forever.
    if (t->parentType.empty() || t->parentType == t->name) break;
  }
  return false;
}

// ---- Names -------------------------------------------------------------------------

std::string stripRootNamespace(const std::string& name) {
  // ":time1" is "time1" in the root namespace; "|:a|:b" is "|a|b".
  std::string out;
  out.reserve(name.size());
  bool start = true;
  for (char c : name) {
    // start stays true while colons are skipped, so several in a row vanish too. Inside a name the
    // colon stays: "ns:a" is unchanged.
    if (c == ':' && start) continue;
    out += c;
    start = c == '|';
  }
  return out;
}

// Turns any text into a legal node name without checking whether it is free. Empty input stays
// empty, which the callers handle themselves.
std::string fixName(const std::string& wantedIn) {
  std::string wanted = stripRootNamespace(wantedIn);
  std::string s;
  for (char c : wanted) {
    unsigned char u = static_cast<unsigned char>(c);
    // A '|' becomes '_' as well, so a path given as a name cannot end up as separators inside a
    // node name.
    s += (std::isalnum(u) || c == '_' || c == '#' || c == ':') ? c : '_';
  }
  // A namespace separator needs a name on both sides.
  while (!s.empty() && s.back() == ':') s.back() = '_';
  // '#' only counts at the end.
  size_t hash = s.find('#');
  // If the first '#' is not the last character, every '#' before the end is replaced: "a#b#"
  // becomes "a_b#", and "a#b" becomes "a_b".
  if (hash != std::string::npos && hash + 1 != s.size()) {
    for (size_t i = 0; i + 1 < s.size(); ++i)
      if (s[i] == '#') s[i] = '_';
  }
  // The name after the last namespace may not start with a digit.
  size_t leaf = s.rfind(':');
  // The digit rule applies to the part after the namespace, so "ns:1a" becomes "ns:_1a" and "1a"
  // becomes "_1a".
  leaf = leaf == std::string::npos ? 0 : leaf + 1;
  if (leaf < s.size() && std::isdigit(static_cast<unsigned char>(s[leaf]))) s.insert(leaf, "_");
  return s;
}

namespace {

bool atWorld(const NodeData& n) {
  // Expired links count as no parent, just as in allDagPaths.
  for (const auto& w : n.parents)
    if (!w.expired()) return false;
  return true;
}

}  // namespace

bool nameTaken(const Host& h, const std::string& name, bool isDag, const std::vector<NodePtr>& parents,
               const NodeData* self) {
  // A node outside the DAG shares its name with no other node, DAG or not. DAG nodes may repeat a
  // name under different parents. self is left out so that a node does not clash with its own
  // entry.
  if (!isDag) {
    auto range = h.byName.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.get() != self) return true;
    return false;
  }
  // A DAG node: any dependency node of the name, or a sibling.
  auto dg = h.dgNames.find(name);
  // dgNames counts the indexed nodes outside the DAG by name, which saves scanning byName for
  // them.
  if (dg != h.dgNames.end() && dg->second > 0) return true;
  // With no parents the siblings are the other nodes at the world level, so a node of the same
  // name deeper down does not clash.
  if (parents.empty()) {
    auto range = h.byName.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.get() != self && atWorld(*it->second)) return true;
    return false;
  }
  for (const auto& p : parents)
    for (const auto& c : p->children)
      if (c.get() != self && c->name == name) return true;
  return false;
}

// Returns a free name close to the wanted one but reserves nothing; the name counts as taken once
// the node is indexed or linked under its parent.
std::string uniqueName(const Host& h, const std::string& wantedRaw, bool isDag, const std::vector<NodePtr>& parents,
                       const NodeData* self) {
  auto taken = [&](const std::string& c) { return nameTaken(h, c, isDag, parents, self); };
  std::string wanted = fixName(wantedRaw);
  if (wanted.empty() || wanted == "#") wanted = "node#";
  // Numbers below a base's hint were all taken when it was set: the search
  // starts there, so that many nodes of one base do not cost a scan each.
  auto numbered = [&](const std::string& base, long start) {
    // A base seen for the first time gets a hint of 0, so the search then begins at start.
    long& hint = h.nameHints[base];
    for (long n = std::max(start, hint);; ++n) {
      std::string c = base + std::to_string(n);
      if (!taken(c)) {
        // A search that began above an existing hint says nothing about the numbers between them:
        // with hint 5 and start 20, 5 to 19 were not tried, so the hint stays at 5.
        if (start <= hint || hint == 0) hint = n;
        return c;
      }
    }
  };
  // A trailing '#' asks for a number even when the bare name is free: "ball#" gives "ball1" first.
  if (wanted.back() == '#') return numbered(wanted.substr(0, wanted.size() - 1), 1);
  if (!taken(wanted)) return wanted;
  // Splits off the trailing digits so counting goes on from them: if "ball7" is taken the search
  // starts at "ball8", and if "ball" is taken, at "ball1".
  size_t end = wanted.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(wanted[end - 1]))) --end;
  std::string base = wanted.substr(0, end);
  // At most nine digits are read, which keeps the value within a 32-bit long, so std::stol cannot
  // throw for range.
  long start = end < wanted.size() ? std::stol(wanted.substr(end, 9)) + 1 : 1;
  return numbered(base, start);
}

std::string uniqueName(const Host& h, const std::string& wanted) { return uniqueName(h, wanted, false, {}); }

void indexName(Host& h, const NodePtr& node) {
  h.byName.emplace(node->name, node);
  // Remembered on the node so that unindexName takes back exactly what was counted here, even if
  // the node's type has been changed in between.
  node->indexedAsDg = !node->type || !node->type->isDag;
  if (node->indexedAsDg) ++h.dgNames[node->name];
}

// Gives the node a new name if its present one clashes under its current parents, and does nothing
// otherwise. The parent links have to be up to date first, as they define the scope.
void keepNameUnique(Host& h, const NodePtr& node) {
  std::vector<NodePtr> parents;
  for (const auto& w : node->parents)
    if (auto p = w.lock()) parents.push_back(p);
  bool isDag = node->type && node->type->isDag;
  if (!nameTaken(h, node->name, isDag, parents, node.get())) return;
  std::string old = node->name;
  // unindexName looks entries up by node->name, so it has to run before the name changes, and
  // indexName after. The notice comes last, when the new name can already be found.
  unindexName(h, node.get());
  node->name = uniqueName(h, old, isDag, parents, node.get());
  indexName(h, node);
  notifyRenamed(h, node, old);
}

void unindexName(Host& h, const NodeData* node) {
  // Its number is free again.
  size_t end = node->name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(node->name[end - 1]))) --end;
  // The same nine-digit limit as in uniqueName keeps std::stol in range; names with longer numbers
  // leave the hint alone.
  if (end < node->name.size() && node->name.size() - end <= 9) {
    auto it = h.nameHints.find(node->name.substr(0, end));
    long n = std::stol(node->name.substr(end));
    // Lowers the hint to the freed number: with hint 5, removing "ball3" sets it to 3, and the
    // next "ball#" is "ball3" again.
    if (it != h.nameHints.end() && n < it->second) it->second = n;
  }
  if (node->indexedAsDg) {
    auto dg = h.dgNames.find(node->name);
    if (dg != h.dgNames.end() && --dg->second <= 0) h.dgNames.erase(dg);
  }
  auto range = h.byName.equal_range(node->name);
  // Several DAG nodes can be filed under one name, so the entry is picked by pointer and the
  // others stay.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second.get() == node) {
      h.byName.erase(it);
      return;
    }
}

NodePtr findNode(const Host& h, const std::string& nameIn, std::string* error) {
  auto fail = [&](const std::string& msg) -> NodePtr {
    if (error) *error = msg;
    return nullptr;
  };
  // Also protects the nameIn[0] read further down.
  if (nameIn.empty()) return fail("No object matches name: ");
  std::string name = stripRootNamespace(nameIn);
  // A name with a separator can match DAG nodes alone; the result is the leaf of the path.
  if (name.find('|') != std::string::npos) {
    std::vector<MObject> path;
    std::string pathError;
    if (!findDagPath(h, name, path, &pathError)) return fail(pathError);
    return nodeOf(path.back());
  }
  // While a referenced file is read, its own names come first.
  if (!h.readNamespace.empty() && nameIn[0] != ':') {
    // With the namespace "car" being read, "wheel" is tried as "car:wheel" first. A leading ':'
    // asks for the root namespace and skips this.
    auto range = h.byName.equal_range(h.readNamespace + ":" + name);
    // Taken when exactly one node matches; none or several fall through to the plain lookup.
    if (range.first != range.second && std::next(range.first) == range.second) return range.first->second;
  }
  auto range = h.byName.equal_range(name);
  if (range.first == range.second) return fail("No object matches name: " + nameIn);
  if (std::next(range.first) != range.second) return fail("More than one object matches name: " + nameIn);
  return range.first->second;
}

std::string uniqueNodeName(const Host& h, const NodePtr& n) {
  // The plain name will do when no other node has it. Otherwise a partial path is built from the
  // node's first instance, and null gives an empty string.
  if (!n || !n->type || !n->type->isDag || h.byName.count(n->name) <= 1) return n ? n->name : std::string();
  return partialPathName(h, dagPathTo(n), true);
}

namespace {

// How many trailing names of path (from its end back to `back`, 1 for the
// leaf) the paths through m share, at most; m stands at that place.
size_t sharedNames(const NodeData* m, const std::vector<MObject>& path, size_t back) {
  // Stops at the first name that differs or when the path runs out of names; what was matched
  // below still counts.
  if (back > path.size() || m->name != nodeOf(path[path.size() - back])->name) return 0;
  size_t best = 1;
  // An instanced node has several parents, so each way up is tried and the longest match kept.
  for (const auto& w : m->parents)
    if (auto p = w.lock()) best = std::max(best, 1 + sharedNames(p.get(), path, back + 1));
  return best;
}

}  // namespace

// Gives the shortest trailing part of the path that tells it from the others. With nodeOnly, other
// instances of the same node are not told apart.
std::string partialPathName(const Host& h, const std::vector<MObject>& path, bool nodeOnly) {
  if (path.empty()) return std::string();
  NodePtr leaf = nodeOf(path.back());
  if (!leaf) return std::string();
  auto names = [&](size_t k) {
    std::string s;
    for (size_t i = path.size() - k; i < path.size(); ++i) s += (s.empty() ? "" : "|") + nodeOf(path[i])->name;
    return s;
  };
  // The longest run of trailing names that another path shares: other nodes
  // of the same name, and other instances of this one unless only the node
  // needs naming.
  size_t shared = 0;
  auto range = h.byName.equal_range(leaf->name);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == leaf || !it->second->type || !it->second->type->isDag) continue;
    shared = std::max(shared, sharedNames(it->second.get(), path, 1));
  }
  if (!nodeOnly)
    for (const auto& p : allDagPaths(leaf)) {
      if (p == path) continue;
      size_t k = 0;
      while (k < p.size() && k < path.size() && nodeOf(p[p.size() - 1 - k])->name == nodeOf(path[path.size() - 1 - k])->name)
        ++k;
      shared = std::max(shared, k);
    }
  // One name more than the longest shared run is enough: for "|a|c" next to "|b|c", one name is
  // shared and the result is "a|c". If the whole path is shared, as with "|c" next to "|a|c", a
  // longer suffix does not exist, so the leading '|' makes it absolute.
  if (shared < path.size()) return names(shared + 1);
  return "|" + names(path.size());
}

bool wildcardMatch(const std::string& p, const std::string& t) {
  // star is the place of the last '*' met and mark the text position where its match ends; going
  // back to them avoids recursion. The pattern has to cover the whole text.
  size_t pi = 0, ti = 0, star = std::string::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
    } else if (star != std::string::npos) {
      // On a mismatch the last '*' takes in one more character and matching resumes behind it.
      // "*ab" against "aab" fails at the second 'a', lets the star take the first, and then
      // matches.
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::vector<NodePtr> matchNodes(const Host& h, const std::string& patternIn) {
  std::vector<NodePtr> out;
  std::string pattern = stripRootNamespace(patternIn);
  if (pattern.find_first_of("*?") == std::string::npos) {
    // Passes the name as given, because findNode checks for a leading ':' that the stripped
    // pattern no longer has. A missing or ambiguous name gives an empty result, not an error.
    if (auto n = findNode(h, patternIn)) out.push_back(n);
    return out;
  }
  size_t bar = pattern.rfind('|');
  if (bar != std::string::npos) pattern = pattern.substr(bar + 1);
  for (const auto& n : h.nodes)
    if (wildcardMatch(pattern, n->name)) out.push_back(n);
  return out;
}

// The node may end up with another name than the one asked for, since illegal characters are
// replaced and clashes numbered. Read node->name afterwards.
bool renameNode(Host& h, const NodePtr& node, const std::string& wanted, std::string* error) {
  if (!node || !node->alive) {
    if (error) *error = "Object not found";
    return false;
  }
  std::string fixed = fixName(wanted);
  if (fixed.empty()) {
    if (error) *error = "New name is empty";
    return false;
  }
  // Leaves before the index is touched, so an unchanged name sends no notice.
  if (fixed == node->name) return true;
  std::string old = node->name;
  std::vector<NodePtr> parents;
  for (const auto& w : node->parents)
    if (auto p = w.lock()) parents.push_back(p);
  unindexName(h, node.get());
  node->name = uniqueName(h, fixed, node->type && node->type->isDag, parents, node.get());
  indexName(h, node);
  notifyRenamed(h, node, old);
  return true;
}

// ---- Nodes ---------------------------------------------------------------------------

NodePtr createNodeOfType(Host& h, const TypePtr& type, const std::string& name, std::string* error,
                         NodePtr parent) {
  if (type->abstractType) {
    if (error) *error = "Cannot create node of abstract type: " + type->name;
    return nullptr;
  }
  auto n = std::make_shared<NodeData>();
  n->type = type;
  std::vector<NodePtr> parents;
  if (parent) parents.push_back(parent);
  // Without a name the type's own is numbered, as in "mesh1". This runs before the node is linked
  // to its parent, so it does not meet itself among the siblings.
  n->name = uniqueName(h, name.empty() ? type->name + "#" : name, type->isDag, parents);
  n->uuid.generate();
  n->creationIndex = ++h.creationCounter;
  h.nodes.push_back(n);
  indexName(h, n);
  if (parent) {
    n->parents.push_back(parent);
    parent->children.push_back(n);
  }
  if (type->creator) {
    // A plug-in node: its own object, bound to the node before postConstructor.
    MPxNode* user = static_cast<MPxNode*>(type->creator());
    if (!user) {
      h.nodes.pop_back();
      unindexName(h, n.get());
      if (error) *error = "The creator of node type " + type->name + " returned nothing";
      return nullptr;
    }
    // From here the node owns the object. It is stored before postConstructor so that plug-in code
    // running there can already reach it through the node.
    n->user = user;
    user->bindToNode(MObject(n));
    user->postConstructor();
  }
  // Sent last, so that listeners see a node that is named, linked and, for a plug-in type, fully
  // constructed.
  notifyNodeAdded(h, n);
  return n;
}

NodePtr createNode(Host& h, const std::string& typeName, const std::string& name, std::string* error,
                   NodePtr parent, bool skipSelect) {
  TypePtr type = findType(h, typeName);
  if (!type) {
    if (error) *error = "Unknown object type: " + typeName;
    return nullptr;
  }
  if (parent && (!parent->type->isDag || parent->type->isShape)) {
    if (error) *error = "The parent must be a transform: " + parent->name;
    return nullptr;
  }
  if (type->isShape && !parent) {
    // A shape needs a transform above it.
    std::string base = name.empty() ? typeName : std::string("transform");
    parent = createNodeOfType(h, findType(h, "transform"), base + "#", error);
    if (!parent) return nullptr;
    std::string shapeName = name.empty() ? typeName + "Shape#" : name;
    NodePtr shape = createNodeOfType(h, type, shapeName, error, parent);
    if (!skipSelect) {
      // The new transform is selected, not the shape below it, although the shape is what the
      // caller gets back.
      h.selection.clear();
      h.selection.add(MObject(parent));
    }
    return shape;
  }
  NodePtr n = createNodeOfType(h, type, name, error, parent);
  if (n && !skipSelect) {
    h.selection.clear();
    h.selection.add(MObject(n));
  }
  return n;
}

namespace {

void unlinkNode(Host& h, const NodePtr& node, bool notify) {
  if (!node->alive) return;
  if (notify) notifyNodeRemoved(h, node);
  if (!node->alive) return;  // a callback deleted it
  // Cleared before the cleanup, so that a nested call for the same node returns at the top.
  node->alive = false;
  ++h.graphEdits;
  removeConnectionsOf(h, node.get());
  unindexName(h, node.get());
  // This can drop the host's reference to the node, so callers have to hold one of their own and
  // not pass an element of h.nodes.
  h.nodes.erase(std::remove(h.nodes.begin(), h.nodes.end(), node), h.nodes.end());
  // Off the active selection.
  MSelectionList kept;
  // An item goes if the node is its target or lies anywhere on its path, so selected descendants
  // reached through the node go with it.
  for (const auto& item : Access::items(h.selection)) {
    bool uses = nodeOf(item.node) == node;
    for (const auto& p : item.path)
      if (nodeOf(p) == node) uses = true;
    if (!uses) Access::addItem(kept, item, false);
  }
  h.selection = kept;
  // Callbacks tied to the node.
  std::vector<MCallbackId> tied;
  for (MCallbackId id : h.callbacksOn(node.get()))
    if (h.callbacks.at(id).node.lock() == node) tied.push_back(id);
  // The ids were gathered first because removing a callback while going through the list could
  // disturb it.
  for (MCallbackId id : tied) h.removeCallback(id);
  // Out of the DAG: children that have no other parent go too.
  for (auto& wp : node->parents)
    if (auto p = wp.lock()) p->children.erase(std::remove(p->children.begin(), p->children.end(), node), p->children.end());
  node->parents.clear();
  // Works on a copy, since the node's own list is cleared before the recursion changes the links
  // of its children.
  auto children = node->children;
  node->children.clear();
  for (auto& c : children) {
    c->parents.erase(std::remove_if(c->parents.begin(), c->parents.end(),
                                    [&](const std::weak_ptr<NodeData>& w) { return w.lock() == node || w.expired(); }),
                     c->parents.end());
    // An instanced child that still has another parent survives; one left without parents is
    // removed with its whole subtree.
    if (c->parents.empty()) unlinkNode(h, c, notify);
  }
  // The plug-in's own object goes with the node.
  delete node->user;
  // Others may still hold the NodeData, and its destructor deletes user again unless this is null.
  node->user = nullptr;
}

}  // namespace

bool deleteNode(Host& h, const NodePtr& node, std::string* error) {
  if (!node || !node->alive) {
    if (error) *error = "No object matches name";
    return false;
  }
  if (node->locked) {
    if (error) *error = "Cannot delete locked node '" + node->name + "'.";
    return false;
  }
  unlinkNode(h, node, true);
  return true;
}

void setNodeType(Host& h, const NodePtr& node, const TypePtr& type) {
  (void)h;
  // Just the type pointer changes. The name index is not redone, and indexedAsDg keeps what was
  // recorded when the node was indexed.
  node->type = type;
}

// ---- Scenes ----------------------------------------------------------------------------

void Host::resetScene() {
  // Every connection goes with the nodes: dropped at once, so that no node
  // unlinked below edits (and re-indexes) the whole list for its own.
  connections.clear();
  connectionsChanged();
  // unlinkNode erases from nodes, so the loop needs its own list, which also keeps each node alive
  // while it is taken apart.
  auto all = nodes;
  // Backwards, so later nodes go first. A node already removed along with its parent is no longer
  // alive, and unlinkNode returns at once for it.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    (*it)->locked = false;
    unlinkNode(*this, *it, false);
  }
  nodes.clear();
  byName.clear();
  dgNames.clear();
  // Numbering starts afresh: the first "ball#" of the next scene is "ball1" again.
  nameHints.clear();
  connections.clear();
  connectionsChanged();
  selection.clear();
  fileInfo.clear();
  references.clear();
}

void newScene(Host& h) {
  // Fired while the old scene is still complete, so listeners can read it one last time; the
  // closing event comes when the new one is ready.
  h.fireScene(MSceneMessage::kBeforeNew);
  h.resetScene();
  // The reset removes the default nodes along with everything else, so they are made again
  // afterwards.
  h.createDefaultNodes();
  h.sceneName.clear();
  h.resetUnits();
  h.currentFrame = h.minFrame = 1;
  h.maxFrame = 120;
  h.fireScene(MSceneMessage::kAfterNew);
}

bool openScene(Host& h, const std::string& path, std::string* error) {
  std::error_code ec;
  // Checked before anything is dropped, so a wrong path leaves the current scene as it is. The
  // error_code form reports a failure without throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "File not found: " + path;
    return false;
  }
  h.fireScene(MSceneMessage::kBeforeOpen);
  h.resetScene();
  h.createDefaultNodes();
  h.resetUnits();
  h.sceneName = path;
  // Set before the first file-read event and cleared before the second, so it is on during
  // kBeforeFileRead and off during kAfterFileRead.
  h.openingFile = true;
  h.fireScene(MSceneMessage::kBeforeFileRead);
  MaReadContext ctx;
  std::string readError;
  // By now the old scene is gone. If reading fails the closing events still fire, so listeners get
  // matching pairs, and whatever was read stays in the scene.
  bool ok = readMaFile(h, path, ctx, &readError);
  h.openingFile = false;
  h.fireScene(MSceneMessage::kAfterFileRead);
  h.fireScene(MSceneMessage::kAfterOpen);
  if (!ok) {
    if (error) *error = readError;
    return false;
  }
  // Errors the reader counted without giving up do not fail the call; they end in a single warning
  // with their number.
  if (ctx.errors > 0)
    h.append(LogKind::Warning, "file: " + path + " was read with " + std::to_string(ctx.errors) +
                                   (ctx.errors == 1 ? " error." : " errors."));
  return true;
}

}  // namespace detail
}  // namespace mayahost
