// MFnSingleIndexedComponent and MFnComponentListData.
#include <maya/MFnComponentListData.h>

#include <algorithm>

#include <maya/MFnSingleIndexedComponent.h>

#include "internal/ObjectData.h"

using namespace mayahost::detail;

namespace {

// The type test must come before the static_cast, as a handle's data need not be a DataObject. The
// pointer is borrowed from the handle, so use it within the call and do not keep it.
DataObject* D(const MObject& o) {
  if (!o.data() || !(o.hasFn(MFn::kComponent) || o.hasFn(MFn::kData))) return nullptr;
  return static_cast<DataObject*>(o.data().get());
}

}  // namespace

MFnSingleIndexedComponent::MFnSingleIndexedComponent(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnSingleIndexedComponent::compatible(const MObject& object) const {
  return object.hasFn(MFn::kSingleIndexedComponent);
}

// A type that is not a single-indexed component is refused before obj_ is touched, so the function
// set stays on its former object.
MObject MFnSingleIndexedComponent::create(MFn::Type componentType, MStatus* status) {
  if (!mayahost::detail::fnIsA(componentType, MFn::kSingleIndexedComponent)) {
    if (status) *status = MS::kInvalidParameter;
    return MObject();
  }
  auto d = std::make_shared<DataObject>();
  d->kind = componentType;
  // Mesh vertices get the prefix "vtx"; every other accepted component type gets "f".
  d->str = componentType == MFn::kMeshVertComponent ? "vtx" : "f";
  // The returned handle and obj_ share one DataObject, so elements added afterwards show up
  // through both.
  obj_ = MObject(d);
  if (status) *status = MS::kSuccess;
  return obj_;
}

// Elements are kept in the order they arrive, without sorting or merging: adding 3 twice stores
// two entries. Negative indices are refused.
MStatus MFnSingleIndexedComponent::addElement(int element) {
  DataObject* d = D(obj_);
  if (!d || element < 0) return MS::kInvalidParameter;
  d->ints.push_back(element);
  return MS::kSuccess;
}

// Stops at the first refused element and keeps those already added. For {4, -1, 7}, 4 is stored,
// -1 fails and 7 is not tried.
MStatus MFnSingleIndexedComponent::addElements(MIntArray& elements) {
  for (int e : elements) {
    MStatus s = addElement(e);
    if (!s) return s;
  }
  return MS::kSuccess;
}

// The output is cleared before the check, so a failed call leaves it empty rather than holding old
// values.
MStatus MFnSingleIndexedComponent::getElements(MIntArray& elements) const {
  elements.clear();
  DataObject* d = D(obj_);
  if (!d) return MS::kInvalidParameter;
  for (int e : d->ints) elements.append(e);
  return MS::kSuccess;
}

// The index is a position in the list, not an element number: with {8, 5}, index 1 gives 5. Since
// 0 is also a valid element, only the status tells a bad index from a real 0.
int MFnSingleIndexedComponent::element(int index, MStatus* status) const {
  DataObject* d = D(obj_);
  bool ok = d && index >= 0 && static_cast<size_t>(index) < d->ints.size();
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  return ok ? d->ints[static_cast<size_t>(index)] : 0;
}

int MFnSingleIndexedComponent::elementCount(MStatus* status) const {
  DataObject* d = D(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? static_cast<int>(d->ints.size()) : 0;
}

MFn::Type MFnSingleIndexedComponent::componentType(MStatus* status) const {
  if (status) *status = obj_.isNull() ? MS::kInvalidParameter : MS::kSuccess;
  return obj_.apiType();
}

MFnComponentListData::MFnComponentListData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}

bool MFnComponentListData::compatible(const MObject& object) const { return object.hasFn(MFn::kComponentListData); }

MObject MFnComponentListData::create(MStatus* status) {
  auto d = std::make_shared<DataObject>();
  d->kind = MFn::kComponentListData;
  obj_ = MObject(d);
  if (status) *status = MS::kSuccess;
  return obj_;
}

unsigned int MFnComponentListData::length(MStatus* status) const {
  DataObject* d = D(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d ? static_cast<unsigned int>(d->objects.size()) : 0;
}

// There is no status here, so a null handle stands for both a missing list and an index past the
// end.
MObject MFnComponentListData::operator[](unsigned int index) const {
  DataObject* d = D(obj_);
  if (!d || index >= d->objects.size()) return MObject();
  return d->objects[index];
}

// Stores the handle, not a copy of the elements, so later additions to the component are seen
// through the list. Duplicates are accepted.
MStatus MFnComponentListData::add(MObject& component) {
  DataObject* d = D(obj_);
  if (!d || !component.hasFn(MFn::kComponent)) return MS::kInvalidParameter;
  d->objects.push_back(component);
  return MS::kSuccess;
}

// A false result with kSuccess means the component is not in the list; with kInvalidParameter
// there was no list to search. The match uses MObject's own equality.
bool MFnComponentListData::has(const MObject& component, MStatus* status) const {
  DataObject* d = D(obj_);
  if (status) *status = d ? MS::kSuccess : MS::kInvalidParameter;
  return d && std::find(d->objects.begin(), d->objects.end(), component) != d->objects.end();
}

// Empties the list but stays attached to the data object, so add() can be called right after.
MStatus MFnComponentListData::clear() {
  DataObject* d = D(obj_);
  if (!d) return MS::kInvalidParameter;
  d->objects.clear();
  return MS::kSuccess;
}
