/*
 * Evaluates one material operation on two four-component values, chosen by a numeric code.
 * Operations either work on each component, w included, or reduce xyz to one number that is copied
 * into all four. Inputs that would divide by zero give zero, and so does an unknown code.
 */
#pragma once
// The arithmetic operations of material nodes and composites, by their SDK
// op codes (QEL_MATERIAL_NODE_OP_*), per component.

#include <algorithm>
#include <cmath>

#include "engine/Vec4.h"

namespace kelvane {

inline Vec4 splat(float v) { return Vec4{v, v, v, v}; }
inline Vec4 fromVec3(const Vec3& v, float w = 0) { return Vec4{v.x, v.y, v.z, w}; }

inline Vec4 arithmetic(unsigned op, const Vec4& a, const Vec4& b) {
  // The lambdas passed to these helpers capture nothing, so they convert to plain function
  // pointers.
  auto each = [&](float (*f)(float, float)) { return Vec4{f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)}; };
  auto one = [&](float (*f)(float)) { return Vec4{f(a.x), f(a.y), f(a.z), f(a.w)}; };
  switch (op) {
    case 0: return each([](float p, float q) { return p + q; });
    case 1: return each([](float p, float q) { return p - q; });
    case 2: return each([](float p, float q) { return p * q; });
    case 3: return each([](float p, float q) { return q == 0 ? 0.0f : p / q; });
    case 4: return one([](float p) { return std::sin(p); });
    case 5: return one([](float p) { return std::cos(p); });
    case 6: return one([](float p) { return std::tan(p); });
    case 7: return splat(a.x);
    case 8: return splat(a.y);
    case 9: return splat(a.z);
    case 10: return Vec4{a.x, b.x, 0, 0};
    // The dot product ignores w: (1, 2, 3, 9) and (4, 5, 6, 9) give 32 in all four components.
    case 11: return splat(a.x * b.x + a.y * b.y + a.z * b.z);
    case 12: return fromVec3(cross(a.xyz(), b.xyz()));
    case 13: return splat(length(a.xyz()));
    case 14: {
      float l = length(a.xyz());
      // The length comes from xyz alone, but w is divided by it too. A zero vector stays zero.
      return l > 0 ? Vec4{a.x / l, a.y / l, a.z / l, a.w / l} : Vec4{};
    }
    case 15: return each([](float p, float q) { return std::pow(p, q); });
    // The clamp keeps inputs such as 1.0000001 from rounding, which lie outside the domain of
    // acos, from giving NaN.
    case 16: return one([](float p) { return std::acos(std::max(-1.0f, std::min(1.0f, p))); });
    case 17: return one([](float p) { return std::asin(std::max(-1.0f, std::min(1.0f, p))); });
    case 18: return one([](float p) { return std::atan(p); });
    case 19: return splat((a.x + a.y + a.z) / 3.0f);
    case 20: return each([](float p, float q) { return 0.5f * (p + q); });
    case 21: return each([](float p, float q) { return std::min(p, q); });
    case 22: return each([](float p, float q) { return std::max(p, q); });
    case 23: return one([](float p) { return std::floor(p); });
    case 24: return each([](float p, float q) { return q == 0 ? 0.0f : std::fmod(p, q); });
    // fmod keeps the sign of the first operand: -5.5 and 2 give -1.5, not 0.5.
    case 25: return one([](float p) { return std::fabs(p); });
    default: return Vec4{};
  }
}


}  // namespace kelvane
