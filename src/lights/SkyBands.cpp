/*
 * Reduces tabulated spectra to nine averages over 400 to 700 nm and converts colours through them.
 * The first request for the tables lays out both wavelength grids, averages each curve and keeps
 * the result for the life of the process; both conversions then only read it. A colour becomes
 * bands as a weighted sum of basis spectra, and bands become XYZ as sums weighted by the averaged
 * matching curves. The saturation step works in place on three floats and needs no tables.
 */
#include "lights/SkyBands.h"

#include <algorithm>
#include <vector>

#include "SkyTables.h"

namespace {

// The integral of the piecewise-linear curve over [from, to].
double integrate(const double* lambdas, const double* values, int count, double from, double to) {
  // The curve at l. Past the two end tests l lies strictly inside the grid, so upper_bound finds a
  // sample above it and i + 1 stays in range; the wavelengths must ascend for this.
  auto valueAt = [&](double l) {
    if (l <= lambdas[0]) return values[0];
    if (l >= lambdas[count - 1]) return values[count - 1];
    int i = static_cast<int>(std::upper_bound(lambdas, lambdas + count, l) - lambdas) - 1;
    double t = (l - lambdas[i]) / (lambdas[i + 1] - lambdas[i]);
    return values[i] + t * (values[i + 1] - values[i]);
  };
  // Cutting at each sample inside the interval leaves the curve straight between neighbouring
  // cuts, so the trapezoid sum below is exact. With samples 1 nm apart, 400 to 402.5 is cut at 401
  // and 402.
  std::vector<double> cuts{from};
  for (int i = 0; i < count; ++i) {
    if (lambdas[i] > from && lambdas[i] < to) cuts.push_back(lambdas[i]);
  }
  cuts.push_back(to);
  double sum = 0.0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    sum += 0.5 * (valueAt(cuts[i]) + valueAt(cuts[i + 1])) * (cuts[i + 1] - cuts[i]);
  }
  return sum;
}

void averageBands(const double* lambdas, const double* values, int count, double* out) {
  for (int k = 0; k < kSkyBands; ++k) out[k] = bandAverage(lambdas, values, count, skyBandStart(k), skyBandStart(k + 1));
}

SkySpectralTables buildTables() {
  using namespace skytables;
  SkySpectralTables t{};
  constexpr int kCieCount = sizeof(kCieX) / sizeof(double);
  double cieLambda[kCieCount];
  for (int i = 0; i < kCieCount; ++i) cieLambda[i] = 360.0 + i;
  averageBands(cieLambda, kCieX, kCieCount, t.x);
  averageBands(cieLambda, kCieY, kCieCount, t.y);
  averageBands(cieLambda, kCieZ, kCieCount, t.z);

  constexpr int kSmitsCount = sizeof(kSmitsLambda) / sizeof(double);
  // The basis spectra sit on 380 to 720 nm in 31 equal steps; the printed
  // wavelengths are that grid rounded.
  double smitsLambda[kSmitsCount];
  for (int i = 0; i < kSmitsCount; ++i) smitsLambda[i] = 380.0 + i * 340.0 / (kSmitsCount - 1);
  averageBands(smitsLambda, kSmitsWhite, kSmitsCount, t.white);
  averageBands(smitsLambda, kSmitsCyan, kSmitsCount, t.cyan);
  averageBands(smitsLambda, kSmitsMagenta, kSmitsCount, t.magenta);
  averageBands(smitsLambda, kSmitsYellow, kSmitsCount, t.yellow);
  averageBands(smitsLambda, kSmitsRed, kSmitsCount, t.red);
  averageBands(smitsLambda, kSmitsGreen, kSmitsCount, t.green);
  averageBands(smitsLambda, kSmitsBlue, kSmitsCount, t.blue);
  return t;
}

void addScaled(double* out, double scale, const double* spectrum) {
  for (int k = 0; k < kSkyBands; ++k) out[k] += scale * spectrum[k];
}

}  // namespace

const SkySpectralTables& skySpectralTables() {
  static const SkySpectralTables tables = buildTables();
  return tables;
}

float skyBandStart(int k) {
  // k may be kSkyBands itself, which gives the end of the last band: 3 gives 500 and 9 gives 700.
  float t = static_cast<float>(k) / kSkyBands;
  return (1.0f - t) * 400.0f + t * 700.0f;
}

double bandAverage(const double* lambdas, const double* values, int count, double from, double to) {
  if (count <= 0) return 0.0;
  // An empty or reversed interval, or a NaN bound, gives 0 and never reaches the division.
  if (!(to > from)) return 0.0;
  return integrate(lambdas, values, count, from, to) / (to - from);
}

SkySpectrumValues rgbToSpectrum(float red, float green, float blue) {
  const SkySpectralTables& t = skySpectralTables();
  double s[kSkyBands] = {};
  // The smallest channel is the grey part and weights white. With (0.2, 0.5, 0.8), white gets 0.2,
  // cyan 0.5 - 0.2 = 0.3 and blue 0.8 - 0.5 = 0.3. Equal channels end here too, with zero weight
  // on all but white.
  if (red <= green && red <= blue) {
    addScaled(s, red, t.white);
    if (green <= blue) {
      addScaled(s, green - red, t.cyan);
      addScaled(s, blue - green, t.blue);
    } else {
      addScaled(s, blue - red, t.cyan);
      addScaled(s, green - blue, t.green);
    }
  } else if (green <= red && green <= blue) {
    addScaled(s, green, t.white);
    if (red <= blue) {
      addScaled(s, red - green, t.magenta);
      addScaled(s, blue - red, t.blue);
    } else {
      addScaled(s, blue - green, t.magenta);
      addScaled(s, red - blue, t.red);
    }
  } else {
    addScaled(s, blue, t.white);
    if (red <= green) {
      addScaled(s, green - blue, t.yellow);
      addScaled(s, red - green, t.green);
    } else {
      addScaled(s, red - blue, t.yellow);
      addScaled(s, green - red, t.red);
    }
  }
  SkySpectrumValues out{};
  for (int k = 0; k < kSkyBands; ++k) out[k] = static_cast<float>(std::max(0.0, s[k] * 0.94));
  return out;
}

std::array<float, 3> spectrumToXYZ(const SkySpectrumValues& s) {
  const SkySpectralTables& t = skySpectralTables();
  double x = 0.0, y = 0.0, z = 0.0;
  for (int k = 0; k < kSkyBands; ++k) {
    x += t.x[k] * s[k];
    y += t.y[k] * s[k];
    z += t.z[k] * s[k];
  }
  // The band width (300/9 nm) over the sum of y-bar on the 1 nm table.
  constexpr double kScale = 0.31194368;
  return {static_cast<float>(kScale * x), static_cast<float>(kScale * y), static_cast<float>(kScale * z)};
}

void applySaturationAndFilter(float* c, double saturation, const double* filterColor) {
  // Taken before the negatives are cleared, so a negative component still lowers the luminance.
  double luminance = 0.212671 * c[0] + 0.71516 * c[1] + 0.072169 * c[2];
  for (int i = 0; i < 3; ++i) c[i] = std::max(c[i], 0.0f);
  if (saturation <= 0.0) {
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(luminance);
  } else {
    for (int i = 0; i < 3; ++i) {
      c[i] = static_cast<float>(saturation * c[i] + (1.0 - saturation) * luminance);
      // Above 1 the blend moves away from the luminance and can fall below zero: saturation 2 with
      // 0.1 about 0.3 gives 0.2 - 0.3 = -0.1, stored as 0.
      if (saturation > 1.0) c[i] = std::max(c[i], 0.0f);
    }
  }
  for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(c[i] * (1.0 + filterColor[i]));
}
