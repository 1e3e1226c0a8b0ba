#pragma once
// The scattering at one surface point: a weighted sum of lobes, built per
// hit from the material graph. Directions point away from the surface; the
// values returned include the cosine of the incoming direction.
//
// Lobes: Lambertian reflection and transmission; microfacet reflection and
// refraction with the GGX distribution (Walter, Marschner, Li and Torrance
// 2007, "Microfacet models for refraction through rough surfaces"), sampled
// by its visible normals (Heitz 2018, "Sampling the GGX distribution of
// visible normals"); mirror reflection; smooth dielectric reflection and
// refraction by the Fresnel equations; and pass-through transparency.

#include "engine/KMath.h"

namespace kelvane {

enum class LobeType { Diffuse, DiffuseTransmission, Glossy, Mirror, Dielectric, RoughDielectric, Transparent };

// How a glossy or mirror lobe weights its reflection by angle.
enum class FresnelMode { None, Dielectric, Schlick };

struct Lobe {
  LobeType type = LobeType::Diffuse;
  Vec3 weight;          // colour times layer weight
  Frame frame;          // around the lobe's shading normal
  float alpha = 0.0f;   // GGX roughness (roughness squared)
  float eta = 1.5f;     // index of refraction inside over outside
  FresnelMode fresnel = FresnelMode::None;
  Vec3 f0;              // Schlick reflectance at normal incidence
};

// What a sampled direction did, for the environment overrides and the
// integrator's bookkeeping.
enum ScatterKind : unsigned {
  kScatterReflection = 1,
  kScatterTransmission = 2,
  kScatterSpecular = 4,   // a delta lobe: no light sampling there
  kScatterTransparent = 8,
};

struct BsdfSample {
  Vec3 wi;
  Vec3 weight;      // f * cos / pdf
  float pdf = 0;    // solid-angle density; for a delta lobe the lobe's pick probability
  unsigned kind = 0;
};

class Bsdf {
 public:
  static constexpr int kMaxLobes = 8;

  void clear() { count_ = 0; }
  void setGeometricNormal(const Vec3& ng) { ng_ = ng; }
  // Adds a lobe whose weight is not black (dropped beyond kMaxLobes).
  void add(const Lobe& lobe);
  // Scales every lobe (blending).
  void scale(const Vec3& s, int from = 0);
  int count() const { return count_; }
  const Lobe& lobe(int i) const { return lobes_[i]; }
  Lobe& lobe(int i) { return lobes_[i]; }

  // Whether any lobe is not a delta: light sampling helps.
  bool hasSmooth() const;
  // Whether any lobe is a delta (mirror, smooth glass, pass-through).
  bool hasDelta() const;
  // The pass-through weight of transparent lobes (shadow rays).
  Vec3 transparency() const;

  // f * |cos(wi)| summed over the non-delta lobes, and their density.
  Vec3 evaluate(const Vec3& wo, const Vec3& wi, float& pdf) const;
  // Picks a lobe with u0, samples it with u1 and u2. False when nothing.
  bool sample(const Vec3& wo, float u0, float u1, float u2, BsdfSample& out) const;

 private:
  float pickWeight(int i) const;

  Lobe lobes_[kMaxLobes];
  int count_ = 0;
  Vec3 ng_{0, 0, 1};
};

// Fresnel reflectance of a dielectric interface for the cosine on the
// incident side and eta = inside / outside (the cosine's sign tells the side).
float fresnelDielectric(float cosThetaI, float eta);

}  // namespace kelvane
