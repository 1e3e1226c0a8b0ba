/*
 * Turns an environment image into a table that draws directions towards its bright parts and gives
 * the density of each draw. The constructor fills the table and later calls just read it. Sampling
 * goes from two numbers to a row, a column and a direction; the density query maps a direction
 * back to its cell and reads the same weight, so both report matching densities.
 */
#include "engine/EnvironmentMap.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

int findInterval(const float* cdf, int n, float u) {
  // The last i with cdf[i] <= u, within [0, n - 1].
  const float* it = std::upper_bound(cdf, cdf + n + 1, u);
  int i = static_cast<int>(it - cdf) - 1;
  // The clamp catches u = 1. With cdf {0, 0.25, 1} and n = 2, u = 0.25 gives 1, while u = 1 gives
  // 2 and is brought back to 1.
  return std::max(0, std::min(n - 1, i));
}

}  // namespace

EnvironmentMap::EnvironmentMap(const ImageTexture& image) : image_(image) {
  // Sampling works on a table of at most 1024 x 512 cells over the image.
  w_ = std::max(1u, std::min(1024u, image.width()));
  h_ = std::max(1u, std::min(512u, image.height()));
  weights_.assign(std::size_t(w_) * h_, 0.0f);
  colCdf_.assign(std::size_t(w_ + 1) * h_, 0.0f);
  rowCdf_.assign(h_ + 1, 0.0f);
  std::vector<float> rowSum(h_, 0.0f);
  for (unsigned i = 0; i < h_; ++i) {
    float sinTheta = std::sin(kPi * (i + 0.5f) / h_);
    float* cdf = &colCdf_[std::size_t(i) * (w_ + 1)];
    for (unsigned j = 0; j < w_; ++j) {
      // A cell takes the one pixel at its centre, not an average: 4096 columns over 1024 cells
      // read x = 4j + 2.
      long x = static_cast<long>((j + 0.5f) * image.width() / w_);
      long y = static_cast<long>((i + 0.5f) * image.height() / h_);
      Texel t = image_.pixel(x, y);
      float l = std::max(0.0f, luminance(Vec3(t.r, t.g, t.b)));
      // One infinite pixel would spoil the running sums of its row and the total.
      if (!std::isfinite(l)) l = 0;
      float v = l * sinTheta + 1e-8f;  // never zero, so every direction can be sampled
      weights_[std::size_t(i) * w_ + j] = v;
      cdf[j + 1] = cdf[j] + v;
    }
    rowSum[i] = cdf[w_];
    for (unsigned j = 1; j <= w_; ++j) cdf[j] /= rowSum[i];
    rowCdf_[i + 1] = rowCdf_[i] + rowSum[i];
  }
  float total = rowCdf_[h_];
  for (float& c : rowCdf_) c /= total;
  // Densities over the unit square of (u, v): cells are 1/(w h) in area.
  float scale = float(w_) * float(h_) / total;
  // The mean weight becomes 1: two cells of 1 and 3 turn into 0.5 and 1.5.
  for (float& v : weights_) v *= scale;
}

void EnvironmentMap::uvOf(const Vec3& d, float& u, float& v) const {
  float phi = std::atan2(d.x, -d.z);
  if (phi < 0) phi += 2 * kPi;
  u = phi / (2 * kPi);
  v = std::acos(std::max(-1.0f, std::min(1.0f, d.y))) / kPi;  // 0 at the top
}

Vec3 EnvironmentMap::lookup(const Vec3& local) const {
  float u, v;
  uvOf(local, u, v);
  // uvOf counts v from the top, so it is flipped for the image lookup.
  Texel t = image_.lookup(u, 1.0f - v);
  return Vec3(t.r, t.g, t.b);
}

Vec3 EnvironmentMap::sample(float u1, float u2, float& pdf) const {
  int i = findInterval(rowCdf_.data(), static_cast<int>(h_), u1);
  float r0 = rowCdf_[i], r1 = rowCdf_[i + 1];
  // What is left of u1 within the row's interval places the point inside the row.
  float dv = r1 > r0 ? (u1 - r0) / (r1 - r0) : 0.5f;
  const float* cdf = &colCdf_[std::size_t(i) * (w_ + 1)];
  int j = findInterval(cdf, static_cast<int>(w_), u2);
  float c0 = cdf[j], c1 = cdf[j + 1];
  float du = c1 > c0 ? (u2 - c0) / (c1 - c0) : 0.5f;
  float u = (j + du) / w_, v = (i + dv) / h_;
  float theta = v * kPi, phi = u * 2 * kPi;
  float sinTheta = std::sin(theta);
  Vec3 d(std::sin(phi) * sinTheta, std::cos(theta), -std::cos(phi) * sinTheta);
  // Converts a density over (u, v) to solid angle, as d(omega) = 2 pi^2 sin(theta) du dv. At a
  // pole the factor vanishes and the density is reported as 0.
  pdf = sinTheta > 0 ? weights_[std::size_t(i) * w_ + j] / (2 * kPi * kPi * sinTheta) : 0.0f;
  return d;
}

float EnvironmentMap::pdf(const Vec3& local) const {
  float u, v;
  uvOf(local, u, v);
  float sinTheta = std::sin(v * kPi);
  if (sinTheta <= 0) return 0;
  // u can be exactly 1, which would index one past the last column.
  unsigned j = std::min(w_ - 1, static_cast<unsigned>(u * w_));
  unsigned i = std::min(h_ - 1, static_cast<unsigned>(v * h_));
  return weights_[std::size_t(i) * w_ + j] / (2 * kPi * kPi * sinTheta);
}

}  // namespace kelvane
