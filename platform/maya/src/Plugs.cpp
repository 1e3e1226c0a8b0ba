// Plugs of the dependency graph: names, values, array elements and connections.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include "internal/Graph.h"
#include "internal/MeshComponents.h"
#include "internal/MeshData.h"
#include "internal/Notify.h"
#include "internal/ShadingTypes.h"

namespace mayahost {
namespace detail {

// Called by readDatum for nodes with a user object, once the built-in computations have declined.
// Its return value is ignored there: a result counts only if it ends up in the node's values,
// which are looked up right after.
bool (*computeHook)(Host& h, const PlugRef& p) = nullptr;

namespace {

// Lists the attribute and its ancestors, outermost first. This is the order in which
// PlugRef::indices holds its entries, one for each array attribute in the chain.
std::vector<const AttributeData*> chain(const AttributeData* a) {
  std::vector<const AttributeData*> c;
  for (; a; a = a->parent) c.push_back(a);
  std::reverse(c.begin(), c.end());
  return c;
}

bool isAncestorOrSelf(const AttributeData* anc, const AttributeData* a) {
  for (; a; a = a->parent)
    if (a == anc) return true;
  return false;
}

}  // namespace

// ---- Names -------------------------------------------------------------------------

bool parsePlug(const Host& h, const std::string& text, PlugRef& out, std::string* error) {
  // Only the first dot separates node from attribute; later ones belong to the attribute path and
  // are split by nodePlug.
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0) {
    if (error) *error = "No object matches name: " + text;
    return false;
  }
  std::string nodeError;
  NodePtr node = findNode(h, text.substr(0, dot), &nodeError);
  if (!node) {
    // Only the message about an ambiguous name is passed on; other lookup failures get the general
    // wording.
    if (error)
      *error = nodeError.rfind("More than one", 0) == 0 ? nodeError : "No object matches name: " + text;
    return false;
  }
  if (!nodePlug(node, text.substr(dot + 1), out, nullptr)) {
    if (error) *error = "No object matches name: " + text;
    return false;
  }
  return true;
}

// Resolves an attribute path segment by segment, noting the index given for each array, then lays
// the indices out along the full ancestor chain. out is written only on success.
bool nodePlug(const NodePtr& node, const std::string& restIn, PlugRef& out, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  if (!node) return fail("No object matches name: ." + restIn);
  std::string rest = restIn;
  // An alias stands for the plug it names ("weight0" for "weight[0]").
  {
    size_t end = rest.find_first_of(".[");
    std::string first = rest.substr(0, end);
    // A real attribute wins over an alias of the same name. What follows the alias is kept: with w
    // standing for weight[0], "w.x" is read as "weight[0].x".
    if (!node->aliases.empty() && !node->findAttribute(first))
      for (const auto& [alias, target] : node->aliases)
        if (alias == first) {
          rest = target + (end == std::string::npos ? std::string() : rest.substr(end));
          break;
        }
  }
  const std::string text = node->name + "." + rest;
  std::map<const AttributeData*, int> given;
  AttrPtr current;
  size_t pos = 0;
  // The comparison includes the end, so a trailing dot or an empty path runs one more pass and is
  // refused there as an empty segment.
  while (pos <= rest.size()) {
    size_t next = rest.find('.', pos);
    std::string seg = rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    int index = -1;
    size_t br = seg.find('[');
    if (br != std::string::npos) {
      if (seg.back() != ']') return fail("No object matches name: " + text);
      std::string num = seg.substr(br + 1, seg.size() - br - 2);
      // Nine digits at most keeps std::stoi within an int, as 999999999 is below 2147483647. The
      // digit test also rejects signs, so an index from text is never negative.
      if (num.empty() || num.size() > 9 ||
          !std::all_of(num.begin(), num.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return fail("No object matches name: " + text);
      index = std::stoi(num);
      seg = seg.substr(0, br);
    }
    if (seg.empty()) return fail("No object matches name: " + text);
    AttrPtr found;
    // The first segment may name whatever findAttribute finds on the node, a nested child
    // included. Each later one must be a direct child of the one before.
    if (!current) {
      found = node->findAttribute(seg);
    } else {
      for (const auto& c : current->children)
        if (c->matches(seg)) found = c;
    }
    if (!found) return fail("No object matches name: " + text);
    if (index >= 0) {
      if (!found->array) return fail("No object matches name: " + text);
      given[found.get()] = index;
    } else if (found->array && next != std::string::npos) {
      // "iog.og[0]": an array written without its index before a child is element 0.
      given[found.get()] = 0;
    }
    current = found;
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  out.node = node;
  out.attr = current.get();
  // One entry per array attribute, outermost first, and -1 where no index was written. For an
  // array a with child b, "a[3].b" gives {3} while "b" alone gives {-1}. The other functions rely
  // on this length.
  out.indices.clear();
  for (const AttributeData* a : chain(current.get()))
    if (a->array) {
      auto it = given.find(a);
      out.indices.push_back(it == given.end() ? -1 : it->second);
    }
  return true;
}

// The reverse of nodePlug. For a plain compound holding an array b with child c, indices {2} print
// as "b[2].c": the compound is left out, as it carries no index. An index of -1 prints without
// brackets.
std::string plugName(const PlugRef& p, bool withNode, bool useLongNames) {
  if (!p.attr) return withNode && p.node ? p.node->name : std::string();
  auto c = chain(p.attr);
  // Parents are written only where an array index needs them.
  // From the outermost array ancestor down (or just the attribute).
  size_t first = c.size() - 1;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i]->array) {
      first = i;
      break;
    }
  std::string s;
  // Slot of the next array's entry in p.indices, so it advances on array attributes only.
  size_t k = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i]->array) {
      if (i >= first) {
        if (!s.empty()) s += ".";
        s += useLongNames ? c[i]->name : c[i]->shortName;
        if (p.indices[k] >= 0) s += "[" + std::to_string(p.indices[k]) + "]";
      }
      ++k;
    } else if (i >= first) {
      if (!s.empty()) s += ".";
      s += useLongNames ? c[i]->name : c[i]->shortName;
    }
  }
  if (withNode && p.node) return uniqueNodeName(host(), p.node) + "." + s;
  return s;
}

// The last entry belongs to the attribute itself only if that attribute is an array; otherwise it
// is an ancestor's and -1 is returned. -1 also stands for the whole array.
int ownIndex(const PlugRef& p) {
  if (!p.attr || !p.attr->array || p.indices.empty()) return -1;
  return p.indices.back();
}

bool isArrayPlug(const PlugRef& p) { return p.attr && p.attr->array && ownIndex(p) < 0; }
bool isElementPlug(const PlugRef& p) { return p.attr && p.attr->array && ownIndex(p) >= 0; }

// True for an empty list as well, so a plug with no array in its chain counts as fully indexed.
bool fullyIndexed(const PlugRef& p) {
  return std::all_of(p.indices.begin(), p.indices.end(), [](int i) { return i >= 0; });
}

// Drops the plug's own index and keeps those of its ancestors: from a[3].b[2] it goes to a[3].
// Without a parent the result has no attribute, which callers test for.
PlugRef parentPlug(const PlugRef& p) {
  PlugRef q;
  if (!p.attr || !p.attr->parent) return q;
  q.node = p.node;
  q.attr = p.attr->parent;
  q.indices = p.indices;
  if (p.attr->array && !q.indices.empty()) q.indices.pop_back();
  return q;
}

// A child that is an array gets a new slot of -1, which keeps one index per array in the chain.
PlugRef childPlug(const PlugRef& p, size_t i) {
  PlugRef q;
  if (!p.attr || i >= p.attr->children.size()) return q;
  q.node = p.node;
  q.attr = p.attr->children[i].get();
  q.indices = p.indices;
  if (q.attr->array) q.indices.push_back(-1);
  return q;
}

// Changes only the attribute's own index. A plug whose attribute is no array comes back unchanged.
PlugRef elementPlug(const PlugRef& p, int logicalIndex) {
  PlugRef q = p;
  if (p.attr && p.attr->array && !q.indices.empty()) q.indices.back() = logicalIndex;
  return q;
}

PlugRef arrayOfElement(const PlugRef& p) { return elementPlug(p, -1); }

// ---- Connections -------------------------------------------------------------------

const PlugRef* incoming(const Host& h, const PlugRef& dst) {
  // The host's lookup gives positions in h.connections. The pointer returned goes into that
  // vector, so it holds only until connections are added or removed.
  for (size_t i : h.connectionsInto(dst.node.get()))
    if (h.connections[i].dst == dst) return &h.connections[i].src;
  return nullptr;
}

// Returns copies, so a caller may change connections while walking the result.
std::vector<PlugRef> outgoing(const Host& h, const PlugRef& src) {
  std::vector<PlugRef> out;
  for (size_t i : h.connectionsFrom(src.node.get()))
    if (h.connections[i].src == src) out.push_back(h.connections[i].dst);
  return out;
}

void removeConnectionsOf(Host& h, const NodeData* node) {
  // Leaves early so that a node without connections does not trigger a rebuild of the lookup.
  if (h.connectionsFrom(node).empty() && h.connectionsInto(node).empty()) return;
  h.connections.erase(std::remove_if(h.connections.begin(), h.connections.end(),
                                     [&](const Connection& c) {
                                       return c.src.node.get() == node || c.dst.node.get() == node;
                                     }),
                      h.connections.end());
  // Erasing shifts the positions of later connections, so the lookup by node has to be told.
  h.connectionsChanged();
}

namespace {

// A message destination takes any source (set membership connects compounds
// into one); a message source only feeds message destinations.
bool compatible(const AttributeData* a, const AttributeData* b) {
  // Kept attributes (read from a file, of no type the stand-in knows) take any.
  if (a->kind == AttrKind::Generic || b->kind == AttrKind::Generic) return true;
  // Tested before the source's kind, so message to message passes.
  if (b->kind == AttrKind::Message) return true;
  if (a->kind == AttrKind::Message) return false;
  // Only the number of children counts: two compounds of three match whatever their numeric types,
  // and a compound of three does not match a single number.
  if (a->children.size() != b->children.size()) return false;
  return true;
}

}  // namespace

// Keeps the rule that a destination has at most one source. An existing source is replaced only
// with force. Repeating a connection succeeds and changes nothing.
bool connectPlugs(Host& h, const PlugRef& src, const PlugRef& dst, bool force, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  if (!src.attr || !dst.attr || !src.node || !dst.node) return fail("Invalid plug");
  // Names for messages only: they cost a search where short names repeat.
  auto sn = [&]() { return plugName(src); };
  auto dn = [&]() { return plugName(dst); };
  if (src == dst) return fail("Cannot connect '" + sn() + "' to itself.");
  if (isArrayPlug(src) != isArrayPlug(dst))
    return fail("The attribute '" + (isArrayPlug(dst) ? dn() : sn()) +
                "' is an array: connect one of its elements.");
  if (!src.attr->readable || !src.attr->connectable) return fail("The source attribute '" + sn() + "' cannot be connected.");
  if (!dst.attr->writable || !dst.attr->connectable)
    return fail("The destination attribute '" + dn() + "' cannot be connected to.");
  if (dst.node->lockedPlugs.count({dst.attr, dst.indices}))
    return fail("The destination attribute '" + dn() + "' is locked.");
  if (!compatible(src.attr, dst.attr)) return fail("The attribute '" + sn() + "' cannot be connected to '" + dn() + "'.");
  for (size_t i : h.connectionsInto(dst.node.get())) {
    auto it = h.connections.begin() + static_cast<std::ptrdiff_t>(i);
    if (!(it->dst == dst)) continue;
    if (it->src == src) {
      // A scene file repeats connections that its default nodes already have.
      if (!h.fileReader) h.append(LogKind::Warning, "'" + sn() + "' is already connected to '" + dn() + "'.");
      return true;
    }
    if (!force) return fail("'" + dn() + "' already has an incoming connection from '" + plugName(it->src) + "'.");
    // Copied before the erase, as the notification still needs it.
    PlugRef old = it->src;
    h.connections.erase(it);
    h.connectionsChanged();
    notifyConnection(h, old, dst, false);
    // The loop must end here: the positions it walks are out of date after the erase.
    break;
  }
  h.connections.push_back({src, dst, h.readReference});
  h.connectionAdded();
  notifyConnection(h, src, dst, true);
  return true;
}

// Needs an exact match of both ends, indices included. It returns straight after the erase, as the
// remaining positions no longer hold.
bool disconnectPlugs(Host& h, const PlugRef& src, const PlugRef& dst, std::string* error) {
  for (size_t i : h.connectionsFrom(src.node.get())) {
    auto it = h.connections.begin() + static_cast<std::ptrdiff_t>(i);
    if (it->src == src && it->dst == dst) {
      h.connections.erase(it);
      h.connectionsChanged();
      notifyConnection(h, src, dst, false);
      return true;
    }
  }
  if (error) *error = "There is no connection from '" + plugName(src) + "' to '" + plugName(dst) + "' to disconnect";
  return false;
}

// ---- Values ------------------------------------------------------------------------

PlugRef readSource(const Host& h, const PlugRef& start) {
  PlugRef p = start;
  // The bound ends the walk when connections form a cycle; the plug reached by then is returned.
  for (int depth = 0; depth < 64; ++depth) {
    if (const PlugRef* s = incoming(h, p)) {
      p = *s;
      continue;
    }
    // A connection into a compound ancestor feeds its children: the same
    // child (and element) of the source.
    struct Step {
      size_t child;
      int index;
    };
    // The way down from the ancestor to the plug, recorded from the bottom up and therefore
    // replayed in reverse.
    std::vector<Step> path;
    PlugRef q = p;
    bool found = false;
    while (q.attr && q.attr->parent) {
      const AttributeData* par = q.attr->parent;
      size_t idx = 0;
      for (size_t i = 0; i < par->children.size(); ++i)
        if (par->children[i].get() == q.attr) idx = i;
      path.push_back({idx, ownIndex(q)});
      PlugRef up = parentPlug(q);
      if (const PlugRef* s = incoming(h, up)) {
        PlugRef t = *s;
        bool ok = true;
        // If another node's translate feeds this one's and the second child is read, the path is
        // {1, -1} and leads to the second child of the source.
        for (auto it = path.rbegin(); it != path.rend() && ok; ++it) {
          // A source with fewer children has no counterpart, and the plug then keeps its own
          // value.
          if (!t.attr || it->child >= t.attr->children.size()) {
            ok = false;
            break;
          }
          t = childPlug(t, it->child);
          // childPlug leaves a new array slot at -1; the element index of the destination is put
          // in its place.
          if (t.attr->array) t.indices.back() = it->index;
        }
        if (ok) {
          p = t;
          found = true;
        }
        // The nearest connected ancestor decides, whether or not the path could be followed; those
        // further up are not tried.
        break;
      }
      q = up;
    }
    if (!found) return p;
  }
  return p;
}

// A null attribute gives an empty datum. A matrix whose default does not have 16 numbers gets the
// identity, whose diagonal lies at 0, 5, 10 and 15.
Datum defaultDatum(const AttributeData* a) {
  Datum d;
  if (!a) return d;
  d.num = a->defaultNum;
  d.str = a->defaultString;
  d.nums = a->defaultNums;
  d.obj = a->defaultData;
  if (a->kind == AttrKind::Matrix && d.nums.size() != 16) {
    d.nums.assign(16, 0.0);
    for (int i = 0; i < 4; ++i) d.nums[i * 5] = 1.0;
  }
  if (a->kind == AttrKind::Typed && a->dataType == MFnData::kMatrix && d.nums.size() != 16) {
    d.nums.assign(16, 0.0);
    for (int i = 0; i < 4; ++i) d.nums[i * 5] = 1.0;
  }
  return d;
}

// Each returns true once it has filled out, and false to let the next one in readDatum try.
bool dagCompute(Host& h, const PlugRef& p, Datum& out);
bool renderingCompute(Host& h, const PlugRef& p, Datum& out);
bool animCurveCompute(Host& h, const PlugRef& p, Datum& out);
bool polyCompute(Host& h, const PlugRef& p, Datum& out);

// Follows connections to the plug that really supplies the value, then tries the built-in
// computations, the hook, the stored value and the default, in that order. A computed result
// therefore wins over a stored one.
Datum readDatum(Host& h, const PlugRef& p) {
  PlugRef s = readSource(h, p);
  // Spilled before anything below looks into the node's values. writeDatum and existingIndices do
  // the same.
  if (s.node && s.node->components && isStoredComponent(s.attr)) spillMeshComponents(*s.node, s.attr);
  Datum computed;
  if (dagCompute(h, s, computed) || meshCompute(h, s, computed) || renderingCompute(h, s, computed) ||
      animCurveCompute(h, s, computed) || polyCompute(h, s, computed) || shadingCompute(h, s, computed))
    return computed;
  if (computeHook && s.node && s.node->user) computeHook(h, s);
  auto it = s.node->values.find({s.attr, s.indices});
  if (it != s.node->values.end()) return it->second;
  return defaultDatum(s.attr);
}

// Applies the limits first, then the rounding of the type: integers and enums drop the fraction,
// so 2.9 becomes 2 and -2.9 becomes -2. The casts need a value within the integer range, which is
// why writeDatum calls numberFits beforehand.
double clampNumber(const AttributeData* a, double v) {
  if (!a) return v;
  if (a->hasMin && v < a->minValue) v = a->minValue;
  if (a->hasMax && v > a->maxValue) v = a->maxValue;
  if (a->kind == AttrKind::Enum) return static_cast<double>(static_cast<long long>(v));
  switch (a->numericType) {
    case MFnNumericData::kBoolean: return v != 0 ? 1.0 : 0.0;
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong:
    case MFnNumericData::kInt64:
    case MFnNumericData::kAddr: return static_cast<double>(static_cast<long long>(v));
    case MFnNumericData::kFloat: {
      float f = 0;
      return toFloat(v, f) ? static_cast<double>(f) : v;
    }
    default: return v;
  }
}

// Infinities and NaN pass through as they are. A finite value too large returns false and leaves
// out untouched.
bool toFloat(double v, float& out) {
  // Halfway between the largest float and the next power of two: what lies
  // below rounds to the largest float, what lies at or above to infinity.
  const double limit = 3.4028235677973366e38;
  if (std::isfinite(v) && std::fabs(v) >= limit) return false;
  const double largest = std::numeric_limits<float>::max();
  // Converting a finite double beyond the largest float is not something to leave to the cast, so
  // it is pinned first, keeping its sign: 3.4028235e38 becomes the largest float, while 3.5e38 was
  // refused above.
  out = static_cast<float>(std::isfinite(v) && std::fabs(v) > largest ? std::copysign(largest, v) : v);
  return true;
}

// Checks what the type can hold, not the attribute's own limits, which clampNumber applies without
// complaint. Attributes that are not numeric accept anything.
bool numberFits(const AttributeData* a, double v, std::string* why) {
  auto refuse = [&](const std::string& msg) {
    if (why) *why = msg;
    return false;
  };
  if (!isNumericLike(a)) return true;
  std::string name = "'" + a->name + "'";
  // NaN compares false with both limits, so clamping would let it through.
  if (std::isnan(v) && (a->hasMin || a->hasMax)) return refuse("NaN is not a value " + name + " can take: it has limits.");
  double lo = 0, hi = 0;
  const char* kind = nullptr;
  if (a->kind == AttrKind::Enum) {
    lo = -32768, hi = 32767, kind = "an enum";
  } else {
    switch (a->numericType) {
      case MFnNumericData::kBoolean: return std::isfinite(v) ? true : refuse("A bool cannot hold " + std::to_string(v) + ".");
      case MFnNumericData::kByte: lo = 0, hi = 255, kind = "a byte"; break;
      case MFnNumericData::kChar: lo = -128, hi = 127, kind = "a char"; break;
      case MFnNumericData::kShort: lo = -32768, hi = 32767, kind = "a short"; break;
      case MFnNumericData::kLong: lo = -2147483648.0, hi = 2147483647.0, kind = "a long"; break;
      case MFnNumericData::kInt64:
      // The upper bound is the largest double below 2^63. Writing 2^63 - 1 would round up to 2^63,
      // which overflows in the later cast.
      case MFnNumericData::kAddr: lo = -9223372036854775808.0, hi = 9223372036854774784.0, kind = "an int64"; break;
      case MFnNumericData::kFloat: {
        float f;
        if (!toFloat(v, f))
          return refuse("The value " + std::to_string(v) + " is out of range for " + name + ": a float cannot hold it.");
        return true;
      }
      default: return true;
    }
  }
  if (!std::isfinite(v)) return refuse("The value " + std::to_string(v) + " is not a number " + name + " can take.");
  // The range is tested after dropping the fraction, as the stored value will be: a byte takes
  // 255.9 as 255 but refuses 256.
  double t = std::trunc(v);
  if (t < lo || t > hi) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "The value %.17g is out of range for %s: %s holds %.17g to %.17g.", v, name.c_str(),
                  kind, lo, hi);
    return refuse(buf);
  }
  return true;
}

// Stores one leaf value or one typed value. On failure nothing is stored, counted or notified.
bool writeDatum(Host& h, const PlugRef& p, const Datum& d, std::string* error) {
  if (!p.node || !p.attr) {
    if (error) *error = "Invalid plug";
    return false;
  }
  if (!p.attr->isLeaf() && p.attr->kind != AttrKind::Typed) {
    if (error) *error = "Cannot set a compound value directly: " + plugName(p);
    return false;
  }
  if (!fullyIndexed(p)) {
    if (error) *error = "The array attribute '" + plugName(p) + "' needs an index";
    return false;
  }
  if (p.node->components && isStoredComponent(p.attr)) spillMeshComponents(*p.node, p.attr);
  Datum v = d;
  if (isNumericLike(p.attr)) {
    std::string why;
    // Comes before clamping, so 300 for a byte limited to 10 is refused and not reduced to 10,
    // while 20 is clamped.
    if (!numberFits(p.attr, v.num, &why)) {
      if (error) *error = why;
      return false;
    }
    v.num = clampNumber(p.attr, v.num);
  }
  p.node->values[{p.attr, p.indices}] = v;
  ++p.node->edits;
  ++h.graphEdits;
  // Sent last, so listeners that read the plug find the new value.
  notifyAttributeSet(h, p);
  return true;
}

// An element exists if a stored value or a connection in either direction uses it, directly or
// through one of its children: a value at a[3].b makes 3 an index of a. The result is ascending
// and free of duplicates.
std::vector<int> existingIndices(const Host& h, const PlugRef& arrayPlug) {
  std::set<int> found;
  const AttributeData* a = arrayPlug.attr;
  if (!a || !a->array || !arrayPlug.node) return {};
  if (arrayPlug.node->components && isStoredComponent(a)) spillMeshComponents(*arrayPlug.node, a);
  // Position of this array's own entry among the indices. For b in a[2].b it is 1, and only keys
  // that begin with 2 are considered.
  size_t level = static_cast<size_t>(a->arrayDepth()) - 1;
  auto consider = [&](const AttributeData* attr, const std::vector<int>& idx) {
    if (!isAncestorOrSelf(a, attr) || idx.size() <= level) return;
    for (size_t i = 0; i < level; ++i)
      if (idx[i] != arrayPlug.indices[i]) return;
    // An entry of -1 means the whole array and is no element.
    if (idx[level] >= 0) found.insert(idx[level]);
  };
  for (const auto& [key, value] : arrayPlug.node->values) consider(key.first, key.second);
  for (size_t i : h.connectionsFrom(arrayPlug.node.get()))
    consider(h.connections[i].src.attr, h.connections[i].src.indices);
  for (size_t i : h.connectionsInto(arrayPlug.node.get()))
    consider(h.connections[i].dst.attr, h.connections[i].dst.indices);
  return std::vector<int>(found.begin(), found.end());
}

}  // namespace detail
}  // namespace mayahost
