#pragma once
// The resolve of a frame buffer: the sums divided by their weights, then the
// post effects in their attach order.
//
// - Normalization: the division itself, which every resolve does.
// - Tone map, by the context's "tonemapping.type": linear (times the scale);
//   photolinear (times sensitivity x exposure / f-stop squared); autolinear
//   (the log-average luminance mapped to 0.18) and max white (the brightest
//   pixel mapped to 1); Reinhard 2002, the photographic operator with its
//   burn-out white (Reinhard, Stark, Shirley and Ferwerda 2002,
//   "Photographic tone reproduction for digital images"), between its
//   pre- and post-scale.
// - White balance: the colours divided by those of a black body at the
//   colour temperature (von Kries adaptation in linear sRGB), so that light
//   of that temperature renders white. Linear sRGB is the only colour space,
//   whatever "colorspace" says.
// - Simple tone map: exposure in stops, a contrast power about mid-grey and
//   an optional curve (1 Reinhard x / (1 + x), 2 exponential 1 - e^-x).
// - Gamma correction: the context's "displaygamma", skipped when asked.

#include <cstddef>

#include <TolvanePelorin/kelvane.h>

namespace kelvane {

int resolve(const float* src, float* dst, unsigned width, unsigned height, const kelvane_post_effect* effects,
            std::size_t count, const kelvane_tone_settings& tone, bool noDisplayGamma);

// The white-balance gains for a colour temperature.
void whiteBalanceGains(float kelvin, float gains[3]);

}  // namespace kelvane
