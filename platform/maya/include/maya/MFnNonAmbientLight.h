#pragma once
// Function set of the lights that are not ambient: their decay with
// distance (0 none, 1 linear, 2 quadratic, 3 cubic).

#include <maya/MFnLight.h>

class OPENMAYA_EXPORT MFnNonAmbientLight : public MFnLight {
 public:
  MFnNonAmbientLight() = default;
  MFnNonAmbientLight(const MObject& object, MStatus* status = nullptr);
  MFnNonAmbientLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kNonAmbientLight; }

  short decayRate(MStatus* status = nullptr) const;
  MStatus setDecayRate(short rate);

 protected:
  bool compatible(const MObject& object) const override;
};
