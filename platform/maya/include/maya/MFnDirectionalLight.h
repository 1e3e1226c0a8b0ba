/*
 * Works on a directional light given as an object or a DAG path, or on one made by create; decay
 * and extended light settings come from the base classes.
 */
#pragma once
// Function set of directional lights.

#include <maya/MFnNonExtendedLight.h>

class OPENMAYA_EXPORT MFnDirectionalLight : public MFnNonExtendedLight {
 public:
  MFnDirectionalLight() = default;
  MFnDirectionalLight(const MObject& object, MStatus* status = nullptr);
  MFnDirectionalLight(const MDagPath& path, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kDirectionalLight; }

  MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

 protected:
  bool compatible(const MObject& object) const override;
};
