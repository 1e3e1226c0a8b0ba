/*
 * Resolves a node, an attribute and one index per array level into a value, a connection or a
 * neighbouring plug. The usual path checks the plug with valid(), turns it into a PlugRef, then
 * reads or writes a Datum or asks the host for connections. Numbers of every width meet as double
 * in readNumber and writeNumber, while strings and data objects take their own route. valid() has
 * to come first because it sets the status to success, and later checks only overwrite it when
 * they fail.
 */
#include <maya/MPlug.h>

#include <maya/MAngle.h>
#include <maya/MDGContext.h>
#include <maya/MDistance.h>

#include <maya/MFnData.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>

#include "internal/MeshComponents.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

// A plug can outlive its node: the MObject still holds the record, so the alive flag is tested
// besides null. The status is written on both outcomes, which lets callers return at once on
// false.
bool valid(const MPlug& p, MStatus* status) {
  bool ok = !p.isNull();
  if (ok) {
    auto n = nodeOf(p.node());
    ok = n && n->alive;
  }
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok;
}

template <class T>
T readNumber(const MPlug& p, MStatus* status) {
  if (!valid(p, status)) return T();
  PlugRef r = refOf(p);
  // An array plug with an index still at -1 names no single value, so it is refused rather than
  // read as some element.
  if (!isNumericLike(r.attr) || !fullyIndexed(r)) {
    if (status) *status = MS::kInvalidParameter;
    return T();
  }
  return static_cast<T>(readDatum(host(), r).num);
}

// The node check and the attribute check report their own codes, while a write the host turns down
// comes back as kFailure.
MStatus writeNumber(const MPlug& p, double v) {
  MStatus s;
  if (!valid(p, &s)) return s;
  PlugRef r = refOf(p);
  if (!isNumericLike(r.attr)) return MS::kInvalidParameter;
  Datum d;
  d.num = v;
  return writeDatum(host(), r, d, nullptr) ? MS::kSuccess : MS::kFailure;
}

}  // namespace

MPlug::MPlug(const MObject& node, const MObject& attribute) : node_(node), attr_(attribute) {
  auto a = attrOf(attribute);
  auto n = nodeOf(node);
  // An attribute the node does not own makes a null plug rather than an error, so callers find a
  // mismatch through isNull().
  if (!a || !n || !n->ownsAttribute(a.get())) {
    node_ = MObject();
    attr_ = MObject();
    return;
  }
  // One slot per array level, with -1 for an index not chosen yet. An attribute under two array
  // levels starts as {-1, -1}, and one with no array level has an empty list.
  indices_.assign(static_cast<size_t>(a->arrayDepth()), -1);
}

bool MPlug::isNull(MStatus* status) const {
  // The status says that the question was answered, not that the plug is usable: a null plug also
  // gives kSuccess here, unlike in node() and attribute().
  if (status) *status = MS::kSuccess;
  return node_.isNull() || attr_.isNull();
}

MObject MPlug::node(MStatus* status) const {
  if (status) *status = isNull() ? MS::kFailure : MS::kSuccess;
  return node_;
}

MObject MPlug::attribute(MStatus* status) const {
  if (status) *status = isNull() ? MS::kFailure : MS::kSuccess;
  return attr_;
}

MString MPlug::name(MStatus* status) const {
  if (!valid(*this, status)) return MString();
  return MString(plugName(refOf(*this), true, true));
}

// Only the node name and long name switches have an effect; the four unnamed flags are ignored.
// name() gives the same text as this call with both switches on.
MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool, bool useLongNames, MStatus* status) const {
  if (!valid(*this, status)) return MString();
  return MString(plugName(refOf(*this), includeNodeName, useLongNames));
}

// Read as double and compared with zero, so 0.5 is true; going through an integer would cut it to
// 0 and give false.
bool MPlug::asBool(MStatus* status) const { return readNumber<double>(*this, status) != 0; }
char MPlug::asChar(MStatus* status) const { return readNumber<char>(*this, status); }
short MPlug::asShort(MStatus* status) const { return readNumber<short>(*this, status); }
int MPlug::asInt(MStatus* status) const { return readNumber<int>(*this, status); }
MInt64 MPlug::asInt64(MStatus* status) const { return readNumber<MInt64>(*this, status); }
float MPlug::asFloat(MStatus* status) const { return readNumber<float>(*this, status); }
double MPlug::asDouble(MStatus* status) const { return readNumber<double>(*this, status); }

MString MPlug::asString(MStatus* status) const {
  if (!valid(*this, status)) return MString();
  PlugRef r = refOf(*this);
  if (r.attr->kind != AttrKind::Typed || r.attr->dataType != MFnData::kString) {
    if (status) *status = MS::kInvalidParameter;
    return MString();
  }
  return MString(readDatum(host(), r).str);
}

MObject MPlug::asMObject(MStatus* status) const {
  if (!valid(*this, status)) return MObject();
  PlugRef r = refOf(*this);
  MObject o = dataObjectFor(r.attr, readDatum(host(), r));
  // The direct conversion comes first. Only a numeric parent that yields no object is put together
  // from its children, in child order, so children of 1, 2 and 3 become nums {1, 2, 3}.
  if (o.isNull() && r.attr->kind == AttrKind::Numeric && !r.attr->isLeaf()) {
    // A numeric compound: its children's values.
    Datum d;
    for (size_t i = 0; i < r.attr->children.size(); ++i) d.nums.push_back(readDatum(host(), childPlug(r, i)).num);
    o = dataObjectFor(r.attr, d);
  }
  // Replaces the success set by valid(), since a plug can be live and still have no object form.
  if (status) *status = o.isNull() ? MS::kInvalidParameter : MS::kSuccess;
  return o;
}

// The stored number is taken as radians here and as centimeters in asMDistance; the matching
// setValue overloads convert to the same units before writing.
MAngle MPlug::asMAngle(MStatus* status) const { return MAngle(readNumber<double>(*this, status), MAngle::kRadians); }
MDistance MPlug::asMDistance(MStatus* status) const {
  return MDistance(readNumber<double>(*this, status), MDistance::kCentimeters);
}
MStatus MPlug::getValue(MAngle& v) const { MStatus s; v = asMAngle(&s); return s; }
MStatus MPlug::getValue(MDistance& v) const { MStatus s; v = asMDistance(&s); return s; }
MStatus MPlug::setValue(const MAngle& v) { return writeNumber(*this, v.asRadians()); }
MStatus MPlug::setValue(const MDistance& v) { return writeNumber(*this, v.asCentimeters()); }

// v is assigned even when the read fails, and then holds the zero or empty value of its type, so
// callers must look at the status before using it.
MStatus MPlug::getValue(bool& v) const { MStatus s; v = asBool(&s); return s; }
MStatus MPlug::getValue(char& v) const { MStatus s; v = asChar(&s); return s; }
MStatus MPlug::getValue(short& v) const { MStatus s; v = asShort(&s); return s; }
MStatus MPlug::getValue(int& v) const { MStatus s; v = asInt(&s); return s; }
MStatus MPlug::getValue(float& v) const { MStatus s; v = asFloat(&s); return s; }
MStatus MPlug::getValue(double& v) const { MStatus s; v = asDouble(&s); return s; }
MStatus MPlug::getValue(MString& v) const { MStatus s; v = asString(&s); return s; }
MStatus MPlug::getValue(MObject& v) const { MStatus s; v = asMObject(&s); return s; }

// Reads in a context: a timed context evaluates the graph at its time.
namespace {
template <class T>
MStatus readIn(const MPlug& plug, T& v, const MDGContext& context) {
  // This has to be a named local, so that it lives until the read below has finished; an unnamed
  // temporary would be gone before getValue runs. A normal context passes false, which leaves the
  // read untimed. The time is given in film frames, so one second is 24.
  EvaluationTime at(host(), !context.isNormal(), context.getTime().as(MTime::kFilm));
  return plug.getValue(v);
}
}  // namespace
MStatus MPlug::getValue(bool& v, const MDGContext& c) const { return readIn(*this, v, c); }
MStatus MPlug::getValue(char& v, const MDGContext& c) const { return readIn(*this, v, c); }
MStatus MPlug::getValue(short& v, const MDGContext& c) const { return readIn(*this, v, c); }
MStatus MPlug::getValue(int& v, const MDGContext& c) const { return readIn(*this, v, c); }
MStatus MPlug::getValue(float& v, const MDGContext& c) const { return readIn(*this, v, c); }
MStatus MPlug::getValue(double& v, const MDGContext& c) const { return readIn(*this, v, c); }
MStatus MPlug::getValue(MString& v, const MDGContext& c) const { return readIn(*this, v, c); }
MStatus MPlug::getValue(MObject& v, const MDGContext& c) const { return readIn(*this, v, c); }

MStatus MPlug::setValue(bool v) { return writeNumber(*this, v ? 1.0 : 0.0); }
MStatus MPlug::setValue(char v) { return writeNumber(*this, v); }
MStatus MPlug::setValue(short v) { return writeNumber(*this, v); }
MStatus MPlug::setValue(int v) { return writeNumber(*this, v); }
// The integer travels as a double, which is exact for magnitudes up to 2^53.
MStatus MPlug::setValue(MInt64 v) { return writeNumber(*this, static_cast<double>(v)); }
MStatus MPlug::setValue(float v) { return writeNumber(*this, v); }
MStatus MPlug::setValue(double v) { return writeNumber(*this, v); }
// Without this overload a string literal would pick setValue(bool), because pointer to bool is a
// built-in conversion and wins over building an MString.
MStatus MPlug::setValue(const char* v) { return setValue(MString(v)); }

MStatus MPlug::setValue(const MString& v) {
  MStatus s;
  if (!valid(*this, &s)) return s;
  PlugRef r = refOf(*this);
  if (r.attr->kind != AttrKind::Typed || r.attr->dataType != MFnData::kString) return MS::kInvalidParameter;
  Datum d;
  d.str = v.str();
  return writeDatum(host(), r, d, nullptr) ? MS::kSuccess : MS::kFailure;
}

MStatus MPlug::setValue(const MObject& v) {
  MStatus s;
  if (!valid(*this, &s)) return s;
  PlugRef r = refOf(*this);
  Datum d;
  // The object must convert to a value fit for this attribute before anything is written, so a
  // mismatch leaves the plug as it was.
  if (!datumFromObject(r.attr, v, d)) return MS::kInvalidParameter;
  if (r.attr->kind == AttrKind::Numeric && !r.attr->isLeaf()) {
    // A numeric parent is written through its children, one number each. The loop stops at the
    // shorter of the two lists.
    for (size_t i = 0; i < r.attr->children.size() && i < d.nums.size(); ++i) {
      Datum c;
      c.num = d.nums[i];
      writeDatum(host(), childPlug(r, i), c, nullptr);
    }
    return MS::kSuccess;
  }
  return writeDatum(host(), r, d, nullptr) ? MS::kSuccess : MS::kFailure;
}

bool MPlug::isArray(MStatus* status) const { return valid(*this, status) && isArrayPlug(refOf(*this)); }
bool MPlug::isElement(MStatus* status) const { return valid(*this, status) && isElementPlug(refOf(*this)); }
// An array of compounds counts as an array, not as a compound, until an index picks one of its
// elements.
bool MPlug::isCompound(MStatus* status) const {
  return valid(*this, status) && !attrOf(attr_)->children.empty() && !isArray();
}
bool MPlug::isChild(MStatus* status) const { return valid(*this, status) && attrOf(attr_)->parent != nullptr; }

bool MPlug::isDynamic(MStatus* status) const {
  if (!valid(*this, status)) return false;
  auto n = nodeOf(node_);
  // The list is compared with the top-level attribute, so a child of a dynamic compound counts as
  // dynamic too.
  const AttributeData* root = attrOf(attr_)->root();
  for (const auto& a : n->dynamicAttrs)
    if (a.get() == root) return true;
  return false;
}

bool MPlug::isLocked(MStatus* status) const {
  if (!valid(*this, status)) return false;
  PlugRef r = refOf(*this);
  // Locks are kept per attribute and index list. A lock on a parent or on the whole array is not
  // seen from a child or element here.
  return r.node->lockedPlugs.count({r.attr, r.indices}) > 0;
}

MStatus MPlug::setLocked(bool locked) {
  MStatus s;
  if (!valid(*this, &s)) return s;
  PlugRef r = refOf(*this);
  if (locked) r.node->lockedPlugs.insert({r.attr, r.indices});
  else r.node->lockedPlugs.erase({r.attr, r.indices});
  return MS::kSuccess;
}

bool MPlug::isKeyable(MStatus* status) const { return valid(*this, status) && attrOf(attr_)->keyable; }

bool MPlug::isDefaultValue(bool, MStatus* status) const {
  if (!valid(*this, status)) return false;
  PlugRef r = refOf(*this);
  // A connected plug is never at its default, whatever value arrives through the connection.
  if (incoming(host(), r)) return false;
  // Component values may be held outside the values map, so they are spilled into it first;
  // otherwise the lookup below would miss them and report a default.
  if (r.node->components && isStoredComponent(r.attr)) spillMeshComponents(*r.node, r.attr);
  // The test is whether a value is stored, not what it is: an entry that equals the default still
  // gives false.
  return r.node->values.find({r.attr, r.indices}) == r.node->values.end();
}

unsigned int MPlug::numChildren(MStatus* status) const {
  if (!valid(*this, status)) return 0;
  return static_cast<unsigned int>(attrOf(attr_)->children.size());
}

MPlug MPlug::child(unsigned int index, MStatus* status) const {
  if (!valid(*this, status)) return MPlug();
  PlugRef r = refOf(*this);
  // An array of compounds reports its children in numChildren(), but they can only be reached
  // through an element, so the array plug itself is refused.
  if (index >= r.attr->children.size() || isArrayPlug(r)) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  return plugOf(childPlug(r, index));
}

MPlug MPlug::child(const MObject& attribute, MStatus* status) const {
  if (!valid(*this, status)) return MPlug();
  auto a = attrOf(attribute);
  auto& kids = attrOf(attr_)->children;
  // The match is by identity of the attribute record, not by name. The indexed overload then makes
  // the plug, so its refusal of array plugs holds here too.
  for (unsigned int i = 0; i < kids.size(); ++i)
    if (kids[i] == a) return child(i, status);
  if (status) *status = MS::kInvalidParameter;
  return MPlug();
}

MPlug MPlug::parent(MStatus* status) const {
  if (!valid(*this, status)) return MPlug();
  PlugRef r = refOf(*this);
  if (!r.attr->parent) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  return plugOf(parentPlug(r));
}

MPlug MPlug::elementByLogicalIndex(unsigned int logicalIndex, MStatus* status) const {
  if (!valid(*this, status)) return MPlug();
  PlugRef r = refOf(*this);
  if (!isArrayPlug(r)) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  // The index need not exist yet: no check is made against the existing elements, unlike in
  // elementByPhysicalIndex.
  return plugOf(elementPlug(r, static_cast<int>(logicalIndex)));
}

MPlug MPlug::elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status) const {
  if (!valid(*this, status)) return MPlug();
  PlugRef r = refOf(*this);
  if (!isArrayPlug(r)) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  // A physical index is a position in the list of existing logical indices. With elements 0, 5 and
  // 9 present, physical index 1 gives the element at logical index 5, and 3 is out of range.
  auto idx = existingIndices(host(), r);
  if (physicalIndex >= idx.size()) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  return plugOf(elementPlug(r, idx[physicalIndex]));
}

MPlug MPlug::array(MStatus* status) const {
  if (!valid(*this, status)) return MPlug();
  PlugRef r = refOf(*this);
  if (!isElementPlug(r)) {
    if (status) *status = MS::kInvalidParameter;
    return MPlug();
  }
  return plugOf(arrayOfElement(r));
}

unsigned int MPlug::numElements(MStatus* status) const {
  if (!valid(*this, status)) return 0;
  PlugRef r = refOf(*this);
  if (!isArrayPlug(r)) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  return static_cast<unsigned int>(existingIndices(host(), r).size());
}

unsigned int MPlug::numConnectedElements(MStatus* status) const {
  if (!valid(*this, status)) return 0;
  PlugRef r = refOf(*this);
  unsigned int n = 0;
  for (int i : existingIndices(host(), r)) {
    PlugRef e = elementPlug(r, i);
    // An element with both an incoming and an outgoing connection is counted once.
    if (incoming(host(), e) || !outgoing(host(), e).empty()) ++n;
  }
  return n;
}

unsigned int MPlug::numConnectedChildren(MStatus* status) const {
  if (!valid(*this, status)) return 0;
  PlugRef r = refOf(*this);
  unsigned int n = 0;
  for (size_t i = 0; i < r.attr->children.size(); ++i) {
    PlugRef c = childPlug(r, i);
    if (incoming(host(), c) || !outgoing(host(), c).empty()) ++n;
  }
  return n;
}

unsigned int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status) const {
  // Emptied before the checks, so a failed call leaves no indices from an earlier one.
  indices.clear();
  if (!valid(*this, status)) return 0;
  PlugRef r = refOf(*this);
  if (!isArrayPlug(r)) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  for (int i : existingIndices(host(), r)) indices.append(i);
  return indices.length();
}

unsigned int MPlug::logicalIndex(MStatus* status) const {
  if (!valid(*this, status)) return 0;
  int i = ownIndex(refOf(*this));
  // A negative index means that no element is chosen. The 0 returned then is also a real index, so
  // only the status tells the two apart.
  if (i < 0) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  return static_cast<unsigned int>(i);
}

MStatus MPlug::selectAncestorLogicalIndex(unsigned int index, const MObject& attribute) {
  MStatus s;
  if (!valid(*this, &s)) return s;
  // A null attribute selects the plug's own attribute, which must then be an array itself.
  const AttributeData* target = attribute.isNull() ? attrOf(attr_).get() : attrOf(attribute).get();
  if (!target || !target->array) return MS::kInvalidParameter;
  // The position of target among the array levels of this plug.
  std::vector<const AttributeData*> arrays;
  // Walking up from the plug's attribute and inserting at the front puts the outermost array
  // first, the order of indices_. For array B inside array A the list is {A, B}, so choosing 3 for
  // A turns {-1, -1} into {3, -1}.
  for (const AttributeData* a = attrOf(attr_).get(); a; a = a->parent)
    if (a->array) arrays.insert(arrays.begin(), a);
  for (size_t i = 0; i < arrays.size(); ++i)
    if (arrays[i] == target) {
      // Changes this plug in place and leaves the other levels alone; no element has to exist at
      // the index.
      indices_[i] = static_cast<int>(index);
      return MS::kSuccess;
    }
  return MS::kInvalidParameter;
}

bool MPlug::isConnected(MStatus* status) const { return isDestination(status) || isSource(status); }

bool MPlug::isDestination(MStatus* status) const {
  return valid(*this, status) && incoming(host(), refOf(*this)) != nullptr;
}

bool MPlug::isSource(MStatus* status) const {
  return valid(*this, status) && !outgoing(host(), refOf(*this)).empty();
}

bool MPlug::connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status) const {
  plugs.clear();
  if (!valid(*this, status)) return false;
  PlugRef r = refOf(*this);
  // When both directions are asked for, the single source comes before the destinations.
  if (asDst)
    if (const PlugRef* s = incoming(host(), r)) plugs.append(plugOf(*s));
  if (asSrc)
    for (const auto& d : outgoing(host(), r)) plugs.append(plugOf(d));
  return plugs.length() > 0;
}

MPlug MPlug::source(MStatus* status) const {
  if (!valid(*this, status)) return MPlug();
  if (const PlugRef* s = incoming(host(), refOf(*this))) return plugOf(*s);
  // An unconnected plug gives a null plug with the status still kSuccess, so callers have to test
  // isNull().
  return MPlug();
}

bool MPlug::destinations(MPlugArray& plugs, MStatus* status) const { return connectedTo(plugs, false, true, status); }

bool MPlug::operator==(const MPlug& o) const {
  // The indices count as well: two elements of one array are different plugs, and an element
  // differs from its array.
  return node_ == o.node_ && attr_ == o.attr_ && indices_ == o.indices_;
}
