/*
 * Wraps one matrix as a data object: create makes it, with or without a starting matrix, and set
 * and matrix write and read it.
 */
#pragma once
// Matrix data objects (matrix attributes and typed kMatrix attributes).

#include <maya/MFnData.h>
#include <maya/MMatrix.h>

class OPENMAYA_EXPORT MFnMatrixData : public MFnData {
 public:
  MFnMatrixData() = default;
  MFnMatrixData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kMatrixData; }

  MObject create(const MMatrix& matrix, MStatus* status = nullptr);
  MObject create(MStatus* status = nullptr);
  MMatrix matrix(MStatus* status = nullptr) const;
  MStatus set(const MMatrix& matrix);
  // Answers false for any matrix and leaves status unwritten.
  bool isTransformation(MStatus* status = nullptr) const { return false; }

 protected:
  bool compatible(const MObject& object) const override;
};
