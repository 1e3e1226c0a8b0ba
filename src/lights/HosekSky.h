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
