/*
 * Computes the spectral radiance of a clear sky and the sun's disk from tabulated fits at bands 40
 * nm apart, starting at 320 nm. createHosekSkyState reduces the tables once to coefficients per
 * band for one turbidity, albedo and solar elevation; queries then evaluate and blend neighbouring
 * bands. hosekSolarRadiance answers a single direction, while HosekRowEvaluator serves many at one
 * wavelength: construct it, call setZenith for a row, then radiance for each direction. The sky
 * formula exists in both radianceDistribution and the evaluator's distribution, so the two must
 * change together.
 */
#include "lights/HosekSky.h"

#include <algorithm>
#include <cmath>

#include "SkyTables.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The coefficient varies fastest: control points lie 9 values apart, turbidities 54 and the two
// albedo halves 540, which makes 1080 per band.
constexpr int kConfigSize = 9 * 6 * 10 * 2;  // per band: coefficient x control point x turbidity x albedo
constexpr int kRadianceSize = 6 * 10 * 2;
constexpr int kPieces = 45;
constexpr int kOrder = 4;
constexpr int kSolarSize = kOrder * kPieces * 10;

// The quintic Bernstein blend of six control points spaced by stride.
double bezier(const double* p, int stride, double t) {
  double s = 1.0 - t;
  return std::pow(s, 5.0) * p[0] + 5.0 * std::pow(s, 4.0) * t * p[stride] +
         10.0 * std::pow(s, 3.0) * std::pow(t, 2.0) * p[2 * stride] +
         10.0 * std::pow(s, 2.0) * std::pow(t, 3.0) * p[3 * stride] + 5.0 * s * std::pow(t, 4.0) * p[4 * stride] +
         std::pow(t, 5.0) * p[5 * stride];
}

// Interpolates one quantity of the published data in elevation, turbidity and
// albedo; count values per control point (9 for the configuration, 1 for the
// radiance scale).
void cook(const double* data, int count, double turbidity, double albedo, double elevation, double* out) {
  // Turbidity 3.25 gives low 3 and rem 0.25, so the third and fourth tables are mixed 0.75 to
  // 0.25.
  int low = static_cast<int>(turbidity);
  double rem = turbidity - low;
  // The cube root spends more of the curve near the horizon: an elevation of pi/16 is an eighth of
  // the range but gives t = 0.5.
  double t = std::pow(elevation / (kPi / 2.0), 1.0 / 3.0);
  const int perTurbidity = count * 6;
  const int albedoOne = perTurbidity * 10;
  for (int i = 0; i < count; ++i) {
    const double* a0 = data + perTurbidity * (low - 1) + i;
    const double* a1 = data + albedoOne + perTurbidity * (low - 1) + i;
    out[i] = (1.0 - albedo) * (1.0 - rem) * bezier(a0, count, t) + albedo * (1.0 - rem) * bezier(a1, count, t);
    // Turbidity 10 is the last table and rem is 0 there; going on would read beyond this albedo's
    // half.
    if (low == 10) continue;
    const double* b0 = data + perTurbidity * low + i;
    const double* b1 = data + albedoOne + perTurbidity * low + i;
    out[i] += (1.0 - albedo) * rem * bezier(b0, count, t) + albedo * rem * bezier(b1, count, t);
  }
}

double radianceDistribution(const double* c, double theta, double gamma) {
  double cosGamma = std::cos(gamma);
  double expM = std::exp(c[4] * gamma);
  double rayM = cosGamma * cosGamma;
  double mieM = (1.0 + cosGamma * cosGamma) / std::pow(1.0 + c[8] * c[8] - 2.0 * c[8] * cosGamma, 1.5);
  // theta is measured from the zenith and must not pass the horizon, where the cosine turns
  // negative and the root becomes NaN.
  double zenith = std::sqrt(std::cos(theta));
  return (1.0 + c[0] * std::exp(c[1] / (std::cos(theta) + 0.01))) *
         (c[2] + c[3] * expM + c[5] * rayM + c[6] * mieM + c[7] * zenith);
}

double skyRadiance(const HosekSkyState& s, double theta, double gamma, double wavelength) {
  double position = (wavelength - 320.0) / 40.0;
  // Written as a negation so that a NaN wavelength is rejected too. 500 nm gives position 4.5, an
  // even mix of bands 4 and 5.
  if (!(position >= 0.0) || position > 10.0) return 0.0;
  int low = static_cast<int>(position);
  double t = std::fmod(position, 1.0);
  double value = radianceDistribution(s.configs[low], theta, gamma) * s.radiances[low] * s.skyCorrection[low];
  if (t < 1e-6) return value;
  double result = (1.0 - t) * value;
  if (low + 1 < kHosekBands) {
    result += t * radianceDistribution(s.configs[low + 1], theta, gamma) * s.radiances[low + 1] *
              s.skyCorrection[low + 1];
  }
  return result;
}

// One piece of the solar-radiance function: turbidity index 0 to 9, band 0
// to 10, elevation in radians.
double solarPiece(const HosekSkyState& s, int turbidity, int band, double elevation) {
  double position = std::pow(2.0 * elevation / kPi, 1.0 / 3.0) * kPieces;
  // The zenith gives position 45 and is held to piece 44. A negative elevation makes pow return
  // NaN, which fails the comparison and selects piece 0.
  int piece = position >= 0.0 ? static_cast<int>(std::min(position, static_cast<double>(kPieces - 1))) : 0;
  double breakX = std::pow(static_cast<double>(piece) / kPieces, 3.0) * (kPi * 0.5);
  // Each band holds 10 turbidities of 45 pieces with 4 cubic coefficients, highest power first, to
  // be evaluated from the start of the piece.
  const double* c = skytables::kHosekSolar + kSolarSize * band + kOrder * (kPieces * turbidity + piece);
  double x = elevation - breakX;
  return (c[3] + c[2] * x + c[1] * x * x + c[0] * x * x * x) * s.sunCorrection[band];
}

double directRadiance(const HosekSkyState& s, double wavelength, double elevation, double gamma) {
  double sinRadius = std::sin(s.solarRadius);
  double sinGamma = std::sin(gamma);
  // sampleCosine runs from 1 at the disk's centre to 0 at its rim. Where sinGamma exceeds
  // sinRadius, sc2 is negative and the clamp ends the work early.
  double sc2 = 1.0 - sinGamma * sinGamma / (sinRadius * sinRadius);
  double sampleCosine = std::sqrt(std::max(0.0, sc2));
  if (!(sampleCosine != 0.0)) return 0.0;
  if (!(wavelength >= 320.0 && wavelength <= 720.0)) return 0.0;

  int turbidityLow = static_cast<int>(s.turbidity) - 1;
  double turbidityFraction = s.turbidity - (turbidityLow + 1);
  // Turbidity 10 has no upper neighbour, so it becomes index 8 with fraction 1, which puts all the
  // weight on index 9. The bands below are treated alike at 720 nm.
  if (turbidityLow >= 9) {
    turbidityLow = 8;
    turbidityFraction = 1.0;
  }
  int bandLow = static_cast<int>((wavelength - 320.0) / 40.0);
  // Taking the remainder of the wavelength itself works because 320 is a multiple of 40: 500 nm
  // leaves 20, hence 0.5.
  double bandFraction = std::fmod(wavelength, 40.0) / 40.0;
  if (bandLow >= 10) {
    bandLow = 9;
    bandFraction = 1.0;
  }

  double direct = (1.0 - turbidityFraction) * ((1.0 - bandFraction) * solarPiece(s, turbidityLow, bandLow, elevation) +
                                               bandFraction * solarPiece(s, turbidityLow, bandLow + 1, elevation)) +
                  turbidityFraction * ((1.0 - bandFraction) * solarPiece(s, turbidityLow + 1, bandLow, elevation) +
                                       bandFraction * solarPiece(s, turbidityLow + 1, bandLow + 1, elevation));

  // Limb darkening is a polynomial in sampleCosine, six coefficients per band with the constant
  // first, blended between the two bands.
  const double* ld0 = skytables::kHosekLimbDarkening + 6 * bandLow;
  const double* ld1 = ld0 + 6;
  double darkening = 0.0;
  double power = 1.0;
  for (int i = 0; i < 6; ++i) {
    darkening += ((1.0 - bandFraction) * ld0[i] + bandFraction * ld1[i]) * power;
    power *= sampleCosine;
  }
  return direct * darkening;
}

}  // namespace

HosekSkyState* createHosekSkyState(double solarElevation, double solarIntensity, double solarTemperature,
                                   double turbidity, double groundAlbedo) {
  // The data cover turbidities 1 to 10; anything else would read past them.
  if (!(turbidity >= 1.0)) turbidity = 1.0;
  if (turbidity > 10.0) turbidity = 10.0;
  // A negative elevation would make the cube root in cook NaN and spoil every coefficient; NaN
  // input also ends up as 0.
  if (!(solarElevation >= 0.0)) solarElevation = 0.0;

  // The caller owns the returned state.
  auto* s = new HosekSkyState();
  s->turbidity = turbidity;
  s->albedo = groundAlbedo;
  s->elevation = solarElevation;
  for (int b = 0; b < kHosekBands; ++b) {
    cook(skytables::kHosekConfig + kConfigSize * b, 9, turbidity, groundAlbedo, solarElevation, s->configs[b]);
    cook(skytables::kHosekRadiance + kRadianceSize * b, 1, turbidity, groundAlbedo, solarElevation, &s->radiances[b]);
    // Planck's law wants metres, hence the factor. Dividing by the band's reference turns the
    // result into a correction for the solar temperature asked for.
    double lambda = (320.0 + 40.0 * b) * 1e-9;
    double planck = (3.74177e-16 / std::pow(lambda, 5.0)) / (std::exp(0.0143878 / (lambda * solarTemperature)) - 1.0);
    s->sunCorrection[b] = planck * 3.19992e-10 / skytables::kHosekSolarReference[b];
  }
  double average = 0.0;
  // Bands 2 to 10, 400 to 720 nm, form the average; the two ultraviolet bands are left out.
  for (int b = 2; b < kHosekBands; ++b) average += s->sunCorrection[b];
  average /= 9.0;
  // Intensity enlarges the disk rather than brightening it: 4 doubles the radius and so quadruples
  // the area. The sky has no size to change, so its correction scales directly.
  s->solarRadius = 0.00445058959258554 * std::sqrt(solarIntensity) / std::sqrt(average);
  for (int b = 0; b < kHosekBands; ++b) s->skyCorrection[b] = solarIntensity * s->sunCorrection[b] / average;
  return s;
}

double hosekSolarRadiance(const HosekSkyState& state, double theta, double gamma, double wavelength) {
  // The direct part takes the elevation of the viewed direction, not the sun's elevation stored in
  // the state.
  return directRadiance(state, wavelength, kPi / 2.0 - theta, gamma) + skyRadiance(state, theta, gamma, wavelength);
}

// The state is kept by pointer and must outlive the evaluator. Everything that depends on
// wavelength alone is worked out here, outside the loops over directions.
HosekRowEvaluator::HosekRowEvaluator(const HosekSkyState& state, double wavelength)
    : state_(&state), wavelength_(wavelength) {
  const double sinRadius = std::sin(state.solarRadius);
  sinRadiusSquared_ = sinRadius * sinRadius;
  const double position = (wavelength - 320.0) / 40.0;
  sky_ = position >= 0.0 && position <= 10.0;
  if (!sky_) return;
  const int low = static_cast<int>(position);
  fraction_ = std::fmod(position, 1.0);
  blend_ = !(fraction_ < 1e-6);
  // A wavelength on a band, such as 480 nm, needs one band; one in between needs two.
  bandCount_ = blend_ && low + 1 < kHosekBands ? 2 : 1;
  for (int i = 0; i < bandCount_; ++i) {
    Band& b = bands_[i];
    b.c = state.configs[low + i];
    b.radianceScale = state.radiances[low + i];
    b.skyCorrection = state.skyCorrection[low + i];
    b.onePlusG2 = 1.0 + b.c[8] * b.c[8];
    b.twoG = 2.0 * b.c[8];
  }
}

// Must run before radiance and again whenever theta changes, since radiance reads the elevation
// and both zenith terms stored here.
void HosekRowEvaluator::setZenith(double theta) {
  elevation_ = kPi / 2.0 - theta;
  const double cosTheta = std::cos(theta);
  for (int i = 0; i < bandCount_; ++i) {
    Band& b = bands_[i];
    b.zenithTerm = 1.0 + b.c[0] * std::exp(b.c[1] / (cosTheta + 0.01));
    b.sqrtTerm = b.c[7] * std::sqrt(cosTheta);
  }
}

// radianceDistribution with the row's terms, in the same order of operations.
double HosekRowEvaluator::distribution(const Band& b, double gamma, double cosGamma) const {
  const double* c = b.c;
  const double expM = std::exp(c[4] * gamma);
  const double rayM = cosGamma * cosGamma;
  const double mieM = (1.0 + cosGamma * cosGamma) / std::pow(b.onePlusG2 - b.twoG * cosGamma, 1.5);
  return b.zenithTerm * (c[2] + c[3] * expM + c[5] * rayM + c[6] * mieM + b.sqrtTerm);
}

double HosekRowEvaluator::radiance(double gamma, double cosGamma, double sinGamma) const {
  // The sun's disk: only directions within its radius have a direct part.
  const double sc2 = 1.0 - sinGamma * sinGamma / sinRadiusSquared_;
  // This cheap test spares most directions the costly powers in directRadiance. The caller's sine
  // and cosine must belong to the same gamma, which is used as well.
  const double direct =
      std::sqrt(std::max(0.0, sc2)) != 0.0 ? directRadiance(*state_, wavelength_, elevation_, gamma) : 0.0;
  double sky = 0.0;
  if (sky_) {
    const double value = distribution(bands_[0], gamma, cosGamma) * bands_[0].radianceScale * bands_[0].skyCorrection;
    if (!blend_) {
      sky = value;
    } else {
      sky = (1.0 - fraction_) * value;
      if (bandCount_ == 2)
        sky += fraction_ * distribution(bands_[1], gamma, cosGamma) * bands_[1].radianceScale * bands_[1].skyCorrection;
    }
  }
  return direct + sky;
}
