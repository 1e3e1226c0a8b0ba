/*
 * Creates attributes whose value is a data object, with the MFnData::Type given to create deciding
 * which kind.
 */
#pragma once
// Typed attributes: strings, string arrays, matrices, geometry ... as data.

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>

class OPENMAYA_EXPORT MFnTypedAttribute : public MFnAttribute {
 public:
  MFnTypedAttribute() = default;
  MFnTypedAttribute(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kTypedAttribute; }

  MObject create(const MString& fullName, const MString& briefName, MFnData::Type type,
                 const MObject& defaultData = MObject::kNullObj, MStatus* status = nullptr);
  // Lets the status follow the type directly when no default data is wanted. It has no default
  // argument here, since a three-argument call would then match both overloads.
  MObject create(const MString& fullName, const MString& briefName, MFnData::Type type, MStatus* status);
  MFnData::Type attrType(MStatus* status = nullptr) const;
  MStatus setDefault(const MObject& defaultData);
  MStatus getDefault(MObject& defaultData);

 protected:
  bool compatible(const MObject& object) const override;
};
