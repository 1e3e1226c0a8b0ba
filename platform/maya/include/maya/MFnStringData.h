/*
 * Wraps a single string as a data object, so that it can serve as a typed attribute's value or
 * default.
 */
#pragma once
// String data objects (typed attributes of kind MFnData::kString).

#include <maya/MFnData.h>
#include <maya/MString.h>

class OPENMAYA_EXPORT MFnStringData : public MFnData {
 public:
  MFnStringData() = default;
  MFnStringData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kStringData; }

  MObject create(const MString& text, MStatus* status = nullptr);
  // create(nullptr) lands here, not in the text overload, since no conversion to MString is
  // needed.
  MObject create(MStatus* status = nullptr);
  MString string(MStatus* status = nullptr) const;
  MStatus set(const MString& text);

 protected:
  bool compatible(const MObject& object) const override;
};
