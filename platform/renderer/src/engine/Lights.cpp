/*
 * Turns the scene's lights into sampling tables and then serves two requests: draw a direction
 * towards a light, and give the density with which such a direction would have been drawn. build
 * comes first, and it keeps pointers to the geometry and materials, which therefore have to
 * outlive the sampling. sample treats the lights as one numbered run: the delta lights in points_,
 * then the environments in lighting_, then one area light over the emissive triangles. The density
 * functions must mirror the sampling functions term for term, or the multiple-importance weights
 * no longer add up to one.
 */
#include "engine/Lights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kelvane {

namespace {

// Non-finite elements become 0, so a NaN in the scene's matrix does not spread into positions and
// directions.
Mat4 matrixOf(const float m[16]) {
  Mat4 out;
  std::memcpy(out.m, m, sizeof(out.m));
  for (float& f : out.m)
    if (!std::isfinite(f)) f = 0;
  return out;
}

// The rotation part of a transform: its rows made unit length, no
// translation.
Mat4 rotationOf(const Mat4& m) {
  Mat4 r;
  for (int row = 0; row < 3; ++row) {
    Vec3 v(m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]);
    float l = length(v);
    // A row of zero length has no direction to keep, so the matching identity axis stands in for
    // it and the division by zero is avoided.
    if (l > 0) v = v / l;
    else v = Vec3(row == 0 ? 1.0f : 0.0f, row == 1 ? 1.0f : 0.0f, row == 2 ? 1.0f : 0.0f);
    r.m[row * 4] = v.x;
    r.m[row * 4 + 1] = v.y;
    r.m[row * 4 + 2] = v.z;
  }
  return r;
}

// Finds the interval of a normalised cumulative table that holds u. The table has one more entry
// than there are items: with {0, 0.25, 1}, u = 0.1 gives item 0 and u = 0.25 gives item 1. The
// clamp to size - 2 keeps u = 1 on the last item instead of one past it.
int pick(const std::vector<float>& cdf, float u) {
  auto it = std::upper_bound(cdf.begin(), cdf.end(), u);
  int i = static_cast<int>(it - cdf.begin()) - 1;
  return std::max(0, std::min(static_cast<int>(cdf.size()) - 2, i));
}

// Ray-triangle distance (Moller and Trumbore 1997, "Fast, minimum storage
// ray-triangle intersection"); negative when missed.
float rayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 e1 = b - a, e2 = c - a;
  Vec3 p = cross(d, e2);
  float det = dot(e1, p);
  if (std::fabs(det) < 1e-12f) return -1;
  float inv = 1 / det;
  Vec3 s = o - a;
  float u = dot(s, p) * inv;
  if (u < 0 || u > 1) return -1;
  Vec3 q = cross(s, e1);
  float v = dot(d, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  // This is a distance only for a unit d, which portalPdf relies on when it squares it. A triangle
  // behind the origin also comes out negative and is treated as a miss there.
  return dot(e2, q) * inv;
}

}  // namespace

Lights::Environment Lights::makeEnvironment(const kelvane_light& light, const Geometry& geometry,
                                            const Materials& materials, LightCache& cache) const {
  Environment e;
  e.intensity = std::isfinite(light.intensity) ? light.intensity : 0.0f;
  Mat4 rot = rotationOf(matrixOf(light.transform));
  e.toWorld = rot;
  if (!rot.inverse(e.toLocal)) e.toLocal = Mat4();
  if (const ImageTexture* image = materials.image(light.image)) {
    // The table is built the first time an image id is met and then shared, so several
    // environments with the same image hold the same map.
    auto it = cache.maps.find(light.image);
    if (it == cache.maps.end()) it = cache.maps.emplace(light.image, std::make_shared<EnvironmentMap>(*image)).first;
    e.map = it->second;
  }
  // Portals guide sampling: directions through them are drawn by their area.
  const auto& shapes = geometry.shapes();
  // The leading 0 makes entry k the start of triangle k: areas 1 and 3 give {0, 1, 4}, and {0,
  // 0.25, 1} once divided by the total.
  std::vector<float> cdf{0};
  for (std::size_t k = 0; k < light.portal_count && light.portals; ++k)
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      if (shapes[s].id != light.portals[k]) continue;
      std::size_t n = geometry.triangleCount(static_cast<int>(s));
      // A shape is taken whole or not at all: with 4000 triangles held, one of 96 still fits and
      // one of 97 does not.
      if (e.portalTriangles.size() + n > 4096) break;  // a portal is a few windows, not a scene
      for (unsigned t = 0; t < n; ++t) {
        Vec3 a, b, c;
        geometry.triangle(static_cast<int>(s), t, a, b, c);
        float area = 0.5f * length(cross(b - a, c - a));
        if (!(area > 0)) continue;
        e.portalTriangles.emplace_back(static_cast<int>(s), t);
        cdf.push_back(cdf.back() + area);
      }
    }
  // Without a usable triangle portalArea stays 0, which is what switches the portal strategy off
  // in both sampling and density.
  if (cdf.size() > 1) {
    e.portalArea = cdf.back();
    for (float& c : cdf) c /= e.portalArea;
    e.portalCdf = std::move(cdf);
  }
  return e;
}

// Rebuilds everything from the scene; only the cache carries over from the previous call. The
// environments are made before the cache is pruned, because the pruning looks at which maps they
// hold.
void Lights::build(const kelvane_scene& scene, const Geometry& geometry, const Materials& materials,
                   LightCache& cache) {
  geometry_ = &geometry;
  materials_ = &materials;
  points_.clear();
  scene_.clear();
  lighting_.clear();
  overrideEnvs_.clear();
  for (int& o : overrides_) o = -1;
  for (std::size_t i = 0; i < scene.light_count; ++i) {
    const kelvane_light& l = scene.lights[i];
    Vec3 power(l.power[0], l.power[1], l.power[2]);
    if (!isFinite(power)) power = Vec3(0);
    if (l.kind == KELVANE_LIGHT_ENVIRONMENT) {
      scene_.push_back(makeEnvironment(l, geometry, materials, cache));
      continue;
    }
    PointLight p;
    p.kind = l.kind;
    Mat4 m = matrixOf(l.transform);
    p.position = m.translation();
    p.direction = normalize(m.vector(Vec3(0, 0, -1)));
    Mat4 rot = rotationOf(m);
    if (!rot.inverse(p.toLocal)) p.toLocal = Mat4();
    switch (l.kind) {
      case KELVANE_LIGHT_POINT: p.intensity = power / (4 * kPi); break;
      case KELVANE_LIGHT_IES: {
        p.intensity = power / (4 * kPi);
        if (l.ies_file && *l.ies_file) {
          auto it = cache.profiles.find(l.ies_file);
          if (it == cache.profiles.end()) {
            auto profile = std::make_shared<IesProfile>();
            // A failed load is cached as a null profile, so the file is not tried again while the
            // cache lives, and the light then shines evenly like a point light.
            if (!profile->load(l.ies_file)) profile.reset();
            it = cache.profiles.emplace(l.ies_file, profile).first;
          }
          p.profile = it->second;
        }
        break;
      }
      case KELVANE_LIGHT_SPOT: {
        float a = std::isfinite(l.cone[0]) ? l.cone[0] : 0, b = std::isfinite(l.cone[1]) ? l.cone[1] : 0;
        // The two angles may come in either order; the smaller becomes the inner one.
        float inner = std::max(0.0f, std::min(std::min(a, b), kPi)), outer = std::max(0.0f, std::min(std::max(a, b), kPi));
        p.cosInner = std::cos(inner);
        p.cosOuter = std::cos(outer);
        // The smooth fall-off averages one half between the two cosines, so the cone counts as if
        // it ended midway between them. Inner 0 and outer 90 degrees give 2 pi * (1 - 0.5) = pi.
        float solid = 2 * kPi * (1 - 0.5f * (p.cosInner + p.cosOuter));
        p.intensity = solid > 1e-8f ? power / solid : Vec3(0);
        break;
      }
      case KELVANE_LIGHT_DIRECTIONAL: p.intensity = power; break;
      // This continues the loop over the lights, so a light of an unlisted kind is dropped before
      // the push_back below.
      default: continue;
    }
    points_.push_back(p);
  }
  for (unsigned slot = 0; slot < KELVANE_OVERRIDE_COUNT; ++slot) {
    const kelvane_light& o = scene.overrides[slot];
    if (!o.id) continue;
    overrides_[slot] = static_cast<int>(overrideEnvs_.size());
    overrideEnvs_.push_back(makeEnvironment(o, geometry, materials, cache));
  }
  // An irradiance override replaces the scene's environments for lighting, while scene_ keeps them
  // for escaped. The copies share their maps through the shared pointers.
  if (overrides_[KELVANE_OVERRIDE_IRRADIANCE] >= 0) lighting_.push_back(overrideEnvs_[overrides_[KELVANE_OVERRIDE_IRRADIANCE]]);
  else lighting_ = scene_;
  // Tables of images no longer lit by go: an image's id is never used again.
  for (auto it = cache.maps.begin(); it != cache.maps.end();) {
    bool used = false;
    for (const auto* list : {&scene_, &overrideEnvs_})
      for (const Environment& e : *list) used = used || e.map == it->second;
    it = used ? std::next(it) : cache.maps.erase(it);
  }

  emitters_.clear();
  emitterCdf_.assign(1, 0.0f);
  emitterArea_ = 0;
  const auto& shapes = geometry.shapes();
  emitterShapes_.assign(shapes.size(), 0);
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    // A shape skipped here keeps 0 in emitterShapes_, so emitterPdf returns 0 for it, in step with
    // its never being sampled.
    if (!shapes[s].emits || (shapes[s].flags & KELVANE_SHAPE_SHADOW_CATCHER)) continue;
    emitterShapes_[s] = 1;
    std::size_t n = geometry.triangleCount(static_cast<int>(s));
    for (unsigned t = 0; t < n; ++t) {
      Vec3 a, b, c;
      geometry.triangle(static_cast<int>(s), t, a, b, c);
      float area = 0.5f * length(cross(b - a, c - a));
      if (!(area > 0) || !std::isfinite(area)) continue;
      emitters_.emplace_back(static_cast<int>(s), t);
      emitterCdf_.push_back(emitterCdf_.back() + area);
    }
  }
  if (!emitters_.empty()) {
    emitterArea_ = emitterCdf_.back();
    for (float& c : emitterCdf_) c /= emitterArea_;
  }
}

Vec3 Lights::radiance(const Environment& e, const Vec3& d) const {
  if (!e.map) return Vec3(0);
  return e.map->lookup(e.toLocal.vector(d)) * e.intensity;
}

// The fallback sums scene_ and not lighting_, so an irradiance override does not show up in slots
// that have no override of their own.
Vec3 Lights::escaped(unsigned slot, const Vec3& d) const {
  if (slot < KELVANE_OVERRIDE_COUNT && overrides_[slot] >= 0) return radiance(overrideEnvs_[overrides_[slot]], d);
  Vec3 sum(0);
  for (const Environment& e : scene_) sum += radiance(e, d);
  return sum;
}

// A direction may cross several portal triangles, and a point on each could have produced it, so
// their densities add up. Each converts from area to solid angle: at distance 2, facing, with a
// total area of 4, it is 2 * 2 / (1 * 4) = 1.
float Lights::portalPdf(const Environment& e, const Vec3& ref, const Vec3& d) const {
  float pdf = 0;
  for (const auto& [shape, prim] : e.portalTriangles) {
    Vec3 a, b, c;
    geometry_->triangle(shape, prim, a, b, c);
    float t = rayTriangle(ref, d, a, b, c);
    if (t <= 0) continue;
    float cosL = std::fabs(dot(normalize(cross(b - a, c - a)), d));
    if (cosL > 1e-6f) pdf += t * t / (cosL * e.portalArea);
  }
  return pdf;
}

// Must stay equal to the density that sampleEnvironment stores, including the even split between
// map and portals.
float Lights::environmentPdf(int i, const Vec3& ref, const Vec3& d) const {
  const Environment& e = lighting_[i];
  if (!e.map) return 0;
  float mapPdf = e.map->pdf(e.toLocal.vector(d));
  if (e.portalArea <= 0) return mapPdf;
  return 0.5f * mapPdf + 0.5f * portalPdf(e, ref, d);
}

bool Lights::sampleEnvironment(const Environment& e, const ShadingPoint& sp, float u1, float u2, float u3,
                               LightSample& out) const {
  if (!e.map) return false;
  Vec3 d;
  // u3 chooses the strategy and is then reused: below 0.5, 2 * u3 is again uniform over [0, 1) and
  // picks the triangle.
  if (e.portalArea > 0 && u3 < 0.5f) {
    // Through a portal: a uniform point on the portals' area (Turk 1990).
    int k = pick(e.portalCdf, 2 * u3);
    Vec3 a, b, c;
    geometry_->triangle(e.portalTriangles[k].first, e.portalTriangles[k].second, a, b, c);
    float s = std::sqrt(u1);
    Vec3 q = a * (1 - s) + b * (s * (1 - u2)) + c * (s * u2);
    d = q - sp.p;
    if (length(d) <= 0) return false;
    d = normalize(d);
  } else {
    float pdf = 0;
    d = e.toWorld.vector(e.map->sample(u1, u2, pdf));
  }
  out.wi = d;
  out.distance = kInfinity;
  out.delta = false;
  out.pdf = 0;
  // The density of the mixture of both strategies.
  float mapPdf = e.map->pdf(e.toLocal.vector(d));
  // Either strategy could have drawn d, so both densities count whichever one did. Using just the
  // chosen one would make the light too bright where they overlap.
  out.pdf = e.portalArea > 0 ? 0.5f * mapPdf + 0.5f * portalPdf(e, sp.p, d) : mapPdf;
  out.radiance = radiance(e, d);
  return out.pdf > 0;
}

// Picks a triangle by area and a point uniformly on it, so the density per area is 1 /
// emitterArea_ whichever triangle it is. The square root makes up for the triangle narrowing
// towards corner a.
bool Lights::sampleEmitter(const ShadingPoint& sp, float u1, float u2, float u3, LightSample& out) const {
  if (emitterArea_ <= 0) return false;
  int k = pick(emitterCdf_, u3);
  int shape = emitters_[k].first;
  unsigned prim = emitters_[k].second;
  Vec3 a, b, c;
  geometry_->triangle(shape, prim, a, b, c);
  float s = std::sqrt(u1);
  float b1 = s * (1 - u2), b2 = s * u2;
  Vec3 p = a * (1 - s) + b * b1 + c * b2;
  Vec3 toLight = p - sp.p;
  float dist = length(toLight);
  if (!(dist > 0)) return false;
  out.wi = toLight / dist;
  out.distance = dist;
  out.delta = false;
  out.shape = shape;
  Vec3 ng = normalize(cross(b - a, c - a));
  float cosL = std::fabs(dot(ng, out.wi));
  // Seen edge-on, the solid-angle density would grow without bound, so the sample is given up;
  // emitterPdf uses the same limit.
  if (cosL < 1e-6f) return false;
  out.pdf = dist * dist / (cosL * emitterArea_);
  out.radiance = emission(*geometry_, *materials_, shape, prim, b1, b2, -out.wi);
  return !isBlack(out.radiance);
}

// Runs the full material at the point, so textured and one-sided emission come out as they would
// for a ray that hit the surface. The scattering lobes built along the way are discarded.
Vec3 Lights::emission(const Geometry& geometry, const Materials& materials, int shape, unsigned prim, float b1,
                      float b2, const Vec3& wo) const {
  Hit hit;
  hit.shape = shape;
  hit.prim = prim;
  hit.u = b1;
  hit.v = b2;
  ShadingPoint sp;
  geometry.shadingPoint(hit, -wo, sp);
  Bsdf bsdf;
  Vec3 le;
  materials.shade(geometry.shapes()[shape].material, sp, bsdf, le);
  return le;
}

// The counterpart of sampleEmitter for a point reached by a scattered ray. The caller passes the
// normal, and its sign does not matter because of the absolute cosine.
float Lights::emitterPdf(int shape, const Vec3& ref, const Vec3& p, const Vec3& ng) const {
  if (emitterArea_ <= 0 || shape < 0 || shape >= static_cast<int>(emitterShapes_.size()) || !emitterShapes_[shape])
    return 0;
  Vec3 d = p - ref;
  float dist2 = dot(d, d);
  float cosL = std::fabs(dot(ng, normalize(d)));
  if (cosL < 1e-6f) return 0;
  return dist2 / (cosL * emitterArea_);
}

// Returns false when the light gives nothing here, and the caller should then ignore out. The
// random numbers have no effect on delta lights.
bool Lights::sample(int light, const ShadingPoint& sp, float u1, float u2, float u3, LightSample& out) const {
  out = LightSample();
  int np = static_cast<int>(points_.size());
  if (light < np) {
    const PointLight& p = points_[light];
    out.delta = true;
    out.pdf = 1;
    if (p.kind == KELVANE_LIGHT_DIRECTIONAL) {
      out.wi = -p.direction;
      out.distance = kInfinity;
      out.radiance = p.intensity;
      return !isBlack(out.radiance);
    }
    Vec3 d = p.position - sp.p;
    float dist2 = dot(d, d);
    if (!(dist2 > 0)) return false;
    float dist = std::sqrt(dist2);
    out.wi = d / dist;
    out.distance = dist;
    // Inverse-square law: a point light with a power of 4 pi has intensity 1 and gives 0.25 at
    // distance 2.
    Vec3 value = p.intensity / dist2;
    if (p.kind == KELVANE_LIGHT_SPOT) {
      float c = dot(-out.wi, p.direction);
      float falloff;
      if (c <= p.cosOuter) falloff = 0;
      else if (c >= p.cosInner || p.cosInner <= p.cosOuter) falloff = 1;
      else {
        // Smoothstep in the cosine: 0 at the outer edge, 0.5 halfway, 1 at the inner edge. Equal
        // angles were handled above, so the divisor is positive.
        float t = (c - p.cosOuter) / (p.cosInner - p.cosOuter);
        falloff = t * t * (3 - 2 * t);
      }
      value *= falloff;
    } else if (p.kind == KELVANE_LIGHT_IES && p.profile) {
      // The profile's nadir is the light's local +Z, its horizontal angle 0
      // the local +X.
      Vec3 local = normalize(p.toLocal.vector(-out.wi));
      // Rounding can leave a normalised component slightly outside [-1, 1], where acos would
      // return NaN.
      float vertical = std::acos(std::max(-1.0f, std::min(1.0f, local.z))) * 180.0f / kPi;
      float horizontal = std::atan2(local.y, local.x) * 180.0f / kPi;
      value *= p.profile->relative(vertical, horizontal);
    }
    out.radiance = value;
    return !isBlack(out.radiance);
  }
  light -= np;
  int ne = static_cast<int>(lighting_.size());
  if (light < ne) return sampleEnvironment(lighting_[light], sp, u1, u2, u3, out);
  return sampleEmitter(sp, u1, u2, u3, out);
}

}  // namespace kelvane
