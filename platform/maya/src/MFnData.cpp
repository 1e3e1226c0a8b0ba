// MFnBase, MFnData and the data function sets: MFnNumericData, MFnStringData,
// MFnStringArrayData, MFnMatrixData; and turning plug values into data objects.
#include <maya/MFnData.h>

#include <maya/MFnMatrixData.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringArrayData.h>
#include <maya/MFnStringData.h>

#include "internal/Graph.h"
#include "internal/PlugAccess.h"

using namespace mayahost::detail;

namespace {

// The type test makes the downcast valid. The result shares ownership, so the data outlives the
// handle it came from for as long as the pointer is held.
std::shared_ptr<DataObject> dataOf(const MObject& o) {
  if (!o.data() || !o.data()->hasFn(MFn::kData)) return nullptr;
  return std::static_pointer_cast<DataObject>(o.data());
}

MObject newData(MFn::Type kind) {
  auto d = std::make_shared<DataObject>();
  d->kind = kind;
  return MObject(d);
}

// The sixteen numbers are laid out row by row: index 7 goes to row 1, column 3. A list of any
// other length gives a default matrix instead of a partly filled one.
MMatrix toMatrix(const std::vector<double>& v) {
  MMatrix m;
  if (v.size() == 16)
    for (int i = 0; i < 16; ++i) m.matrix[i / 4][i % 4] = v[static_cast<size_t>(i)];
  return m;
}

// The exact reverse of toMatrix(); both must keep the same row-by-row order or stored matrices
// would come back transposed.
std::vector<double> fromMatrix(const MMatrix& m) {
  std::vector<double> v(16);
  for (int i = 0; i < 16; ++i) v[static_cast<size_t>(i)] = m.matrix[i / 4][i % 4];
  return v;
}

}  // namespace

// ---- MFnBase ---------------------------------------------------------------------

MFnBase::~MFnBase() = default;

// Asks whether an object of type t would suit this function set, so t is the more specific side of
// the test.
bool MFnBase::hasObj(MFn::Type t) const { return fnIsA(t, type()); }
bool MFnBase::hasObj(const MObject& object) const { return compatible(object); }

MObject MFnBase::object(MStatus* status) const {
  if (status) *status = obj_.isNull() ? MS::kFailure : MS::kSuccess;
  return obj_;
}

// The default rule is the set's own type; the sets below replace it with a fixed type of their
// own.
bool MFnBase::compatible(const MObject& object) const { return object.hasFn(type()); }

// A refused object also detaches the old one, so later calls fail instead of quietly acting on the
// former object.
MStatus MFnBase::setObject(const MObject& object) {
  if (!compatible(object)) {
    obj_ = MObject();
    return MS::kInvalidParameter;
  }
  obj_ = object;
  return MS::kSuccess;
}

// ---- MFnNumericData ----------------------------------------------------------------

MFnNumericData::MFnNumericData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnNumericData::compatible(const MObject& object) const { return object.hasFn(MFn::kNumericData); }

MObject MFnNumericData::create(Type dataType, MStatus* status) {
  MObject o = newData(MFn::kNumericData);
  auto d = dataOf(o);
  d->numericType = dataType;
  // The list gets its full length at once, filled with zeros, so a type with three numbers can be
  // read as (0, 0, 0) before any setData().
  d->nums.assign(static_cast<size_t>(numericCount(dataType)), 0.0);
  obj_ = o;
  if (status) *status = MS::kSuccess;
  return o;
}

MFnNumericData::Type MFnNumericData::numericType(MStatus* status) const {
  auto d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? static_cast<Type>(d->numericType) : kInvalid;
}

namespace {

// Needs at least n stored numbers and ignores any beyond that. On failure the output is left
// untouched. Converting to int drops the fraction, so 2.9 reads as 2.
template <class T>
MStatus getN(const MObject& o, T* out, size_t n) {
  auto d = dataOf(o);
  if (!d || d->nums.size() < n) return MS::kInvalidParameter;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<T>(d->nums[i]);
  return MS::kSuccess;
}

// Replaces the whole list, so its new length is n whatever it was before; numericType is not
// changed.
template <class T>
MStatus setN(const MObject& o, const T* in, size_t n) {
  auto d = dataOf(o);
  if (!d) return MS::kInvalidParameter;
  d->nums.assign(in, in + n);
  return MS::kSuccess;
}

}  // namespace

// The local array starts at zero, so when getN() fails the outputs become 0 rather than undefined.
// Asking for three numbers when two are stored gives zeros and kInvalidParameter, not the first
// two.
MStatus MFnNumericData::getData(float& a, float& b) const { float v[2] = {}; MStatus s = getN(obj_, v, 2); a = v[0]; b = v[1]; return s; }
MStatus MFnNumericData::getData(float& a, float& b, float& c) const { float v[3] = {}; MStatus s = getN(obj_, v, 3); a = v[0]; b = v[1]; c = v[2]; return s; }
MStatus MFnNumericData::getData(double& a, double& b) const { double v[2] = {}; MStatus s = getN(obj_, v, 2); a = v[0]; b = v[1]; return s; }
MStatus MFnNumericData::getData(double& a, double& b, double& c) const { double v[3] = {}; MStatus s = getN(obj_, v, 3); a = v[0]; b = v[1]; c = v[2]; return s; }
MStatus MFnNumericData::getData(int& a, int& b) const { int v[2] = {}; MStatus s = getN(obj_, v, 2); a = v[0]; b = v[1]; return s; }
MStatus MFnNumericData::getData(int& a, int& b, int& c) const { int v[3] = {}; MStatus s = getN(obj_, v, 3); a = v[0]; b = v[1]; c = v[2]; return s; }
MStatus MFnNumericData::setData(float a, float b) { float v[] = {a, b}; return setN(obj_, v, 2); }
MStatus MFnNumericData::setData(float a, float b, float c) { float v[] = {a, b, c}; return setN(obj_, v, 3); }
MStatus MFnNumericData::setData(double a, double b) { double v[] = {a, b}; return setN(obj_, v, 2); }
MStatus MFnNumericData::setData(double a, double b, double c) { double v[] = {a, b, c}; return setN(obj_, v, 3); }
MStatus MFnNumericData::setData(int a, int b) { int v[] = {a, b}; return setN(obj_, v, 2); }
MStatus MFnNumericData::setData(int a, int b, int c) { int v[] = {a, b, c}; return setN(obj_, v, 3); }

// ---- MFnStringData -------------------------------------------------------------------

MFnStringData::MFnStringData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnStringData::compatible(const MObject& object) const { return object.hasFn(MFn::kStringData); }

MObject MFnStringData::create(const MString& text, MStatus* status) {
  obj_ = newData(MFn::kStringData);
  // No null check is needed, as the object was just made with a data type that dataOf() accepts.
  dataOf(obj_)->str = text.str();
  if (status) *status = MS::kSuccess;
  return obj_;
}

MObject MFnStringData::create(MStatus* status) { return create(MString(), status); }

MString MFnStringData::string(MStatus* status) const {
  auto d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? MString(d->str) : MString();
}

// Changes the shared data object in place, so every handle to it sees the new text.
MStatus MFnStringData::set(const MString& text) {
  auto d = dataOf(obj_);
  if (!d) return MS::kInvalidParameter;
  d->str = text.str();
  return MS::kSuccess;
}

// ---- MFnStringArrayData ----------------------------------------------------------------

MFnStringArrayData::MFnStringArrayData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnStringArrayData::compatible(const MObject& object) const { return object.hasFn(MFn::kStringArrayData); }

MObject MFnStringArrayData::create(const MStringArray& values, MStatus* status) {
  // Must be attached before set(), which writes to whatever obj_ refers to.
  obj_ = newData(MFn::kStringArrayData);
  set(values);
  if (status) *status = MS::kSuccess;
  return obj_;
}

MObject MFnStringArrayData::create(MStatus* status) { return create(MStringArray(), status); }

// Goes through copyTo(), which clears its output first, so a failure gives an empty array.
MStringArray MFnStringArrayData::array(MStatus* status) const {
  MStringArray out;
  MStatus s = copyTo(out);
  if (status) *status = s;
  return out;
}

unsigned int MFnStringArrayData::length(MStatus* status) const {
  auto d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? static_cast<unsigned int>(d->strs.size()) : 0;
}

// Replaces the old strings rather than adding to them; an empty input leaves an empty array.
MStatus MFnStringArrayData::set(const MStringArray& values) {
  auto d = dataOf(obj_);
  if (!d) return MS::kInvalidParameter;
  d->strs.clear();
  for (const auto& v : values) d->strs.push_back(v.str());
  return MS::kSuccess;
}

MStatus MFnStringArrayData::copyTo(MStringArray& values) const {
  values.clear();
  auto d = dataOf(obj_);
  if (!d) return MS::kInvalidParameter;
  for (const auto& v : d->strs) values.append(MString(v));
  return MS::kSuccess;
}

// ---- MFnMatrixData ------------------------------------------------------------------------

MFnMatrixData::MFnMatrixData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnMatrixData::compatible(const MObject& object) const { return object.hasFn(MFn::kMatrixData); }

MObject MFnMatrixData::create(const MMatrix& matrix, MStatus* status) {
  obj_ = newData(MFn::kMatrixData);
  dataOf(obj_)->nums = fromMatrix(matrix);
  if (status) *status = MS::kSuccess;
  return obj_;
}

MObject MFnMatrixData::create(MStatus* status) { return create(MMatrix(), status); }

MMatrix MFnMatrixData::matrix(MStatus* status) const {
  // The numbers are converted on each call, so the result is a copy and editing it does not alter
  // the data; use set() for that.
  auto d = dataOf(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? toMatrix(d->nums) : MMatrix();
}

MStatus MFnMatrixData::set(const MMatrix& matrix) {
  auto d = dataOf(obj_);
  if (!d) return MS::kInvalidParameter;
  d->nums = fromMatrix(matrix);
  return MS::kSuccess;
}

// ---- Plug values as data objects --------------------------------------------------------

namespace mayahost {
namespace detail {

// Wraps a plug's value for callers that want an object. A null handle means there is no such form:
// no attribute, a single number, or a kind not handled here.
MObject dataObjectFor(const AttributeData* a, const Datum& d) {
  if (!a) return MObject();
  if (a->kind == AttrKind::Matrix) {
    MObject o = newData(MFn::kMatrixData);
    // A value without exactly sixteen numbers, such as one not set yet, becomes a default matrix,
    // so the data object always holds a full one.
    dataOf(o)->nums = d.nums.size() == 16 ? d.nums : fromMatrix(MMatrix());
    return o;
  }
  // Applies to numeric attributes with parts, such as three numbers together. A leaf falls through
  // to the null handle below.
  if (a->kind == AttrKind::Numeric && !a->isLeaf()) {
    MObject o = newData(MFn::kNumericData);
    dataOf(o)->numericType = a->numericType;
    dataOf(o)->nums = d.nums;
    return o;
  }
  if (a->kind != AttrKind::Typed) return MObject();
  // An object stored whole wins over the separate fields and is handed back as it is, shared and
  // not copied.
  if (!d.obj.isNull()) return d.obj;
  MObject o;
  switch (a->dataType) {
    case MFnData::kString:
      o = newData(MFn::kStringData);
      dataOf(o)->str = d.str;
      return o;
    case MFnData::kStringArray:
      o = newData(MFn::kStringArrayData);
      dataOf(o)->strs = d.strs;
      return o;
    case MFnData::kMatrix:
      o = newData(MFn::kMatrixData);
      dataOf(o)->nums = d.nums.size() == 16 ? d.nums : fromMatrix(MMatrix());
      return o;
    // The array cases choose only the object's type and break out; the numbers are copied in one
    // place after the switch.
    case MFnData::kIntArray: o = newData(MFn::kIntArrayData); break;
    case MFnData::kDoubleArray: o = newData(MFn::kDoubleArrayData); break;
    case MFnData::kFloatArray: o = newData(MFn::kFloatArrayData); break;
    case MFnData::kPointArray: o = newData(MFn::kPointArrayData); break;
    case MFnData::kVectorArray: o = newData(MFn::kVectorArrayData); break;
    default: return MObject();  // geometry: only what was set
  }
  // Reached only from the array cases, since the others have returned by now.
  dataOf(o)->nums = d.nums;
  return o;
}

// The reverse of dataObjectFor(). It fills only the field that fits the attribute and leaves the
// others alone; where it returns false, d is unchanged.
bool datumFromObject(const AttributeData* a, const MObject& obj, Datum& d) {
  auto data = dataOf(obj);
  if (!a || !data) return false;
  if (a->kind == AttrKind::Matrix) {
    if (data->kind != MFn::kMatrixData) return false;
    d.nums = data->nums;
    return true;
  }
  if (a->kind == AttrKind::Numeric && !a->isLeaf()) {
    // The data's type has to match the attribute before its numbers are taken, so a matrix is not
    // accepted for a group of numbers.
    if (data->kind != MFn::kNumericData) return false;
    d.nums = data->nums;
    return true;
  }
  if (a->kind != AttrKind::Typed) return false;
  switch (a->dataType) {
    case MFnData::kString:
      if (data->kind != MFn::kStringData) return false;
      // The text is copied, so later edits to the data object do not reach the stored value.
      d.str = data->str;
      return true;
    case MFnData::kStringArray:
      if (data->kind != MFn::kStringArrayData) return false;
      d.strs = data->strs;
      return true;
    case MFnData::kMatrix:
      if (data->kind != MFn::kMatrixData) return false;
      d.nums = data->nums;
      return true;
    case MFnData::kIntArray:
    case MFnData::kDoubleArray:
    case MFnData::kFloatArray:
    case MFnData::kPointArray:
    case MFnData::kVectorArray: d.nums = data->nums; return true;
    default:
      // Geometry and other data are kept as the object itself.
      d.obj = obj;
      return true;
  }
}

}  // namespace detail
}  // namespace mayahost
