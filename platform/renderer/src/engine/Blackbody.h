#pragma once
// The colour of a black body by temperature, in linear sRGB scaled to unit
// luminance: the table generated at build time (tools/gen_blackbody.py).

namespace kelvane {

struct BlackbodyColor {
  float kelvin, r, g, b;
};

extern const BlackbodyColor kBlackbodyTable[];
extern const unsigned kBlackbodyCount;

}  // namespace kelvane
