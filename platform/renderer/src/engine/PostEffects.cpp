/*
 * Turns accumulated RGBA pixels into displayable ones. The weight division fills the output buffer
 * first, and each effect then rewrites that buffer in place, so it sees the result of those before
 * it and reordering them changes the image. The tone operators that need image statistics take one
 * pass to measure and a second to scale. Effects change only the three colour channels; the fourth
 * keeps the 1 or 0 set by the division.
 */
#include "engine/PostEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/Blackbody.h"
#include "engine/KMath.h"

namespace kelvane {

namespace {

void toneMap(float* px, std::size_t n, const kelvane_tone_settings& t) {
  auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  switch (t.type) {
    case 1: {
      float s = finite(t.linear_scale, 1);
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) px[4 * i + c] *= s;
      break;
    }
    case 2: {
      float fstop = finite(t.photolinear_fstop, 1);
      float s = finite(t.photolinear_sensitivity, 1) * finite(t.photolinear_exposure, 1) /
                (fstop != 0 ? fstop * fstop : 1.0f);
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) px[4 * i + c] *= s;
      break;
    }
    case 3:
    case 4: {
      double logSum = 0, maxL = 0;
      for (std::size_t i = 0; i < n; ++i) {
        float l = std::max(0.0f, luminance(Vec3(px[4 * i], px[4 * i + 1], px[4 * i + 2])));
        if (!std::isfinite(l)) continue;
        // The small offset keeps the logarithm finite for black pixels.
        logSum += std::log(1e-4 + l);
        maxL = std::max(maxL, double(l));
      }
      double s = 1;
      if (t.type == 3) s = n ? 0.18 / std::exp(logSum / n) : 1;
      else s = maxL > 0 ? 1 / maxL : 1;
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) px[4 * i + c] = static_cast<float>(px[4 * i + c] * s);
      break;
    }
    case 5: {
      float pre = finite(t.reinhard_prescale, 1), post = finite(t.reinhard_postscale, 1);
      // A burn of 0, also the fallback for a non-finite one, selects the plain l / (1 + l) curve,
      // which has no white point.
      float white = finite(t.reinhard_burn, 0);
      for (std::size_t i = 0; i < n; ++i) {
        float* p = px + 4 * i;
        float l = luminance(Vec3(p[0], p[1], p[2])) * pre;
        if (!(l > 0)) continue;
        float ld = white > 0 ? l * (1 + l / (white * white)) / (1 + l) : l / (1 + l);
        // l already includes the prescale but the pixel does not, hence the extra factor pre. With
        // pre 2, post 1, no burn and luminance 0.5, l is 1, ld 0.5 and s 1.
        float s = ld / l * pre * post;
        for (int c = 0; c < 3; ++c) p[c] *= s;
      }
      break;
    }
    default: break;
  }
}

}  // namespace

void whiteBalanceGains(float kelvin, float gains[3]) {
  float k = std::isfinite(kelvin) ? kelvin : 6500.0f;
  k = std::max(kBlackbodyTable[0].kelvin, std::min(kBlackbodyTable[kBlackbodyCount - 1].kelvin, k));
  // Stopping at the last but one entry keeps i + 1 inside the table, even at the highest
  // temperature. The search relies on ascending temperatures.
  unsigned i = 0;
  while (i + 2 < kBlackbodyCount && kBlackbodyTable[i + 1].kelvin <= k) ++i;
  const BlackbodyColor& a = kBlackbodyTable[i];
  const BlackbodyColor& b = kBlackbodyTable[i + 1];
  float t = b.kelvin > a.kelvin ? std::min(1.0f, (k - a.kelvin) / (b.kelvin - a.kelvin)) : 0.0f;
  float rgb[3] = {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
  // The floor caps a gain at 50 where a channel is close to zero.
  for (int c = 0; c < 3; ++c) gains[c] = 1.0f / std::max(0.02f, rgb[c]);
}

int resolve(const float* src, float* dst, unsigned width, unsigned height, const kelvane_post_effect* effects,
            std::size_t count, const kelvane_tone_settings& tone, bool noDisplayGamma) {
  if (!src || !dst || width == 0 || height == 0 || (count > 0 && !effects)) return QEL_ERROR_INVALID_PARAMETER;
  std::size_t n = std::size_t(width) * height;
  for (std::size_t i = 0; i < n; ++i) {
    const float* s = src + 4 * i;
    float* d = dst + 4 * i;
    // Reading the weight before any write lets src and dst be the same buffer.
    float w = s[3];
    if (w != 0 && std::isfinite(w)) {
      for (int c = 0; c < 3; ++c) d[c] = s[c] / w;
      d[3] = 1;
    } else {
      d[0] = d[1] = d[2] = d[3] = 0;
    }
  }
  for (std::size_t e = 0; e < count; ++e) {
    const kelvane_post_effect& fx = effects[e];
    switch (fx.type) {
      case QEL_POST_EFFECT_TONE_MAP: toneMap(dst, n, tone); break;
      case QEL_POST_EFFECT_WHITE_BALANCE: {
        float g[3];
        whiteBalanceGains(fx.colortemp, g);
        for (std::size_t i = 0; i < n; ++i)
          for (int c = 0; c < 3; ++c) dst[4 * i + c] *= g[c];
        break;
      }
      case QEL_POST_EFFECT_SIMPLE_TONEMAP: {
        float scale = std::isfinite(fx.exposure) ? std::exp2(fx.exposure) : 1.0f;
        float contrast = std::isfinite(fx.contrast) && fx.contrast > 0 ? fx.contrast : 1.0f;
        for (std::size_t i = 0; i < n; ++i)
          for (int c = 0; c < 3; ++c) {
            // With 0 as the first argument, std::max also turns a NaN into 0.
            float v = std::max(0.0f, dst[4 * i + c] * scale);
            // 0.18 is the fixed point: at contrast 2, 0.36 becomes 0.72 and 0.09 becomes 0.045.
            if (contrast != 1.0f) v = 0.18f * std::pow(v / 0.18f, contrast);
            if (fx.tonemap == 1) v = v / (1 + v);
            else if (fx.tonemap == 2) v = 1 - std::exp(-v);
            dst[4 * i + c] = v;
          }
        break;
      }
      case QEL_POST_EFFECT_GAMMA_CORRECTION: {
        float g = tone.display_gamma;
        if (noDisplayGamma || !std::isfinite(g) || g <= 0 || g == 1) break;
        float inv = 1 / g;
        for (std::size_t i = 0; i < n; ++i)
          for (int c = 0; c < 3; ++c) {
            float v = dst[4 * i + c];
            // Zero and negative values pass through, since a fractional power of a negative number
            // is NaN.
            dst[4 * i + c] = v > 0 ? std::pow(v, inv) : v;
          }
        break;
      }
      default: break;  // normalization: done above
    }
  }
  return QEL_SUCCESS;
}

}  // namespace kelvane
