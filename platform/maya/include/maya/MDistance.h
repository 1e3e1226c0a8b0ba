#pragma once
// A distance with its unit. The internal unit is the centimetre, what
// plugs and function sets read and write; the UI unit is the scene's linear
// unit ("currentUnit -l": centimetres in a new scene).

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MDistance {
 public:
  enum Unit { kInvalid, kInches, kFeet, kYards, kMiles, kMillimeters, kCentimeters, kKilometers, kMeters, kLast };

  MDistance() = default;
  MDistance(double value, Unit unit = kCentimeters) : value_(value), unit_(unit) {}

  double value() const { return value_; }
  Unit unit() const { return unit_; }
  MStatus setValue(double value) {
    value_ = value;
    return MS::kSuccess;
  }
  MStatus setUnit(Unit unit);
  // The distance in another unit (0 for kInvalid or kLast).
  double as(Unit unit, MStatus* status = nullptr) const;
  double asUnits(Unit unit, MStatus* status = nullptr) const { return as(unit, status); }
  double asInches() const { return as(kInches); }
  double asFeet() const { return as(kFeet); }
  double asYards() const { return as(kYards); }
  double asMiles() const { return as(kMiles); }
  double asMillimeters() const { return as(kMillimeters); }
  double asCentimeters() const { return as(kCentimeters); }
  double asKilometers() const { return as(kKilometers); }
  double asMeters() const { return as(kMeters); }

  static Unit internalUnit() { return kCentimeters; }
  // The scene's linear unit, and setting it (as "currentUnit -l" does).
  static Unit uiUnit();
  static MStatus setUIUnit(Unit unit);
  // A value in the UI unit as centimetres, and back.
  static double internalToUI(double internalValue);
  static double uiToInternal(double uiValue);

 private:
  double value_ = 0;
  Unit unit_ = kCentimeters;
};
