// The attribute function sets: MFnAttribute, MFnNumericAttribute,
// MFnEnumAttribute, MFnTypedAttribute, MFnMatrixAttribute,
// MFnMessageAttribute and MFnCompoundAttribute.
#include <maya/MFnAttribute.h>

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>

#include "internal/Graph.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

// Borrowed pointer, null when the object holds no attribute. It doesn't keep the attribute alive,
// so use it within the call and don't store it.
AttributeData* A(const MObject& o) { return attrOf(o).get(); }

template <class F>
bool getFlag(const MObject& o, MStatus* status, F f) {
  // False means either that the flag is off or that there is no attribute; the status tells which.
  // The callback never sees a null pointer.
  AttributeData* a = A(o);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  return a ? f(a) : false;
}

template <class F>
MStatus setFlag(const MObject& o, F f) {
  AttributeData* a = A(o);
  if (!a) return MS::kInvalidParameter;
  f(a);
  return MS::kSuccess;
}

// Makes the new attribute the current object of the function set. Calls that follow a create, such
// as setMin or setDefault, act on it without a setObject.
MObject finish(MObject& obj, const AttrPtr& a, MStatus* status) {
  obj = MObject(a);
  if (status) *status = MS::kSuccess;
  return obj;
}

bool validNames(const MString& full, const MString& brief, MStatus* status) {
  // A long name is required, while an empty short name passes. On success the status is left
  // alone, because finish sets it once the attribute exists.
  if (full.isEmpty()) {
    if (status) *status = MS::kInvalidParameter;
    return false;
  }
  (void)brief;
  return true;
}

// The attributes that carry the numbers: the attribute itself when it has no children, otherwise
// its direct children. It goes down one level, so a child that is itself a compound is returned as
// it stands. The pointers are borrowed from the attribute.
std::vector<AttributeData*> leaves(AttributeData* a) {
  std::vector<AttributeData*> out;
  if (!a) return out;
  if (a->children.empty()) out.push_back(a);
  for (auto& c : a->children) out.push_back(c.get());
  return out;
}

}  // namespace

// ---- MFnAttribute ----------------------------------------------------------------------

MFnAttribute::MFnAttribute(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

MString MFnAttribute::name(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  return a ? MString(a->name) : MString();
}

MString MFnAttribute::shortName(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  return a ? MString(a->shortName) : MString();
}

MString MFnAttribute::niceName(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  if (!a) return MString();
  // An override wins over the derived name. Setting an empty override brings the derived name
  // back.
  if (!a->niceName.empty()) return MString(a->niceName);
  // "diffuseColor" -> "Diffuse Color".
  std::string n;
  for (size_t i = 0; i < a->name.size(); ++i) {
    char c = a->name[i];
    if (i == 0) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else {
      // Each capital after the first character starts a new word, so a run of capitals is split
      // up: "mapUVSet" gives "Map U V Set". Digits and underscores pass through unchanged.
      if (std::isupper(static_cast<unsigned char>(c))) n += ' ';
      n += c;
    }
  }
  return MString(n);
}

MObject MFnAttribute::parent(MStatus* status) const {
  AttributeData* a = A(obj_);
  // A top-level attribute gives the same kFailure as an object without an attribute.
  if (!a || !a->parent) {
    if (status) *status = MS::kFailure;
    return MObject();
  }
  if (status) *status = MS::kSuccess;
  return objectOf(a->parent);
}

bool MFnAttribute::accepts(MFnData::Type t, MStatus* status) const {
  // An attribute of type kAny accepts whatever type is asked for. The reverse doesn't hold: asking
  // a string attribute about kAny gives false.
  return getFlag(obj_, status, [&](AttributeData* a) {
    return a->kind == AttrKind::Typed && (a->dataType == t || a->dataType == MFnData::kAny);
  });
}

// Each use pairs a public method with the AttributeData field it reads, with getFlag handling the
// null case and the status.
#define FLAG_GET(method, field) \
  bool MFnAttribute::method(MStatus* status) const { return getFlag(obj_, status, [](AttributeData* a) { return a->field; }); }
// setFlag runs the lambda before it returns, so capturing state by reference holds. The flag is
// written to this attribute alone and is not passed down to children.
#define FLAG_SET(method, field) \
  MStatus MFnAttribute::method(bool state) { return setFlag(obj_, [&](AttributeData* a) { a->field = state; }); }

FLAG_GET(isKeyable, keyable)
FLAG_GET(isStorable, storable)
FLAG_GET(isReadable, readable)
FLAG_GET(isWritable, writable)
FLAG_GET(isHidden, hidden)
FLAG_GET(isConnectable, connectable)
FLAG_GET(isChannelBoxFlagSet, channelBox)
FLAG_GET(isInternal, internal)
FLAG_GET(isCached, cached)
FLAG_GET(isArray, array)
FLAG_GET(isUsedAsColor, usedAsColor)
FLAG_GET(isUsedAsFilename, usedAsFilename)
FLAG_GET(usesArrayDataBuilder, usesArrayDataBuilder)
FLAG_GET(isIndexMatters, indexMatters)
FLAG_GET(isAffectsAppearance, affectsAppearance)
FLAG_GET(isAffectsWorldSpace, affectsWorldSpace)
FLAG_GET(isWorldSpace, worldSpace)
FLAG_GET(isRenderSource, renderSource)
FLAG_SET(setKeyable, keyable)
FLAG_SET(setStorable, storable)
FLAG_SET(setReadable, readable)
FLAG_SET(setWritable, writable)
FLAG_SET(setHidden, hidden)
FLAG_SET(setConnectable, connectable)
FLAG_SET(setChannelBox, channelBox)
FLAG_SET(setInternal, internal)
FLAG_SET(setCached, cached)
FLAG_SET(setUsedAsColor, usedAsColor)
FLAG_SET(setUsedAsFilename, usedAsFilename)
FLAG_SET(setUsesArrayDataBuilder, usesArrayDataBuilder)
FLAG_SET(setIndexMatters, indexMatters)
FLAG_SET(setAffectsAppearance, affectsAppearance)
FLAG_SET(setAffectsWorldSpace, affectsWorldSpace)
FLAG_SET(setWorldSpace, worldSpace)
FLAG_SET(setRenderSource, renderSource)

MStatus MFnAttribute::setArray(bool state) {
  AttributeData* a = A(obj_);
  if (!a) return MS::kInvalidParameter;
  // The array levels of plugs are fixed once the attribute is on a node.
  if (a->added && a->array != state) return MS::kFailure;
  a->array = state;
  return MS::kSuccess;
}

MFnAttribute::DisconnectBehavior MFnAttribute::disconnectBehavior(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  // Without an attribute the answer is kNothing, which is also a valid setting, so check the
  // status when it matters.
  return a ? static_cast<DisconnectBehavior>(a->disconnectBehavior) : kNothing;
}

MStatus MFnAttribute::setDisconnectBehavior(DisconnectBehavior behavior) {
  return setFlag(obj_, [&](AttributeData* a) { a->disconnectBehavior = behavior; });
}

MStatus MFnAttribute::setNiceNameOverride(const MString& localizedName) {
  return setFlag(obj_, [&](AttributeData* a) { a->niceName = localizedName.str(); });
}

// ---- MFnNumericAttribute -------------------------------------------------------------------

MFnNumericAttribute::MFnNumericAttribute(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnNumericAttribute::compatible(const MObject& object) const { return object.hasFn(MFn::kNumericAttribute); }

MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                                    double defaultValue, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  // Both ends are exclusive: kInvalid and kLast are themselves refused.
  if (unitType <= MFnNumericData::kInvalid || unitType >= MFnNumericData::kLast) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  AttrPtr a;
  // A type with several components becomes a parent with one child per component, and a
  // single-component type becomes a plain attribute. The suffix table has four entries, so no type
  // may have more than four components.
  if (numericCount(unitType) > 1) {
    static const char* const suffixes[] = {"0", "1", "2", "3"};
    a = makeNumericCompound(fullName.str(), briefName.str(), unitType, suffixes, numericChildType(unitType));
    // makeNumericCompound takes no default, so the value is given to each child here. A default of
    // 1 on a three-component type makes all three children start at 1.
    for (auto& c : a->children) c->defaultNum = defaultValue;
  } else {
    a = makeNumeric(fullName.str(), briefName.str(), unitType, defaultValue);
  }
  return finish(obj_, a, status);
}

MObject MFnNumericAttribute::createColor(const MString& fullName, const MString& briefName, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  // Long names end in R, G, B; short names, as the host makes them, in r, g, b.
  static const char* const suffixes[] = {"R", "G", "B"};
  static const char* const shortSuffixes[] = {"r", "g", "b"};
  AttrPtr a = makeNumericCompound(fullName.str(), briefName.str(), MFnNumericData::k3Float, suffixes,
                                  MFnNumericData::kFloat, shortSuffixes);
  // Marks the parent as a color; this line leaves the three channel children unmarked.
  a->usedAsColor = true;
  return finish(obj_, a, status);
}

// Built like createColor, with three float children, but with X, Y, Z endings and no color flag.
MObject MFnNumericAttribute::createPoint(const MString& fullName, const MString& briefName, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  static const char* const suffixes[] = {"X", "Y", "Z"};
  static const char* const shortSuffixes[] = {"x", "y", "z"};
  AttrPtr a = makeNumericCompound(fullName.str(), briefName.str(), MFnNumericData::k3Float, suffixes,
                                  MFnNumericData::kFloat, shortSuffixes);
  return finish(obj_, a, status);
}

MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName, const MObject& c1,
                                    const MObject& c2, const MObject& c3, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  std::vector<AttrPtr> kids;
  for (const MObject* o : {&c1, &c2, &c3}) {
    // Null children are skipped, which is how a two-component attribute is made. The rest close up
    // in order, so a null in the middle leaves c1 and c3 as the first and second components.
    if (o->isNull()) continue;
    auto c = attrOf(*o);
    // A child must be numeric and still free. One that has a parent or is already on a node would
    // end up with two owners. This loop changes nothing, so a refusal leaves the children as they
    // were.
    if (!c || c->kind != AttrKind::Numeric || c->parent || c->added) {
      if (status) *status = MS::kInvalidParameter;
      return MObject();
    }
    kids.push_back(c);
  }
  if (kids.size() < 2) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  // The first child alone decides the type of the parent. Two kShort children give k2Long, three
  // kDouble children give k3Double, and a type that is neither double, long nor short falls to the
  // float variant.
  int childType = kids[0]->numericType;
  int t = MFnNumericData::kInvalid;
  bool isDouble = childType == MFnNumericData::kDouble;
  bool isInt = childType == MFnNumericData::kLong || childType == MFnNumericData::kShort;
  if (kids.size() == 2) t = isDouble ? MFnNumericData::k2Double : isInt ? MFnNumericData::k2Long : MFnNumericData::k2Float;
  else t = isDouble ? MFnNumericData::k3Double : isInt ? MFnNumericData::k3Long : MFnNumericData::k3Float;
  AttrPtr a = makeCompound(fullName.str(), briefName.str(), kids);
  // makeCompound builds a general compound, so its kind and type are overwritten to make the
  // parent count as numeric, as the children do.
  a->kind = AttrKind::Numeric;
  a->numericType = t;
  return finish(obj_, a, status);
}

MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  return a ? static_cast<MFnNumericData::Type>(a->numericType) : MFnNumericData::kInvalid;
}

namespace {

// Shared by the setters for hard and soft limits. The last argument picks the limit: 0 minimum, 1
// maximum, 2 soft minimum, 3 soft maximum. getLimit uses the same codes, so the two must change
// together.
MStatus setLimit(const MObject& o, std::initializer_list<double> values, int which) {
  AttributeData* a = A(o);
  if (!a) return MS::kInvalidParameter;
  auto ls = leaves(a);
  std::vector<double> v(values);
  // A single value is spread over all leaves: setMin(0) on a color gives each channel a minimum of
  // 0. Otherwise the count must match, so two values on three children are refused before anything
  // is written.
  if (v.size() == 1) v.assign(ls.size(), v[0]);
  if (v.size() != ls.size()) return MS::kInvalidParameter;
  auto apply = [&](AttributeData* x, double value) {
    switch (which) {
      case 0: x->hasMin = true; x->minValue = value; break;
      case 1: x->hasMax = true; x->maxValue = value; break;
      case 2: x->hasSoftMin = true; x->softMinValue = value; break;
      default: x->hasSoftMax = true; x->softMaxValue = value; break;
    }
  };
  for (size_t i = 0; i < ls.size(); ++i) apply(ls[i], v[i]);
  // The parent records the first value as well, because hasMin and its siblings read the flag from
  // the attribute itself and not from its children.
  if (ls.size() > 1) apply(a, v[0]);
  return MS::kSuccess;
}

MStatus getLimit(const MObject& o, double* out, size_t n, int which) {
  AttributeData* a = A(o);
  if (!a) return MS::kInvalidParameter;
  auto ls = leaves(a);
  // Fewer values than leaves may be asked for. The single-value getMin on a three-component
  // attribute therefore reports the first child's limit.
  if (n > ls.size()) return MS::kInvalidParameter;
  for (size_t i = 0; i < n; ++i) {
    AttributeData* x = ls[i];
    bool has = which == 0 ? x->hasMin : which == 1 ? x->hasMax : which == 2 ? x->hasSoftMin : x->hasSoftMax;
    // Stops at the first leaf without this limit. Earlier entries of out may already be filled, so
    // callers must not use them after a failure.
    if (!has) return MS::kFailure;
    out[i] = which == 0 ? x->minValue : which == 1 ? x->maxValue : which == 2 ? x->softMinValue : x->softMaxValue;
  }
  return MS::kSuccess;
}

// One value is spread over all leaves, otherwise the counts must match. The check comes before the
// first write, so a refused call leaves the old defaults in place.
MStatus setDefaults(const MObject& o, std::initializer_list<double> values) {
  AttributeData* a = A(o);
  if (!a) return MS::kInvalidParameter;
  auto ls = leaves(a);
  std::vector<double> v(values);
  if (v.size() == 1 && ls.size() > 1) v.assign(ls.size(), v[0]);
  if (v.size() != ls.size()) return MS::kInvalidParameter;
  // Each value passes through clampNumber together with its leaf. setLimit doesn't revisit stored
  // defaults, so set the limits first and the default after them.
  for (size_t i = 0; i < ls.size(); ++i) ls[i]->defaultNum = clampNumber(ls[i], v[i]);
  return MS::kSuccess;
}

MStatus getDefaults(const MObject& o, double* out, size_t n) {
  AttributeData* a = A(o);
  if (!a) return MS::kInvalidParameter;
  auto ls = leaves(a);
  // Stricter than getLimit: the count must be one or exactly the number of leaves. With three
  // leaves, asking for two is refused, and asking for one gives the first child's default.
  if (n != ls.size() && !(n == 1 && !ls.empty())) return MS::kInvalidParameter;
  for (size_t i = 0; i < n; ++i) out[i] = ls[i]->defaultNum;
  return MS::kSuccess;
}

}  // namespace

MStatus MFnNumericAttribute::setMin(double v) { return setLimit(obj_, {v}, 0); }
MStatus MFnNumericAttribute::setMin(double a, double b) { return setLimit(obj_, {a, b}, 0); }
MStatus MFnNumericAttribute::setMin(double a, double b, double c) { return setLimit(obj_, {a, b, c}, 0); }
MStatus MFnNumericAttribute::setMax(double v) { return setLimit(obj_, {v}, 1); }
MStatus MFnNumericAttribute::setMax(double a, double b) { return setLimit(obj_, {a, b}, 1); }
MStatus MFnNumericAttribute::setMax(double a, double b, double c) { return setLimit(obj_, {a, b, c}, 1); }
MStatus MFnNumericAttribute::setSoftMin(double v) { return setLimit(obj_, {v}, 2); }
MStatus MFnNumericAttribute::setSoftMax(double v) { return setLimit(obj_, {v}, 3); }
bool MFnNumericAttribute::hasMin(MStatus* status) const { return getFlag(obj_, status, [](AttributeData* a) { return a->hasMin; }); }
bool MFnNumericAttribute::hasMax(MStatus* status) const { return getFlag(obj_, status, [](AttributeData* a) { return a->hasMax; }); }
bool MFnNumericAttribute::hasSoftMin(MStatus* status) const { return getFlag(obj_, status, [](AttributeData* a) { return a->hasSoftMin; }); }
bool MFnNumericAttribute::hasSoftMax(MStatus* status) const { return getFlag(obj_, status, [](AttributeData* a) { return a->hasSoftMax; }); }
MStatus MFnNumericAttribute::getMin(double& v) const { return getLimit(obj_, &v, 1, 0); }
MStatus MFnNumericAttribute::getMin(double& a, double& b, double& c) const {
  // Read into a local array first, so the caller's variables stay unchanged when any of the three
  // limits is missing.
  double v[3];
  MStatus s = getLimit(obj_, v, 3, 0);
  if (s) { a = v[0]; b = v[1]; c = v[2]; }
  return s;
}
MStatus MFnNumericAttribute::getMax(double& v) const { return getLimit(obj_, &v, 1, 1); }
MStatus MFnNumericAttribute::getMax(double& a, double& b, double& c) const {
  double v[3];
  MStatus s = getLimit(obj_, v, 3, 1);
  if (s) { a = v[0]; b = v[1]; c = v[2]; }
  return s;
}
MStatus MFnNumericAttribute::getSoftMin(double& v) const { return getLimit(obj_, &v, 1, 2); }
MStatus MFnNumericAttribute::getSoftMax(double& v) const { return getLimit(obj_, &v, 1, 3); }

// Stored as 1 or 0, since defaults of all numeric types are kept as doubles.
MStatus MFnNumericAttribute::setDefault(bool v) { return setDefaults(obj_, {v ? 1.0 : 0.0}); }
MStatus MFnNumericAttribute::setDefault(int v) { return setDefaults(obj_, {static_cast<double>(v)}); }
MStatus MFnNumericAttribute::setDefault(float v) { return setDefaults(obj_, {static_cast<double>(v)}); }
MStatus MFnNumericAttribute::setDefault(double v) { return setDefaults(obj_, {v}); }
MStatus MFnNumericAttribute::setDefault(int a, int b) { return setDefaults(obj_, {double(a), double(b)}); }
MStatus MFnNumericAttribute::setDefault(float a, float b) { return setDefaults(obj_, {double(a), double(b)}); }
MStatus MFnNumericAttribute::setDefault(double a, double b) { return setDefaults(obj_, {a, b}); }
MStatus MFnNumericAttribute::setDefault(int a, int b, int c) { return setDefaults(obj_, {double(a), double(b), double(c)}); }
MStatus MFnNumericAttribute::setDefault(float a, float b, float c) { return setDefaults(obj_, {double(a), double(b), double(c)}); }
MStatus MFnNumericAttribute::setDefault(double a, double b, double c) { return setDefaults(obj_, {a, b, c}); }
// d starts at 0 and v is assigned even on failure, so v is then false. The int and float forms
// likewise give 0, while the double form leaves v untouched.
MStatus MFnNumericAttribute::getDefault(bool& v) const { double d = 0; MStatus s = getDefaults(obj_, &d, 1); v = d != 0; return s; }
// The cast drops the fraction: a stored 2.7 reads as 2 and -2.7 as -2.
MStatus MFnNumericAttribute::getDefault(int& v) const { double d = 0; MStatus s = getDefaults(obj_, &d, 1); v = static_cast<int>(d); return s; }
MStatus MFnNumericAttribute::getDefault(float& v) const { double d = 0; MStatus s = getDefaults(obj_, &d, 1); v = static_cast<float>(d); return s; }
MStatus MFnNumericAttribute::getDefault(double& v) const { return getDefaults(obj_, &v, 1); }
MStatus MFnNumericAttribute::getDefault(float& a, float& b, float& c) const {
  // Zeroed because the three outputs are assigned even when getDefaults fails.
  double d[3] = {0, 0, 0};
  MStatus s = getDefaults(obj_, d, 3);
  a = static_cast<float>(d[0]); b = static_cast<float>(d[1]); c = static_cast<float>(d[2]);
  return s;
}
MStatus MFnNumericAttribute::getDefault(double& a, double& b, double& c) const {
  double d[3] = {0, 0, 0};
  MStatus s = getDefaults(obj_, d, 3);
  a = d[0]; b = d[1]; c = d[2];
  return s;
}

// ---- MFnEnumAttribute ------------------------------------------------------------------------

MFnEnumAttribute::MFnEnumAttribute(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnEnumAttribute::compatible(const MObject& object) const { return object.hasFn(MFn::kEnumAttribute); }

// The enum starts with no fields, so the default can't be checked against them here. Add the
// fields afterwards with addField.
MObject MFnEnumAttribute::create(const MString& fullName, const MString& briefName, short defaultValue, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  return finish(obj_, makeEnum(fullName.str(), briefName.str(), {}, defaultValue), status);
}

MStatus MFnEnumAttribute::addField(const MString& fieldName, short index) {
  AttributeData* a = A(obj_);
  if (!a || fieldName.isEmpty()) return MS::kInvalidParameter;
  // Names and indices must both be unique, so that fieldName and fieldIndex each have one answer.
  // Names are compared with case. Indices may be negative or leave gaps.
  for (const auto& f : a->enumFields)
    if (f.first == fieldName.str() || f.second == index) return MS::kInvalidParameter;
  a->enumFields.emplace_back(fieldName.str(), index);
  return MS::kSuccess;
}

MString MFnEnumAttribute::fieldName(short index, MStatus* status) const {
  AttributeData* a = A(obj_);
  if (a)
    for (const auto& f : a->enumFields)
      if (f.second == index) {
        if (status) *status = MS::kSuccess;
        return MString(f.first);
      }
  // Reached for an unknown index and for a missing attribute alike.
  if (status) *status = MS::kInvalidParameter;
  return MString();
}

short MFnEnumAttribute::fieldIndex(const MString& fieldName, MStatus* status) const {
  AttributeData* a = A(obj_);
  if (a)
    for (const auto& f : a->enumFields)
      if (f.first == fieldName.str()) {
        if (status) *status = MS::kSuccess;
        return f.second;
      }
  if (status) *status = MS::kInvalidParameter;
  // Zero can also be the index of a real field, so the status is what shows that the name wasn't
  // found.
  return 0;
}

MStatus MFnEnumAttribute::getMin(short& v) const {
  AttributeData* a = A(obj_);
  if (!a || a->enumFields.empty()) return MS::kFailure;
  // Fields are kept in the order they were added, not by index, so the whole list is scanned. With
  // indices 5, -1, 3 the minimum is -1. An enum without fields fails and leaves v unchanged.
  v = a->enumFields[0].second;
  for (const auto& f : a->enumFields) v = std::min(v, f.second);
  return MS::kSuccess;
}

MStatus MFnEnumAttribute::getMax(short& v) const {
  AttributeData* a = A(obj_);
  if (!a || a->enumFields.empty()) return MS::kFailure;
  v = a->enumFields[0].second;
  for (const auto& f : a->enumFields) v = std::max(v, f.second);
  return MS::kSuccess;
}

MStatus MFnEnumAttribute::setDefault(short index) {
  // The index isn't checked against the fields, so a default may be set before its field is added.
  // Until that field exists, defaultValue returns an empty name and an error status.
  return setFlag(obj_, [&](AttributeData* a) { a->defaultNum = index; });
}

MStatus MFnEnumAttribute::setDefault(const MString& fieldName) {
  MStatus s;
  short i = fieldIndex(fieldName, &s);
  // An unknown name returns here, before the stored default is touched. The field must therefore
  // be added before it is made the default by name.
  if (!s) return s;
  return setDefault(i);
}

MStatus MFnEnumAttribute::getDefault(short& index) const {
  AttributeData* a = A(obj_);
  if (!a) return MS::kInvalidParameter;
  index = static_cast<short>(a->defaultNum);
  return MS::kSuccess;
}

MString MFnEnumAttribute::defaultValue(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (!a) {
    if (status) *status = MS::kInvalidParameter;
    return MString();
  }
  // The default is stored as a number and looked up on each call, so it reflects the fields as
  // they are now.
  return fieldName(static_cast<short>(a->defaultNum), status);
}

// ---- MFnTypedAttribute -------------------------------------------------------------------------

MFnTypedAttribute::MFnTypedAttribute(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnTypedAttribute::compatible(const MObject& object) const { return object.hasFn(MFn::kTypedAttribute); }

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, MFnData::Type t,
                                  const MObject& defaultData, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  AttrPtr a = makeTyped(fullName.str(), briefName.str(), t);
  // finish has to run before setDefault, which works on the attribute held in obj_.
  MObject result = finish(obj_, a, status);
  if (!defaultData.isNull()) {
    MStatus s = setDefault(defaultData);
    // A default that can't be converted shows up in the status alone. The attribute is still
    // created, returned and kept as the current object, without that default.
    if (status) *status = s;
  }
  return result;
}

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, MFnData::Type t, MStatus* status) {
  return create(fullName, briefName, t, MObject::kNullObj, status);
}

MFnData::Type MFnTypedAttribute::attrType(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  return a ? static_cast<MFnData::Type>(a->dataType) : MFnData::kInvalid;
}

MStatus MFnTypedAttribute::setDefault(const MObject& defaultData) {
  AttributeData* a = A(obj_);
  if (!a) return MS::kInvalidParameter;
  Datum d;
  // A null object clears all three forms of the default, so that no earlier value is left behind
  // in one of them.
  if (defaultData.isNull()) {
    a->defaultString.clear();
    a->defaultNums.clear();
    a->defaultData = MObject();
    return MS::kSuccess;
  }
  // Converts into a local datum first. When the data doesn't fit the attribute, the old default
  // stays whole.
  if (!datumFromObject(a, defaultData, d)) return MS::kInvalidParameter;
  // The three stores are replaced together, so a new default leaves nothing of the previous one.
  a->defaultString = d.str;
  a->defaultNums = d.nums;
  a->defaultData = d.obj;
  if (a->dataType == MFnData::kStringArray) {
    // Kept as a data object so the array default survives.
    a->defaultData = defaultData;
  }
  return MS::kSuccess;
}

MStatus MFnTypedAttribute::getDefault(MObject& defaultData) {
  AttributeData* a = A(obj_);
  if (!a) return MS::kInvalidParameter;
  // The default is rebuilt as a data object from the stored values, the reverse of what setDefault
  // takes apart.
  defaultData = dataObjectFor(a, defaultDatum(a));
  return MS::kSuccess;
}

// ---- MFnMatrixAttribute -------------------------------------------------------------------------

MFnMatrixAttribute::MFnMatrixAttribute(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnMatrixAttribute::compatible(const MObject& object) const { return object.hasFn(MFn::kMatrixAttribute); }

MObject MFnMatrixAttribute::create(const MString& fullName, const MString& briefName, Type matrixType, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  AttrPtr a = makeMatrix(fullName.str(), briefName.str());
  // Records the precision that was asked for. The default matrix is held as doubles in either
  // case.
  a->matrixIsFloat = matrixType == kFloat;
  return finish(obj_, a, status);
}

MStatus MFnMatrixAttribute::setDefault(const MMatrix& m) {
  return setFlag(obj_, [&](AttributeData* a) {
    // The list may still be empty, so it gets its sixteen places before they are written by index.
    // The order is row by row: element 7 is row 1, column 3.
    a->defaultNums.resize(16);
    for (int i = 0; i < 16; ++i) a->defaultNums[static_cast<size_t>(i)] = m.matrix[i / 4][i % 4];
  });
}

MStatus MFnMatrixAttribute::setDefault(const MFloatMatrix& m) {
  double d[4][4];
  m.get(d);
  // Widened to double so that both overloads store the default through the same code.
  return setDefault(MMatrix(d));
}

MStatus MFnMatrixAttribute::getDefault(MMatrix& m) {
  AttributeData* a = A(obj_);
  if (!a) return MS::kInvalidParameter;
  Datum d = defaultDatum(a);
  // Reads back in the row order setDefault writes. It takes sixteen numbers, so defaultDatum has
  // to supply that many even when no default was set.
  for (int i = 0; i < 16; ++i) m.matrix[i / 4][i % 4] = d.nums[static_cast<size_t>(i)];
  return MS::kSuccess;
}

MStatus MFnMatrixAttribute::getDefault(MFloatMatrix& m) {
  MMatrix d;
  MStatus s = getDefault(d);
  double v[4][4];
  d.get(v);
  // m is assigned even on failure, and then holds the value of a default-constructed MMatrix.
  // Check the status before using it.
  m = MFloatMatrix(v);
  return s;
}

// ---- MFnMessageAttribute --------------------------------------------------------------------------

MFnMessageAttribute::MFnMessageAttribute(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnMessageAttribute::compatible(const MObject& object) const { return object.hasFn(MFn::kMessageAttribute); }

MObject MFnMessageAttribute::create(const MString& fullName, const MString& briefName, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  return finish(obj_, makeMessage(fullName.str(), briefName.str()), status);
}

// ---- MFnCompoundAttribute ---------------------------------------------------------------------------

MFnCompoundAttribute::MFnCompoundAttribute(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnCompoundAttribute::compatible(const MObject& object) const { return object.hasFn(MFn::kCompoundAttribute); }

MObject MFnCompoundAttribute::create(const MString& fullName, const MString& briefName, MStatus* status) {
  if (!validNames(fullName, briefName, status)) return MObject();
  // Starts without children. Fill it with addChild before it goes on a node, because the list of
  // children is fixed from then on.
  return finish(obj_, makeCompound(fullName.str(), briefName.str(), {}), status);
}

MStatus MFnCompoundAttribute::addChild(const MObject& child) {
  AttributeData* a = A(obj_);
  auto c = attrOf(child);
  // Refuses the compound itself, a child that already has a parent, and any change once the
  // compound is added. Since a nested compound counts as added, build from the inside out: give
  // the inner compound its children first, then add it to the outer one.
  if (!a || !c || c.get() == a || c->parent || a->added) return MS::kInvalidParameter;
  // The child points back with a plain pointer while the parent's list shares ownership of the
  // child. Ownership thus runs one way, and the two don't keep each other alive.
  c->parent = a;
  c->added = true;
  a->children.push_back(c);
  return MS::kSuccess;
}

MStatus MFnCompoundAttribute::removeChild(const MObject& child) {
  AttributeData* a = A(obj_);
  auto c = attrOf(child);
  // As with addChild, the children can't change after the compound is on a node or inside another
  // compound.
  if (!a || !c || a->added) return MS::kInvalidParameter;
  for (auto it = a->children.begin(); it != a->children.end(); ++it)
    if (*it == c) {
      // Both marks are undone, so the child can be given to another compound and setArray can
      // change it again.
      c->parent = nullptr;
      c->added = false;
      // Erasing makes the iterator invalid, so the loop must be left right away. The local c keeps
      // the attribute alive until the return.
      a->children.erase(it);
      return MS::kSuccess;
    }
  return MS::kInvalidParameter;
}

unsigned int MFnCompoundAttribute::numChildren(MStatus* status) const {
  AttributeData* a = A(obj_);
  if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
  // Counts direct children; those of nested compounds are not included.
  return a ? static_cast<unsigned int>(a->children.size()) : 0;
}

MObject MFnCompoundAttribute::child(unsigned int index, MStatus* status) const {
  AttributeData* a = A(obj_);
  // Indices follow the order of addChild calls, and later ones move down by one after a
  // removeChild. An index past the end gives a null object and an error status.
  if (!a || index >= a->children.size()) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  if (status) *status = MS::kSuccess;
  return MObject(a->children[index]);
}
