// The Solar Position Algorithm of Reda and Andreas (NREL/TP-560-34302,
// revised January 2008), written from the report's equations; the numbers in
// the comments are the report's equation numbers and, for the day's sunrise,
// transit and sunset, its appendix steps.
//
// Numerical note: the sidereal time at Greenwich grows by 361 degrees a day,
// so far from the year 2000 it is a number of about 5e8 degrees before it is
// brought back into one turn, and the Julian day carries the time of day in
// its last bits. Both are summed from their large terms on, and every angle
// is brought into its range by the report's own rule (the fraction of the
// number of turns): a different order of rounding there moves the results
// by up to 1e-7 degrees, far more than anywhere else.

#include "lights/SolarPosition.h"

#include <cmath>
#include <cstddef>

#include "SkyTables.h"

namespace {

constexpr double kPi = 3.1415926535897932384626433832795;
constexpr double kJ2000 = 2451545.0;         // Julian day of 2000 January 1.5
constexpr double kDaysPerCentury = 36525.0;  // Julian century
constexpr double kSecondsPerDay = 86400.0;
constexpr double kSunRadius = 0.26667;       // apparent radius of the sun's disk, degrees
constexpr double kEarthRadius = 6378140.0;   // equatorial radius, metres
constexpr double kAxisRatio = 0.99664719;    // the Earth's polar over its equatorial radius

// ---- Angles

double radians(double degrees) { return degrees * (kPi / 180.0); }
double degrees(double radians) { return radians * (180.0 / kPi); }

// Truncation towards zero, the report's INT.
double integerPart(double value) { return std::trunc(value); }

// Brings a value into [0, period): the fraction of the number of periods,
// times the period, moved up by one period when negative.
double reduce(double value, double period) {
  const double turns = value / period;
  double reduced = period * (turns - integerPart(turns));
  if (reduced < 0.0) reduced += period;
  return reduced;
}

double reduceDegrees(double angle) { return reduce(angle, 360.0); }
// Into (-180, 180].
double reduceSignedDegrees(double angle) {
  const double reduced = reduce(angle, 360.0);
  return reduced > 180.0 ? reduced - 360.0 : reduced;
}
// Into [0, 1).
double fractionOfDay(double days) { return reduce(days, 1.0); }

// A polynomial with its constant coefficient first, by Horner's rule.
template <std::size_t N>
double polynomial(const double (&coefficients)[N], double x) {
  double value = 0.0;
  for (std::size_t i = N; i-- > 0;) value = value * x + coefficients[i];
  return value;
}

// ---- Validation

bool within(double value, double low, double high) { return value >= low && value <= high; }

int validate(const SolarPositionData& in) {
  if (!within(in.year, -2000, 6000) || !within(in.month, 1, 12) || !within(in.day, 1, 31))
    return kSolarPositionBadDate;
  if (!within(in.hour, 0, 24) || !within(in.minute, 0, 59) || !(in.second >= 0.0 && in.second < 60.0))
    return kSolarPositionBadTime;
  if (in.hour == 24 && (in.minute != 0 || in.second != 0.0)) return kSolarPositionBadTime;
  if (!(in.deltaUt1 > -1.0 && in.deltaUt1 < 1.0) || !within(in.deltaT, -8000.0, 8000.0))
    return kSolarPositionBadClock;
  if (!within(in.timeZone, -18.0, 18.0) || !within(in.longitude, -180.0, 180.0) ||
      !within(in.latitude, -90.0, 90.0) || !(in.elevation >= -6500000.0))
    return kSolarPositionBadPlace;
  // Above absolute zero.
  if (!within(in.pressure, 0.0, 5000.0) || !(in.temperature > -273.0 && in.temperature <= 6000.0) ||
      !within(in.atmosphericRefraction, -5.0, 5.0))
    return kSolarPositionBadAtmosphere;
  if (in.output < SolarPositionData::kZenithAzimuth || in.output > SolarPositionData::kAll)
    return kSolarPositionBadOutput;
  const bool incidence =
      in.output == SolarPositionData::kZenithAzimuthIncidence || in.output == SolarPositionData::kAll;
  if (incidence && (!within(in.slope, -360.0, 360.0) || !within(in.azimuthRotation, -360.0, 360.0)))
    return kSolarPositionBadSurface;
  return kSolarPositionOk;
}

// ---- Time (3.1)

// (4) The Julian day of a calendar date whose day carries the time of day
// as its fraction. January and February count as months 13 and 14 of the
// year before; a date past Julian day 2299160, the calendar reform of 1582,
// is Gregorian.
double julianDay(int year, int month, double day) {
  if (month < 3) {
    year -= 1;
    month += 12;
  }
  double jd = integerPart(365.25 * (year + 4716.0)) + integerPart(30.6001 * (month + 1)) + day - 1524.5;
  if (jd > 2299160.0) {
    const double century = integerPart(year / 100.0);
    jd += 2.0 - century + integerPart(century / 4.0);
  }
  return jd;
}

// (5) to (8): the time scales of a Julian day, with delta T, TT - UT1, in
// seconds.
SolarPositionData::Time timeScales(double jd, double deltaT) {
  SolarPositionData::Time t;
  t.julianDay = jd;
  t.julianEphemerisDay = jd + deltaT / kSecondsPerDay;                         // (5)
  t.julianCentury = (jd - kJ2000) / kDaysPerCentury;                           // (6)
  t.julianEphemerisCentury = (t.julianEphemerisDay - kJ2000) / kDaysPerCentury;  // (7)
  t.julianEphemerisMillennium = t.julianEphemerisCentury / 10.0;               // (8)
  return t;
}

// ---- The Earth's heliocentric position (3.2)

// One published table of periodic terms, rows of A, B, C.
struct TermTable {
  const double* terms;
  std::size_t rows;
};

template <std::size_t N>
constexpr TermTable table(const double (&terms)[N]) {
  static_assert(N % 3 == 0, "rows of A, B, C");
  return TermTable{terms, N / 3};
}

// (9), (10): the sum of A cos(B + C x) over the rows.
double termSum(const TermTable& t, double millennia) {
  double sum = 0.0;
  for (std::size_t row = 0; row < t.rows; ++row) {
    const double* abc = t.terms + 3 * row;
    sum += abc[0] * std::cos(abc[1] + abc[2] * millennia);
  }
  return sum;
}

// (11): the tables' sums as a polynomial in the Julian ephemeris millennium,
// term by term from the constant one, scaled by 1e-8 (radians, or
// astronomical units for the radius).
template <std::size_t N>
double seriesValue(const TermTable (&tables)[N], double millennia) {
  double value = 0.0;
  for (std::size_t power = 0; power < N; ++power)
    value += termSum(tables[power], millennia) * std::pow(millennia, static_cast<double>(power));
  return value / 1.0e8;
}

// ---- Nutation (3.4)

// (15) to (19): mean elongation of the moon from the sun, mean anomaly of
// the sun, mean anomaly of the moon, the moon's argument of latitude and the
// longitude of the ascending node of the moon's mean orbit, degrees, as
// polynomials in the Julian ephemeris century (constant term first).
constexpr double kNutationArguments[5][4] = {
    {297.85036, 445267.111480, -0.0019142, 1.0 / 189474.0},
    {357.52772, 35999.050340, -0.0001603, -1.0 / 300000.0},
    {134.96298, 477198.867398, 0.0086972, 1.0 / 56250.0},
    {93.27191, 483202.017538, -0.0036825, 1.0 / 327270.0},
    {125.04452, -1934.136261, 0.0020708, 1.0 / 450000.0},
};

// (20) to (23): the nutation in longitude and in obliquity, degrees.
void nutation(double centuries, double& longitude, double& obliquity) {
  double argument[5];
  for (int j = 0; j < 5; ++j) argument[j] = polynomial(kNutationArguments[j], centuries);
  constexpr std::size_t kRows = sizeof(skytables::kNutationY) / sizeof(skytables::kNutationY[0]) / 5;
  double sumLongitude = 0.0;
  double sumObliquity = 0.0;
  for (std::size_t row = 0; row < kRows; ++row) {
    const double* y = skytables::kNutationY + 5 * row;
    const double* abcd = skytables::kNutationABCD + 4 * row;
    double phase = 0.0;
    for (int j = 0; j < 5; ++j) phase += argument[j] * y[j];
    sumLongitude += (abcd[0] + abcd[1] * centuries) * std::sin(radians(phase));
    sumObliquity += (abcd[2] + abcd[3] * centuries) * std::cos(radians(phase));
  }
  // The terms are in units of 0.0001 arc seconds.
  longitude = sumLongitude / 36000000.0;
  obliquity = sumObliquity / 36000000.0;
}

// (24): the mean obliquity of the ecliptic, arc seconds, as a polynomial in
// tens of Julian ephemeris millennia (constant term first).
double meanObliquity(double millennia) {
  constexpr double kCoefficients[] = {84381.448, -4680.93, -1.55, 1999.25, -51.38, -249.67,
                                      -39.05,    7.12,     27.87, 5.79,    2.45};
  return polynomial(kCoefficients, millennia / 10.0);
}

// ---- The sun from the Earth's centre (3.2 to 3.10)

SolarPositionData::Geocentric geocentricSun(const SolarPositionData::Time& t) {
  using namespace skytables;
  static const TermTable kLongitude[] = {table(kEarthL0), table(kEarthL1), table(kEarthL2),
                                         table(kEarthL3), table(kEarthL4), table(kEarthL5)};
  static const TermTable kLatitude[] = {table(kEarthB0), table(kEarthB1)};
  static const TermTable kRadius[] = {table(kEarthR0), table(kEarthR1), table(kEarthR2), table(kEarthR3),
                                      table(kEarthR4)};
  const double jme = t.julianEphemerisMillennium;

  SolarPositionData::Geocentric g;
  g.earthLongitude = reduceDegrees(degrees(seriesValue(kLongitude, jme)));  // (11), (12)
  g.earthLatitude = degrees(seriesValue(kLatitude, jme));
  g.earthRadius = seriesValue(kRadius, jme);
  g.sunLongitude = reduceDegrees(g.earthLongitude + 180.0);  // (13)
  g.sunLatitude = -g.earthLatitude;                          // (14)

  nutation(t.julianEphemerisCentury, g.nutationLongitude, g.nutationObliquity);
  g.obliquity = meanObliquity(jme) / 3600.0 + g.nutationObliquity;                      // (25)
  g.aberration = -20.4898 / (3600.0 * g.earthRadius);                                   // (26)
  g.apparentLongitude = g.sunLongitude + g.nutationLongitude + g.aberration;            // (27)

  const double jc = t.julianCentury;
  const double meanSidereal = reduceDegrees(280.46061837 + 360.98564736629 * (t.julianDay - kJ2000) +
                                            jc * jc * (0.000387933 - jc / 38710000.0));  // (28)
  g.siderealTime = meanSidereal + g.nutationLongitude * std::cos(radians(g.obliquity));  // (29)

  const double lambda = radians(g.apparentLongitude);
  const double epsilon = radians(g.obliquity);
  const double beta = radians(g.sunLatitude);
  g.rightAscension = reduceDegrees(degrees(
      std::atan2(std::sin(lambda) * std::cos(epsilon) - std::tan(beta) * std::sin(epsilon), std::cos(lambda))));  // (30)
  g.declination = degrees(std::asin(std::sin(beta) * std::cos(epsilon) +
                                    std::cos(beta) * std::sin(epsilon) * std::sin(lambda)));  // (31)
  return g;
}

// ---- The sun from the observer (3.11 to 3.15)

void topocentricSun(SolarPositionData& s) {
  const SolarPositionData::Geocentric& g = s.geocentric;
  SolarPositionData::Topocentric& p = s.topocentric;
  p.hourAngle = reduceDegrees(g.siderealTime + s.longitude - g.rightAscension);  // (32)
  p.parallax = 8.794 / (3600.0 * g.earthRadius);                                // (33)

  const double phi = radians(s.latitude);
  const double xi = radians(p.parallax);
  const double hourAngle = radians(p.hourAngle);
  const double delta = radians(g.declination);
  const double u = std::atan(kAxisRatio * std::tan(phi));                            // (34)
  const double x = std::cos(u) + s.elevation / kEarthRadius * std::cos(phi);           // (35)
  const double y = kAxisRatio * std::sin(u) + s.elevation / kEarthRadius * std::sin(phi);  // (36)
  const double denominator = std::cos(delta) - x * std::sin(xi) * std::cos(hourAngle);
  const double deltaAlpha = std::atan2(-x * std::sin(xi) * std::sin(hourAngle), denominator);  // (37)
  p.rightAscensionParallax = degrees(deltaAlpha);
  p.rightAscension = g.rightAscension + p.rightAscensionParallax;  // (38)
  p.declination = degrees(std::atan2((std::sin(delta) - y * std::sin(xi)) * std::cos(deltaAlpha), denominator));  // (39)
  p.localHourAngle = p.hourAngle - p.rightAscensionParallax;        // (40)

  const double deltaPrime = radians(p.declination);
  const double hPrime = radians(p.localHourAngle);
  p.elevationUncorrected = degrees(std::asin(std::sin(phi) * std::sin(deltaPrime) +
                                             std::cos(phi) * std::cos(deltaPrime) * std::cos(hPrime)));  // (41)
  // (42): the refraction is applied while the sun's upper limb stands above
  // the refracted horizon; below it the formula has no meaning.
  p.refraction = 0.0;
  const double e0 = p.elevationUncorrected;
  if (e0 >= -(kSunRadius + s.atmosphericRefraction)) {
    p.refraction = (s.pressure / 1010.0) * (283.0 / (273.0 + s.temperature)) * 1.02 /
                   (60.0 * std::tan(radians(e0 + 10.3 / (e0 + 5.11))));
  }
  p.elevation = e0 + p.refraction;  // (43)
  s.zenith = 90.0 - p.elevation;    // (44)
  s.azimuthAstro = reduceDegrees(degrees(
      std::atan2(std::sin(hPrime), std::cos(hPrime) * std::sin(phi) - std::tan(deltaPrime) * std::cos(phi))));  // (45)
  s.azimuth = reduceDegrees(s.azimuthAstro + 180.0);  // (46)
}

// (47): the incidence angle on a surface of the given slope and azimuth
// rotation.
double incidenceAngle(const SolarPositionData& s) {
  const double zenith = radians(s.zenith);
  const double slope = radians(s.slope);
  return degrees(std::acos(std::cos(zenith) * std::cos(slope) +
                           std::sin(slope) * std::sin(zenith) * std::cos(radians(s.azimuthAstro - s.azimuthRotation))));
}

// ---- The equation of time (A.1)

double equationOfTime(const SolarPositionData& s) {
  // (A1) The sun's mean longitude, degrees, a polynomial in the Julian
  // ephemeris millennium (constant term first).
  constexpr double kCoefficients[] = {280.4664567, 360007.6982779, 0.03032028,
                                      1.0 / 49931.0, -1.0 / 15300.0, -1.0 / 2000000.0};
  const double meanLongitude = reduceDegrees(polynomial(kCoefficients, s.time.julianEphemerisMillennium));
  // (A2) In degrees, four minutes a degree, kept within 20 minutes of noon.
  const SolarPositionData::Geocentric& g = s.geocentric;
  double minutes = 4.0 * (meanLongitude - 0.0057183 - g.rightAscension +
                          g.nutationLongitude * std::cos(radians(g.obliquity)));
  if (minutes < -20.0) {
    minutes += 1440.0;
  } else if (minutes > 20.0) {
    minutes -= 1440.0;
  }
  return minutes;
}

// ---- Sunrise, transit and sunset (A.2)

// (A.2.9) Interpolates a value of yesterday, today and tomorrow (at 0 TT) to
// the fraction n of today. A difference of more than two degrees is a wrap
// through 360 and keeps only its fraction.
double interpolateDay(const double (&values)[3], double n) {
  double a = values[1] - values[0];
  double b = values[2] - values[1];
  if (std::fabs(a) > 2.0) a = fractionOfDay(a);
  if (std::fabs(b) > 2.0) b = fractionOfDay(b);
  const double c = b - a;
  return values[1] + n * (a + b + c * n) / 2.0;
}

// Local standard time, hours in [0, 24), of a fraction of the UT day.
double localHours(double dayFraction, double timeZone) { return 24.0 * fractionOfDay(dayFraction + timeZone / 24.0); }

void riseTransitSet(SolarPositionData& s) {
  s.sunTransit = s.sunrise = s.sunset = SolarPositionData::kNoSunriseOrSunset;

  // (A.2.1) The apparent sidereal time at Greenwich at 0 UT of the day.
  const double midnight = julianDay(s.year, s.month, s.day);
  const double sidereal = geocentricSun(timeScales(midnight, s.deltaT)).siderealTime;
  // (A.2.2) The sun's right ascension and declination at 0 TT of the day
  // before, the day and the day after.
  double alpha[3];
  double delta[3];
  for (int i = 0; i < 3; ++i) {
    const SolarPositionData::Geocentric g = geocentricSun(timeScales(midnight + (i - 1), 0.0));
    alpha[i] = g.rightAscension;
    delta[i] = g.declination;
  }

  // (A.2.3) The approximate transit, as a fraction of the day.
  const double transit = (alpha[1] - s.longitude - sidereal) / 360.0;
  // (A.2.4) The local hour angle of the sun at sunrise and sunset, for the
  // apparent sunrise: the upper limb on the refracted horizon.
  const double horizon = -(kSunRadius + s.atmosphericRefraction);
  const double phi = radians(s.latitude);
  const double cosH0 = (std::sin(radians(horizon)) - std::sin(phi) * std::sin(radians(delta[1]))) /
                       (std::cos(phi) * std::cos(radians(delta[1])));
  // The sun stays above or below the horizon all day.
  if (!(std::fabs(cosH0) <= 1.0)) return;
  const double h0 = reduce(degrees(std::acos(cosH0)), 180.0);

  // (A.2.5), (A.2.6) Transit, sunrise and sunset as fractions of the day.
  double m[3] = {fractionOfDay(transit), fractionOfDay(transit - h0 / 360.0), fractionOfDay(transit + h0 / 360.0)};
  double hourAngle[3];
  double declination[3];
  double altitude[3];
  for (int i = 0; i < 3; ++i) {
    const double siderealAt = sidereal + 360.985647 * m[i];  // (A.2.7)
    const double n = m[i] + s.deltaT / kSecondsPerDay;       // (A.2.8)
    const double rightAscension = interpolateDay(alpha, n);  // (A.2.9)
    declination[i] = interpolateDay(delta, n);
    hourAngle[i] = reduceSignedDegrees(siderealAt + s.longitude - rightAscension);  // (A.2.10)
    const double dp = radians(declination[i]);
    altitude[i] = degrees(std::asin(std::sin(phi) * std::sin(dp) +
                                    std::cos(phi) * std::cos(dp) * std::cos(radians(hourAngle[i]))));  // (A.2.11)
  }
  // (A.2.12) to (A.2.14), in local standard time.
  auto corrected = [&](int i) {
    return m[i] + (altitude[i] - horizon) / (360.0 * std::cos(radians(declination[i])) * std::cos(phi) *
                                              std::sin(radians(hourAngle[i])));
  };
  s.sunTransit = localHours(m[0] - hourAngle[0] / 360.0, s.timeZone);
  s.sunrise = localHours(corrected(1), s.timeZone);
  s.sunset = localHours(corrected(2), s.timeZone);
}

}  // namespace

int calculateSolarPosition(SolarPositionData& data) {
  const int valid = validate(data);
  if (valid != kSolarPositionOk) return valid;

  // The day of the month with the time of day, in UT, as its fraction.
  const double hoursUt = data.hour - data.timeZone + (data.minute + (data.second + data.deltaUt1) / 60.0) / 60.0;
  data.time = timeScales(julianDay(data.year, data.month, data.day + hoursUt / 24.0), data.deltaT);
  data.geocentric = geocentricSun(data.time);
  topocentricSun(data);

  if (data.output == SolarPositionData::kZenithAzimuthIncidence || data.output == SolarPositionData::kAll)
    data.incidence = incidenceAngle(data);
  if (data.output == SolarPositionData::kZenithAzimuthRiseSet || data.output == SolarPositionData::kAll) {
    data.equationOfTime = equationOfTime(data);
    riseTransitSet(data);
  }
  return kSolarPositionOk;
}
