#pragma once
// The lights of one render call: point, spot, directional and IES lights,
// the environment lights (image-based, with portals), and the emissive
// surfaces, gathered into one area light over their triangles.
//
// Intensities: point and IES lights spread their radiant power over the
// sphere (I = P / 4 pi; an IES light shapes it by its profile relative to
// the profile's peak); a spot light spreads it over its cone, with a smooth
// fall-off from the inner to the outer angle; a directional light gives its
// power as irradiance on a surface facing it.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <TolvanePelorin/kelvane.h>

#include "engine/EnvironmentMap.h"
#include "engine/Geometry.h"
#include "engine/IesProfile.h"
#include "engine/Materials.h"

namespace kelvane {

struct LightSample {
  Vec3 wi;           // towards the light
  float distance = kInfinity;
  Vec3 radiance;     // arriving along -wi, before the cosine at the receiver
  float pdf = 0;     // solid angle; 1 for a delta light
  bool delta = false;
  int shape = -1;    // area lights: the emitting shape (skipped by shadow rays)
};

// Derived tables kept between calls: environment sampling tables by image
// id, IES profiles by file.
struct LightCache {
  std::unordered_map<kelvane_id, std::shared_ptr<EnvironmentMap>> maps;
  std::unordered_map<std::string, std::shared_ptr<IesProfile>> profiles;
};

class Lights {
 public:
  struct Environment {
    std::shared_ptr<EnvironmentMap> map;  // null: black
    float intensity = 1;
    Mat4 toLocal;                         // world direction to image direction
    Mat4 toWorld;
    std::vector<int> portals;             // shapes
    float portalArea = 0;
    std::vector<float> portalCdf;         // over the portals' triangles
    std::vector<std::pair<int, unsigned>> portalTriangles;
  };

  void build(const kelvane_scene& scene, const Geometry& geometry, const Materials& materials, LightCache& cache);

  // Lights sampled at every vertex: the point-like lights, each environment
  // light used for lighting, and the area light when the scene has one.
  int count() const { return static_cast<int>(points_.size() + lighting_.size() + (emitterArea_ > 0 ? 1 : 0)); }
  bool sample(int light, const ShadingPoint& sp, float u1, float u2, float u3, LightSample& out) const;

  // Radiance of the lighting environments towards direction d, each with its
  // density for the multiple-importance weights.
  int lightingEnvironmentCount() const { return static_cast<int>(lighting_.size()); }
  Vec3 environmentRadiance(int i, const Vec3& d) const { return radiance(lighting_[i], d); }
  float environmentPdf(int i, const Vec3& ref, const Vec3& d) const;
  // Radiance of an override slot's environment, or of the scene's
  // environment lights when the slot is empty.
  Vec3 escaped(unsigned slot, const Vec3& d) const;
  bool hasOverride(unsigned slot) const { return overrides_[slot] >= 0; }

  // The area light: the density of having sampled point p on an emissive
  // triangle, seen from ref along direction wi.
  float emitterPdf(int shape, const Vec3& ref, const Vec3& p, const Vec3& ng) const;

  // Emission of a surface point towards wo (the area light's value).
  Vec3 emission(const Geometry& geometry, const Materials& materials, int shape, unsigned prim, float b1, float b2,
                const Vec3& wo) const;

 private:
  struct PointLight {
    unsigned kind;
    Vec3 position, direction;  // direction: the light's -Z
    Mat4 toLocal;
    Vec3 intensity;
    float cosInner = 1, cosOuter = 1;
    std::shared_ptr<IesProfile> profile;
  };

  Environment makeEnvironment(const kelvane_light& light, const Geometry& geometry, const Materials& materials,
                              LightCache& cache) const;
  Vec3 radiance(const Environment& e, const Vec3& d) const;
  bool sampleEnvironment(const Environment& e, const ShadingPoint& sp, float u1, float u2, float u3,
                         LightSample& out) const;
  float portalPdf(const Environment& e, const Vec3& ref, const Vec3& d) const;
  bool sampleEmitter(const ShadingPoint& sp, float u1, float u2, float u3, LightSample& out) const;

  std::vector<PointLight> points_;
  std::vector<Environment> scene_;     // environment lights attached to the scene
  std::vector<Environment> lighting_;  // those that light (the irradiance override, else scene_)
  std::vector<Environment> overrideEnvs_;
  int overrides_[KELVANE_OVERRIDE_COUNT] = {-1, -1, -1, -1, -1};

  // Emissive triangles: (shape, triangle) with a cumulative area table.
  std::vector<std::pair<int, unsigned>> emitters_;
  std::vector<float> emitterCdf_;
  float emitterArea_ = 0;
  std::vector<int> emitterShapes_;     // per shape: 1 when it emits
  const Geometry* geometry_ = nullptr;
  const Materials* materials_ = nullptr;
};

}  // namespace kelvane
