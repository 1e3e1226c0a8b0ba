/*
 * Lets plug-in code create message attributes or examine existing ones; create takes just two
 * names, as there is no data type or default to give.
 */
#pragma once
// Message attributes: no value, only connections.

#include <maya/MFnAttribute.h>

class OPENMAYA_EXPORT MFnMessageAttribute : public MFnAttribute {
 public:
  MFnMessageAttribute() = default;
  MFnMessageAttribute(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kMessageAttribute; }

  MObject create(const MString& fullName, const MString& briefName, MStatus* status = nullptr);

 protected:
  bool compatible(const MObject& object) const override;
};
