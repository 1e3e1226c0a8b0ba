#pragma once
// Function set of ambient lights: how much of their light is directional.

#include <maya/MFnLight.h>

class OPENMAYA_EXPORT MFnAmbientLight : public MFnLight {
 public:
  MFnAmbientLight() = default;
  MFnAmbientLight(const MObject& object, MStatus* status = nullptr);
  MFnAmbientLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kAmbientLight; }

  MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);
  float ambientShade(MStatus* status = nullptr) const;
  MStatus setAmbientShade(float shade);

 protected:
  bool compatible(const MObject& object) const override;
};
