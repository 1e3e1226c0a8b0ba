/*
 * Stores a colour as RGB plus alpha and converts from and to HSV and CMY at the edges. Setting
 * converts the input into RGB at once and getting derives the other model from it, so the model a
 * colour was set in isn't remembered.
 */
#include <maya/MColor.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

void hsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
  // h in degrees [0, 360).
  if (s <= 0) { r = g = b = v; return; }
  float hh = std::fmod(h, 360.0f) / 60.0f;
  if (hh < 0) hh += 6.0f;
  int i = static_cast<int>(hh);
  float f = hh - static_cast<float>(i);
  // Hue 90 with full saturation and value gives hh 1.5, sector 1 and f 0.5, so q is 0.5 and the
  // result is (0.5, 1, 0).
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
}

}  // namespace

MColor::MColor(MColorType type, float c1, float c2, float c3, float alpha) { set(type, c1, c2, c3, alpha); }

bool MColor::set(MColorType type, float c1, float c2, float c3, float alpha) {
  // Alpha is stored even when the type is then rejected; r, g and b keep their values in that
  // case.
  a = alpha;
  switch (type) {
    case kRGB: r = c1; g = c2; b = c3; return true;
    case kHSV: hsvToRgb(c1, c2, c3, r, g, b); return true;
    case kCMY: r = 1 - c1; g = 1 - c2; b = 1 - c3; return true;
    default: return false;
  }
}

MStatus MColor::get(MColorType type, float& c1, float& c2, float& c3) const {
  switch (type) {
    case kRGB: c1 = r; c2 = g; c3 = b; return MS::kSuccess;
    case kCMY: c1 = 1 - r; c2 = 1 - g; c3 = 1 - b; return MS::kSuccess;
    case kHSV: {
      float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
      float h = 0;
      // A grey has no spread, so hue stays 0 and the division by d is avoided. (0.5, 1, 0) has
      // green as maximum and gives 60 * (-0.5 + 2) = 90.
      if (d > 0) {
        if (mx == r) h = 60.0f * std::fmod((g - b) / d, 6.0f);
        else if (mx == g) h = 60.0f * ((b - r) / d + 2);
        else h = 60.0f * ((r - g) / d + 4);
      }
      // Red as maximum with more blue than green gives a negative hue: (1, 0, 0.5) yields -30,
      // which becomes 330.
      if (h < 0) h += 360.0f;
      c1 = h; c2 = mx > 0 ? d / mx : 0; c3 = mx;
      return MS::kSuccess;
    }
    default: return MS::kInvalidParameter;
  }
}

std::ostream& operator<<(std::ostream& os, const MColor& c) {
  return os << "[" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << "]";
}
