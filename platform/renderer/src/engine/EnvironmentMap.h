#pragma once
// A latitude-longitude environment image with its sampling table. The image
// covers the sphere with column j at the angle phi = 2 pi (j + 0.5) / width
// about +Y, measured from -Z towards +X, and row i at the angle
// theta = pi (i + 0.5) / height from +Y (the top row is straight up): the
// direction is (sin phi sin theta, cos theta, -cos phi sin theta). The left
// edge faces -Z, a quarter of the way +X, the middle +Z: the light's
// transform turns that frame into the world.
//
// Directions are sampled in proportion to the pixels' luminance times the
// solid angle they cover, by a piecewise-constant 2D distribution: a
// marginal over rows and a conditional per row (Pharr, Jakob and Humphreys,
// "Physically Based Rendering", 3rd edition, section 13.6.7, and section
// 14.2.4 for infinite area lights).

#include <vector>

#include "engine/ImageTexture.h"
#include "engine/KMath.h"

namespace kelvane {

class EnvironmentMap {
 public:
  explicit EnvironmentMap(const ImageTexture& image);

  // Radiance of the image (unscaled) in a local direction.
  Vec3 lookup(const Vec3& local) const;
  // A local direction for two uniform numbers, with its solid-angle density.
  Vec3 sample(float u1, float u2, float& pdf) const;
  float pdf(const Vec3& local) const;

 private:
  void uvOf(const Vec3& d, float& u, float& v) const;

  ImageTexture image_;
  unsigned w_ = 0, h_ = 0;
  std::vector<float> rowCdf_;   // h + 1
  std::vector<float> colCdf_;   // h x (w + 1)
  std::vector<float> weights_;  // h x w, normalised densities over [0,1]^2
};

}  // namespace kelvane
