/*
 * Holds a colour as four public floats and does per-channel arithmetic on them, with conversions
 * for other colour models through MColorType. The arithmetic treats alpha like the other channels
 * and clamps nothing, so a sum or a scale can leave the 0 to 1 range.
 */
#pragma once
// An RGBA colour in floats (alpha 1 unless set).

#include <iosfwd>

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MColor {
 public:
  enum MColorType { kRGB, kHSV, kCMY, kCMYK };

  MColor() = default;
  MColor(float rr, float gg, float bb, float aa = 1.0f) : r(rr), g(gg), b(bb), a(aa) {}
  // Reads three floats; a keeps its initialiser of 1.
  MColor(const float d[3]) : r(d[0]), g(d[1]), b(d[2]) {}
  MColor(MColorType type, float c1, float c2, float c3, float alpha = 1.0f);

  // No range check: an index of 3 or more gives alpha.
  float operator[](unsigned int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
  float& operator[](unsigned int i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }

  // Two opaque colours add up to alpha 2, and subtracting one from the other gives alpha 0.
  MColor operator+(const MColor& o) const { return MColor(r + o.r, g + o.g, b + o.b, a + o.a); }
  MColor operator-(const MColor& o) const { return MColor(r - o.r, g - o.g, b - o.b, a - o.a); }
  MColor operator*(const MColor& o) const { return MColor(r * o.r, g * o.g, b * o.b, a * o.a); }
  MColor operator*(float s) const { return MColor(r * s, g * s, b * s, a * s); }
  MColor operator/(float s) const { return MColor(r / s, g / s, b / s, a / s); }
  MColor& operator+=(const MColor& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
  MColor& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
  // Exact float comparison, so a rounding difference in one channel makes two colours unequal.
  bool operator==(const MColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const MColor& o) const { return !(*this == o); }

  MStatus get(float d[3]) const { d[0] = r; d[1] = g; d[2] = b; return MS::kSuccess; }
  MStatus get(MColorType type, float& c1, float& c2, float& c3) const;
  bool set(MColorType type, float c1, float c2, float c3, float alpha = 1.0f);

  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

inline MColor operator*(float s, const MColor& c) { return c * s; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MColor& c);
