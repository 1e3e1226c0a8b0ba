#pragma once
// Light transport: a unidirectional path tracer with next-event estimation,
// the light samples and the scattered directions combined by multiple
// importance sampling with the power heuristic (Veach 1997, "Robust Monte
// Carlo methods for light transport simulation", chapter 9), and Russian
// roulette on long paths. Every light is sampled once at every vertex.
//
// Media: a path that passes into the closed mesh of a shape with a volume
// material walks through its medium (Subsurface.cpp): random-walk
// subsurface scattering, which is also how volumes render.
//
// Render modes: global illumination; direct illumination (with and without
// shadows): light at the first diffuse or glossy vertex, reached through
// mirrors, glass and transparency; material id, position, normal and UV
// views; ambient occlusion. Wireframe, and any mode the engine does not
// have, render as global illumination.

#include <cstdint>

#include <TolvanePelorin/kelvane.h>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Lights.h"
#include "engine/Materials.h"
#include "engine/Sampler.h"

namespace kelvane {

// The values of one camera sample for every output.
struct SampleValues {
  Vec3 aov[12];
};

struct SceneView {
  const Geometry* geometry;
  const Materials* materials;
  const Lights* lights;
  const Camera* camera;
  const ImageTexture* background;  // null when none
  kelvane_settings settings;
};

class Integrator {
 public:
  explicit Integrator(const SceneView& view) : v_(view) {}

  // Traces the camera ray through film position (fx, fy) and fills every
  // output's value; rays counts the rays cast.
  void sample(float fx, float fy, Sampler& sampler, SampleValues& out, std::uint64_t& rays) const;
  // The discrete outputs (material index, object and group id) of the ray
  // through the film position: no filtering, so ids stay exact.
  void sampleIds(float fx, float fy, SampleValues& out, std::uint64_t& rays) const;

 private:
  Vec3 background(const Vec3& dir, float fx, float fy) const;
  // The transmittance between two points (0 when blocked).
  Vec3 visibility(const Vec3& origin, const Vec3& dir, float distance, std::uint64_t& rays) const;
  Vec3 directLight(const ShadingPoint& sp, const Bsdf& bsdf, Sampler& sampler, bool shadows, bool mis,
                   std::uint64_t& rays) const;
  Vec3 trace(const Ray& camera, float fx, float fy, Sampler& sampler, SampleValues& out, std::uint64_t& rays) const;

  // ---- Media (Subsurface.cpp) ----
  // The light reaching a scattering point p inside a medium towards wo,
  // by light sampling weighted against the phase function's sampling.
  Vec3 mediumDirectLight(const Vec3& p, const Vec3& wo, const Medium& medium, Sampler& sampler,
                         std::uint64_t& rays) const;
  // The medium attenuation of a shadow ray crossing a see-through surface
  // of a shape with a medium at distance t along it: entering records
  // where; leaving (or leaving without an entry: the ray started inside)
  // gives the transmittance since.
  Vec3 mediumCrossing(const ShadingPoint& sp, const Vec3& dir, float t, int& inside, float& enteredAt) const;

  SceneView v_;
};

// Offset along the geometric normal for rays leaving a surface.
Vec3 offsetOrigin(const Vec3& p, const Vec3& ng, const Vec3& dir);

}  // namespace kelvane
