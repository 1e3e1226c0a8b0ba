#include "engine/Volume.h"

#include <cmath>

namespace kelvane {

namespace {

float channel(const Vec3& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); }

}  // namespace

Vec3 Medium::transmittance(float distance) const {
  if (!(distance < kInfinity)) {
    const Vec3 s = sigmaT();
    return Vec3(s.x > 0 ? 0.0f : 1.0f, s.y > 0 ? 0.0f : 1.0f, s.z > 0 ? 0.0f : 1.0f);
  }
  const Vec3 s = sigmaT();
  return Vec3(std::exp(-s.x * distance), std::exp(-s.y * distance), std::exp(-s.z * distance));
}

MediumSample sampleMedium(const Medium& m, float tSurface, float u, float uChannel, bool attenuateOnly) {
  MediumSample out;
  const Vec3 st = m.sigmaT();
  out.t = tSurface;
  if (attenuateOnly || maxComponent(st) <= 0) {
    out.weight = m.transmittance(tSurface);
    return out;
  }
  const int c = std::min(2, static_cast<int>(uChannel * 3));
  const float sc = channel(st, c);
  const float t = sc > 0 ? -std::log(std::max(1e-12f, 1 - u)) / sc : kInfinity;
  if (t < tSurface) {
    // An event at t: density avg(sigmaT_c exp(-sigmaT_c t)); the weight
    // leaves sigmaS (or the emission) to the caller.
    const Vec3 tr = m.transmittance(t);
    const float pdf = (st.x * tr.x + st.y * tr.y + st.z * tr.z) / 3;
    out.scattered = true;
    out.t = t;
    out.weight = pdf > 0 ? tr / pdf : Vec3(0);
    return out;
  }
  // Through to the surface: probability avg(exp(-sigmaT_c tSurface)).
  const Vec3 tr = m.transmittance(tSurface);
  const float p = (tr.x + tr.y + tr.z) / 3;
  out.weight = p > 0 ? tr / p : Vec3(0);
  return out;
}

float henyeyGreenstein(float cosTheta, float g) {
  const float d = 1 + g * g + 2 * g * cosTheta;
  return (1 - g * g) / (4 * kPi * d * std::sqrt(std::max(d, 1e-12f)));
}

Vec3 sampleHenyeyGreenstein(const Vec3& wo, float g, float u1, float u2, float& pdf) {
  // cosTheta between wo and wi, where wo points back along the incoming
  // ray: forward scattering (g > 0) sends wi close to -wo.
  float cosTheta;
  if (std::fabs(g) < 1e-3f) {
    cosTheta = 1 - 2 * u1;
  } else {
    const float s = (1 - g * g) / (1 + g - 2 * g * u1);
    cosTheta = -(1 + g * g - s * s) / (2 * g);
  }
  cosTheta = std::max(-1.0f, std::min(1.0f, cosTheta));
  const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  const float phi = 2 * kPi * u2;
  const Frame frame(wo);
  pdf = henyeyGreenstein(cosTheta, g);
  return normalize(frame.toWorld(Vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta)));
}

}  // namespace kelvane
