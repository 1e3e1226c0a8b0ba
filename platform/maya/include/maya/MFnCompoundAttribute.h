/*
 * Groups attributes under one parent: create makes the compound, and addChild then takes attribute
 * objects that already exist.
 */
#pragma once
// Compound attributes: a group of child attributes.

#include <maya/MFnAttribute.h>

class OPENMAYA_EXPORT MFnCompoundAttribute : public MFnAttribute {
 public:
  MFnCompoundAttribute() = default;
  MFnCompoundAttribute(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kCompoundAttribute; }

  MObject create(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
  MStatus addChild(const MObject& child);
  MStatus removeChild(const MObject& child);
  unsigned int numChildren(MStatus* status = nullptr) const;
  // Indices start at 0 and end below numChildren(); pass a status to tell a failed lookup.
  MObject child(unsigned int index, MStatus* status = nullptr) const;

 protected:
  bool compatible(const MObject& object) const override;
};
