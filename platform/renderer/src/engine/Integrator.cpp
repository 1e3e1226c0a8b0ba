/*
 * Estimates the light arriving along camera rays by path tracing. sample fires one camera ray,
 * lets trace follow its path and scales the result by the exposure; sampleIds fills only the id
 * outputs. For each segment trace handles a scattering event in the medium first, then a miss,
 * then the surface hit. Light is found both by directLight and by rays that happen to reach an
 * emitter, and the two are weighted so that nothing counts twice. The weights need lastPdf,
 * lastDelta, lastP and lastKind from the latest scatter, so these must be set together.
 */
#include "engine/Integrator.h"

#include <cmath>

namespace kelvane {

namespace {

// Passing through transparent surfaces and shadow catchers does not count as a bounce, so this is
// what ends a path that meets only those.
constexpr int kMaxSegments = 128;
constexpr unsigned kRouletteAfter = 3;

// The share of one of two strategies that can find the same light. Densities 3 and 1 give 0.9, and
// 0.1 with the arguments swapped, so the shares add up to 1.
float powerHeuristic(float a, float b) {
  float a2 = a * a, b2 = b * b;
  return a2 + b2 > 0 ? a2 / (a2 + b2) : 0.0f;
}

// Scales the channels together to keep the hue: (8, 4, 2) with a limit of 4 becomes (4, 2, 1).
Vec3 clampRadiance(const Vec3& c, float limit) {
  float m = maxComponent(c);
  return m > limit ? c * (limit / m) : c;
}

// A colour per material for the material-id view.
Vec3 idColor(unsigned id) {
  std::uint64_t h = mix64(id);
  return Vec3((h & 0xFF) / 255.0f, ((h >> 8) & 0xFF) / 255.0f, ((h >> 16) & 0xFF) / 255.0f);
}

Vec3 cosineDirection(const Vec3& n, float u1, float u2) {
  float r = std::sqrt(u1), phi = 2 * kPi * u2;
  Vec3 local(r * std::cos(phi), r * std::sin(phi), std::sqrt(std::max(0.0f, 1 - u1)));
  return Frame(n).toWorld(local);
}

}  // namespace

// Moves a ray's start off the surface, to the side the ray leaves by, because rays are traced from
// distance 0 and would otherwise hit the same surface again. The step grows with the largest
// coordinate, as float spacing does: at 99 it is 2e-5 * 100 = 0.002.
Vec3 offsetOrigin(const Vec3& p, const Vec3& ng, const Vec3& dir) {
  float scale = 1 + std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z)));
  float eps = 2e-5f * scale;
  return p + ng * (dot(dir, ng) > 0 ? eps : -eps);
}

Vec3 Integrator::background(const Vec3& dir, float fx, float fy) const {
  if (v_.background) {
    // fy runs down from the top row, while v = 0 is the bottom row.
    Texel t = v_.background->lookup(fx, 1.0f - fy);
    return Vec3(t.r, t.g, t.b);
  }
  return v_.lights->escaped(KELVANE_OVERRIDE_BACKGROUND, dir);
}

Vec3 Integrator::visibility(const Vec3& origin, const Vec3& dir, float distance, std::uint64_t& rays) const {
  // Stops just short of the light, so that its own surface does not block it: 10 becomes 9.999.
  float tmax = distance >= kInfinity ? kInfinity : distance * (1 - 1e-4f);
  const Geometry& g = *v_.geometry;
  if (!g.anySeeThrough()) {
    ++rays;
    return g.occluded(origin, dir, 0, tmax, kMaskShadow) ? Vec3(0) : Vec3(1);
  }
  // Shadow rays pass through transparent surfaces, dimmed by them.
  Vec3 transmittance(1);
  Vec3 o = origin;
  float remaining = tmax;
  // Media crossed on the way attenuate too (mediumCrossing).
  int inside = -1;
  float enteredAt = 0, travelled = 0;
  // A ray that still has surfaces ahead after 16 of them counts as blocked.
  for (int i = 0; i < 16; ++i) {
    Hit hit;
    ++rays;
    if (!g.intersect(o, dir, 0, remaining, kMaskShadow, hit)) return transmittance;
    const Geometry::Shape& s = g.shapes()[hit.shape];
    if (!s.seeThrough) return Vec3(0);
    ShadingPoint sp;
    g.shadingPoint(hit, dir, sp);
    // Each pass restarts the ray at the surface, so the distance from the first origin is summed
    // here.
    travelled += hit.t;
    transmittance *= v_.materials->transparency(s.material, sp) * mediumCrossing(sp, dir, travelled, inside, enteredAt);
    if (isBlack(transmittance)) return Vec3(0);
    o = offsetOrigin(sp.p, sp.ng, dir);
    if (remaining < kInfinity) remaining -= hit.t;
    if (remaining <= 0) return transmittance;
  }
  return Vec3(0);
}

Vec3 Integrator::directLight(const ShadingPoint& sp, const Bsdf& bsdf, Sampler& sampler, bool shadows, bool mis,
                             std::uint64_t& rays) const {
  Vec3 sum(0);
  const Lights& lights = *v_.lights;
  int n = lights.count();
  for (int i = 0; i < n; ++i) {
    // Drawn before any test, so a call uses three numbers per light even when lights are skipped.
    float u1 = sampler.get(), u2 = sampler.get(), u3 = sampler.get();
    LightSample ls;
    if (!lights.sample(i, sp, u1, u2, u3, ls) || !(ls.pdf > 0)) continue;
    float bsdfPdf = 0;
    Vec3 f = bsdf.evaluate(sp.wo, ls.wi, bsdfPdf);
    if (isBlack(f)) continue;
    Vec3 vis(1);
    if (shadows) vis = visibility(offsetOrigin(sp.p, sp.ng, ls.wi), ls.wi, ls.distance, rays);
    if (isBlack(vis)) continue;
    // Full weight where no scattered ray shares the work. That holds for delta lights, and for the
    // direct modes, in which trace ends the path unless the scatter is specular.
    float w = (ls.delta || !mis) ? 1.0f : powerHeuristic(ls.pdf, bsdfPdf);
    sum += f * ls.radiance * vis * (w / ls.pdf);
  }
  return sum;
}

void Integrator::sampleIds(float fx, float fy, SampleValues& out, std::uint64_t& rays) const {
  // Constants replace the random numbers that sample passes, so a given position yields the same
  // ids on each call.
  Ray ray = v_.camera->generate(fx, fy, 0.5f, 0.5f);
  Hit hit;
  ++rays;
  out.aov[4] = out.aov[8] = out.aov[9] = Vec3(0);
  if (!v_.geometry->intersect(ray.origin, ray.direction, 0, kInfinity, kMaskCamera, hit)) return;
  const Geometry::Shape& s = v_.geometry->shapes()[hit.shape];
  out.aov[4] = Vec3(static_cast<float>(s.materialIndex));
  out.aov[8] = Vec3(static_cast<float>(s.objectId));
  out.aov[9] = Vec3(static_cast<float>(s.groupId));
}

void Integrator::sample(float fx, float fy, Sampler& sampler, SampleValues& out, std::uint64_t& rays) const {
  for (Vec3& a : out.aov) a = Vec3(0);
  float l1 = sampler.get(), l2 = sampler.get();
  Ray ray = v_.camera->generate(fx, fy, l1, l2);
  out.aov[QEL_AOV_BACKGROUND] = background(ray.direction, fx, fy) * v_.camera->exposure();
  Vec3 color = trace(ray, fx, fy, sampler, out, rays);
  // A single NaN or infinity would spoil any average this sample enters.
  if (!isFinite(color)) color = Vec3(0);
  out.aov[QEL_AOV_COLOR] = color * v_.camera->exposure();
}

Vec3 Integrator::trace(const Ray& camera, float fx, float fy, Sampler& sampler, SampleValues& out,
                       std::uint64_t& rays) const {
  const Geometry& g = *v_.geometry;
  const Lights& lights = *v_.lights;
  const kelvane_settings& st = v_.settings;
  unsigned mode = st.render_mode;
  bool debug = mode >= KELVANE_MODE_MATERIAL_ID && mode <= KELVANE_MODE_AMBIENT_OCCLUSION;
  bool direct = mode == KELVANE_MODE_DIRECT_ILLUMINATION || mode == KELVANE_MODE_DIRECT_ILLUMINATION_NO_SHADOW;
  bool shadows = mode != KELVANE_MODE_DIRECT_ILLUMINATION_NO_SHADOW;
  unsigned maxBounces = std::min(st.max_recursion, 64u);
  // A limit that is zero, negative or not finite turns clamping off.
  float clampLimit = std::isfinite(st.radiance_clamp) && st.radiance_clamp > 0 ? st.radiance_clamp : kInfinity;

  Vec3 L(0), throughput(1);
  Ray ray = camera;
  unsigned mask = kMaskCamera;
  bool cameraPath = true;  // only the camera ray and pass-through so far
  bool lastDelta = true;
  bool lastBounce = false; // the ray only gathers emission: no more scattering
  float lastPdf = 0;
  Vec3 lastP = camera.origin;
  unsigned lastKind = 0;
  unsigned bounces = 0;
  bool firstHit = true;
  // Light gathered before the first bounce, including direct light at the first surface, is left
  // unclamped; the limit tames only rare bright paths after it.
  auto add = [&](const Vec3& c) { L += bounces >= 1 ? clampRadiance(c, clampLimit) : c; };
  Bsdf bsdf;  // refilled at every hit
  // The medium the path is in (Subsurface.cpp): the shape whose closed mesh
  // holds it, and how often the path has scattered in it.
  int mediumShape = -1;
  Medium medium;
  int mediumScatters = 0;

  for (int segment = 0; segment < kMaxSegments; ++segment) {
    Hit hit;
    ++rays;
    const bool hitSomething = g.intersect(ray.origin, ray.direction, 0, kInfinity, mask, hit);
    if (mediumShape >= 0 && !debug) {
      const float tSurface = hitSomething ? hit.t : kInfinity;
      // Without multiscatter the path scatters once in the medium; after that the medium only dims
      // it.
      const bool attenuateOnly = !medium.multiscatter && mediumScatters > 0;
      const MediumSample ms = sampleMedium(medium, tSurface, sampler.get(), sampler.get(), attenuateOnly);
      const Vec3 sigmaT = medium.sigmaT();
      if (ms.scattered) {
        // Emission and scattering at the event; light sampled there.
        const Vec3 p = ray.origin + ray.direction * ms.t;
        const Vec3 wo = -ray.direction;
        add(throughput * ms.weight * medium.emission);
        throughput *= ms.weight * medium.sigmaS;
        ++mediumScatters;
        if (bounces >= maxBounces || isBlack(throughput) || !isFinite(throughput)) break;
        ++bounces;
        add(throughput * mediumDirectLight(p, wo, medium, sampler, rays));
        float phasePdf = 0;
        const Vec3 wi = sampleHenyeyGreenstein(wo, medium.g, sampler.get(), sampler.get(), phasePdf);
        if (bounces > kRouletteAfter) {
          float q = std::max(0.05f, 1 - maxComponent(throughput));
          if (sampler.get() < q) break;
          throughput = throughput / (1 - q);
        }
        // The next emitter or environment reached is weighted against the phase function's
        // density, as after a rough surface.
        lastDelta = false;
        lastPdf = phasePdf;
        lastP = p;
        lastKind = 0;
        cameraPath = false;
        mask = kMaskSecondary;
        ray.origin = p;
        ray.direction = wi;
        continue;
      }
      // Without collisions to collect it, the emission along the segment
      // is integrated in closed form.
      if ((attenuateOnly || maxComponent(sigmaT) <= 0) && maxComponent(medium.emission) > 0 && tSurface < kInfinity) {
        const Vec3 tr = medium.transmittance(tSurface);
        // The integral of exp(-s x) over the segment, or its length when s is 0. With s = 0.5 and
        // length 2, t is 0.368 and the result 1.264.
        auto integral = [&](float s, float t) { return s > 0 ? (1 - t) / s : tSurface; };
        add(throughput * medium.emission * Vec3(integral(sigmaT.x, tr.x), integral(sigmaT.y, tr.y), integral(sigmaT.z, tr.z)));
      }
      // Applied after the emission, whose integral already holds the dimming along the segment.
      throughput *= ms.weight;
      if (isBlack(throughput)) break;
    }
    if (!hitSomething) {
      if (debug) break;
      Vec3 le(0);
      // Three cases: a path still straight from the camera sees the background; after a specular
      // scatter the environments count in full, since no light sample competes; otherwise each is
      // weighted against its own sampling density.
      if (cameraPath) {
        le = (lastKind & kScatterTransparent) && lights.hasOverride(KELVANE_OVERRIDE_TRANSPARENCY)
                 ? lights.escaped(KELVANE_OVERRIDE_TRANSPARENCY, ray.direction)
                 : background(ray.direction, fx, fy);
      } else if (lastDelta) {
        unsigned slot = (lastKind & kScatterTransparent) ? KELVANE_OVERRIDE_TRANSPARENCY
                        : (lastKind & kScatterTransmission) ? KELVANE_OVERRIDE_REFRACTION
                                                            : KELVANE_OVERRIDE_REFLECTION;
        if (lights.hasOverride(slot)) {
          le = lights.escaped(slot, ray.direction);
        } else {
          for (int i = 0; i < lights.lightingEnvironmentCount(); ++i) le += lights.environmentRadiance(i, ray.direction);
        }
      } else {
        for (int i = 0; i < lights.lightingEnvironmentCount(); ++i) {
          float pl = lights.environmentPdf(i, lastP, ray.direction);
          le += lights.environmentRadiance(i, ray.direction) * powerHeuristic(lastPdf, pl);
        }
      }
      add(throughput * le);
      break;
    }
    ShadingPoint sp;
    g.shadingPoint(hit, ray.direction, sp);
    const Geometry::Shape& shape = g.shapes()[hit.shape];
    bool catcher = shape.flags & KELVANE_SHAPE_SHADOW_CATCHER;

    // The geometric outputs describe the first surface met, even one the path then passes through.
    // A shadow catcher reports opacity 0.
    if (firstHit) {
      firstHit = false;
      out.aov[QEL_AOV_OPACITY] = Vec3(catcher ? 0.0f : 1.0f);
      out.aov[QEL_AOV_WORLD_COORDINATE] = sp.p;
      out.aov[QEL_AOV_UV] = Vec3(sp.uv[0][0], sp.uv[0][1], 0);
      out.aov[QEL_AOV_GEOMETRIC_NORMAL] = sp.ng;
      out.aov[QEL_AOV_SHADING_NORMAL] = sp.n;
      // Depth: the camera ray's length to the hit, so the distance from the
      // eye (or, orthographic, from the image plane).
      out.aov[QEL_AOV_DEPTH] = Vec3(length(sp.p - camera.origin));
      if (debug) {
        switch (mode) {
          case KELVANE_MODE_MATERIAL_ID: return idColor(shape.materialIndex);
          case KELVANE_MODE_POSITION: return sp.p;
          case KELVANE_MODE_NORMAL: return sp.n * 0.5f + Vec3(0.5f);
          case KELVANE_MODE_TEXCOORD: return Vec3(sp.uv[0][0], sp.uv[0][1], 0);
          default: {
            Vec3 n = dot(sp.n, sp.wo) < 0 ? -sp.n : sp.n;
            // Cosine-distributed directions make the plain average of these 0 and 1 results a
            // cosine-weighted openness.
            Vec3 d = cosineDirection(n, sampler.get(), sampler.get());
            ++rays;
            bool blocked = g.occluded(offsetOrigin(sp.p, sp.ng, d), d, 0, kInfinity, kMaskSecondary);
            return Vec3(blocked ? 0.0f : 1.0f);
          }
        }
      }
    }

    if (catcher && cameraPath) {
      // The shadow catcher: how much of the light reaching it is blocked,
      // for the shadow output; the camera ray itself goes on through it.
      float total = 0, visible = 0;
      Vec3 n = dot(sp.n, sp.wo) < 0 ? -sp.n : sp.n;
      for (int i = 0; i < lights.count(); ++i) {
        float u1 = sampler.get(), u2 = sampler.get(), u3 = sampler.get();
        LightSample ls;
        if (!lights.sample(i, sp, u1, u2, u3, ls) || !(ls.pdf > 0)) continue;
        // Sums each light's cosine-weighted brightness, unshadowed in total and shadowed in
        // visible. Sums of 4 and 1 give a shadow of 0.75.
        float c = luminance(ls.radiance) * std::max(0.0f, dot(n, ls.wi)) / ls.pdf;
        if (!(c > 0) || !std::isfinite(c)) continue;
        total += c;
        visible += c * luminance(visibility(offsetOrigin(sp.p, sp.ng, ls.wi), ls.wi, ls.distance, rays));
      }
      out.aov[QEL_AOV_SHADOW_CATCHER] = Vec3(total > 0 ? clamp01(1 - visible / total) : 0.0f);
      ray.origin = offsetOrigin(sp.p, sp.ng, ray.direction);
      continue;
    }

    Vec3 le;
    v_.materials->shade(shape.material, sp, bsdf, le);
    if (!isBlack(le)) {
      if (lastDelta || cameraPath) {
        add(throughput * le);
      } else {
        // The density with which light sampling from the previous vertex would have picked this
        // point, which makes this the counterpart of the weight in directLight.
        float pl = lights.emitterPdf(hit.shape, lastP, sp.p, sp.ng);
        add(throughput * le * powerHeuristic(lastPdf, pl));
      }
    }
    if (lastBounce || bsdf.count() == 0) break;
    if (bsdf.hasSmooth()) add(throughput * directLight(sp, bsdf, sampler, shadows, !direct, rays));

    // Direct illumination goes on only through mirrors, glass and
    // transparency.
    if (direct && !bsdf.hasDelta()) break;
    BsdfSample bs;
    float u0 = sampler.get(), u1 = sampler.get(), u2 = sampler.get();
    if (!bsdf.sample(sp.wo, u0, u1, u2, bs)) break;
    bool passThrough = bs.kind & kScatterTransparent;
    if (direct && !(bs.kind & kScatterSpecular)) break;
    if (!passThrough) {
      // At the limit a non-specular path gets one more ray, which only collects emission.
      // directLight has already given part of its weight to that ray, so dropping it would darken
      // the last surface. Specular rays have no such share to complete and end here.
      if (bounces >= maxBounces) {
        if (direct || (bs.kind & kScatterSpecular)) break;
        lastBounce = true;
      }
      ++bounces;
    }
    throughput *= bs.weight;
    if (!isFinite(throughput) || isBlack(throughput)) break;
    if (bounces > kRouletteAfter) {
      // Dim paths end at random and survivors are scaled up, which keeps the average unchanged.
      // With a largest component of 0.4, q is 0.6 and survivors are divided by 0.4. Bright paths
      // still end with a chance of 0.05.
      float q = std::max(0.05f, 1 - maxComponent(throughput));
      if (sampler.get() < q) break;
      throughput = throughput / (1 - q);
    }
    lastDelta = bs.kind & kScatterSpecular;
    lastPdf = bs.pdf;
    lastP = sp.p;
    lastKind = bs.kind;
    // Once false this stays false, so later segments use the secondary mask.
    cameraPath = cameraPath && passThrough;
    mask = cameraPath ? kMaskCamera : kMaskSecondary;
    ray.origin = offsetOrigin(sp.p, sp.ng, bs.wi);
    ray.direction = bs.wi;
    // Into or out of the shape's medium.
    if (shape.medium >= 0) {
      // Relies on ng pointing out of the closed mesh: a direction against it leads inside. Leaving
      // clears the medium only if it belongs to this shape, so other surfaces crossed on the way
      // do not end it.
      if (dot(bs.wi, sp.ng) < 0) {
        mediumShape = hit.shape;
        medium = v_.materials->mediumAt(shape.medium, sp);
        mediumScatters = 0;
      } else if (mediumShape == hit.shape) {
        mediumShape = -1;
      }
    }
  }
  return L;
}

}  // namespace kelvane
