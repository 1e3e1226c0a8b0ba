// The setAttr command: values of every kind, in every form that scene files
// write them (-type "string", "stringArray", "double3", "matrix",
// "doubleArray", "Int32Array", "componentList", "polyFaces", "mesh", ...),
// over index ranges (".vt[0:7]"), relative to the selected node (".t"), and
// the -l, -k, -cb, -av, -s, -ch and -c flags. Angles are given in the
// scene's angle unit (currentUnit -a) and stored in radians.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <maya/MFnData.h>

#include "internal/Builtins.h"
#include "internal/DataWords.h"
#include "internal/Graph.h"
#include "internal/MaReader.h"
#include "internal/MeshData.h"
#include "internal/Notify.h"
#include "internal/Units.h"

namespace mayahost {
namespace detail {

namespace {

// Outside a file read, what one setAttr may spell out from ranges.
constexpr double kStatementBudget = 1 << 24;

// The defaults describe a plain name: one plug, with no index put in by the range code.
struct Range {
  int first = 0;
  int count = 1;
  bool given = false;
};

// Splits "node.attr[3:7]" into "node.attr[3]" and the range.
std::string splitRange(const std::string& name, Range& r) {
  // Searching from the last '[' finds the index of the last attribute. For "a.vt[0:7]" the result
  // is "a.vt[0]" with first 0 and count 8. A name without a bracket, or with a single index such
  // as "a.vt[3]", comes back unchanged and leaves r at its defaults.
  size_t open = name.rfind('[');
  if (open == std::string::npos) return name;
  size_t close = name.find(']', open);
  size_t colon = name.find(':', open);
  if (close == std::string::npos || colon == std::string::npos || colon > close) return name;
  if (name.find('.', close) != std::string::npos)
    fail("setAttr: An index range is read only on the last attribute of " + name + ".");
  std::string a = name.substr(open + 1, colon - open - 1), b = name.substr(colon + 1, close - colon - 1);
  // At most nine digits are allowed, so both ends stay below 1000000000 and the count, last minus
  // first plus one, still fits an int.
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  };
  if (!digits(a) || !digits(b)) fail("setAttr: Invalid index range in " + name + ".");
  long lo = std::atol(a.c_str()), hi = std::atol(b.c_str());
  if (hi < lo) fail("setAttr: Invalid index range in " + name + ".");
  r.first = static_cast<int>(lo);
  r.count = static_cast<int>(hi - lo + 1);
  r.given = true;
  return name.substr(0, open) + "[" + a + "]" + name.substr(close + 1);
}

bool isTypeOf(const AttributeData* a, int dataType) { return a->kind == AttrKind::Typed && a->dataType == dataType; }

// The words one element takes from words[i], for types written with a count first.
size_t countedWords(const std::string& type) {
  // The result is the number of words per item after the count, so a vectorArray with count 2
  // takes 1 + 2 * 3 = 7 words. 0 means that the type has no leading count.
  if (type == "stringArray" || type == "doubleArray" || type == "Int32Array" || type == "floatArray" ||
      type == "componentList" || type == "Int64Array")
    return 1;
  if (type == "vectorArray") return 3;
  if (type == "pointArray") return 4;
  return 0;
}

size_t fixedWords(const std::string& type) {
  // These types have a set length and no leading count. 0 tells keptWords() to find the length in
  // another way.
  static const std::pair<const char*, size_t> sizes[] = {
      {"string", 1},  {"double2", 2}, {"double3", 3}, {"double4", 4}, {"float2", 2}, {"float3", 3},
      {"long2", 2},   {"long3", 3},   {"short2", 2},  {"short3", 3},  {"matrix", 16}};
  for (const auto& [t, n] : sizes)
    if (type == t) return n;
  return 0;
}

class SetAttr {
 public:
  SetAttr(Host& h, Args& a) : h_(h), a_(a) {}

  mel::Value run() {
    // The order of the steps matters: resolve the plug, settle its type, expand the range, apply
    // the flags, check the plugs, read the words, write. A failure while checking or reading comes
    // before the first writeDatum() call.
    if (a_.positional.empty()) fail("setAttr: Not enough arguments.");
    Range range;
    std::string name = splitRange(a_.positional[0].asString(), range);
    std::string error;
    if (!filePlug(h_, name, first_, &error)) fail(error);
    type_ = a_.str("type");
    words_ = dataWords(a_.positional, 1);
    // This may replace the attribute that first_ points to, so it has to run before first_ is
    // copied into the list of plugs.
    if (!range.given) typeGenericAttribute();
    bool hasValues = a_.positional.size() > 1;
    if (range.given && !isElementPlug(first_)) fail("setAttr: " + plugName(first_) + " is not an array element.");
    // A range never asks for more elements than the values can fill.
    if (hasValues && static_cast<size_t>(range.count) > words_.size())
      fail("setAttr: Not enough data for the range of " + plugName(first_) + ".");
    // Without values there are no words to limit the range, as when a flag is set over many
    // elements, so its size is charged to the budget instead.
    if (!hasValues) spend(range.count, "The range of " + plugName(first_) + " is too large.");
    std::vector<PlugRef> plugs;
    for (int k = 0; k < range.count; ++k) plugs.push_back(range.given ? elementPlug(first_, range.first + k) : first_);
    // Flags come before the check, so a statement that unlocks an attribute can also set its
    // value.
    flags(plugs);
    if (!hasValues) return mel::Value();
    for (const auto& p : plugs) check(p);
    // Every element is read before any is written.
    std::vector<std::pair<PlugRef, Datum>> writes;
    // pos is the shared reading position: element() moves it past the words it takes, and the next
    // element goes on from there. The third argument counts the elements still to be filled, this
    // one included. Words left over at the end are an error and are not dropped.
    size_t pos = 0;
    for (size_t k = 0; k < plugs.size(); ++k) element(plugs[k], pos, plugs.size() - k, writes);
    if (pos != words_.size()) fail("setAttr: Too many values for " + plugName(first_) + ".");
    for (const auto& [p, d] : writes) {
      if (!writeDatum(h_, p, d, &error)) fail("setAttr: " + error);
    }
    return mel::Value();
  }

 private:
  // A node of a plug-in that is not here keeps what a file sets on it as
  // typed attributes: a number, a numeric compound of its -type, a string.
  // Any other value stays kept as written.
  void typeGenericAttribute() {
    // An attribute is typed once, while it is still a plain top-level Generic without a value or
    // an incoming connection. Values are keyed by the attribute's pointer, so replacing it after
    // one was stored would leave that value under the old key.
    const NodePtr& n = first_.node;
    const AttributeData* kept = first_.attr;
    if (!n || !n->type->generic || kept->kind != AttrKind::Generic || kept->parent || kept->array ||
        n->values.count({kept, first_.indices}) || incoming(h_, first_))
      return;
    static const std::pair<const char*, int> compounds[] = {
        {"float2", MFnNumericData::k2Float},   {"float3", MFnNumericData::k3Float},
        {"double2", MFnNumericData::k2Double}, {"double3", MFnNumericData::k3Double},
        {"double4", MFnNumericData::k4Double}, {"long2", MFnNumericData::k2Long},
        {"long3", MFnNumericData::k3Long},     {"short2", MFnNumericData::k2Short},
        {"short3", MFnNumericData::k3Short}};
    // typed stays null when nothing below matches, for example with -type "mesh", and the
    // attribute then remains Generic. A single number without -type makes it a double.
    AttrPtr typed;
    if (type_ == "string") typed = makeTyped(kept->name, kept->shortName, MFnData::kString);
    if (type_.empty() && words_.size() == 1 && words_[0].isNumber)
      typed = makeNumeric(kept->name, kept->shortName, MFnNumericData::kDouble);
    for (const auto& [t, numericType] : compounds) {
      if (type_ != t) continue;
      // A colour's children are its R, G and B (and A); others X, Y, Z (and W).
      const std::string& nm = kept->name;
      // The length test comes first because size() - 5 would wrap around on a shorter name.
      // "baseColor" with float3 gets the suffixes R, G and B, while "offset" gets X, Y and Z.
      const bool isColor = nm.size() >= 5 && (nm.compare(nm.size() - 5, 5, "color") == 0 || nm.compare(nm.size() - 5, 5, "Color") == 0);
      static const char* const rgb[] = {"R", "G", "B", "A"};
      static const char* const xyz[] = {"X", "Y", "Z", "W"};
      typed = makeNumericCompound(nm, kept->shortName, numericType, isColor ? rgb : xyz, numericChildType(numericType));
      typed->usedAsColor = isColor;
    }
    if (!typed) return;
    typed->added = true;
    for (AttrPtr& a : n->extraAttrs)
      if (a.get() == kept) a = typed;
    // first_ still points to the attribute that was just replaced, so it is looked up again by
    // name to reach the new one.
    if (!nodePlug(n, typed->name, first_)) fail("setAttr: No object matches name: " + n->name + "." + typed->name);
  }

  void flags(const std::vector<PlugRef>& plugs) {
    for (const auto& p : plugs) {
      // Flags belong to an attribute together with its indices, so one array element can be locked
      // while its neighbour is not. Keyable and channel box entries store false as well as true,
      // which keeps an explicit "off" apart from a flag that was not set.
      PlugKey key{p.attr, p.indices};
      if (a_.has("lock")) {
        if (a_.flagBool("lock", true)) p.node->lockedPlugs.insert(key);
        else p.node->lockedPlugs.erase(key);
      }
      if (a_.has("keyable")) p.node->keyablePlugs[key] = a_.flagBool("keyable", true);
      if (a_.has("channelBox")) p.node->channelBoxPlugs[key] = a_.flagBool("channelBox", true);
    }
  }

  void check(const PlugRef& p) {
    // The plug's name is built on demand, so a check that passes does not pay for it.
    auto full = [&]() { return plugName(p); };
    if (p.node->lockedPlugs.count({p.attr, p.indices}) || incoming(h_, p))
      fail("setAttr: The attribute '" + full() + "' is locked or connected and cannot be modified.");
    if (!p.attr->writable) fail("setAttr: The attribute '" + full() + "' is not writable.");
    if (p.attr->kind == AttrKind::Message) fail("setAttr: The attribute '" + full() + "' has no value to set.");
    if (!fullyIndexed(p)) fail("setAttr: The array attribute '" + full() + "' needs an index.");
  }

  const DataWord& word(size_t i, const PlugRef& p) {
    if (i >= words_.size()) fail("setAttr: Not enough data for " + plugName(p) + ".");
    return words_[i];
  }

  double number(size_t i, const PlugRef& p, const AttributeData* a) {
    // Text is accepted in place of a number just when it is a field name of the Enum attribute
    // passed in; callers pass null where names have no meaning. The message counts words from 1.
    const DataWord& w = word(i, p);
    if (w.isNumber) return w.num;
    if (a && a->kind == AttrKind::Enum)
      for (const auto& f : a->enumFields)
        if (f.first == w.text) return f.second;
    fail("Error reading data element number " + std::to_string(i + 1) + ": " + w.text + " (for '" + plugName(p) +
         "')");
  }

  // A count written before its values: no more than the words left can hold.
  size_t count(size_t& pos, size_t per, const PlugRef& p) {
    // pos moves past the count, so the caller starts at the first value. "3 a b" fails because two
    // words are left for three items. The product is compared as double, so a huge count cannot
    // wrap around and slip under the limit.
    const DataWord& w = word(pos, p);
    if (!w.isNumber || w.num < 0 || w.num != std::floor(w.num))
      fail("setAttr: The values for " + plugName(p) + " need their count first.");
    ++pos;
    if (w.num * static_cast<double>(per) > static_cast<double>(words_.size() - pos))
      fail("setAttr: The count " + w.text + " for " + plugName(p) + " is more than the values given.");
    return static_cast<size_t>(w.num);
  }

  // How many words of a kept value belong to this element.
  size_t keptWords(size_t pos, size_t elementsLeft, const PlugRef& p) {
    // Kept values are not interpreted, so their length comes from the type. In order: a fixed
    // size, all remaining words for the last element, the next "f" for polyFaces, a leading count,
    // and at last an even split. Twelve words for four elements give three each.
    size_t left = words_.size() - pos;
    // The xform form of a matrix is not sixteen words long, so the fixed size must not cut it.
    bool xform = type_ == "matrix" && left > 0 && words_[pos].text == "xform";
    if (size_t n = fixedWords(type_); n && !xform) return std::min(n, left);
    if (elementsLeft == 1) return left;
    if (type_ == "polyFaces") {
      // The search starts one word on, to step over the "f" that opens this element's own face.
      size_t e = pos + 1;
      while (e < words_.size() && !(words_[e].isString && words_[e].text == "f")) ++e;
      return e - pos;
    }
    if (size_t per = countedWords(type_)) {
      // count() advances the position it is given, so it gets a copy; the caller moves pos itself
      // by the returned length, which includes the count word.
      size_t at = pos;
      size_t n = count(at, per, p);
      return 1 + n * per;
    }
    if (left % elementsLeft != 0) fail("setAttr: The values do not divide among the elements of " + plugName(p) + ".");
    return left / elementsLeft;
  }

  void element(const PlugRef& p, size_t& pos, size_t elementsLeft, std::vector<std::pair<PlugRef, Datum>>& out) {
    // The attribute's kind chooses the branch, and -type is then tested against it. A branch adds
    // its plug and value to out and leaves pos behind the last word it used; nothing is stored on
    // the node through writeDatum() yet.
    const AttributeData* at = p.attr;
    auto full = [&]() { return plugName(p); };  // for messages: a search where short names repeat
    // Every element takes at least one word.
    if (pos >= words_.size()) fail("setAttr: Not enough data for " + full() + ".");
    Datum d;
    if (at->kind == AttrKind::Generic) {
      size_t n = keptWords(pos, elementsLeft, p);
      kept(p, pos, n, d);
      pos += n;
      out.emplace_back(p, d);
      return;
    }
    if (isTypeOf(at, MFnData::kString)) {
      // A string needs its -type even for one word, so a bare value is refused and not stored as
      // text.
      if (type_.empty()) fail("setAttr: Use -type \"string\" to set the string attribute '" + full() + "'.");
      if (type_ != "string") fail("setAttr: '" + full() + "' is a string attribute: -type \"string\" is needed.");
      d.str = word(pos++, p).text;
      out.emplace_back(p, d);
      return;
    }
    if (isTypeOf(at, MFnData::kStringArray)) {
      if (type_ != "stringArray") fail("setAttr: Use -type \"stringArray\" to set '" + full() + "'.");
      size_t n = count(pos, 1, p);
      for (size_t k = 0; k < n; ++k) d.strs.push_back(words_[pos++].text);
      out.emplace_back(p, d);
      return;
    }
    if (at->kind == AttrKind::Matrix || isTypeOf(at, MFnData::kMatrix)) {
      matrix(p, pos, elementsLeft, d);
      out.emplace_back(p, d);
      return;
    }
    if (isTypeOf(at, MFnData::kComponentList)) {
      if (type_ != "componentList") fail("setAttr: Use -type \"componentList\" to set '" + full() + "'.");
      componentList(p, pos, d);
      out.emplace_back(p, d);
      return;
    }
    if (isTypeOf(at, MFnData::kMesh)) {
      if (type_ != "mesh") fail("setAttr: Use -type \"mesh\" to set '" + full() + "'.");
      // A mesh takes all the remaining words, so in a range a following element would find no data
      // and fail.
      std::vector<DataWord> rest(words_.begin() + static_cast<long>(pos), words_.end());
      auto g = std::make_shared<MeshGeometry>();
      std::string error;
      if (!parseMeshValue(rest, *g, &error)) fail("setAttr: " + error + " (for '" + full() + "')");
      pos = words_.size();
      d.obj = meshDataObject(std::move(g));
      out.emplace_back(p, d);
      return;
    }
    if (at->kind == AttrKind::Typed) {
      if (at->dataType == MFnData::kDoubleArray || at->dataType == MFnData::kIntArray ||
          at->dataType == MFnData::kFloatArray || at->dataType == MFnData::kPointArray ||
          at->dataType == MFnData::kVectorArray) {
        // A count is in items, not numbers: a pointArray with count 2 is followed by 8 numbers, a
        // vectorArray with count 2 by 6. count() has already made sure that they are there.
        size_t per = at->dataType == MFnData::kPointArray ? 4 : at->dataType == MFnData::kVectorArray ? 3 : 1;
        if (type_.empty()) {
          // A script's plain list of numbers.
          for (; pos < words_.size(); ++pos) d.nums.push_back(number(pos, p, nullptr));
        } else {
          size_t n = count(pos, per, p);
          for (size_t k = 0; k < n * per; ++k, ++pos) d.nums.push_back(number(pos, p, nullptr));
        }
        out.emplace_back(p, d);
        return;
      }
      // Other data (curves, surfaces ...) is kept as written.
      size_t n = keptWords(pos, elementsLeft, p);
      kept(p, pos, n, d);
      pos += n;
      out.emplace_back(p, d);
      return;
    }
    if (at->isLeaf()) {
      if (!isNumericLike(at)) fail("setAttr: Cannot set '" + full() + "'.");
      // Angles are given in the scene's UI unit and kept in radians.
      d.num = plugValueFromUi(h_, p, number(pos++, p, at));
      std::string why;
      if (!numberFits(at, d.num, &why)) fail("setAttr: " + why);
      out.emplace_back(p, d);
      return;
    }
    // A compound of numbers: one value per child.
    for (size_t i = 0; i < at->children.size(); ++i) {
      // The children are queued as separate writes, so three values for a three-part compound
      // become three entries in out. Each child is converted and range-tested on its own, and one
      // that is not numeric makes the whole statement fail.
      PlugRef c = childPlug(p, i);
      if (!isNumericLike(c.attr)) fail("setAttr: Cannot set the compound attribute '" + full() + "'.");
      Datum cd;
      cd.num = plugValueFromUi(h_, c, number(pos++, p, c.attr));
      std::string why;
      if (!numberFits(c.attr, cd.num, &why)) fail("setAttr: " + why);
      out.emplace_back(c, cd);
    }
  }

  // A kept value: its -type and words as written, numbers readable, and a
  // polyFaces value's faces.
  void kept(const PlugRef& p, size_t pos, size_t n, Datum& d) {
    // d.strs keeps the words as literals, while d.nums has just the numeric ones, so positions in
    // the two lists need not agree.
    d.str = type_;
    for (size_t k = pos; k < pos + n; ++k) {
      d.strs.push_back(words_[k].literal());
      if (words_[k].isNumber) d.nums.push_back(words_[k].num);
    }
    if (type_ == "polyFaces") {
      auto faces = std::make_shared<std::vector<PolyFace>>();
      std::string error;
      if (!parsePolyFaces(words_, pos, pos + n, *faces, &error)) fail("setAttr: " + error + " (for '" + plugName(p) + "')");
      if (faces->size() != 1) fail("setAttr: Each element of '" + plugName(p) + "' takes one face.");
      auto obj = std::make_shared<DataObject>();
      obj->kind = MFn::kData;
      obj->str = "polyFaces";
      // This shared pointer addresses the first face but shares ownership of the whole vector,
      // which therefore lives as long as the payload does. The vector must not grow afterwards, or
      // the address would go stale.
      obj->payload = std::shared_ptr<PolyFace>(faces, &faces->front());
      d.obj = MObject(obj);
    }
    if (type_ == "mesh") {
      // A history node's cached output: the mesh it gives downstream.
      std::vector<DataWord> mesh(words_.begin() + static_cast<long>(pos), words_.begin() + static_cast<long>(pos + n));
      auto g = std::make_shared<MeshGeometry>();
      std::string error;
      if (!parseMeshValue(mesh, *g, &error)) fail("setAttr: " + error + " (for '" + plugName(p) + "')");
      d.obj = meshDataObject(std::move(g));
    }
    if (type_ == "attributeAlias") aliases(p, pos, n);
  }

  // Alias and plug pairs; the node's aliases become these.
  void aliases(const PlugRef& p, size_t pos, size_t n) {
    // An odd count is refused before the old list is cleared, so a malformed value leaves the
    // existing aliases in place.
    if (n % 2 != 0) fail("setAttr: Aliases come in pairs of alias and attribute.");
    p.node->aliases.clear();
    for (size_t k = pos; k + 1 < pos + n; k += 2) p.node->aliases.emplace_back(words_[k].text, words_[k + 1].text);
  }

  void matrix(const PlugRef& p, size_t& pos, size_t elementsLeft, Datum& d) {
    auto full = [&]() { return plugName(p); };
    if (!type_.empty() && type_ != "matrix") fail("setAttr: '" + full() + "' is a matrix: -type \"matrix\" is needed.");
    if (pos < words_.size() && words_[pos].isString && words_[pos].text == "xform") {
      // The transformation form: kept as written; its scale, rotation and
      // translation make the matrix.
      size_t n = elementsLeft == 1 ? words_.size() - pos : 0;
      if (n < 11) fail("setAttr: The xform matrix of '" + full() + "' needs its values.");
      d.str = "xform";
      for (size_t k = pos; k < pos + n; ++k) d.strs.push_back(words_[k].literal());
      double v[10];
      for (int k = 0; k < 10; ++k) v[k] = number(pos + 1 + static_cast<size_t>(k), p, nullptr);
      // The ten numbers are scale (0 to 2), rotation (3 to 5), rotation order (6) and translation
      // (7 to 9). The angles go to rotationMatrix() as written, without the scene's unit being
      // applied.
      double r[3] = {v[3], v[4], v[5]};
      MMatrix m = rotationMatrix(r, static_cast<int>(v[6]));
      // Scaling the rows puts the scale before the rotation, as points are row vectors here. With
      // scale 2 1 1, no rotation and translation 5 0 0, the point (1, 0, 0) goes to (7, 0, 0).
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m.matrix[row][col] *= v[row];
      m.matrix[3][0] = v[7];
      m.matrix[3][1] = v[8];
      m.matrix[3][2] = v[9];
      for (int k = 0; k < 16; ++k) d.nums.push_back(m.matrix[k / 4][k % 4]);
      pos += n;
      return;
    }
    // The plain form is sixteen numbers in row order, the same layout as the xform branch fills,
    // so the translation is at 12 to 14 in both.
    for (int k = 0; k < 16; ++k) d.nums.push_back(number(pos++, p, nullptr));
  }

  void componentList(const PlugRef& p, size_t& pos, Datum& d) {
    // For "vtx[0:3]" the name is "vtx" and the indices are 0, 1, 2 and 3. The list gets one object
    // per word, and the count is of words, not of indices.
    size_t n = count(pos, 1, p);
    auto list = std::make_shared<DataObject>();
    list->kind = MFn::kComponentListData;
    for (size_t k = 0; k < n; ++k) {
      const std::string& text = words_[pos++].text;
      size_t br = text.find('[');
      // The bracket is tested first, so back() is not called on an empty text. A bracket at
      // position 0 would leave the component without a name.
      if (br == std::string::npos || br == 0 || text.back() != ']')
        fail("setAttr: Invalid component '" + text + "' for '" + plugName(p) + "'.");
      auto comp = std::make_shared<DataObject>();
      comp->str = text.substr(0, br);
      // Other names share the general single-index kind and are told apart by the name kept in
      // str.
      comp->kind = comp->str == "f"     ? MFn::kMeshPolygonComponent
                   : comp->str == "vtx" ? MFn::kMeshVertComponent
                                        : MFn::kSingleIndexedComponent;
      std::string range = text.substr(br + 1, text.size() - br - 2);
      if (range == "*") {
        // -1 stands for all components, since their number is not known from the text.
        comp->ints.push_back(-1);
      } else {
        size_t colon = range.find(':');
        char* end = nullptr;
        long lo = std::strtol(range.c_str(), &end, 10);
        long hi = lo;
        // The number must end exactly at the colon, or at the end of the text when there is none,
        // so "3x" and "3x:5" are both refused. A single index keeps hi equal to lo and gives one
        // entry.
        bool ok = end != range.c_str() && (colon == std::string::npos ? *end == 0 : end == range.c_str() + colon);
        if (ok && colon != std::string::npos) {
          const char* b = range.c_str() + colon + 1;
          hi = std::strtol(b, &end, 10);
          ok = end != b && *end == 0;
        }
        if (!ok || lo < 0 || hi < lo || hi > 2147483647L) fail("setAttr: Invalid component '" + text + "'.");
        // The charge comes before the loop, because a few characters such as "vtx[0:2000000000]"
        // would otherwise fill memory with two billion indices.
        spend(static_cast<double>(hi - lo + 1), "Too many component indices for '" + plugName(p) + "'.");
        for (long i = lo; i <= hi; ++i) comp->ints.push_back(static_cast<int>(i));
      }
      list->objects.push_back(MObject(comp));
    }
    d.obj = MObject(list);
    d.str = "componentList";
  }

  // Charges what a short text spells out to the read's budget (or this statement's).
  void spend(double n, const std::string& what) {
    // During a file read the budget is that of the root reader, so the charges of its statements
    // add up. Outside a read the limit is this object's own 16777216. The reference makes the
    // subtraction last, so several ranges in one statement share the limit.
    double& budget = h_.fileReader ? h_.fileReader->root().spelledBudget : statementBudget_;
    budget -= n;
    if (budget < 0) fail("setAttr: " + what);
  }

  Host& h_;
  Args& a_;
  // The plug named by the statement or, with a range, its first element; the other elements are
  // derived from it.
  PlugRef first_;
  std::string type_;
  // The statement's values without the plug name. They stay unchanged after run() has filled them,
  // so positions and the references returned by word() remain valid.
  std::vector<DataWord> words_;
  double statementBudget_ = kStatementBudget;
};

}  // namespace

void registerSetAttr(Host& h) {
  // A new SetAttr is made for each call, so the type, the words and the statement's budget do not
  // carry over to the next statement.
  addBuiltin(h, "setAttr",
             {{"typ", "type", 1}, {"l", "lock", 1}, {"k", "keyable", 1}, {"cb", "channelBox", 1}, {"c", "clamp", 0},
              {"s", "size", 1}, {"av", "alteredValue", 0}, {"ch", "capacityHint", 1}},
             [&h](Args& a) { return SetAttr(h, a).run(); });
}

}  // namespace detail
}  // namespace mayahost
