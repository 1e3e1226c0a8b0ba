#pragma once
// The sun's position in the sky for a date, a time and a place on Earth, by
// the Solar Position Algorithm of I. Reda and A. Andreas, "Solar Position
// Algorithm for Solar Radiation Applications", NREL/TP-560-34302 (revised
// January 2008). Its uncertainty is +/-0.0003 degrees from the year -2000 to
// 6000. The periodic terms of the Earth and of the nutation are the report's
// published tables, generated at build time from the data files.

// The input and output record of the algorithm. The inputs are set by the
// caller; calculateSolarPosition fills the rest.
struct SolarPositionData {
  // What to compute besides the zenith and the azimuth.
  enum Output {
    kZenithAzimuth = 0,           // nothing else
    kZenithAzimuthIncidence = 1,  // the incidence on a tilted surface
    kZenithAzimuthRiseSet = 2,    // the equation of time, sunrise, transit and sunset
    kAll = 3,                     // both
  };

  // Inputs.
  int year = 0;    // -2000 to 6000
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 24, local standard time
  int minute = 0;  // 0 to 59
  double second = 0.0;                 // 0 to below 60
  double deltaUt1 = 0.0;               // UT1 - UTC, seconds, above -1 and below 1
  double deltaT = 0.0;                 // TT - UT1, seconds, -8000 to 8000
  double timeZone = 0.0;               // hours from UTC, west negative, -18 to 18
  double longitude = 0.0;              // degrees, east positive, -180 to 180
  double latitude = 0.0;               // degrees, north positive, -90 to 90
  double elevation = 0.0;              // metres above sea level
  double pressure = 0.0;               // annual average, millibars, 0 to 5000
  double temperature = 0.0;            // annual average, degrees Celsius
  double slope = 0.0;                  // of the surface from the horizontal, degrees
  double azimuthRotation = 0.0;        // of the surface, from south towards west, degrees
  double atmosphericRefraction = 0.0;  // at sunrise and sunset, degrees, -5 to 5
  int output = kAll;

  // The time scales of the computation (days, centuries, millennia).
  struct Time {
    double julianDay = 0.0;                  // UT
    double julianEphemerisDay = 0.0;         // TT
    double julianCentury = 0.0;              // from J2000, UT
    double julianEphemerisCentury = 0.0;     // from J2000, TT
    double julianEphemerisMillennium = 0.0;  // from J2000, TT
  } time;

  // The sun as seen from the centre of the Earth; angles in degrees.
  struct Geocentric {
    double earthLongitude = 0.0;     // heliocentric longitude of the Earth
    double earthLatitude = 0.0;      // heliocentric latitude of the Earth
    double earthRadius = 0.0;        // Earth-sun distance, astronomical units
    double sunLongitude = 0.0;       // geocentric longitude of the sun
    double sunLatitude = 0.0;        // geocentric latitude of the sun
    double nutationLongitude = 0.0;  // nutation in longitude
    double nutationObliquity = 0.0;  // nutation in obliquity
    double obliquity = 0.0;          // true obliquity of the ecliptic
    double aberration = 0.0;         // aberration correction
    double apparentLongitude = 0.0;  // apparent sun longitude
    double siderealTime = 0.0;       // apparent sidereal time at Greenwich
    double rightAscension = 0.0;
    double declination = 0.0;
  } geocentric;

  // The sun as the observer sees it; angles in degrees.
  struct Topocentric {
    double hourAngle = 0.0;                // observer's local hour angle, geocentric
    double parallax = 0.0;                 // equatorial horizontal parallax of the sun
    double rightAscensionParallax = 0.0;   // parallax in the sun's right ascension
    double rightAscension = 0.0;
    double declination = 0.0;
    double localHourAngle = 0.0;           // topocentric
    double elevationUncorrected = 0.0;     // without atmospheric refraction
    double refraction = 0.0;               // atmospheric refraction correction
    double elevation = 0.0;                // with refraction
  } topocentric;

  // Outputs.
  double zenith = 0.0;          // topocentric zenith angle, degrees
  double azimuthAstro = 0.0;    // topocentric azimuth westward from south, degrees
  double azimuth = 0.0;         // topocentric azimuth eastward from north, degrees
  double incidence = 0.0;       // on the surface, degrees
  double equationOfTime = 0.0;  // minutes
  double sunTransit = 0.0;      // local standard time, fractional hours
  double sunrise = 0.0;         // local standard time, fractional hours (kNoSunriseOrSunset when none)
  double sunset = 0.0;          // local standard time, fractional hours (kNoSunriseOrSunset when none)

  // The transit, sunrise and sunset of a day on which the sun neither rises
  // nor sets.
  static constexpr double kNoSunriseOrSunset = -99999.0;
};

// Why calculateSolarPosition refused its inputs.
enum SolarPositionResult : int {
  kSolarPositionOk = 0,
  kSolarPositionBadDate = 1,        // year, month or day out of range
  kSolarPositionBadTime = 2,        // hour, minute or second out of range, or 24 o'clock with minutes or seconds
  kSolarPositionBadClock = 3,       // UT1 - UTC or TT - UT1 out of range
  kSolarPositionBadPlace = 4,       // time zone, longitude, latitude or elevation out of range
  kSolarPositionBadAtmosphere = 5,  // pressure, temperature or refraction out of range
  kSolarPositionBadSurface = 6,     // slope or surface azimuth out of range (when the incidence is asked for)
  kSolarPositionBadOutput = 7,      // not one of the Output values
};

// Runs the algorithm on the record: kSolarPositionOk with every selected
// output filled, or the reason the inputs were refused (NaN is refused
// everywhere), and then nothing is written.
int calculateSolarPosition(SolarPositionData& data);
