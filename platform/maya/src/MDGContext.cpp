/*
 * Gives a context's own time when it is timed, otherwise the animation control's current time.
 */
#include <maya/MDGContext.h>

#include <maya/MAnimControl.h>

MDGContext MDGContext::fsNormal;

MTime MDGContext::getTime(MStatus* status) const {
  if (status) *status = MS::kSuccess;
  return timed_ ? time_ : MAnimControl::currentTime();
}

MStatus MDGContext::getTime(MTime& time) const {
  time = getTime();
  return MS::kSuccess;
}
