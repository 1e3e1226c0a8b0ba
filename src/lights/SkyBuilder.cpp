/*
 * Works out the sun's position from a node's attributes and renders the sky as a
 * latitude-longitude image. A refresh takes a new snapshot and derives the sun's angles from it;
 * the image builders then start from that snapshot, fill the shared pixel buffer again and convert
 * it. The sun's azimuth is left out of the pixels, so turning the sun sideways needs no new image:
 * the swatch shifts its columns, and getSkyRotation gives the matching turn. Without a refresh
 * first, the builders work from the starting values.
 */
#include "lights/SkyBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <omp.h>

#include "lights/HosekSky.h"
#include "lights/SkyBands.h"
#include "lights/SolarPosition.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;
// The lowest altitude the sun is given, degrees.
constexpr float kLowestAltitude = -88.0f;

// The model's radiance is taken at these wavelengths for the nine bands.
constexpr double kBandWavelengths[kSkyBands] = {630.0, 680.0, 710.0, 500.0, 530.0, 560.0, 460.0, 480.0, 490.0};

bool isLeapYear(int year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

}  // namespace

void SkyParameters::evaluate(unsigned width, unsigned height, float* pixels) const {
  if (width == 0 || height == 0 || pixels == nullptr) return;
  (void)skySpectralTables();

  SkySpectrumValues albedo = rgbToSpectrum(static_cast<float>(groundAlbedo[0]), static_cast<float>(groundAlbedo[1]),
                                           static_cast<float>(groundAlbedo[2]));
  std::unique_ptr<HosekSkyState> states[kSkyBands];
  // One model state per band, since the ground albedo differs from band to band.
  for (int k = 0; k < kSkyBands; ++k) {
    states[k].reset(createHosekSkyState(elevation, sunSize, 5778.0, turbidity, albedo[k]));
  }

  // What depends only on the column: the direction's turn about the zenith.
  std::vector<float> cosPhi(width);
  std::vector<float> sinPhi(width);
  for (unsigned j = 0; j < width; ++j) {
    // Directions go through pixel centres: with 4 columns the first is at 45 degrees. The sun,
    // towards +Z, falls a quarter of the way across the image.
    const float phi = static_cast<float>((j + 0.5) / width * 2.0 * kPi);
    cosPhi[j] = std::cos(phi);
    sinPhi[j] = std::sin(phi);
  }

  // Rows are independent and of equal cost above the horizon (the ground
  // below costs nothing); small chunks keep every thread busy to the end.
  const int rows = static_cast<int>(height);
  omp_set_num_threads(omp_get_max_threads());
#pragma omp parallel
  {
    // Each thread's evaluators: what depends only on the band and the row
    // is computed once a row, not once a pixel.
    HosekRowEvaluator bands[kSkyBands];
    // setZenith changes an evaluator for the row at hand, so threads must not share one.
    for (int k = 0; k < kSkyBands; ++k) bands[k] = HosekRowEvaluator(*states[k], kBandWavelengths[k]);
#pragma omp for schedule(dynamic, 1)
    for (int i = 0; i < rows; ++i) {
      float* row = pixels + static_cast<std::size_t>(i) * width * 3;
      const float theta = static_cast<float>((i + 0.5) / height * kPi);
      // With an odd height the middle row is exactly at half pi, which rounds up as a float, so it
      // counts as ground and setZenith only gets angles above the horizon. Ground pixels take
      // their colour as it is, without saturation or filter.
      if (static_cast<double>(theta) > kPi / 2.0) {
        for (unsigned j = 0; j < width; ++j) {
          row[3 * j + 0] = static_cast<float>(groundColor[0]);
          row[3 * j + 1] = static_cast<float>(groundColor[1]);
          row[3 * j + 2] = static_cast<float>(groundColor[2]);
        }
        continue;
      }
      for (HosekRowEvaluator& band : bands) band.setZenith(theta);
      const float sinTheta = std::sin(theta);
      const float cosTheta = std::cos(theta);
      for (unsigned j = 0; j < width; ++j) {
        const MFloatVector d(cosPhi[j] * sinTheta, cosTheta, sinPhi[j] * sinTheta);
        // Rounding can push the product of two unit vectors just past 1, where acos gives NaN.
        const float cosGamma = std::clamp(d * sunDirection, -1.0f, 1.0f);
        const double gamma = std::acos(cosGamma);
        const double cosG = std::cos(gamma);
        const double sinG = std::sin(gamma);
        SkySpectrumValues s;
        for (int k = 0; k < kSkyBands; ++k) s[k] = static_cast<float>(bands[k].radiance(gamma, cosG, sinG));
        std::array<float, 3> xyz = spectrumToXYZ(s);
        float* c = row + 3 * j;
        // Two swaps belong together here. Bands 0 to 2 cover 400 to 500 nm but hold the radiance
        // at 630 to 710 nm, and bands 6 to 8 hold that at 460 to 490 nm; the row weighted towards
        // Z comes first in turn, so the long wavelengths end up in component 0, the red one.
        // Changing only one of them would exchange red and blue.
        c[0] = 0.055648f * xyz[0] - 0.204043f * xyz[1] + 1.057311f * xyz[2];
        c[1] = -0.969256f * xyz[0] + 1.875991f * xyz[1] + 0.041556f * xyz[2];
        c[2] = 3.240479f * xyz[0] - 1.53715f * xyz[1] - 0.498535f * xyz[2];
        applySaturationAndFilter(c, saturation, filterColor);
      }
    }
  }
}

SkyBuilder::SkyBuilder(const MObject& skyNode, unsigned width, unsigned height)
    : attributes_(skyNode), width_(width), height_(height) {}

SkyBuilder::~SkyBuilder() = default;

bool SkyBuilder::refresh() {
  bool changed = attributes_.refresh();
  // Runs even when the image is unchanged: a new azimuth alone is not reported as a change, yet it
  // moves the sun direction and the rotation.
  computeSunDirection();
  return changed;
}

void SkyBuilder::computeSunDirection() {
  float azimuthDeg = attributes_.azimuth;
  float altitudeDeg = attributes_.altitude;
  if (attributes_.sunPositionType != 0) {
    SunAngles angles = computeSunPosition();
    azimuthDeg = angles.azimuth;
    altitudeDeg = angles.altitude;
  }
  // Angles the node cannot hold are made defined before anything uses them:
  // a value that is not finite keeps the last finite one (at first the
  // node's defaults), an azimuth beyond a full turn either way keeps its
  // remainder of a turn, and the altitude stays within -88 to 90 degrees.
  if (std::isfinite(azimuthDeg)) {
    if (std::fabs(azimuthDeg) > 360.0f) azimuthDeg = std::fmod(azimuthDeg, 360.0f);
    lastAzimuthDeg_ = azimuthDeg;
  }
  if (std::isfinite(altitudeDeg)) lastAltitudeDeg_ = std::clamp(altitudeDeg, kLowestAltitude, 90.0f);
  azimuthDeg = lastAzimuthDeg_;
  altitudeDeg = lastAltitudeDeg_;

  // The azimuth is within -360 to 360 here and at most one turn is added, so the result lies
  // between -180 and 360: 90 gives 270, and -360 gives -180. Code that uses sunAzimuth_ has to
  // cope with negative angles.
  float a = azimuthDeg - 180.0f;
  if (a < 0.0f) a += 360.0f;
  sunAzimuth_ = a * kDegreesToRadians;
  sunAltitude_ = altitudeDeg * kDegreesToRadians;
  sunDirection_ = MFloatVector(0.0f, std::sin(sunAltitude_), std::cos(sunAltitude_));
}

SkyBuilder::SunAngles SkyBuilder::computeSunPosition() const {
  const SkyAttributes& a = attributes_;
  int hour = a.hours;
  int day = a.day;
  int month = a.month;
  int year = a.year;
  // Standard time is one hour behind, and from hour 0 that reaches into the day before: 00:30 on 1
  // March 2024 becomes 23:30 on 29 February.
  if (a.daylightSaving) {
    hour -= 1;
    if (hour == -1) {
      hour = 23;
      if (day > 1) {
        day -= 1;
      } else if (month == 1) {
        day = 31;
        month = 12;
        year -= 1;
      } else if (month == 3) {
        day = isLeapYear(year) ? 29 : 28;
        month = 2;
      } else {
        static const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        month -= 1;
        // The clamp keeps the index inside the table for a month outside 1 to 12: 14 becomes 13
        // and reads December's 31.
        day = kDaysInMonth[std::clamp(month, 1, 12) - 1];
      }
    }
  }

  SolarPositionData spa;
  spa.year = std::clamp(year, -2000, 6000);
  spa.month = std::clamp(month, 1, 12);
  spa.day = std::clamp(day, 1, 31);
  spa.hour = std::clamp(hour, 0, 24);
  spa.minute = std::clamp(a.minutes, 0, 59);
  spa.second = std::clamp(a.seconds, 0, 59);
  if (spa.hour == 24) {
    spa.minute = 0;
    spa.second = 0;
  }
  // From here on the inputs are fixed, apart from the time zone and the place, so refraction uses
  // the same pressure and temperature everywhere.
  spa.deltaUt1 = 0.0;
  spa.deltaT = 67.0;
  // std::clamp would let a NaN through and the algorithm would then reject the whole input, so a
  // NaN counts as 0.
  auto within = [](float v, float limit) { return std::isnan(v) ? 0.0 : std::clamp<double>(v, -limit, limit); };
  spa.timeZone = within(a.timeZone, 18.0f);
  spa.longitude = within(a.longitude, 180.0f);
  spa.latitude = within(a.latitude, 90.0f);
  spa.elevation = 0.0;
  spa.pressure = 820.0;
  spa.temperature = 11.0;
  spa.slope = 0.0;
  spa.azimuthRotation = 0.0;
  spa.atmosphericRefraction = 0.5667;
  spa.output = SolarPositionData::kAll;
  // Rejected input puts the sun due south on the horizon, which is sun azimuth 0 once the 180
  // degrees are taken off.
  if (calculateSolarPosition(spa) != 0) return SunAngles{180.0f, 0.0f};
  return SunAngles{static_cast<float>(spa.azimuth), static_cast<float>(spa.topocentric.elevation)};
}

float SkyBuilder::getSkyRotation() const { return kHalfPi - sunAzimuth_; }

MFloatVector SkyBuilder::getSunDirection() const {
  // Adding a quarter turn to both angles swaps sines and cosines: cos(A + 90) is -sin A and sin(h
  // + 90) is cos h, so x comes to sin A cos h, y to sin h and z to cos A cos h.
  float a = sunAzimuth_ + kHalfPi;
  float h = sunAltitude_ + kHalfPi;
  return MFloatVector(-(std::cos(a) * std::sin(h)), -std::cos(h), std::sin(a) * std::sin(h));
}

void SkyBuilder::computePixels() {
  const std::size_t count = static_cast<std::size_t>(width_) * height_ * 3;
  // The size is set at construction, so later calls reuse the buffer and the pointer from pixels()
  // stays valid.
  if (pixels_.size() != count) pixels_.assign(count, 0.0f);

  const SkyAttributes& a = attributes_;
  SkyParameters p;
  p.filterColor[0] = a.filterColor.r;
  p.filterColor[1] = a.filterColor.g;
  p.filterColor[2] = a.filterColor.b;
  p.saturation = 1.0;
  p.groundColor[0] = a.groundColor.r;
  p.groundColor[1] = a.groundColor.g;
  p.groundColor[2] = a.groundColor.b;
  p.sunDirection = sunDirection_;
  p.sunSize = a.sunDiskSize;
  p.groundAlbedo[0] = a.groundAlbedo.r;
  p.groundAlbedo[1] = a.groundAlbedo.g;
  p.groundAlbedo[2] = a.groundAlbedo.b;
  // Maps the node's scale onto the model's: 0 gives 1 and 50 gives 10.
  p.turbidity = 1.0f + 0.18f * a.turbidity;
  p.elevation = sunAltitude_;

  std::fill(pixels_.begin(), pixels_.end(), 0.0f);
  p.evaluate(width_, height_, pixels_.data());
}

void SkyBuilder::buildImage(const mxo::Context& context, mxo::Image& image) {
  // These pixels carry neither the intensity nor the sun's azimuth; whoever uses the image has to
  // apply both.
  computePixels();
  qel_image_format format{};
  format.num_components = 3;
  format.type = QEL_COMPONENT_TYPE_FLOAT32;
  qel_image_desc desc{};
  desc.image_width = width_;
  desc.image_height = height_;
  desc.image_depth = 0;
  desc.image_row_pitch = 0;
  desc.image_slice_pitch = 0;
  image = mxo::Image(context, format, desc, pixels_.data());
}

void SkyBuilder::buildSwatchImage(MImage& image) {
  std::vector<unsigned char> bytes;
  buildSwatchBytes(bytes);
  if (bytes.empty()) return;
  image.setPixels(bytes.data(), width_, height_);
}

void SkyBuilder::buildSwatchBytes(std::vector<unsigned char>& bytes) {
  computePixels();
  bytes.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  // Also keeps the remainders below from dividing by zero.
  if (width_ == 0) return;
  const double k = static_cast<double>(getIntensity()) * 255.0;
  const long long w = width_;
  // The azimuth in columns, despite the name: a quarter turn at width 64 is 16.
  const double turns = sunAzimuth_ / (2.0 * kPi) * w;
  // The remainder is taken before the conversion, so the value fits the integer type.
  long long shift = std::isfinite(turns) ? static_cast<long long>(std::fmod(std::trunc(turns), static_cast<double>(w))) : 0;
  if (shift < 0) shift += w;
  auto toByte = [k](float v) {
    // A NaN passes through min, fails the test against 0 and gives a black byte.
    double scaled = std::min(k * v, 255.0);
    return static_cast<unsigned char>(scaled > 0.0 ? static_cast<int>(scaled) : 0);
  };
  for (unsigned i = 0; i < height_; ++i) {
    const float* row = pixels_.data() + static_cast<std::size_t>(i) * width_ * 3;
    unsigned char* out = bytes.data() + static_cast<std::size_t>(i) * width_ * 4;
    for (long long j = 0; j < w; ++j) {
      // The picture moves right by shift. The remainder of a negative number is negative, hence
      // the added w: with w 64 and shift 16, column 0 reads column 48.
      long long source = ((j - shift) % w + w) % w;
      const float* c = row + 3 * source;
      out[4 * j + 0] = toByte(c[2]);
      out[4 * j + 1] = toByte(c[1]);
      out[4 * j + 2] = toByte(c[0]);
      out[4 * j + 3] = 255;
    }
  }
}
