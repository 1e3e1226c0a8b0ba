#include "engine/ProceduralTextures.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/Materials.h"

namespace kelvane {

namespace {

// A permutation of 0..255 twice over (so lattice hashes need no wrap),
// shuffled by Fisher-Yates from a fixed 64-bit linear congruential stream
// (Knuth's MMIX constants), the same on every run.
const std::array<std::uint8_t, 512>& permutation() {
  static const std::array<std::uint8_t, 512> table = [] {
    std::array<std::uint8_t, 512> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    for (int i = 255; i > 0; --i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const int j = static_cast<int>((state >> 33) % static_cast<std::uint64_t>(i + 1));
      std::swap(p[i], p[j]);
    }
    for (int i = 0; i < 256; ++i) p[256 + i] = p[i];
    return p;
  }();
  return table;
}

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The dot product of the lattice point's gradient with the offset (x, y).
float gradientDot(int hash, float x, float y) {
  const float diagonal = 0.70710678118654752f;  // sqrt(1/2)
  switch (hash & 7) {
    case 0: return x;
    case 1: return (x + y) * diagonal;
    case 2: return y;
    case 3: return (y - x) * diagonal;
    case 4: return -x;
    case 5: return (-x - y) * diagonal;
    case 6: return -y;
    default: return (x - y) * diagonal;
  }
}

// The cell index of a coordinate, wrapped to 0..255.
int latticeIndex(float f) { return static_cast<int>(static_cast<long long>(f) & 255); }

}  // namespace

float checkerPattern(float u, float v) {
  if (!std::isfinite(u) || !std::isfinite(v)) return 0.0f;
  const double column = std::floor(static_cast<double>(u) * kCheckerCellsPerUnit);
  const double row = std::floor(static_cast<double>(v) * kCheckerCellsPerUnit);
  return std::fmod(std::fabs(column + row), 2.0) < 0.5 ? 1.0f : 0.0f;
}

float dotPattern(float u, float v, float radius) {
  if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(radius)) return 0.0f;
  const float du = u - std::floor(u) - 0.5f, dv = v - std::floor(v) - 0.5f;
  const float r = 0.5f * radius;
  return du * du + dv * dv <= r * r ? 1.0f : 0.0f;
}

float gradientPosition(float u) {
  if (!std::isfinite(u)) return 0.0f;
  return u - std::floor(u);
}

float perlinNoise2(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  const float fx = std::floor(x), fy = std::floor(y);
  // Far from the origin a float has no fraction left; the lattice repeats
  // every 256 cells, so the pattern is the same there.
  const int xi = latticeIndex(std::fmod(fx, 256.0f) + 256.0f), yi = latticeIndex(std::fmod(fy, 256.0f) + 256.0f);
  const float tx = x - fx, ty = y - fy;
  const auto& p = permutation();
  const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
  const int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  const float sx = fade(tx), sy = fade(ty);
  const float bottom = lerp(gradientDot(aa, tx, ty), gradientDot(ba, tx - 1, ty), sx);
  const float top = lerp(gradientDot(ab, tx, ty - 1), gradientDot(bb, tx - 1, ty - 1), sx);
  return lerp(bottom, top, sy);
}

float noisePattern(float u, float v) {
  const float n = perlinNoise2(u, v) * 1.41421356237309505f;  // onto [-1, 1]
  return clamp01(0.5f + 0.5f * n);
}

Vec4 Materials::procedural(int index, const ShadingPoint& sp, int depth) const {
  const Node& n = nodes_[index];
  // A set "uv" places the pattern; otherwise the first UV set does.
  float u = sp.uv[0][0], v = sp.uv[0][1];
  const Input& uv = n.in[kUv];
  if (uv.kind == Input::Node || (uv.kind == Input::Constant && uv.set)) {
    const Vec4 c = value(uv, sp, depth);
    u = c.x;
    v = c.y;
  }
  auto splat4 = [](float s) { return Vec4{s, s, s, s}; };
  switch (n.type) {
    case QEL_MATERIAL_NODE_CHECKER_TEXTURE: return splat4(checkerPattern(u, v));
    case QEL_MATERIAL_NODE_DOT_TEXTURE: {
      const Vec4 scale = value(n.in[kUvScale], sp, depth);
      return splat4(dotPattern(u * scale.x, v * scale.y, value(n.in[kRadius], sp, depth).x));
    }
    case QEL_MATERIAL_NODE_GRADIENT_TEXTURE: {
      const Vec4 a = value(n.in[kColor0], sp, depth), b = value(n.in[kColor1], sp, depth);
      const float t = gradientPosition(u);
      return Vec4{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)};
    }
    case QEL_MATERIAL_NODE_NOISE2D_TEXTURE: {
      const Vec4 c = value(n.in[kColor], sp, depth);
      const float s = noisePattern(u, v);
      return Vec4{c.x * s, c.y * s, c.z * s, c.w * s};
    }
    default: return Vec4{};
  }
}

}  // namespace kelvane
