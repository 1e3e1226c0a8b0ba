// Random-walk subsurface scattering: a path that enters the closed mesh of
// a shape with a medium walks through it by volumetric path tracing, as
// described by Pharr, Jakob and Humphreys ("Physically Based Rendering",
// 3rd edition, chapter 15) and, for subsurface scattering in production
// path tracing, by Chiang, Kutz and Burley 2016 ("Practical and
// controllable subsurface scattering for production path tracing"). Each
// step samples a free-flight distance (Volume.cpp); before the surface the
// path scatters by the Henyey-Greenstein phase function, with light
// sampled at every scattering point; at the surface it leaves through the
// shape's own material (see-through, or a blend with a see-through part).
// No diffusion profile is fitted: the walk is the exact transport of the
// homogeneous medium, so wax, skin and smoke differ only by coefficients.
#include "engine/Integrator.h"

#include <cmath>

namespace kelvane {

namespace {

float powerWeight(float a, float b) {
  float a2 = a * a, b2 = b * b;
  return a2 + b2 > 0 ? a2 / (a2 + b2) : 0.0f;
}

}  // namespace

Vec3 Integrator::mediumDirectLight(const Vec3& p, const Vec3& wo, const Medium& medium, Sampler& sampler,
                                   std::uint64_t& rays) const {
  Vec3 sum(0);
  const Lights& lights = *v_.lights;
  ShadingPoint sp;
  sp.p = p;
  sp.n = sp.ng = wo;
  sp.wo = wo;
  for (int i = 0; i < lights.count(); ++i) {
    float u1 = sampler.get(), u2 = sampler.get(), u3 = sampler.get();
    LightSample ls;
    if (!lights.sample(i, sp, u1, u2, u3, ls) || !(ls.pdf > 0)) continue;
    const float phase = henyeyGreenstein(dot(wo, ls.wi), medium.g);
    if (!(phase > 0)) continue;
    // From inside: the walk to the surface and through it.
    const Vec3 vis = visibility(p, ls.wi, ls.distance, rays);
    if (isBlack(vis)) continue;
    const float w = ls.delta ? 1.0f : powerWeight(ls.pdf, phase);
    sum += ls.radiance * vis * (phase * w / ls.pdf);
  }
  return sum;
}

Vec3 Integrator::mediumCrossing(const ShadingPoint& sp, const Vec3& dir, float t, int& inside,
                                float& enteredAt) const {
  const Geometry::Shape& s = v_.geometry->shapes()[sp.shape];
  if (s.medium < 0) return Vec3(1);
  if (dot(dir, sp.ng) < 0) {
    inside = sp.shape;
    enteredAt = t;
    return Vec3(1);
  }
  if (inside >= 0 && inside != sp.shape) return Vec3(1);
  const float from = inside == sp.shape ? enteredAt : 0.0f;
  inside = -1;
  return v_.materials->mediumAt(s.medium, sp).transmittance(std::max(0.0f, t - from));
}

}  // namespace kelvane
