#pragma once
// An angle with its unit. The internal unit is the radian, what plugs and
// function sets read and write; the UI unit is the scene's angle unit
// ("currentUnit -a": degrees in a new scene), what MEL and scene files speak.

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MAngle {
 public:
  enum Unit { kInvalid, kRadians, kDegrees, kAngMinutes, kAngSeconds, kLast };

  MAngle() = default;
  MAngle(double value, Unit unit = kInternal) : value_(value), unit_(unit) {}

  double value() const { return value_; }
  Unit unit() const { return unit_; }
  MStatus setValue(double value) {
    value_ = value;
    return MS::kSuccess;
  }
  MStatus setUnit(Unit unit);
  // The angle in another unit (0 for kInvalid or kLast).
  double as(Unit unit, MStatus* status = nullptr) const;
  double asUnits(Unit unit, MStatus* status = nullptr) const { return as(unit, status); }
  double asRadians() const { return as(kRadians); }
  double asDegrees() const { return as(kDegrees); }
  double asAngMinutes() const { return as(kAngMinutes); }
  double asAngSeconds() const { return as(kAngSeconds); }

  static const Unit kInternal = kRadians;
  static Unit internalUnit() { return kInternal; }
  // The scene's angle unit, and setting it (as "currentUnit -a" does).
  static Unit uiUnit();
  static MStatus setUIUnit(Unit unit);
  static double internalToUI(double internalValue);
  static double uiToInternal(double uiValue);

 private:
  double value_ = 0;
  Unit unit_ = kInternal;
};
