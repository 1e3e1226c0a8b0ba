#pragma once
// Function set of the point, directional, spot and area lights.

#include <maya/MFnNonAmbientLight.h>

class OPENMAYA_EXPORT MFnNonExtendedLight : public MFnNonAmbientLight {
 public:
  MFnNonExtendedLight() = default;
  MFnNonExtendedLight(const MObject& object, MStatus* status = nullptr);
  MFnNonExtendedLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kNonExtendedLight; }

 protected:
  bool compatible(const MObject& object) const override;
};
