// The spectral sky image against an evaluation of the published data written
// here from the CSV files, and the image's layout: ground rows, filter,
// buffer size, the renderer image and the swatch's rotation.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MImage.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "SkyTestSupport.h"
#include "lights/HosekSky.h"
#include "lights/SkyBuilder.h"
#include "lights/SkyBands.h"
#include "wrapper/Context.h"
#include "wrapper/Image.h"
#include "wrapper/MarloxError.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The published data as read from the CSV files, by index.
struct Reference {
  // Indexed by wavelength band (320 to 720 nm in steps of 40), albedo 0 or 1, turbidity less one,
  // elevation control point, and coefficient.
  double config[11][2][10][6][9];
  double radiance[11][2][10][6];
  // Indexed by band, turbidity less one, elevation piece, and the four coefficients of that
  // piece's cubic, highest power first.
  double solar[11][10][45][4];
  double limb[11][6];
  double solarReference[11];
  std::vector<std::vector<double>> cie;    // lambda, x, y, z
  std::vector<std::vector<double>> smits;  // lambda, white ... blue

  // Places each CSV row by its own key columns, so the order of the rows does not matter. Nothing
  // zeroes the arrays first, so every cell relies on its row being there.
  Reference() {
    // Turns a wavelength into its index: 320 gives 0, 520 gives 5 and 720 gives 10. Rounding keeps
    // a value read slightly low from falling into the band below.
    auto band = [](double nm) { return static_cast<int>(std::lround((nm - 320.0) / 40.0)); };
    // The key columns are wavelength, albedo, turbidity and control point. Turbidity counts from 1
    // in the file and from 0 in the array.
    for (const auto& r : readDataCsv("sky/hosek-wilkie/sky_config.csv"))
      for (int k = 0; k < 9; ++k) config[band(r[0])][int(r[1])][int(r[2]) - 1][int(r[3])][k] = r[4 + k];
    for (const auto& r : readDataCsv("sky/hosek-wilkie/sky_radiance.csv"))
      for (int k = 0; k < 6; ++k) radiance[band(r[0])][int(r[1])][int(r[2]) - 1][k] = r[3 + k];
    for (const auto& r : readDataCsv("sky/hosek-wilkie/solar_radiance.csv"))
      for (int k = 0; k < 4; ++k) solar[band(r[0])][int(r[1]) - 1][int(r[2])][k] = r[3 + k];
    for (const auto& r : readDataCsv("sky/hosek-wilkie/limb_darkening.csv"))
      for (int k = 0; k < 6; ++k) limb[band(r[0])][k] = r[1 + k];
    for (const auto& r : readDataCsv("sky/hosek-wilkie/solar_reference.csv")) solarReference[band(r[0])] = r[1];
    cie = readDataCsv("sky/cie1931/cie1931_2deg_xyz_1nm.csv");
    smits = readDataCsv("sky/smits/smits_reflectance.csv");
  }
};

const Reference& reference() {
  // Read once, on first use, and shared by all the tests that need it. It is never deleted, so it
  // stays valid until the process ends.
  static const Reference* r = new Reference();
  return *r;
}

// Linear interpolation with the end values held, averaged over [a, b] by a
// fine midpoint rule.
double averageOver(const std::vector<std::vector<double>>& rows, int column, double a, double b) {
  // Needs rows in ascending wavelength. The two early returns hold the end values, so the search
  // below only ever sees a wavelength inside the table.
  auto at = [&](double l) {
    if (l <= rows.front()[0]) return rows.front()[column];
    if (l >= rows.back()[0]) return rows.back()[column];
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
      if (l <= rows[i + 1][0]) {
        double t = (l - rows[i][0]) / (rows[i + 1][0] - rows[i][0]);
        return rows[i][column] * (1 - t) + rows[i + 1][column] * t;
      }
    }
    return rows.back()[column];
  };
  // For a band 33.3 nm wide this is a step of about 0.008 nm, far finer than the 1 nm table, so
  // the rule's own error stays small against the tolerances used.
  const int n = 4000;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += at(a + (b - a) * (i + 0.5) / n);
  return sum / n;
}

// Nine equal bands from 400 to 700 nm: edge 3 is 500 and edge 9, the end of the last band, is 700.
double bandEdge(int k) { return 400.0 + 300.0 * k / 9.0; }

// The model's coefficients for one sun elevation, temperature, turbidity and albedo, held per 40
// nm band. refState() fills it and refRadiance() evaluates it for a direction and a wavelength.
struct RefState {
  double cfg[11][9];
  double scale[11];
  // The solar spectrum at the given temperature relative to the reference one. The sun's disk uses
  // it directly, while the sky uses the copy scaled to the intensity.
  double sun[11];
  double sky[11];
  double radius;
  double turbidity;
};

// Blends the tables over elevation, turbidity and albedo, then derives the strength of the sky and
// the size of the disk from the intensity.
RefState refState(double elevation, double intensity, double temperature, double turbidity, double albedo) {
  const Reference& d = reference();
  RefState s{};
  s.turbidity = turbidity;
  // The cube root spends more of the range near the horizon: an elevation of pi / 16 is an eighth
  // of the way up but gives t = 0.5.
  double t = std::cbrt(elevation / (kPi / 2));
  const double binomial[6] = {1, 5, 10, 10, 5, 1};
  double w[6];
  // Weights of a fifth-degree Bezier curve through the six control points; they sum to 1. At t = 0
  // or 1 the power 0 to the 0 counts as 1, so the end point gets the full weight.
  for (int k = 0; k < 6; ++k) w[k] = binomial[k] * std::pow(1 - t, 5 - k) * std::pow(t, k);
  int low = static_cast<int>(std::floor(turbidity));
  double f = turbidity - low;
  for (int b = 0; b < 11; ++b) {
    auto blend = [&](auto value) {
      auto atTurbidity = [&](int a, int tu) {
        double v = 0;
        for (int k = 0; k < 6; ++k) v += w[k] * value(a, tu, k);
        return v;
      };
      auto atAlbedo = [&](int a) {
        // At turbidity 10 there is no table above to blend with, and index 10 would be past the
        // end. Otherwise 3.7, for example, takes 0.3 of index 2 and 0.7 of index 3.
        if (low == 10) return atTurbidity(a, 9);
        return (1 - f) * atTurbidity(a, low - 1) + f * atTurbidity(a, low);
      };
      return (1 - albedo) * atAlbedo(0) + albedo * atAlbedo(1);
    };
    for (int i = 0; i < 9; ++i) s.cfg[b][i] = blend([&](int a, int tu, int k) { return d.config[b][a][tu][k][i]; });
    s.scale[b] = blend([&](int a, int tu, int k) { return d.radiance[b][a][tu][k]; });
    // The formula below takes metres, so 520 nm goes in as 5.2e-7.
    double l = (320.0 + 40.0 * b) * 1e-9;
    double planck = 3.74177e-16 / std::pow(l, 5) / (std::exp(0.0143878 / (l * temperature)) - 1);
    s.sun[b] = planck * 3.19992e-10 / d.solarReference[b];
  }
  double mean = 0;
  // Only the nine bands from 400 to 720 nm count; the two below them are left out of the mean.
  for (int b = 2; b < 11; ++b) mean += s.sun[b] / 9.0;
  // The intensity enlarges the disk instead of brightening it: four times the intensity gives
  // twice the radius. The base is half of 0.51 degrees.
  s.radius = (0.51 * kPi / 180.0 / 2.0) * std::sqrt(intensity / mean);
  // Dividing by the mean makes the nine counted bands of the sky average exactly the intensity,
  // whatever the temperature.
  for (int b = 0; b < 11; ++b) s.sky[b] = intensity * s.sun[b] / mean;
  return s;
}

// The sky's glow, interpolated between the two nearest bands, plus the sun's disk when gamma lies
// inside its radius. theta is measured from the zenith and gamma from the sun.
double refRadiance(const RefState& s, double theta, double gamma, double lambda) {
  const Reference& d = reference();
  auto perez = [&](int b) {
    const double* c = s.cfg[b];
    double cg = std::cos(gamma);
    double chi = (1 + cg * cg) / std::pow(1 + c[8] * c[8] - 2 * c[8] * cg, 1.5);
    // The 0.01 keeps the exponent finite at the horizon, where the cosine of theta reaches 0.
    return (1 + c[0] * std::exp(c[1] / (std::cos(theta) + 0.01))) *
           (c[2] + c[3] * std::exp(c[4] * gamma) + c[5] * cg * cg + c[6] * chi + c[7] * std::sqrt(std::cos(theta))) *
           s.scale[b] * s.sky[b];
  };
  // 630 nm gives p = 7.75, so a quarter of band 7 and three quarters of band 8. 560 falls exactly
  // on band 6 and 720 on band 10, which has no neighbour above.
  double p = (lambda - 320) / 40;
  int b = static_cast<int>(std::floor(p));
  double t = p - b;
  double sky = t < 1e-6 ? perez(b) : (1 - t) * perez(b) + (b + 1 <= 10 ? t * perez(b + 1) : 0.0);

  double ratio = std::sin(gamma) / std::sin(s.radius);
  // u is 1 at the centre of the disk and falls to 0 at its edge; half way out it is about 0.866.
  // Beyond the edge the ratio exceeds 1, and the max keeps the root at 0 so that no sunlight is
  // added.
  double u = std::sqrt(std::max(0.0, 1 - ratio * ratio));
  double direct = 0;
  if (u != 0) {
    double e = kPi / 2 - theta;
    // The 45 pieces are even in the cube root of the elevation. Straight up gives 45, one past the
    // last piece, hence the min.
    int piece = std::min(44, static_cast<int>(std::cbrt(e / (kPi / 2)) * 45));
    // The cubic runs over the distance from its piece's lower end. For e = pi / 16 the piece is
    // 22, which starts at about 0.1835, so x is about 0.0128.
    double x = e - std::pow(piece / 45.0, 3) * kPi / 2;
    auto value = [&](int tu, int band) {
      const double* c = d.solar[band][tu][piece];
      return (c[3] + x * (c[2] + x * (c[1] + x * c[0]))) * s.sun[band];
    };
    int tl = static_cast<int>(std::floor(s.turbidity)) - 1;
    double tf = s.turbidity - std::floor(s.turbidity);
    // Turbidity 10 would need a table above the last one, so it is written as the pair 9 and 10
    // with the full weight on the upper. The band gets the same treatment at 720 nm below.
    if (tl == 9) {
      tl = 8;
      tf = 1;
    }
    int bl = static_cast<int>((lambda - 320) / 40);
    // Works without taking off 320 because that is a multiple of 40: 630 leaves 30, giving 0.75.
    double bf = std::fmod(lambda, 40) / 40;
    if (bl == 10) {
      bl = 9;
      bf = 1;
    }
    auto inBand = [&](int tu) { return (1 - bf) * value(tu, bl) + bf * value(tu, bl + 1); };
    direct = (1 - tf) * inBand(tl) + tf * inBand(tl + 1);
    double dark = 0;
    // Limb darkening as a polynomial in u whose coefficients are interpolated between bands like
    // the radiance; at the centre it is simply their sum.
    for (int k = 0; k < 6; ++k) dark += ((1 - bf) * d.limb[bl][k] + bf * d.limb[bl + 1][k]) * std::pow(u, k);
    direct *= dark;
  }
  return direct + sky;
}

// The sky pixel at row i, column j of a width x height image, for a sun of
// altitude h (azimuth 0), turbidity attribute tu, grey ground albedo.
std::array<double, 3> refPixel(int i, int j, int width, int height, double h, double tu, double albedo,
                               double sunSize) {
  const Reference& d = reference();
  // The long wavelengths fill the first slots, although the curve averages in slot k run upwards
  // from 400 nm. Together with the matrix rows below, which start with the one for short
  // wavelengths, this puts red in component 0 and blue in component 2. Changing either order alone
  // would swap the colours.
  const double wavelengths[9] = {630, 680, 710, 500, 530, 560, 460, 480, 490};
  double white[9], x9[9], y9[9], z9[9];
  double ySum = 0;
  for (const auto& r : d.cie) ySum += r[2];
  for (int k = 0; k < 9; ++k) {
    // Smits' grid is 380..720 nm in 31 equal steps; the printed wavelengths round it.
    std::vector<std::vector<double>> smits = d.smits;
    for (size_t n = 0; n < smits.size(); ++n) smits[n][0] = 380.0 + n * 340.0 / 31.0;
    white[k] = averageOver(smits, 1, bandEdge(k), bandEdge(k + 1));
    x9[k] = averageOver(d.cie, 1, bandEdge(k), bandEdge(k + 1));
    y9[k] = averageOver(d.cie, 2, bandEdge(k), bandEdge(k + 1));
    z9[k] = averageOver(d.cie, 3, bandEdge(k), bandEdge(k + 1));
  }
  // Angles of the pixel's centre, narrowed to float as the image has them. In a 12-row image, row
  // 0 looks 7.5 degrees from the zenith.
  double theta = static_cast<float>((i + 0.5) / height * kPi);
  double phi = static_cast<float>((j + 0.5) / width * 2 * kPi);
  double dir[3] = {std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta)};
  double hr = static_cast<float>(h * 0.017453292f);
  // The sun at azimuth 0 has no x part, so the dot product needs only y and z. Rounding may push
  // it just past 1, where acos would give NaN, hence the clamp.
  double cosGamma = std::clamp(dir[1] * std::sin(hr) + dir[2] * std::cos(hr), -1.0, 1.0);
  double gamma = std::acos(cosGamma);
  double X = 0, Y = 0, Z = 0;
  for (int k = 0; k < 9; ++k) {
    // The turbidity attribute runs from 0 to 50 and the model from 1 to 10: 20 becomes 4.6. A grey
    // albedo needs only the white reflectance curve, so this function cannot check coloured
    // ground.
    RefState s = refState(hr, sunSize, 5778, 1 + 0.18 * tu, albedo * white[k] * 0.94);
    double v = refRadiance(s, theta, gamma, wavelengths[k]);
    X += x9[k] * v;
    Y += y9[k] * v;
    Z += z9[k] * v;
  }
  // Band width over the sum of the 1 nm luminance curve, which turns the sum over bands into an
  // integral normalised by that curve.
  double scale = (300.0 / 9.0) / ySum;
  X *= scale;
  Y *= scale;
  Z *= scale;
  std::array<double, 3> c = {0.055648 * X - 0.204043 * Y + 1.057311 * Z, -0.969256 * X + 1.875991 * Y + 0.041556 * Z,
                             3.240479 * X - 1.53715 * Y - 0.498535 * Z};
  // Colours outside the RGB gamut come out negative and are cut at 0.
  for (double& v : c) v = std::max(v, 0.0);
  return c;
}

// Rows are stored top down with three floats per pixel: row 2, column 5 of a 24-wide image starts
// at float 159. Call computePixels() first, as the buffer is null before that.
const float* pixel(const SkyBuilder& b, unsigned row, unsigned column) {
  return b.pixels() + (static_cast<std::size_t>(row) * b.width() + column) * 3;
}

}  // namespace

using SkyImageTest = SkyTest;

TEST_F(SkyImageTest, BandAveragesMatchTheTables) {
  const SkySpectralTables& t = skySpectralTables();
  const Reference& d = reference();
  for (int k = 0; k < kSkyBands; ++k) {
    EXPECT_NEAR(skyBandStart(k), bandEdge(k), 1e-4);
    EXPECT_NEAR(t.x[k], averageOver(d.cie, 1, bandEdge(k), bandEdge(k + 1)), 1e-5) << k;
    EXPECT_NEAR(t.y[k], averageOver(d.cie, 2, bandEdge(k), bandEdge(k + 1)), 1e-5) << k;
    EXPECT_NEAR(t.z[k], averageOver(d.cie, 3, bandEdge(k), bandEdge(k + 1)), 1e-5) << k;
    EXPECT_NEAR(t.cyan[k], averageOver(d.smits, 2, bandEdge(k), bandEdge(k + 1)), 1e-4) << k;
  }
  // Beyond the samples the curve keeps its end values.
  const double lambdas[2] = {500.0, 600.0};
  const double values[2] = {1.0, 3.0};
  EXPECT_DOUBLE_EQ(bandAverage(lambdas, values, 2, 400.0, 450.0), 1.0);
  EXPECT_DOUBLE_EQ(bandAverage(lambdas, values, 2, 650.0, 700.0), 3.0);
  // From 400 to 500 the value is held at 1, and from 500 to 600 the ramp from 1 to 3 averages 2,
  // so the whole range averages 1.5.
  EXPECT_DOUBLE_EQ(bandAverage(lambdas, values, 2, 400.0, 600.0), 1.5);

  SkySpectrumValues grey = rgbToSpectrum(0.5f, 0.5f, 0.5f);
  for (float v : grey) EXPECT_NEAR(v, 0.499f, 0.003f);
  // A saturated colour never goes negative.
  for (float v : rgbToSpectrum(1.0f, 0.0f, 0.0f)) EXPECT_GE(v, 0.0f);
}

// Compares the model with refRadiance() directly, without image or colour steps. The cases take in
// both ends of the awkward ranges: turbidity 10, the last wavelength of 720, a view straight up,
// and points at the disk's centre and part of the way out.
TEST_F(SkyImageTest, RadianceMatchesTheIndependentModel) {
  struct Case {
    double elevation, intensity, turbidity, albedo, theta, gamma, lambda;
  };
  // Half of 0.51 degrees in radians, the base radius in refState().
  const double r = 0.00445058959258554;
  const Case cases[] = {
      {0.6, 1.0, 1.018, 0.47, 0.3, 0.9, 630},  {0.2, 1.0, 3.7, 0.1, 1.2, 0.05, 460},
      {1.3, 2.5, 10.0, 0.9, 0.0, 2.5, 710},    {0.785, 1.0, 2.0, 0.5, kPi / 4, 0.0, 500},
      {0.785, 1.0, 6.5, 0.5, kPi / 4, 0.5 * r, 560}, {0.05, 1.0, 9.5, 0.3, kPi / 2 - 0.05, 0.0, 720},
  };
  for (const Case& c : cases) {
    // The caller owns the state and has to delete it.
    HosekSkyState* s = createHosekSkyState(c.elevation, c.intensity, 5778, c.turbidity, c.albedo);
    double got = hosekSolarRadiance(*s, c.theta, c.gamma, c.lambda);
    double want = refRadiance(refState(c.elevation, c.intensity, 5778, c.turbidity, c.albedo), c.theta, c.gamma, c.lambda);
    EXPECT_NEAR(got, want, 1e-9 * std::fabs(want) + 1e-12) << c.lambda << " " << c.gamma;
    delete s;
  }
  // The sun's disk outshines the sky by orders of magnitude.
  HosekSkyState* s = createHosekSkyState(0.785, 1.0, 5778, 2.0, 0.5);
  EXPECT_GT(hosekSolarRadiance(*s, kPi / 4, 0.0, 500), 1000 * hosekSolarRadiance(*s, kPi / 4, 0.1, 500));
  delete s;
}

// Checks the whole way from node attributes to RGB. Of the 12 rows only the upper 6 are sky, and
// row 5 is the one just above the horizon, so the ground colour never enters here.
TEST_F(SkyImageTest, SkyPixelsMatchTheIndependentEvaluation) {
  struct Case {
    float altitude, turbidity, albedo, sunDiskSize;
  };
  const Case cases[] = {{45, 0.1f, 0.5f, 1}, {12, 20, 0.2f, 2}, {80, 50, 0.8f, 0.5f}};
  for (const Case& c : cases) {
    MObject node = makeSkyNode();
    setFloat(node, "altitude", c.altitude);
    setFloat(node, "turbidity", c.turbidity);
    setFloat(node, "sunDiskSize", c.sunDiskSize);
    setColor(node, "groundAlbedo", c.albedo, c.albedo, c.albedo);
    SkyBuilder b(node, 24, 12);
    b.refresh();
    b.computePixels();
    for (int row : {0, 2, 5}) {
      for (int col : {0, 5, 11, 17}) {
        std::array<double, 3> want = refPixel(row, col, 24, 12, c.altitude, c.turbidity, c.albedo, c.sunDiskSize);
        const float* got = pixel(b, row, col);
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(got[k], want[k], 2e-4 * std::fabs(want[k]) + 1e-7) << row << "," << col << " c" << k;
      }
    }
  }
}

// The image is, bit for bit, the model evaluated for every pixel on its
// own (direction, hosekSolarRadiance for each band, XYZ, RGB, filter), with
// the sun's disk in view and at sizes that do not divide evenly.
TEST_F(SkyImageTest, ImageIsTheModelEvaluatedPixelByPixelBitForBit) {
  // The second case has odd sizes and a coloured albedo and filter, and the last puts the disk in
  // view.
  struct Case {
    unsigned width, height;
    float altitude, turbidity, sunSize;
    float albedo[3];
    float filter[3];
    int sunRow, sunColumn;  // -1: the sun where its altitude puts it
  };
  const Case cases[] = {
      {48, 24, 45.0f, 0.1f, 1.0f, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, -1, -1},
      {37, 19, 7.0f, 30.0f, 2.5f, {0.1f, 0.6f, 0.3f}, {1.0f, 0.0f, 0.5f}, -1, -1},
      {256, 128, 40.0f, 5.0f, 10.0f, {0.9f, 0.2f, 0.7f}, {0, 0, 0}, 40, 70},
  };
  const double wavelengths[kSkyBands] = {630, 680, 710, 500, 530, 560, 460, 480, 490};
  for (const Case& c : cases) {
    SkyParameters p;
    for (int i = 0; i < 3; ++i) {
      // Each channel gets a different ground value, so that a swapped channel would show.
      p.groundColor[i] = 0.3 + 0.1 * i;
      p.groundAlbedo[i] = c.albedo[i];
      p.filterColor[i] = c.filter[i];
    }
    p.sunSize = c.sunSize;
    p.turbidity = 1.0f + 0.18f * c.turbidity;
    // The elevation sets the model's coefficients and sunDirection only the angle to the sun. The
    // last case moves the direction alone, so the two need not agree.
    p.elevation = c.altitude * 0.017453292f;
    p.sunDirection = MFloatVector(0.0f, std::sin(p.elevation), std::cos(p.elevation));
    // The narrowing to float and the order of the operations are part of the test: another
    // grouping could round differently and break the match in the last bit.
    auto direction = [&](unsigned i, unsigned j) {
      const float theta = static_cast<float>((i + 0.5) / c.height * kPi);
      const float phi = static_cast<float>((j + 0.5) / c.width * 2.0 * kPi);
      return MFloatVector(std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta));
    };
    // The sun straight at a pixel's centre, to take in its disk.
    if (c.sunRow >= 0) p.sunDirection = direction(c.sunRow, c.sunColumn);

    std::vector<float> image(static_cast<std::size_t>(c.width) * c.height * 3, 0.0f);
    p.evaluate(c.width, c.height, image.data());

    const SkySpectrumValues albedo = rgbToSpectrum(c.albedo[0], c.albedo[1], c.albedo[2]);
    std::vector<std::unique_ptr<HosekSkyState>> states;
    // One state per band, because the ground albedo differs from band to band and is built into
    // the coefficients.
    for (int k = 0; k < kSkyBands; ++k)
      states.emplace_back(createHosekSkyState(p.elevation, p.sunSize, 5778.0, p.turbidity, albedo[k]));
    std::vector<float> expected(image.size(), 0.0f);
    for (unsigned i = 0; i < c.height; ++i) {
      const float theta = static_cast<float>((i + 0.5) / c.height * kPi);
      for (unsigned j = 0; j < c.width; ++j) {
        float* out = expected.data() + (static_cast<std::size_t>(i) * c.width + j) * 3;
        // Compared in double, which settles a row exactly on the horizon: pi / 2 as a float is
        // slightly larger than as a double, so row 9 of 19 counts as ground.
        if (static_cast<double>(theta) > kPi / 2.0) {
          for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(p.groundColor[k]);
          continue;
        }
        // The product of two vectors is their dot product; the clamp keeps acos from giving NaN
        // when rounding takes it past 1.
        const float cosGamma = std::clamp(direction(i, j) * p.sunDirection, -1.0f, 1.0f);
        const float gamma = std::acos(cosGamma);
        SkySpectrumValues spectrum;
        for (int k = 0; k < kSkyBands; ++k)
          spectrum[k] = static_cast<float>(hosekSolarRadiance(*states[k], theta, gamma, wavelengths[k]));
        const std::array<float, 3> xyz = spectrumToXYZ(spectrum);
        out[0] = 0.055648f * xyz[0] - 0.204043f * xyz[1] + 1.057311f * xyz[2];
        out[1] = -0.969256f * xyz[0] + 1.875991f * xyz[1] + 0.041556f * xyz[2];
        out[2] = 3.240479f * xyz[0] - 1.53715f * xyz[1] - 0.498535f * xyz[2];
        // Comes last and only for sky pixels, since ground rows have already left the loop body
        // with their colour untouched.
        applySaturationAndFilter(out, p.saturation, p.filterColor);
      }
    }
    ASSERT_EQ(image.size(), expected.size());
    std::size_t differing = 0;
    // Comparing bytes tells 0 from -0, which == would not, and the count gives one message per
    // image instead of one per float.
    for (std::size_t n = 0; n < image.size(); ++n)
      if (std::memcmp(&image[n], &expected[n], sizeof(float)) != 0) ++differing;
    EXPECT_EQ(differing, 0u) << c.width << " x " << c.height;
    if (c.sunRow >= 0) {
      // The disk is in the picture: its pixel outshines the sky beside it.
      const float* sun = image.data() + (static_cast<std::size_t>(c.sunRow) * c.width + c.sunColumn) * 3;
      // 20 columns of 256 are 28 degrees of azimuth, well clear of the disk, and column 90 is
      // still in the same row.
      const float* beside = image.data() + (static_cast<std::size_t>(c.sunRow) * c.width + c.sunColumn + 20) * 3;
      EXPECT_GT(sun[1], 100.0f * beside[1]);
    }
  }
}

// Fixed values, so a mistake made alike in the image and the reference would still show. Component
// 2 is blue and the largest; row 0 of 8 is 11.25 degrees from the zenith.
TEST_F(SkyImageTest, DefaultSkyIsBlueAtTheZenith) {
  MObject node = makeSkyNode();
  SkyBuilder b(node, 16, 8);
  b.refresh();
  b.computePixels();
  const float* top = pixel(b, 0, 0);
  EXPECT_NEAR(top[0], 0.010f, 0.002f);
  EXPECT_NEAR(top[1], 0.044f, 0.003f);
  EXPECT_NEAR(top[2], 0.077f, 0.004f);
}

// The filter multiplies each channel by one plus its value: red 1 doubles the red and 0 leaves
// green and blue as they were, so a black filter is the neutral one. Both builders read the same
// node, before and after the filter is set.
TEST_F(SkyImageTest, GroundRowsAreTheGroundColourAndFilterTouchesOnlyTheSky) {
  MObject node = makeSkyNode();
  setColor(node, "groundColor", 0.1f, 0.2f, 0.3f);
  SkyBuilder plain(node, 8, 6);
  plain.refresh();
  plain.computePixels();
  std::vector<float> before(plain.pixels(), plain.pixels() + 8 * 6 * 3);

  setColor(node, "filterColor", 1.0f, 0.0f, 0.0f);
  SkyBuilder filtered(node, 8, 6);
  filtered.refresh();
  filtered.computePixels();
  for (unsigned row = 0; row < 6; ++row) {
    for (unsigned col = 0; col < 8; ++col) {
      const float* p = pixel(filtered, row, col);
      const float* q = &before[(row * 8 + col) * 3];
      // Six rows put the horizon between rows 2 and 3.
      if (row >= 3) {
        EXPECT_EQ(p[0], 0.1f);
        EXPECT_EQ(p[1], 0.2f);
        EXPECT_EQ(p[2], 0.3f);
      } else {
        EXPECT_FLOAT_EQ(p[0], 2.0f * q[0]);
        EXPECT_EQ(p[1], q[1]);
        EXPECT_EQ(p[2], q[2]);
      }
    }
  }

  // With an odd height the middle row is ground too.
  SkyBuilder odd(node, 4, 5);
  odd.refresh();
  odd.computePixels();
  EXPECT_EQ(pixel(odd, 2, 1)[2], 0.3f);
  EXPECT_NE(pixel(odd, 1, 1)[2], 0.3f);
}

// The disk size is the model's intensity, so 0 darkens the glow as well as the disk. The ground
// does not depend on it and keeps its 0.4. Comparing with exactly 0 also rules out NaN.
TEST_F(SkyImageTest, NoSunDiskMeansNoSkyLight) {
  MObject node = makeSkyNode();
  setFloat(node, "sunDiskSize", 0.0f);
  SkyBuilder b(node, 8, 4);
  b.refresh();
  b.computePixels();
  for (unsigned col = 0; col < 8; ++col) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(pixel(b, 0, col)[k], 0.0f);
      EXPECT_EQ(pixel(b, 1, col)[k], 0.0f);
    }
    EXPECT_FLOAT_EQ(pixel(b, 3, col)[0], 0.4f);
  }
}

// The attribute is mapped by 1 + 0.18 x and held to 1 to 10: 1000 would give 181 and matches 50,
// while -5 would give 0.1 and matches 0. A NaN must still leave a finite image.
TEST_F(SkyImageTest, TurbidityBeyondTheDataIsHeldAtItsEnds) {
  auto skyFor = [&](float turbidity, float altitude) {
    MObject node = makeSkyNode();
    setFloat(node, "turbidity", turbidity);
    setFloat(node, "altitude", altitude);
    SkyBuilder b(node, 8, 4);
    b.refresh();
    b.computePixels();
    return std::vector<float>(b.pixels(), b.pixels() + 8 * 4 * 3);
  };
  EXPECT_EQ(skyFor(1000.0f, 45.0f), skyFor(50.0f, 45.0f));
  EXPECT_EQ(skyFor(-5.0f, 45.0f), skyFor(0.0f, 45.0f));
  for (float v : skyFor(std::nanf(""), 45.0f)) EXPECT_TRUE(std::isfinite(v));
  // A sun below the horizon: the model is held at elevation 0, the glow
  // stays around the sun's true direction.
  for (float altitude : {-30.0f, -90.0f}) {
    std::vector<float> dusk = skyFor(0.1f, altitude);
    for (float v : dusk) EXPECT_TRUE(std::isfinite(v) && v >= 0.0f) << altitude;
    // If the sun's direction were held at the horizon along with the elevation, these two images
    // would be the same.
    EXPECT_NE(dusk, skyFor(0.1f, 0.0f));
  }
}

// The buffer does not exist until computePixels() and is reused afterwards, so a pointer taken
// from pixels() stays good when the same builder computes again.
TEST_F(SkyImageTest, RecomputingGivesTheSameBuffer) {
  MObject node = makeSkyNode();
  SkyBuilder b(node, 16, 8);
  b.refresh();
  EXPECT_EQ(b.pixels(), nullptr);
  b.computePixels();
  const float* first = b.pixels();
  std::vector<float> copy(first, first + 16 * 8 * 3);
  b.refresh();
  b.computePixels();
  EXPECT_EQ(b.pixels(), first);
  EXPECT_EQ(std::vector<float>(b.pixels(), b.pixels() + 16 * 8 * 3), copy);
}

TEST_F(SkyImageTest, RendererImageHasTheBuilderSize) {
  qeltest::reset();
  qel_int engine = qelRegisterPlugin("libKelvane64.so");
  ASSERT_GE(engine, 0);
  void* raw = nullptr;
  ASSERT_EQ(qelCreateContext(QEL_API_VERSION, &engine, 1, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &raw),
            QEL_SUCCESS);
  {
    // The inner block ends the context and image wrappers before qeltest::reset() clears the
    // objects behind them.
    mxo::Context context = mxo::Context::fromHandle(raw);
    MObject node = makeSkyNode();
    SkyBuilder b(node, 12, 6);
    b.refresh();
    mxo::Image image;
    b.buildImage(context, image);
    qeltest::Object info;
    ASSERT_TRUE(qeltest::object(image.getHandle(), &info));
    EXPECT_EQ(info.kind, "Image");
    EXPECT_EQ(info.width, 12u);
    EXPECT_EQ(info.height, 6u);
    EXPECT_EQ(info.components, 3u);
    ASSERT_EQ(info.pixels.size(), 12u * 6u * 3u);
    // Float 5 is the blue of the second pixel, so a wrong stride or channel order in the copy
    // would be noticed.
    EXPECT_EQ(info.pixels[5], b.pixels()[5]);

    // Makes the image creation fail: buildImage() must return normally and leave the image without
    // a handle.
    qeltest::injectStatus("qelContextCreateImage", QEL_ERROR_INVALID_IMAGE);
    mxo::Image failed;
    b.buildImage(context, failed);
    EXPECT_EQ(failed.getHandle(), nullptr);
  }
  qeltest::reset();
  // Clears the dialog state so that the failure provoked above does not carry over into later
  // tests.
  MarloxError::resetDialogState();
}

TEST_F(SkyImageTest, SwatchTurnsWithTheSunAndSaturates) {
  auto swatchFor = [&](float azimuth, float intensity) {
    MObject node = makeSkyNode();
    setFloat(node, "azimuth", azimuth);
    setFloat(node, "intensity", intensity);
    SkyBuilder b(node, 16, 8);
    // No computePixels() here: building the swatch must not depend on the caller having computed
    // the image.
    b.refresh();
    MImage image;
    b.buildSwatchImage(image);
    unsigned w = 0, h = 0;
    EXPECT_TRUE(image.getSize(w, h));
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 8u);
    EXPECT_EQ(image.pixelType(), MImage::kByte);
    std::vector<unsigned char> bytes(image.pixels(), image.pixels() + 16 * 8 * 4);
    std::vector<unsigned char> direct;
    b.buildSwatchBytes(direct);
    EXPECT_EQ(bytes, direct);
    return bytes;
  };
  // Azimuth 180 is sun azimuth 0: no shift. 270 is a quarter turn.
  std::vector<unsigned char> still = swatchFor(180.0f, 10.0f);
  std::vector<unsigned char> turned = swatchFor(270.0f, 10.0f);
  // A quarter turn of 16 columns is 4, so each pixel moves 4 columns to the right, and the modulo
  // brings the last ones round to the left edge.
  for (unsigned row = 0; row < 8; ++row)
    for (unsigned col = 0; col < 16; ++col)
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(turned[(row * 16 + (col + 4) % 16) * 4 + k], still[(row * 16 + col) * 4 + k]);

  // This node keeps its default azimuth and intensity, because the pixels contain neither; the
  // swatch applies both itself.
  MObject node = makeSkyNode();
  SkyBuilder b(node, 16, 8);
  b.refresh();
  b.computePixels();
  const float* top = pixel(b, 0, 0);
  // Blue, green, red, alpha; ground (0.4) at 10 x 255 saturates.
  EXPECT_EQ(still[0], static_cast<unsigned char>(static_cast<int>(10.0 * 255.0 * top[2])));
  // The product is cut to a whole number, not rounded. Red is component 0 of the pixel but byte 2
  // of the swatch.
  EXPECT_EQ(still[2], static_cast<unsigned char>(static_cast<int>(10.0 * 255.0 * top[0])));
  EXPECT_EQ(still[3], 255);
  // 0.4 x 10 x 255 is 1020, which has to be held at 255; a plain cast to a byte would wrap it to
  // 252.
  EXPECT_EQ(still[(7 * 16) * 4], 255);
}
