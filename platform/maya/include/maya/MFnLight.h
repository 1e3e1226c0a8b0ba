#pragma once
// Function set of lights: colour and intensity, which every light has, and
// its shadow settings. The kinds have function sets of their own below it:
// MFnAmbientLight; MFnNonAmbientLight (decay) with MFnNonExtendedLight and
// its point, directional, spot and area lights.

#include <maya/MColor.h>
#include <maya/MFnDagNode.h>

class OPENMAYA_EXPORT MFnLight : public MFnDagNode {
 public:
  MFnLight() = default;
  MFnLight(const MObject& object, MStatus* status = nullptr);
  MFnLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kLight; }

  MColor color(MStatus* status = nullptr) const;
  MStatus setColor(const MColor& color);
  float intensity(MStatus* status = nullptr) const;
  MStatus setIntensity(float intensity);
  bool useRayTraceShadows(MStatus* status = nullptr) const;
  MStatus setUseRayTraceShadows(bool on);
  MColor shadowColor(MStatus* status = nullptr) const;
  MStatus setShadowColor(const MColor& color);

 protected:
  bool compatible(const MObject& object) const override;
  // A light of the function set's kind below a new transform (or the
  // given parent); the set works on the shape, which is returned.
  MObject createLight(const char* typeName, const MObject& parent, MStatus* status);
  // A number of the light by attribute name, and setting it.
  double number(const char* attribute, MStatus* status) const;
  MStatus setNumber(const char* attribute, double value);
};
