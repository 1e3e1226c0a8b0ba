/*
 * Adds creation under an optional parent to the light function sets; everything else, such as
 * setDecayRate from MFnNonAmbientLight, is inherited and works on a point light unchanged.
 */
#pragma once
// Function set of point lights.

#include <maya/MFnNonExtendedLight.h>

class OPENMAYA_EXPORT MFnPointLight : public MFnNonExtendedLight {
 public:
  MFnPointLight() = default;
  MFnPointLight(const MObject& object, MStatus* status = nullptr);
  MFnPointLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kPointLight; }

  MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

 protected:
  bool compatible(const MObject& object) const override;
};
