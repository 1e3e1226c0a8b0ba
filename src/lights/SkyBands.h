#pragma once
// The nine-band spectra of the sky image: band averages of the CIE 1931
// colour-matching functions and of Smits' reflectance basis spectra, built
// once per process, and the conversions between RGB, the bands and XYZ.

#include <array>

constexpr int kSkyBands = 9;
using SkySpectrumValues = std::array<float, kSkyBands>;

struct SkySpectralTables {
  double x[kSkyBands];
  double y[kSkyBands];
  double z[kSkyBands];
  // Smits' basis spectra.
  double white[kSkyBands];
  double cyan[kSkyBands];
  double magenta[kSkyBands];
  double yellow[kSkyBands];
  double red[kSkyBands];
  double green[kSkyBands];
  double blue[kSkyBands];
};

// The tables, built by the first call (safe from any thread).
const SkySpectralTables& skySpectralTables();

// Band k covers [skyBandStart(k), skyBandStart(k + 1)] nm, 400 to 700 nm.
float skyBandStart(int k);

// The mean of the piecewise-linear curve through (lambdas[i], values[i]) over
// [from, to]; beyond the samples the curve keeps its end values.
double bandAverage(const double* lambdas, const double* values, int count, double from, double to);

// Smits' conversion of a reflectance colour to the bands.
SkySpectrumValues rgbToSpectrum(float red, float green, float blue);
// The bands to CIE XYZ.
std::array<float, 3> spectrumToXYZ(const SkySpectrumValues& s);
// Saturation about the luminance, negative components cleared, then the
// filter colour applied as a gain of (1 + filter).
void applySaturationAndFilter(float* pixel, double saturation, const double* filterColor);
