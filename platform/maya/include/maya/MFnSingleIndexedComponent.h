/*
 * Builds and reads a component as a list of integers: create fixes what kind of thing the integers
 * name, then elements are added and read back.
 */
#pragma once
// Components named by one index each (mesh faces, vertices).

#include <maya/MFnBase.h>
#include <maya/MIntArray.h>

class OPENMAYA_EXPORT MFnSingleIndexedComponent : public MFnBase {
 public:
  MFnSingleIndexedComponent() = default;
  MFnSingleIndexedComponent(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kSingleIndexedComponent; }

  MObject create(MFn::Type componentType, MStatus* status = nullptr);
  MStatus addElement(int element);
  MStatus addElements(MIntArray& elements);
  MStatus getElements(MIntArray& elements) const;
  // index is a position in the component, not a face or vertex number: with faces 4 and 9 held,
  // element(1) gives 9.
  int element(int index, MStatus* status = nullptr) const;
  int elementCount(MStatus* status = nullptr) const;
  bool isEmpty(MStatus* status = nullptr) const { return elementCount(status) == 0; }
  MFn::Type componentType(MStatus* status = nullptr) const;

 protected:
  bool compatible(const MObject& object) const override;
};
