#include "lights/SolarPosition.h"

#include <cmath>
#include <cstddef>

#include "SkyTables.h"

namespace {

constexpr double kPi = 3.1415926535897932384626433832795028841971;
constexpr double kSunRadius = 0.26667;  // degrees

enum { kTransit = 0, kRise = 1, kSet = 2 };

double rad2deg(double r) { return 180.0 / kPi * r; }
double deg2rad(double d) { return kPi / 180.0 * d; }
// The published algorithm truncates towards zero.
double integerPart(double v) { return static_cast<double>(static_cast<long long>(v)); }

double limitDegrees(double degrees) {
  degrees /= 360.0;
  double limited = 360.0 * (degrees - std::floor(degrees));
  if (limited < 0) limited += 360.0;
  return limited;
}

double limitDegrees180pm(double degrees) {
  degrees /= 360.0;
  double limited = 360.0 * (degrees - std::floor(degrees));
  if (limited < -180.0) {
    limited += 360.0;
  } else if (limited > 180.0) {
    limited -= 360.0;
  }
  return limited;
}

double limitDegrees180(double degrees) {
  degrees /= 180.0;
  double limited = 180.0 * (degrees - std::floor(degrees));
  if (limited < 0) limited += 180.0;
  return limited;
}

double limitZeroToOne(double value) {
  double limited = value - std::floor(value);
  if (limited < 0) limited += 1.0;
  return limited;
}

double limitMinutes(double minutes) {
  double limited = minutes;
  if (limited < -20.0) {
    limited += 1440.0;
  } else if (limited > 20.0) {
    limited -= 1440.0;
  }
  return limited;
}

double dayFractionToLocalHour(double dayFraction, double timeZone) {
  return 24.0 * limitZeroToOne(dayFraction + timeZone / 24.0);
}

double thirdOrderPolynomial(double a, double b, double c, double d, double x) { return ((a * x + b) * x + c) * x + d; }

int validateInputs(const SolarPositionData& s) {
  if (s.year < -2000 || s.year > 6000) return 1;
  if (s.month < 1 || s.month > 12) return 2;
  if (s.day < 1 || s.day > 31) return 3;
  if (s.hour < 0 || s.hour > 24) return 4;
  if (s.minute < 0 || s.minute > 59) return 5;
  if (!(s.second >= 0 && s.second < 60)) return 6;
  if (!(s.pressure >= 0 && s.pressure <= 5000)) return 12;
  if (!(s.temperature > -273 && s.temperature <= 6000)) return 13;
  if (!(s.deltaUt1 > -1 && s.deltaUt1 < 1)) return 17;
  if (s.hour == 24 && s.minute > 0) return 5;
  if (s.hour == 24 && s.second > 0) return 6;
  if (!(std::fabs(s.deltaT) <= 8000)) return 7;
  if (!(std::fabs(s.timeZone) <= 18)) return 8;
  if (!(std::fabs(s.longitude) <= 180)) return 9;
  if (!(std::fabs(s.latitude) <= 90)) return 10;
  if (!(std::fabs(s.atmosphericRefraction) <= 5)) return 16;
  if (!(s.elevation >= -6500000)) return 11;
  if (s.output == SolarPositionData::kZenithAzimuthIncidence || s.output == SolarPositionData::kAll) {
    if (!(std::fabs(s.slope) <= 360)) return 14;
    if (!(std::fabs(s.azimuthRotation) <= 360)) return 15;
  }
  if (s.output < SolarPositionData::kZenithAzimuth || s.output > SolarPositionData::kAll) return 18;
  return 0;
}

double julianDay(int year, int month, int day, int hour, int minute, double second, double deltaUt1,
                 double timeZone) {
  double dayDecimal = day + (hour - timeZone + (minute + (second + deltaUt1) / 60.0) / 60.0) / 24.0;
  if (month < 3) {
    month += 12;
    year--;
  }
  double jd = integerPart(365.25 * (year + 4716.0)) + integerPart(30.6001 * (month + 1)) + dayDecimal - 1524.5;
  if (jd > 2299160.0) {
    double a = integerPart(year / 100);
    jd += 2 - a + integerPart(a / 4);
  }
  return jd;
}

// One table of periodic terms: rows of A, B, C.
struct Terms {
  const double* rows;
  std::size_t count;
};

template <std::size_t N>
Terms terms(const double (&table)[N]) {
  return Terms{table, N / 3};
}

double periodicSum(const Terms& t, double jme) {
  double sum = 0.0;
  for (std::size_t i = 0; i < t.count; ++i) {
    const double* row = t.rows + 3 * i;
    sum += row[0] * std::cos(row[1] + row[2] * jme);
  }
  return sum;
}

double earthValue(const Terms* tables, std::size_t count, double jme) {
  double value = 0.0;
  for (std::size_t i = 0; i < count; ++i) value += periodicSum(tables[i], jme) * std::pow(jme, static_cast<double>(i));
  return value / 1.0e8;
}

double heliocentricLongitude(double jme) {
  using namespace skytables;
  const Terms t[] = {terms(kEarthL0), terms(kEarthL1), terms(kEarthL2),
                     terms(kEarthL3), terms(kEarthL4), terms(kEarthL5)};
  return limitDegrees(rad2deg(earthValue(t, 6, jme)));
}

double heliocentricLatitude(double jme) {
  using namespace skytables;
  const Terms t[] = {terms(kEarthB0), terms(kEarthB1)};
  return rad2deg(earthValue(t, 2, jme));
}

double earthRadiusVector(double jme) {
  using namespace skytables;
  const Terms t[] = {terms(kEarthR0), terms(kEarthR1), terms(kEarthR2), terms(kEarthR3), terms(kEarthR4)};
  return earthValue(t, 5, jme);
}

void nutation(SolarPositionData& s) {
  constexpr std::size_t kRows = sizeof(skytables::kNutationABCD) / sizeof(double) / 4;
  double sumPsi = 0.0;
  double sumEpsilon = 0.0;
  for (std::size_t i = 0; i < kRows; ++i) {
    const double* y = skytables::kNutationY + 5 * i;
    const double* abcd = skytables::kNutationABCD + 4 * i;
    double xySum = 0.0;
    for (int j = 0; j < 5; ++j) xySum += s.x[j] * y[j];
    sumPsi += (abcd[0] + s.jce * abcd[1]) * std::sin(deg2rad(xySum));
    sumEpsilon += (abcd[2] + s.jce * abcd[3]) * std::cos(deg2rad(xySum));
  }
  s.deltaPsi = sumPsi / 36000000.0;
  s.deltaEpsilon = sumEpsilon / 36000000.0;
}

double eclipticMeanObliquity(double jme) {
  double u = jme / 10.0;
  return 84381.448 +
         u * (-4680.93 +
              u * (-1.55 + u * (1999.25 + u * (-51.38 + u * (-249.67 + u * (-39.05 + u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
}

double greenwichMeanSiderealTime(double jd, double jc) {
  return limitDegrees(280.46061837 + 360.98564736629 * (jd - 2451545.0) + jc * jc * (0.000387933 - jc / 38710000.0));
}

double geocentricRightAscension(double lambda, double epsilon, double beta) {
  double l = deg2rad(lambda);
  double e = deg2rad(epsilon);
  return limitDegrees(rad2deg(std::atan2(std::sin(l) * std::cos(e) - std::tan(deg2rad(beta)) * std::sin(e), std::cos(l))));
}

double geocentricDeclination(double beta, double epsilon, double lambda) {
  double b = deg2rad(beta);
  double e = deg2rad(epsilon);
  return rad2deg(std::asin(std::sin(b) * std::cos(e) + std::cos(b) * std::sin(e) * std::sin(deg2rad(lambda))));
}

// The geocentric part: everything up to the sun's right ascension and
// declination, from the record's Julian day and delta T.
void geocentricSun(SolarPositionData& s) {
  s.jc = (s.jd - 2451545.0) / 36525.0;
  s.jde = s.jd + s.deltaT / 86400.0;
  s.jce = (s.jde - 2451545.0) / 36525.0;
  s.jme = s.jce / 10.0;

  s.l = heliocentricLongitude(s.jme);
  s.b = heliocentricLatitude(s.jme);
  s.r = earthRadiusVector(s.jme);
  s.theta = limitDegrees(s.l + 180.0);
  s.beta = -s.b;

  s.x[0] = thirdOrderPolynomial(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, s.jce);
  s.x[1] = thirdOrderPolynomial(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, s.jce);
  s.x[2] = thirdOrderPolynomial(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, s.jce);
  s.x[3] = thirdOrderPolynomial(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, s.jce);
  s.x[4] = thirdOrderPolynomial(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, s.jce);
  nutation(s);

  s.epsilon0 = eclipticMeanObliquity(s.jme);
  s.epsilon = s.deltaEpsilon + s.epsilon0 / 3600.0;
  s.deltaTau = -20.4898 / (3600.0 * s.r);
  s.lambda = s.theta + s.deltaPsi + s.deltaTau;
  s.nu0 = greenwichMeanSiderealTime(s.jd, s.jc);
  s.nu = s.nu0 + s.deltaPsi * std::cos(deg2rad(s.epsilon));
  s.alpha = geocentricRightAscension(s.lambda, s.epsilon, s.beta);
  s.delta = geocentricDeclination(s.beta, s.epsilon, s.lambda);
}

void topocentricSun(SolarPositionData& s) {
  s.h = limitDegrees(s.nu + s.longitude - s.alpha);
  s.xi = 8.794 / (3600.0 * s.r);

  double lat = deg2rad(s.latitude);
  double xi = deg2rad(s.xi);
  double h = deg2rad(s.h);
  double delta = deg2rad(s.delta);
  double u = std::atan(0.99664719 * std::tan(lat));
  double y = 0.99664719 * std::sin(u) + s.elevation * std::sin(lat) / 6378140.0;
  double x = std::cos(u) + s.elevation * std::cos(lat) / 6378140.0;
  double deltaAlpha = std::atan2(-x * std::sin(xi) * std::sin(h), std::cos(delta) - x * std::sin(xi) * std::cos(h));
  s.deltaPrime = rad2deg(std::atan2((std::sin(delta) - y * std::sin(xi)) * std::cos(deltaAlpha),
                                    std::cos(delta) - x * std::sin(xi) * std::cos(h)));
  s.deltaAlpha = rad2deg(deltaAlpha);
  s.alphaPrime = s.alpha + s.deltaAlpha;
  s.hPrime = s.h - s.deltaAlpha;

  double dp = deg2rad(s.deltaPrime);
  double hp = deg2rad(s.hPrime);
  s.e0 = rad2deg(std::asin(std::sin(lat) * std::sin(dp) + std::cos(lat) * std::cos(dp) * std::cos(hp)));
  s.deltaE = 0.0;
  if (s.e0 >= -1.0 * (kSunRadius + s.atmosphericRefraction)) {
    s.deltaE = (s.pressure / 1010.0) * (283.0 / (273.0 + s.temperature)) * 1.02 /
               (60.0 * std::tan(deg2rad(s.e0 + 10.3 / (s.e0 + 5.11))));
  }
  s.e = s.e0 + s.deltaE;
  s.zenith = 90.0 - s.e;
  s.azimuthAstro = limitDegrees(rad2deg(std::atan2(std::sin(hp), std::cos(hp) * std::sin(lat) - std::tan(dp) * std::cos(lat))));
  s.azimuth = limitDegrees(s.azimuthAstro + 180.0);
}

double surfaceIncidenceAngle(double zenith, double azimuthAstro, double azimuthRotation, double slope) {
  double z = deg2rad(zenith);
  double sl = deg2rad(slope);
  return rad2deg(std::acos(std::cos(z) * std::cos(sl) + std::sin(sl) * std::sin(z) * std::cos(deg2rad(azimuthAstro - azimuthRotation))));
}

double sunMeanLongitude(double jme) {
  return limitDegrees(280.4664567 + jme * (360007.6982779 + jme * (0.03032028 + jme * (1 / 49931.0 + jme * (-1 / 15300.0 + jme * (-1 / 2000000.0))))));
}

double rtsAlphaDeltaPrime(const double* ad, double n) {
  double a = ad[1] - ad[0];
  double b = ad[2] - ad[1];
  if (std::fabs(a) >= 2.0) a = limitZeroToOne(a);
  if (std::fabs(b) >= 2.0) b = limitZeroToOne(b);
  return ad[1] + n * (a + b + (b - a) * n) / 2.0;
}

double rtsSunAltitude(double latitude, double deltaPrime, double hPrime) {
  double lat = deg2rad(latitude);
  double dp = deg2rad(deltaPrime);
  return rad2deg(std::asin(std::sin(lat) * std::sin(dp) + std::cos(lat) * std::cos(dp) * std::cos(deg2rad(hPrime))));
}

double sunRiseOrSet(const double* m, const double* hRts, const double* deltaPrime, double latitude, const double* hPrime,
                    double h0Prime, int which) {
  return m[which] + (hRts[which] - h0Prime) / (360.0 * std::cos(deg2rad(deltaPrime[which])) *
                                                std::cos(deg2rad(latitude)) * std::sin(deg2rad(hPrime[which])));
}

void equationOfTimeAndRiseTransitSet(SolarPositionData& s) {
  double m = sunMeanLongitude(s.jme);
  s.eot = limitMinutes(4.0 * (m - 0.0057183 - s.alpha + s.deltaPsi * std::cos(deg2rad(s.epsilon))));

  SolarPositionData rts = s;
  rts.hour = 0;
  rts.minute = 0;
  rts.second = 0;
  rts.deltaUt1 = 0;
  rts.timeZone = 0;
  rts.jd = julianDay(rts.year, rts.month, rts.day, 0, 0, 0.0, 0.0, 0.0);
  geocentricSun(rts);
  double nu = rts.nu;

  rts.deltaT = 0;
  rts.jd -= 1;
  double alpha[3];
  double delta[3];
  for (int i = 0; i < 3; ++i) {
    geocentricSun(rts);
    alpha[i] = rts.alpha;
    delta[i] = rts.delta;
    rts.jd += 1;
  }

  double mRts[3];
  mRts[kTransit] = (alpha[1] - s.longitude - nu) / 360.0;
  double h0Prime = -1.0 * (kSunRadius + s.atmosphericRefraction);

  double h0 = -99999.0;
  {
    double lat = deg2rad(s.latitude);
    double d0 = deg2rad(delta[1]);
    double argument = (std::sin(deg2rad(h0Prime)) - std::sin(lat) * std::sin(d0)) / (std::cos(lat) * std::cos(d0));
    if (std::fabs(argument) <= 1.0) h0 = limitDegrees180(rad2deg(std::acos(argument)));
  }

  if (h0 >= 0) {
    double h0Fraction = h0 / 360.0;
    mRts[kRise] = limitZeroToOne(mRts[kTransit] - h0Fraction);
    mRts[kSet] = limitZeroToOne(mRts[kTransit] + h0Fraction);
    mRts[kTransit] = limitZeroToOne(mRts[kTransit]);

    double alphaPrime[3];
    double deltaPrime[3];
    double hPrime[3];
    double hRts[3];
    for (int i = 0; i < 3; ++i) {
      double nuRts = nu + 360.985647 * mRts[i];
      double n = mRts[i] + s.deltaT / 86400.0;
      alphaPrime[i] = rtsAlphaDeltaPrime(alpha, n);
      deltaPrime[i] = rtsAlphaDeltaPrime(delta, n);
      hPrime[i] = limitDegrees180pm(nuRts + s.longitude - alphaPrime[i]);
      hRts[i] = rtsSunAltitude(s.latitude, deltaPrime[i], hPrime[i]);
    }
    s.srha = hPrime[kRise];
    s.ssha = hPrime[kSet];
    s.sta = hRts[kTransit];
    s.sunTransit = dayFractionToLocalHour(mRts[kTransit] - hPrime[kTransit] / 360.0, s.timeZone);
    s.sunrise = dayFractionToLocalHour(sunRiseOrSet(mRts, hRts, deltaPrime, s.latitude, hPrime, h0Prime, kRise),
                                       s.timeZone);
    s.sunset = dayFractionToLocalHour(sunRiseOrSet(mRts, hRts, deltaPrime, s.latitude, hPrime, h0Prime, kSet),
                                      s.timeZone);
  } else {
    s.srha = s.ssha = s.sta = s.sunTransit = s.sunrise = s.sunset = -99999.0;
  }
}

}  // namespace

int calculateSolarPosition(SolarPositionData& data) {
  int result = validateInputs(data);
  if (result != 0) return result;

  data.jd = julianDay(data.year, data.month, data.day, data.hour, data.minute, data.second, data.deltaUt1,
                      data.timeZone);
  geocentricSun(data);
  topocentricSun(data);

  if (data.output == SolarPositionData::kZenithAzimuthIncidence || data.output == SolarPositionData::kAll) {
    data.incidence = surfaceIncidenceAngle(data.zenith, data.azimuthAstro, data.azimuthRotation, data.slope);
  }
  if (data.output == SolarPositionData::kZenithAzimuthRiseSet || data.output == SolarPositionData::kAll) {
    equationOfTimeAndRiseTransitSet(data);
  }
  return 0;
}
