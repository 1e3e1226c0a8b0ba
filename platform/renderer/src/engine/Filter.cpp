#include "engine/Filter.h"

#include <algorithm>
#include <cmath>

#include "engine/KMath.h"

namespace kelvane {

namespace {

constexpr int kTable = 256;

float sinc(float x) {
  if (std::fabs(x) < 1e-5f) return 1.0f;
  float px = kPi * x;
  return std::sin(px) / px;
}

}  // namespace

Filter::Filter(unsigned type, float radius) {
  type_ = (type >= 1 && type <= 6) ? static_cast<FilterType>(type) : FilterType::Box;
  radius_ = std::isfinite(radius) ? std::min(8.0f, std::max(0.01f, radius)) : 0.5f;
  cdf_.resize(kTable + 1, 0.0f);
  values_.resize(kTable, 0.0f);
  float cell = 2.0f * radius_ / kTable;
  for (int i = 0; i < kTable; ++i) {
    values_[i] = evaluate(-radius_ + (i + 0.5f) * cell);
    cdf_[i + 1] = cdf_[i] + std::fabs(values_[i]);
  }
  float total = cdf_[kTable];
  for (float& c : cdf_) c = total > 0 ? c / total : 0;
}

float Filter::evaluate(float x) const {
  float r = radius_;
  float ax = std::fabs(x);
  if (ax > r) return 0.0f;
  switch (type_) {
    case FilterType::Box: return 1.0f;
    case FilterType::Triangle: return std::max(0.0f, r - ax);
    case FilterType::Gaussian: {
      // A Gaussian of standard deviation radius / 3, less its value at the
      // radius so that it falls to zero there.
      float sigma = r / 3.0f;
      float g = std::exp(-x * x / (2 * sigma * sigma));
      float edge = std::exp(-r * r / (2 * sigma * sigma));
      return std::max(0.0f, g - edge);
    }
    case FilterType::Mitchell: {
      // Mitchell and Netravali 1988, "Reconstruction filters in computer
      // graphics", with their recommended B = C = 1/3, over [-radius, radius].
      const float B = 1.0f / 3.0f, C = 1.0f / 3.0f;
      float t = 2.0f * ax / r;
      if (t < 1)
        return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) / 6.0f;
      if (t < 2)
        return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t + (8 * B + 24 * C)) /
               6.0f;
      return 0.0f;
    }
    case FilterType::Lanczos:
      // The sinc windowed by the central lobe of a sinc as wide as the filter
      // (Duchon 1979, "Lanczos filtering in one and two dimensions").
      return sinc(x) * sinc(x / r);
    case FilterType::BlackmanHarris: {
      // The four-term Blackman-Harris window over [-radius, radius] (Harris
      // 1978, "On the use of windows for harmonic analysis with the discrete
      // Fourier transform").
      float n = (x + r) / (2 * r);
      const float a0 = 0.35875f, a1 = 0.48829f, a2 = 0.14128f, a3 = 0.01168f;
      return a0 - a1 * std::cos(2 * kPi * n) + a2 * std::cos(4 * kPi * n) - a3 * std::cos(6 * kPi * n);
    }
  }
  return 1.0f;
}

void Filter::sample1D(float u, float& x, float& sign) const {
  if (type_ == FilterType::Box) {
    x = (2 * u - 1) * radius_;
    sign = 1;
    return;
  }
  auto it = std::upper_bound(cdf_.begin(), cdf_.end(), u);
  int i = std::max(0, std::min(kTable - 1, static_cast<int>(it - cdf_.begin()) - 1));
  float lo = cdf_[i], hi = cdf_[i + 1];
  float t = hi > lo ? (u - lo) / (hi - lo) : 0.5f;
  float cell = 2.0f * radius_ / kTable;
  x = -radius_ + (i + t) * cell;
  sign = values_[i] < 0 ? -1.0f : 1.0f;
}

void Filter::sample(float u1, float u2, float& dx, float& dy, float& weight) const {
  float sx, sy;
  sample1D(u1, dx, sx);
  sample1D(u2, dy, sy);
  weight = sx * sy;
}

}  // namespace kelvane
