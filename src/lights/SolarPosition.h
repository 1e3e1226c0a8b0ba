#pragma once
// The sun's position in the sky for a date, a time and a place on Earth: the
// NREL Solar Position Algorithm (Reda & Andreas), with its periodic-term
// tables generated from the published data.

// The input and output record of the algorithm.
struct SolarPositionData {
  enum Output {
    kZenithAzimuth = 0,           // zenith and azimuth only
    kZenithAzimuthIncidence = 1,  // and the incidence on the surface
    kZenithAzimuthRiseSet = 2,    // and sunrise, transit and sunset
    kAll = 3,                     // everything
  };

  // Inputs.
  int year = 0;    // -2000 to 6000
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 24, local standard time
  int minute = 0;  // 0 to 59
  double second = 0.0;              // 0 to below 60
  double deltaUt1 = 0.0;            // UT1 - UTC, seconds, -1 to 1
  double deltaT = 0.0;              // TT - UT1, seconds
  double timeZone = 0.0;            // hours, west negative
  double longitude = 0.0;           // degrees, west negative
  double latitude = 0.0;            // degrees, south negative
  double elevation = 0.0;           // metres
  double pressure = 0.0;            // annual average, millibars
  double temperature = 0.0;         // annual average, degrees Celsius
  double slope = 0.0;               // surface slope from the horizontal, degrees
  double azimuthRotation = 0.0;     // surface azimuth rotation from south, degrees
  double atmosphericRefraction = 0.0;  // at sunrise and sunset, degrees
  int output = kAll;

  // Intermediate values.
  double jd = 0.0, jc = 0.0, jde = 0.0, jce = 0.0, jme = 0.0;
  double l = 0.0, b = 0.0, r = 0.0;  // heliocentric longitude, latitude (degrees), radius (AU)
  double theta = 0.0, beta = 0.0;    // geocentric longitude and latitude
  double x[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  double deltaPsi = 0.0, deltaEpsilon = 0.0, epsilon0 = 0.0, epsilon = 0.0;
  double deltaTau = 0.0, lambda = 0.0, nu0 = 0.0, nu = 0.0;
  double alpha = 0.0, delta = 0.0;  // geocentric right ascension and declination
  double h = 0.0, xi = 0.0, deltaAlpha = 0.0, deltaPrime = 0.0, alphaPrime = 0.0, hPrime = 0.0;
  double e0 = 0.0, deltaE = 0.0, e = 0.0;  // topocentric elevation without and with refraction
  double eot = 0.0;                        // equation of time, minutes
  double srha = 0.0, ssha = 0.0, sta = 0.0;

  // Outputs.
  double zenith = 0.0;          // topocentric zenith angle, degrees
  double azimuthAstro = 0.0;    // topocentric azimuth westward from south, degrees
  double azimuth = 0.0;         // topocentric azimuth eastward from north, degrees
  double incidence = 0.0;       // surface incidence angle, degrees
  double sunTransit = 0.0;      // local sun transit time, fractional hours
  double sunrise = 0.0;         // local sunrise, fractional hours (-99999 when none)
  double sunset = 0.0;          // local sunset, fractional hours (-99999 when none)
};

// Runs the algorithm on the record: 0 on success, otherwise the code of the
// first input out of its range, and the outputs are left as they were.
int calculateSolarPosition(SolarPositionData& data);
