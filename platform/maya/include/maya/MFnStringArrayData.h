/*
 * Moves string arrays into and out of data objects, the form in which typed attributes carry them.
 */
#pragma once
// String array data objects (typed attributes of kind MFnData::kStringArray).

#include <maya/MFnData.h>
#include <maya/MStringArray.h>

class OPENMAYA_EXPORT MFnStringArrayData : public MFnData {
 public:
  MFnStringArrayData() = default;
  MFnStringArrayData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kStringArrayData; }

  MObject create(const MStringArray& values, MStatus* status = nullptr);
  MObject create(MStatus* status = nullptr);
  MStringArray array(MStatus* status = nullptr) const;
  unsigned int length(MStatus* status = nullptr) const;
  MStatus set(const MStringArray& values);
  // Gives the same strings as array, but through the parameter, leaving the return value free for
  // the status.
  MStatus copyTo(MStringArray& values) const;

 protected:
  bool compatible(const MObject& object) const override;
};
