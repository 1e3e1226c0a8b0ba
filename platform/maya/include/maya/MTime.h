#pragma once
// A time value with its unit (frames at a frame rate, or seconds).

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MTime {
 public:
  enum Unit {
    kInvalid,
    kHours,
    kMinutes,
    kSeconds,
    kMilliseconds,
    kGames,     // 15 fps
    kFilm,      // 24 fps
    kPALFrame,  // 25 fps
    kNTSCFrame, // 30 fps
    kShowScan,  // 48 fps
    kPALField,  // 50 fps
    kNTSCField, // 60 fps
    kLast
  };

  MTime() : unit_(uiUnit()) {}
  MTime(double value, Unit unit = uiUnit()) : value_(value), unit_(unit) {}

  double value() const { return value_; }
  Unit unit() const { return unit_; }
  MStatus setValue(double value) {
    value_ = value;
    return MS::kSuccess;
  }
  MStatus setUnit(Unit unit);
  // The value in another unit.
  double as(Unit unit) const;
  double asUnits(Unit unit) const { return as(unit); }

  bool operator==(const MTime& o) const;
  bool operator!=(const MTime& o) const { return !(*this == o); }
  bool operator<(const MTime& o) const;
  MTime operator+(const MTime& o) const;
  MTime operator-(const MTime& o) const;

  // The scene's time unit: what "currentUnit -t" sets (film, 24 frames a
  // second, in a new scene).
  static Unit uiUnit();
  static MStatus setUIUnit(Unit unit);

 private:
  double value_ = 0;
  Unit unit_ = kFilm;
};
