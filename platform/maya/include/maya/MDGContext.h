#pragma once
// The context of a dependency-graph evaluation: the normal one (the current
// time) or a given time. A read in a timed context evaluates what depends on
// time (animation curves, and the matrices of transforms they drive) at that
// time.

#include <maya/MStatus.h>
#include <maya/MTime.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MDGContext {
 public:
  // The normal context.
  MDGContext() = default;
  // A context at the given time.
  explicit MDGContext(const MTime& when) : timed_(true), time_(when) {}

  bool isNormal(MStatus* status = nullptr) const {
    if (status) *status = MS::kSuccess;
    return !timed_;
  }
  // The context's time; the current time for the normal context.
  MTime getTime(MStatus* status = nullptr) const;
  MStatus getTime(MTime& time) const;

  static MDGContext fsNormal;

 private:
  bool timed_ = false;
  MTime time_;
};
