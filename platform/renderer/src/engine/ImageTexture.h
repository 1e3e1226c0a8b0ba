#pragma once
// Images as the engine reads them: bilinear lookups with the coordinates
// wrapped, v = 0 at the bottom row.

#include <cstddef>

#include <TolvanePelorin/kelvane.h>

namespace kelvane {

struct Texel {
  float r = 0, g = 0, b = 0, a = 1;
};

class ImageTexture {
 public:
  ImageTexture() = default;
  // The image must outlive the texture (it lives as long as one render call).
  explicit ImageTexture(const kelvane_image& image);

  bool valid() const { return pixels_ != nullptr; }
  unsigned width() const { return width_; }
  unsigned height() const { return height_; }

  // One pixel (x to the right, y down from the top row), clamped to the image.
  Texel pixel(long x, long y) const;
  // Bilinear lookup at (u, v), wrapped into [0, 1).
  Texel lookup(float u, float v) const;

 private:
  const float* pixels_ = nullptr;
  unsigned width_ = 0, height_ = 0, components_ = 0;
};

}  // namespace kelvane
