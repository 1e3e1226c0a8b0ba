#pragma once
// The spectral Hosek-Wilkie sky model with its solar-radiance function, for a
// sun that radiates as a black body, over the eleven bands of its published
// data (320 to 720 nm in steps of 40 nm).

constexpr int kHosekBands = 11;

struct HosekSkyState {
  double configs[kHosekBands][9];
  double radiances[kHosekBands];
  double turbidity;
  double solarRadius;  // radians
  double skyCorrection[kHosekBands];
  double sunCorrection[kHosekBands];
  double albedo;
  double elevation;  // radians
};

// A new state for the solar elevation (radians, 0 to pi/2), the solar
// intensity, the sun's surface temperature (kelvin), the turbidity (1 to 10;
// values outside, NaN included, are brought into that range) and the ground
// albedo.
HosekSkyState* createHosekSkyState(double solarElevation, double solarIntensity, double solarTemperature,
                                   double turbidity, double groundAlbedo);

// The radiance of the sky plus the sun's disk in a direction at zenith angle
// theta and at angle gamma from the sun (radians), at a wavelength in nm.
double hosekSolarRadiance(const HosekSkyState& state, double theta, double gamma, double wavelength);

// hosekSolarRadiance for one state and wavelength over many directions at
// one zenith angle, as the sky image walks a row: what depends only on the
// state, the wavelength and the zenith angle is computed once, so that a
// direction costs only what depends on its angle from the sun. Every value
// is bit for bit the one hosekSolarRadiance gives.
class HosekRowEvaluator {
 public:
  HosekRowEvaluator() = default;
  HosekRowEvaluator(const HosekSkyState& state, double wavelength);

  // The zenith angle of the directions to come, radians.
  void setZenith(double theta);
  // The radiance at angle gamma from the sun (radians), given its cosine
  // and sine as std::cos and std::sin give them.
  double radiance(double gamma, double cosGamma, double sinGamma) const;

 private:
  // One model band's share of the sky part: its coefficients with the
  // terms of the distribution that do not depend on gamma.
  struct Band {
    const double* c = nullptr;  // the nine configuration coefficients
    double radianceScale = 0.0;
    double skyCorrection = 0.0;
    double onePlusG2 = 0.0;  // 1 + c8^2
    double twoG = 0.0;       // 2 c8
    double zenithTerm = 0.0;  // 1 + c0 exp(c1 / (cos theta + 0.01)), for the row
    double sqrtTerm = 0.0;    // c7 sqrt(cos theta), for the row
  };
  double distribution(const Band& b, double gamma, double cosGamma) const;

  const HosekSkyState* state_ = nullptr;
  double wavelength_ = 0.0;
  double sinRadiusSquared_ = 0.0;
  double elevation_ = 0.0;  // of the row's directions
  bool sky_ = false;        // the wavelength lies within the model's bands
  bool blend_ = false;      // between two bands
  double fraction_ = 0.0;
  Band bands_[2];
  int bandCount_ = 0;
};
