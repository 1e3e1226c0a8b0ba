/*
 * Keeps a copy of a sky node's parameters and reports whether a change calls for an update.
 * refresh reads the node into locals, compares them with the members left by the previous call,
 * and then overwrites the members. The comparison depends on the sun mode, so that inputs the mode
 * does not use cause no report.
 */
#include "lights/SkyAttributes.h"

namespace {

// Equal only when both are numbers and equal.
bool differs(float a, float b) { return !(a == b); }

// Alpha counts too. Each channel goes through the float test, so a colour holding a NaN differs
// even from itself and is reported on every refresh.
bool differs(const MColor& a, const MColor& b) {
  return differs(a.r, b.r) || differs(a.g, b.g) || differs(a.b, b.b) || differs(a.a, b.a);
}

// Serves the integers and booleans; floats and colours match the overloads above exactly, and
// those win over a template.
template <typename T>
bool differs(const T& a, const T& b) {
  return a != b;
}

}  // namespace

SkyAttributes::SkyAttributes(const MObject& skyNode) : node(skyNode) {}

SkyAttributes::~SkyAttributes() = default;

bool SkyAttributes::refresh() {
  const MColor black(0.0f, 0.0f, 0.0f, 1.0f);
  float newTurbidity = node.getFloat("turbidity", 0.0f);
  float newIntensity = node.getFloat("intensity", 0.0f);
  float newSunGlow = node.getFloat("sunGlow", 0.0f);
  float newSunDiskSize = node.getFloat("sunDiskSize", 0.0f);
  int16_t newSunPositionType = node.getShort("sunPositionType", 0);
  MColor newGroundColor = node.getColor("groundColor", black);
  MColor newGroundAlbedo = node.getColor("groundAlbedo", black);
  MColor newFilterColor = node.getColor("filterColor", black);
  float newAzimuth = node.getFloat("azimuth", 0.0f);
  float newAltitude = node.getFloat("altitude", 0.0f);
  float newLatitude = node.getFloat("latitude", 0.0f);
  float newLongitude = node.getFloat("longitude", 0.0f);
  float newTimeZone = node.getFloat("timeZone", 0.0f);
  bool newDaylightSaving = node.getBool("daylightSaving", false);
  int32_t newHours = node.getInt("hours", 0);
  int32_t newMinutes = node.getInt("minutes", 0);
  int32_t newSeconds = node.getInt("seconds", 0);
  int32_t newDay = node.getInt("day", 0);
  int32_t newMonth = node.getInt("month", 0);
  int32_t newYear = node.getInt("year", 0);

  // These count in both sun modes. Intensity and azimuth are stored below but do not by themselves
  // make the result true.
  bool changed = differs(newTurbidity, turbidity) || differs(newSunGlow, sunGlow) ||
                 differs(newSunDiskSize, sunDiskSize) || differs(newGroundColor, groundColor) ||
                 differs(newGroundAlbedo, groundAlbedo) || differs(newFilterColor, filterColor) ||
                 differs(newSunPositionType, sunPositionType);
  if (!changed) {
    // In mode 0, moving hours from 12 to 13 returns false, while altitude from 45 to 50 returns
    // true. Switching the mode is caught by the test above.
    if (newSunPositionType != 0) {
      changed = differs(newLatitude, latitude) || differs(newLongitude, longitude) || differs(newTimeZone, timeZone) ||
                differs(newDaylightSaving, daylightSaving) || differs(newHours, hours) ||
                differs(newMinutes, minutes) || differs(newSeconds, seconds) || differs(newDay, day) ||
                differs(newMonth, month) || differs(newYear, year);
    } else {
      changed = differs(newAltitude, altitude);
    }
  }

  // Stored even when nothing is reported, so the members hold the latest reading and the next call
  // compares against it.
  turbidity = newTurbidity;
  intensity = newIntensity;
  sunGlow = newSunGlow;
  sunDiskSize = newSunDiskSize;
  sunPositionType = newSunPositionType;
  groundColor = newGroundColor;
  groundAlbedo = newGroundAlbedo;
  filterColor = newFilterColor;
  azimuth = newAzimuth;
  altitude = newAltitude;
  latitude = newLatitude;
  longitude = newLongitude;
  timeZone = newTimeZone;
  daylightSaving = newDaylightSaving;
  hours = newHours;
  minutes = newMinutes;
  seconds = newSeconds;
  day = newDay;
  month = newMonth;
  year = newYear;
  return changed;
}
