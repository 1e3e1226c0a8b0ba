#pragma once
// Function set of spot lights: the cone's full angle and the penumbra
// beyond its edge, in radians, and the fall-off towards the edge.

#include <maya/MFnNonExtendedLight.h>

class OPENMAYA_EXPORT MFnSpotLight : public MFnNonExtendedLight {
 public:
  MFnSpotLight() = default;
  MFnSpotLight(const MObject& object, MStatus* status = nullptr);
  MFnSpotLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kSpotLight; }

  MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);
  double coneAngle(MStatus* status = nullptr) const;
  MStatus setConeAngle(double radians);
  double penumbraAngle(MStatus* status = nullptr) const;
  MStatus setPenumbraAngle(double radians);
  double dropOff(MStatus* status = nullptr) const;
  MStatus setDropOff(double dropOff);

 protected:
  bool compatible(const MObject& object) const override;
};
