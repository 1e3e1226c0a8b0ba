/*
 * Defines an attribute whose value is a short and whose fields give names to some of those values.
 * Call create first, then addField for each name, since create takes no fields.
 */
#pragma once
// Enum attributes: a short with named fields.

#include <maya/MFnAttribute.h>

class OPENMAYA_EXPORT MFnEnumAttribute : public MFnAttribute {
 public:
  MFnEnumAttribute() = default;
  MFnEnumAttribute(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kEnumAttribute; }

  MObject create(const MString& fullName, const MString& briefName, short defaultValue = 0,
                 MStatus* status = nullptr);
  MStatus addField(const MString& fieldName, short index);
  MString fieldName(short index, MStatus* status = nullptr) const;
  // The inverse of fieldName; use status to detect an unknown name, as any short could be an
  // index.
  short fieldIndex(const MString& fieldName, MStatus* status = nullptr) const;
  MStatus getMin(short& v) const;
  MStatus getMax(short& v) const;
  MStatus setDefault(short index);
  MStatus setDefault(const MString& fieldName);
  MStatus getDefault(short& index) const;
  // Gives the default as text, where getDefault gives its index.
  MString defaultValue(MStatus* status = nullptr) const;

 protected:
  bool compatible(const MObject& object) const override;
};
