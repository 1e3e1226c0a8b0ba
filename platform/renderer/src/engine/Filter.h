#pragma once
// The image filters of the film, sampled by importance: a sample's offset
// from its pixel's centre is drawn from the filter's own shape, so each
// sample lands in one pixel with the weight of the filter's sign (Ernst,
// Stamminger and Greiner 2006, "Filter importance sampling"). Pixels then
// never share samples: tiles stay independent and any region renders
// exactly as it does in the full image.

#include <vector>

namespace kelvane {

enum class FilterType { Box = 1, Triangle = 2, Gaussian = 3, Mitchell = 4, Lanczos = 5, BlackmanHarris = 6 };

class Filter {
 public:
  // An unknown type is the box filter; the radius is kept within [0.01, 8].
  Filter(unsigned type, float radius);

  // Offsets in pixels for two uniform numbers, and the sample's weight (+1
  // or -1, the sign of the filter there).
  void sample(float u1, float u2, float& dx, float& dy, float& weight) const;

  float radius() const { return radius_; }
  FilterType type() const { return type_; }

  // The 1D filter at x (pixels).
  float evaluate(float x) const;

 private:
  void sample1D(float u, float& x, float& sign) const;

  FilterType type_;
  float radius_;
  std::vector<float> cdf_;     // of |f| over [-radius, radius], kTable cells
  std::vector<float> values_;  // f at the cells' centres
};

}  // namespace kelvane
