#pragma once
// The material graphs of one render call: material nodes and support (uber)
// materials compiled from the scene description into flat tables, evaluated
// per hit into a Bsdf and an emission.
//
// Value nodes: arithmetic (every op code), constant, Fresnel (dielectric)
// and Fresnel-Schlick, image texture, input lookup, blend value,
// pass-through, the procedural checker, dot, gradient and noise
// (ProceduralTextures.h), and the normal and bump maps on "normal" inputs.
// Surface nodes: diffuse, microfacet (GGX), reflection, refraction,
// microfacet refraction, transparent, emissive, diffuse refraction, add and
// blend. Ward renders as the GGX microfacet of its mean roughness and
// Oren-Nayar as diffuse. Any other node type (the standard node, a volume
// node used as a surface) renders magenta (1, 0, 1), and the engine says so
// once per type on stderr.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <TolvanePelorin/kelvane.h>

#include "engine/Bsdf.h"
#include "engine/ImageTexture.h"
#include "engine/ShadingPoint.h"
#include "engine/Vec4.h"
#include "engine/Volume.h"

namespace kelvane {

// Input names the engine reads, as slots.
enum Slot : int {
  kColor, kColor0, kColor1, kColor2, kColor3, kWeight, kNormal, kRoughness, kRoughnessX, kRoughnessY,
  kRotation, kIor, kOp, kValue, kUv, kData, kBumpScale, kInvec, kReflectance, kUvScale, kRadius, kSlotCount
};

struct Input {
  enum Kind : std::uint8_t { None, Constant, Node, Image, Material, Uint } kind = None;
  Vec4 value;
  int ref = -1;        // node, image or material index
  unsigned u = 0;
  bool set = true;     // false: the type's default, never set by the client
};

// A material reference: a node or a support material (or neither).
struct MaterialRef {
  int node = -1;
  int support = -1;
  bool valid() const { return node >= 0 || support >= 0; }
};

// The first and last support-material keys the engine reads.
constexpr unsigned kFirstKey = 0x100, kLastKey = 0x123;

class Materials {
 public:
  // Compiles the scene's nodes, support materials and images. The
  // description must outlive this object.
  void build(const kelvane_scene& scene);

  MaterialRef find(kelvane_id id) const;
  // Whether the material can let light through (for shadow rays), and
  // whether it emits.
  bool mayBeTransparent(const MaterialRef& m) const;
  bool emits(const MaterialRef& m) const;

  // The scattering and emission at a hit. Emission is the radiance leaving
  // towards sp.wo.
  void shade(const MaterialRef& m, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission) const;
  // Only the pass-through part, for shadow rays.
  Vec3 transparency(const MaterialRef& m, const ShadingPoint& sp) const;

  const ImageTexture* image(kelvane_id id) const;

  // The medium of a VOLUME node; -1 for any other id.
  int medium(kelvane_id id) const;
  // Its coefficients, node inputs evaluated where a path enters it.
  Medium mediumAt(int medium, const ShadingPoint& sp) const;

  float textureGamma = 1.0f;

 private:
  struct Node {
    unsigned type = 0;
    Input in[kSlotCount];
  };
  struct Support {
    Input key[kLastKey - kFirstKey + 1];
    const Input& at(unsigned k) const { return key[k - kFirstKey]; }
  };

  Input compile(const kelvane_value& v) const;
  // The VOLUME nodes' inputs (Volume.h).
  void compileMedia(const kelvane_scene& scene);
  Vec4 value(const Input& in, const ShadingPoint& sp, int depth) const;
  Vec4 evalNode(int index, const ShadingPoint& sp, int depth) const;
  // The procedural textures' nodes (ProceduralTextures.cpp).
  Vec4 procedural(int index, const ShadingPoint& sp, int depth) const;
  Vec4 supportValue(const Support& s, unsigned key, Vec4 fallback, const ShadingPoint& sp) const;
  // The shading normal an input gives (normal and bump maps), or n.
  Vec3 normalInput(const Input& in, const ShadingPoint& sp, const Vec3& n, int depth) const;
  void surfaceNode(int index, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission, Vec3 scale, int depth) const;
  void surfaceInput(const Input& in, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission, Vec3 scale,
                    int depth) const;
  void support(const Support& s, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission, Vec3 scale) const;
  bool graphHas(const Input& in, bool (*test)(unsigned), int depth) const;

  // A VOLUME node's inputs.
  struct MediumInputs {
    Input sigmaS, sigmaA, emission, g, multiscatter, density;
  };

  std::vector<Node> nodes_;
  std::vector<MediumInputs> media_;
  std::unordered_map<kelvane_id, int> mediumIndex_;
  std::vector<Support> supports_;
  std::vector<ImageTexture> images_;
  std::unordered_map<kelvane_id, int> nodeIndex_, supportIndex_, imageIndex_;
};

// Says once per node type that the engine renders it magenta.
void reportUnknownNodeType(unsigned type);

}  // namespace kelvane
