// The scene's units and the conversion of angles at the MEL and file
// boundary (see internal/Units.h).
#include "internal/Units.h"

#include <maya/MFn.h>

namespace mayahost {
namespace detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One unit's long name and the number of base units in it: radians for the angle table,
// centimeters for the linear one.
struct UnitFactor {
  const char* longName;
  double factor;
};

// A degree is 60 minutes and 3600 seconds, hence 180 * 60 = 10800 and 180 * 3600 = 648000 as the
// divisors of pi.
const UnitFactor kAngleFactors[] = {
    {"degree", kPi / 180.0}, {"radian", 1.0}, {"angMinute", kPi / 10800.0}, {"angSecond", kPi / 648000.0}};
const UnitFactor kLinearFactors[] = {{"millimeter", 0.1}, {"centimeter", 1.0}, {"meter", 100.0},
                                     {"kilometer", 100000.0}, {"inch", 2.54},  {"foot", 30.48},
                                     {"yard", 91.44},        {"mile", 160934.4}};

// Matches the whole name exactly, case included. An unknown name gives 0, which no table entry
// uses, so callers can test for it before dividing.
template <size_t N>
double factorOf(const UnitFactor (&table)[N], const std::string& name) {
  for (const auto& u : table)
    if (name == u.longName) return u.factor;
  return 0.0;
}

// The scene's angle unit in radians; a degree when the setting names none.
double uiAngle(const Host& h) {
  // The 0 of an unknown name must not get through: angleToUi divides by this result.
  const double f = radiansPerAngleUnit(h.angleUnit);
  return f > 0 ? f : kPi / 180.0;
}

}  // namespace

double radiansPerAngleUnit(const std::string& longName) { return factorOf(kAngleFactors, longName); }
double centimetersPerLinearUnit(const std::string& longName) { return factorOf(kLinearFactors, longName); }

bool isAngleAttribute(const NodePtr& node, const AttributeData* attribute) {
  if (!attribute) return false;
  if (attribute->unit == AttrUnit::Angle) return true;
  // Angular animation curves are recognized by node type, because their keys and output hold
  // angles even when the attribute itself carries no angle unit.
  if (!node || !(node->hasFn(MFn::kAnimCurveTimeToAngular) || node->hasFn(MFn::kAnimCurveUnitlessToAngular)))
    return false;
  return attribute->name == "keyValue" || attribute->name == "output";
}

bool isAnglePlug(const PlugRef& plug) { return isAngleAttribute(plug.node, plug.attr); }

// With degrees as the scene unit, 180 becomes 180 * pi / 180 = pi; angleToUi is the inverse.
double angleFromUi(const Host& h, double value) { return value * uiAngle(h); }
double angleToUi(const Host& h, double radians) { return radians / uiAngle(h); }

double plugValueFromUi(const Host& h, const PlugRef& plug, double value) {
  return isAnglePlug(plug) ? angleFromUi(h, value) : value;
}

double plugValueToUi(const Host& h, const PlugRef& plug, double value) {
  return isAnglePlug(plug) ? angleToUi(h, value) : value;
}

}  // namespace detail
}  // namespace mayahost
