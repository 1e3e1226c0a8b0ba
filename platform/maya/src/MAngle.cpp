/*
 * Converts angles between units by way of radians and keeps the UI unit as a name in the host's
 * shared state. A conversion multiplies by the radians in the source unit and divides by those in
 * the target, and the UI helpers look up the current unit on each call.
 */
#include <maya/MAngle.h>

#include "internal/Access.h"
#include "internal/Units.h"

using namespace mayahost::detail;

namespace {

// Indexed by MAngle::Unit, so the order must match the enum; slot 0 stands for kInvalid.
const char* const kNames[] = {nullptr, "radian", "degree", "angMinute", "angSecond"};

// Radians in one of the unit; 0 for none.
double radiansIn(MAngle::Unit unit) {
  return unit > MAngle::kInvalid && unit < MAngle::kLast ? radiansPerAngleUnit(kNames[unit]) : 0.0;
}

}  // namespace

MStatus MAngle::setUnit(Unit unit) {
  if (unit <= kInvalid || unit >= kLast) return MS::kInvalidParameter;
  unit_ = unit;
  return MS::kSuccess;
}

double MAngle::as(Unit unit, MStatus* status) const {
  const double from = radiansIn(unit_), to = radiansIn(unit);
  const bool ok = from > 0 && to > 0;
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  // 180 degrees to radians is 180 * 0.0174533 / 1, about 3.14159. An invalid unit on either side
  // gives 0.
  return ok ? value_ * from / to : 0.0;
}

MAngle::Unit MAngle::uiUnit() {
  for (int u = kRadians; u < kLast; ++u)
    if (host().angleUnit == kNames[u]) return static_cast<Unit>(u);
  return kDegrees;
}

MStatus MAngle::setUIUnit(Unit unit) {
  if (unit <= kInvalid || unit >= kLast) return MS::kInvalidParameter;
  host().angleUnit = kNames[unit];
  return MS::kSuccess;
}

double MAngle::internalToUI(double internalValue) { return MAngle(internalValue, kInternal).as(uiUnit()); }
double MAngle::uiToInternal(double uiValue) { return MAngle(uiValue, uiUnit()).as(kInternal); }
