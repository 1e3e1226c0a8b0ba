/*
 * Builds and reads a list of component objects: create makes the data, add and clear change it,
 * and length with operator[] walks it.
 */
#pragma once
// A list of components (what a set holds of one object).

#include <maya/MFnData.h>

class OPENMAYA_EXPORT MFnComponentListData : public MFnData {
 public:
  MFnComponentListData() = default;
  MFnComponentListData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kComponentListData; }

  MObject create(MStatus* status = nullptr);
  unsigned int length(MStatus* status = nullptr) const;
  // Has no status argument, so check the index against length() first.
  MObject operator[](unsigned int index) const;
  MStatus add(MObject& component);
  bool has(const MObject& component, MStatus* status = nullptr) const;
  MStatus clear();

 protected:
  bool compatible(const MObject& object) const override;
};
