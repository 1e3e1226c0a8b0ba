/*
 * Converts lengths between units by way of centimetres and keeps the UI unit as a name in the
 * host's shared state. A conversion multiplies by the centimetres in the source unit and divides
 * by those in the target. The UI helpers read the current unit on each call, so a change of unit
 * affects the next conversion.
 */
#include <maya/MDistance.h>

#include "internal/Access.h"
#include "internal/Units.h"

using namespace mayahost::detail;

namespace {

// Indexed by MDistance::Unit, so the order must match the enum; slot 0 stands for kInvalid.
const char* const kNames[] = {nullptr,      "inch",       "foot",      "yard", "mile",
                              "millimeter", "centimeter", "kilometer", "meter"};

// Centimetres in one of the unit; 0 for none.
double centimetersIn(MDistance::Unit unit) {
  return unit > MDistance::kInvalid && unit < MDistance::kLast ? centimetersPerLinearUnit(kNames[unit]) : 0.0;
}

}  // namespace

MStatus MDistance::setUnit(Unit unit) {
  if (unit <= kInvalid || unit >= kLast) return MS::kInvalidParameter;
  unit_ = unit;
  return MS::kSuccess;
}

double MDistance::as(Unit unit, MStatus* status) const {
  const double from = centimetersIn(unit_), to = centimetersIn(unit);
  const bool ok = from > 0 && to > 0;
  if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
  // 2 feet to inches is 2 * 30.48 / 2.54 = 24. An invalid unit on either side gives 0.
  return ok ? value_ * from / to : 0.0;
}

MDistance::Unit MDistance::uiUnit() {
  for (int u = kInches; u < kLast; ++u)
    if (host().linearUnit == kNames[u]) return static_cast<Unit>(u);
  // A host unit name that isn't in the table is treated as centimetres.
  return kCentimeters;
}

MStatus MDistance::setUIUnit(Unit unit) {
  if (unit <= kInvalid || unit >= kLast) return MS::kInvalidParameter;
  host().linearUnit = kNames[unit];
  return MS::kSuccess;
}

double MDistance::internalToUI(double internalValue) { return MDistance(internalValue).as(uiUnit()); }
double MDistance::uiToInternal(double uiValue) { return MDistance(uiValue, uiUnit()).as(kCentimeters); }
