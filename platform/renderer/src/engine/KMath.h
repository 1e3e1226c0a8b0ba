#pragma once
// Small vector and matrix types of the engine, and the constants and helpers
// its algorithms share.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvane {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kInvPi = 1.0f / kPi;
constexpr float kInfinity = 3.402823466e38f;

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3() = default;
  Vec3(float a, float b, float c) : x(a), y(b), z(c) {}
  explicit Vec3(float v) : x(v), y(v), z(v) {}
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(const Vec3& o) { x *= o.x; y *= o.y; z *= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
};

inline Vec3 operator+(Vec3 a, const Vec3& b) { return a += b; }
inline Vec3 operator-(Vec3 a, const Vec3& b) { return a -= b; }
inline Vec3 operator*(Vec3 a, const Vec3& b) { return a *= b; }
inline Vec3 operator*(Vec3 a, float s) { return a *= s; }
inline Vec3 operator*(float s, Vec3 a) { return a *= s; }
inline Vec3 operator/(const Vec3& a, float s) { return a * (1.0f / s); }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(const Vec3& a) {
  float l = length(a);
  return l > 0 ? a / l : Vec3(0, 0, 1);
}
inline float maxComponent(const Vec3& a) { return std::max(a.x, std::max(a.y, a.z)); }
inline float luminance(const Vec3& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }
inline bool isBlack(const Vec3& c) { return c.x <= 0 && c.y <= 0 && c.z <= 0; }
inline bool isFinite(const Vec3& c) { return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z); }
inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// An orthonormal frame around a unit normal (Duff et al. 2017, "Building an
// orthonormal basis, revisited").
struct Frame {
  Vec3 s, t, n;
  Frame() = default;
  explicit Frame(const Vec3& normal) : n(normal) {
    float sign = std::copysign(1.0f, n.z);
    float a = -1.0f / (sign + n.z);
    float b = n.x * n.y * a;
    s = Vec3(1.0f + sign * n.x * n.x * a, sign * b, -sign * n.x);
    t = Vec3(b, sign + n.y * n.y * a, -n.y);
  }
  Vec3 toLocal(const Vec3& v) const { return {dot(v, s), dot(v, t), dot(v, n)}; }
  Vec3 toWorld(const Vec3& v) const { return s * v.x + t * v.y + n * v.z; }
};

// A 4x4 matrix in the row-vector convention of the SDK: p' = p * M, the
// translation in elements 12 to 14.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Vec3 point(const Vec3& p) const {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
  }
  Vec3 vector(const Vec3& v) const {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
  }
  Vec3 translation() const { return {m[12], m[13], m[14]}; }
  // The inverse of the upper 3x3 part, transposed: maps normals. False when singular.
  bool normalMatrix(float out[9]) const;
  bool inverse(Mat4& out) const;
};

inline Vec3 normalTransform(const float n[9], const Vec3& v) {
  return {v.x * n[0] + v.y * n[1] + v.z * n[2], v.x * n[3] + v.y * n[4] + v.z * n[5],
          v.x * n[6] + v.y * n[7] + v.z * n[8]};
}

// Reflection of v about n (both pointing away from the surface).
inline Vec3 reflect(const Vec3& v, const Vec3& n) { return 2.0f * dot(v, n) * n - v; }

}  // namespace kelvane
