/*
 * Reads single pixels and bilinear mixes from an image it points into but does not own. The
 * constructor refuses an image it cannot index and leaves the pointer null; pixel and lookup then
 * return the default black, opaque texel.
 */
#include "engine/ImageTexture.h"

#include <cmath>

namespace kelvane {

ImageTexture::ImageTexture(const kelvane_image& image) {
  if (!image.pixels || image.width == 0 || image.height == 0 || image.components < 1 || image.components > 4)
    return;
  pixels_ = image.pixels;
  width_ = image.width;
  height_ = image.height;
  components_ = image.components;
}

Texel ImageTexture::pixel(long x, long y) const {
  Texel t;
  if (!pixels_) return t;
  x = x < 0 ? 0 : (x >= static_cast<long>(width_) ? width_ - 1 : x);
  y = y < 0 ? 0 : (y >= static_cast<long>(height_) ? height_ - 1 : y);
  const float* p = pixels_ + (static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)) * components_;
  switch (components_) {
    case 1: t.r = t.g = t.b = p[0]; break;
    case 2: t.r = t.g = t.b = p[0]; t.a = p[1]; break;
    case 3: t.r = p[0]; t.g = p[1]; t.b = p[2]; break;
    default: t.r = p[0]; t.g = p[1]; t.b = p[2]; t.a = p[3]; break;
  }
  return t;
}

Texel ImageTexture::lookup(float u, float v) const {
  Texel out;
  if (!pixels_ || !std::isfinite(u) || !std::isfinite(v)) return out;
  u -= std::floor(u);
  v -= std::floor(v);
  // Pixel centres lie at half steps, hence the shift. With width 4, u = 0.125 lands on pixel 0
  // alone, while u = 0 gives x = -0.5, an even mix of pixels -1 and 0, the first of which wraps to
  // 3.
  float x = u * width_ - 0.5f;
  float y = (1.0f - v) * height_ - 0.5f;
  long x0 = static_cast<long>(std::floor(x)), y0 = static_cast<long>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  // % keeps the sign, so -1 % 4 is -1; adding the width brings it to 3.
  auto wrapX = [this](long i) { return ((i % static_cast<long>(width_)) + width_) % width_; };
  auto wrapY = [this](long i) { return ((i % static_cast<long>(height_)) + height_) % height_; };
  Texel a = pixel(wrapX(x0), wrapY(y0)), b = pixel(wrapX(x0 + 1), wrapY(y0));
  Texel c = pixel(wrapX(x0), wrapY(y0 + 1)), d = pixel(wrapX(x0 + 1), wrapY(y0 + 1));
  auto mix = [&](float ta, float tb, float tc, float td) {
    return (ta * (1 - fx) + tb * fx) * (1 - fy) + (tc * (1 - fx) + td * fx) * fy;
  };
  out.r = mix(a.r, b.r, c.r, d.r);
  out.g = mix(a.g, b.g, c.g, d.g);
  out.b = mix(a.b, b.b, c.b, d.b);
  out.a = mix(a.a, b.a, c.a, d.a);
  return out;
}

}  // namespace kelvane
