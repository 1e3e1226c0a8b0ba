/*
 * Works on an area light given as an object or a DAG path, or on one made by create; compatible
 * narrows which objects the set accepts.
 */
#pragma once
// Function set of area lights.

#include <maya/MFnNonExtendedLight.h>

class OPENMAYA_EXPORT MFnAreaLight : public MFnNonExtendedLight {
 public:
  MFnAreaLight() = default;
  MFnAreaLight(const MObject& object, MStatus* status = nullptr);
  MFnAreaLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kAreaLight; }

  MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

 protected:
  bool compatible(const MObject& object) const override;
};
