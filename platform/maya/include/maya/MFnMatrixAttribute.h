/*
 * Makes matrix attributes in single or double precision and reads or sets their default in either
 * matrix type.
 */
#pragma once
// Matrix attributes.

#include <maya/MFloatMatrix.h>
#include <maya/MFnAttribute.h>
#include <maya/MMatrix.h>

class OPENMAYA_EXPORT MFnMatrixAttribute : public MFnAttribute {
 public:
  // kFloat is 0, but create defaults to kDouble, so single precision must be asked for.
  enum Type { kFloat, kDouble };

  MFnMatrixAttribute() = default;
  MFnMatrixAttribute(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kMatrixAttribute; }

  MObject create(const MString& fullName, const MString& briefName, Type matrixType = kDouble,
                 MStatus* status = nullptr);
  MStatus setDefault(const MMatrix& m);
  MStatus setDefault(const MFloatMatrix& m);
  // Both getDefault forms are non-const, so they cannot be called on a const function set.
  MStatus getDefault(MMatrix& m);
  MStatus getDefault(MFloatMatrix& m);

 protected:
  bool compatible(const MObject& object) const override;
};
