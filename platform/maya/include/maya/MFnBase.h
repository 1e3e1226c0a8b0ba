#pragma once
// Base of the function sets: an object handle that the set operates on.

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MFnBase {
 public:
  MFnBase() = default;
  virtual ~MFnBase();
  virtual MFn::Type type() const { return MFn::kBase; }
  bool hasObj(MFn::Type type) const;
  bool hasObj(const MObject& object) const;
  MObject object(MStatus* status = nullptr) const;
  virtual MStatus setObject(const MObject& object);

 protected:
  // Whether this function set works on the object (a set of kind type()).
  virtual bool compatible(const MObject& object) const;
  MObject obj_;
};
