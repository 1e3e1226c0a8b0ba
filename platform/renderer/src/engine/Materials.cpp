/*
 * Compiles the scene's material nodes and uber materials into index-linked tables and evaluates
 * them at shading points. build resolves ids to indices once, so rendering follows integers and
 * does no id lookups inside a graph. shade then walks the graph along two routes: surfaceInput and
 * surfaceNode add weighted lobes to a Bsdf and sum emission, while value and evalNode compute the
 * colours, numbers and normals those lobes need. A depth count passed along the recursion ends
 * cyclic graphs. Volume nodes are compiled into a separate table that mediumAt reads.
 */
#include "engine/Materials.h"

#include "engine/Arithmetic.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace kelvane {

namespace {

// The deepest node nesting followed. A graph that refers back to itself ends here instead of
// overflowing the stack.
constexpr int kMaxDepth = 32;
const Vec3 kMagenta(1, 0, 1);

// The position in this list is the slot number, so the order has to match the slot constants. An
// unlisted or null name gives -1, and build then drops that input.
int slotOf(const char* name) {
  static const char* const names[kSlotCount] = {
      "color", "color0", "color1", "color2", "color3", "weight", "normal", "roughness", "roughness_x", "roughness_y",
      "rotation", "ior", "op", "value", "uv", "data", "bumpscale", "invec", "reflectance", "uv_scale",
      "radius"};
  if (!name) return -1;
  for (int i = 0; i < kSlotCount; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  return -1;
}

// The wider set decides in surfaceInput whether a node goes to surfaceNode; the narrower one lets
// evalNode's default branch read a node's colour input.
bool isSurfaceType(unsigned t) { return (t >= 1 && t <= 10) || t == 21 || t == 24 || t == 27 || t == 29; }
bool isKnownSurface(unsigned t) { return (t >= 1 && t <= 10) || t == 24 || t == 27; }
bool isTransparentType(unsigned t) { return t == QEL_MATERIAL_NODE_TRANSPARENT; }
bool isEmissiveType(unsigned t) { return t == QEL_MATERIAL_NODE_EMISSIVE; }

float viewCosine(const Vec3& n, const ShadingPoint& sp) { return std::fabs(dot(n, sp.wo)); }

// Normalises n because Frame builds its tangents on the assumption of a unit normal.
Lobe makeLobe(LobeType type, const Vec3& weight, const Vec3& n) {
  Lobe l;
  l.type = type;
  l.weight = weight;
  l.frame = Frame(normalize(n));
  return l;
}

// A GGX lobe for a roughness in [0, 1]; a mirror when it is (nearly) smooth.
Lobe glossyLobe(const Vec3& weight, const Vec3& n, float roughness) {
  float r = clamp01(std::isfinite(roughness) ? roughness : 0.0f);
  // Squaring the roughness gives the GGX width. The limit of 1e-3 lies near a roughness of 0.032:
  // 0.03 gives 0.0009 and a mirror, 0.04 gives 0.0016 and a glossy lobe.
  float alpha = r * r;
  Lobe l = makeLobe(alpha < 1e-3f ? LobeType::Mirror : LobeType::Glossy, weight, n);
  l.alpha = std::max(alpha, 1e-3f);
  return l;
}

Lobe dielectricLobe(const Vec3& weight, const Vec3& n, float roughness, float ior) {
  float r = clamp01(std::isfinite(roughness) ? roughness : 0.0f);
  float alpha = r * r;
  Lobe l = makeLobe(alpha < 1e-3f ? LobeType::Dielectric : LobeType::RoughDielectric, weight, n);
  l.alpha = std::max(alpha, 1e-3f);
  // An index that is not finite, or not above 1.0001, becomes 1.0001, so eta stays greater than 1
  // and the two sides of the surface remain distinct.
  l.eta = (std::isfinite(ior) && ior > 1.0001f) ? ior : 1.0001f;
  return l;
}

Vec3 clampColor(const Vec3& c) { return Vec3(clamp01(c.x), clamp01(c.y), clamp01(c.z)); }

}  // namespace

// Prints once per type for the life of the process, since a node is evaluated at many points. The
// mutex guards the set against render threads that meet the type together.
void reportUnknownNodeType(unsigned type) {
  static std::mutex mutex;
  static std::set<unsigned> reported;
  std::lock_guard<std::mutex> lock(mutex);
  if (reported.insert(type).second)
    std::fprintf(stderr, "Kelvane: material node type %u is not supported; it renders magenta.\n", type);
}

// Turns ids into table indices, so the id maps must be filled before the first call. A reference
// to an id that is not in the scene leaves the input at its default kind, as if nothing were
// connected.
Input Materials::compile(const kelvane_value& v) const {
  Input in;
  switch (v.kind) {
    case KELVANE_VALUE_FLOAT4:
      in.kind = Input::Constant;
      in.value = Vec4{v.f[0], v.f[1], v.f[2], v.f[3]};
      break;
    case KELVANE_VALUE_UINT:
      in.kind = Input::Uint;
      in.u = v.u;
      // An integer is kept in both forms: u for switches and operators, the float copy for use as
      // an ordinary value.
      in.value = splat(static_cast<float>(v.u));
      break;
    case KELVANE_VALUE_NODE: {
      auto it = nodeIndex_.find(v.ref);
      if (it != nodeIndex_.end()) {
        in.kind = Input::Node;
        in.ref = it->second;
      }
      break;
    }
    case KELVANE_VALUE_IMAGE: {
      auto it = imageIndex_.find(v.ref);
      if (it != imageIndex_.end()) {
        in.kind = Input::Image;
        in.ref = it->second;
      }
      break;
    }
    case KELVANE_VALUE_MATERIAL: {
      auto it = supportIndex_.find(v.ref);
      if (it != supportIndex_.end()) {
        in.kind = Input::Material;
        in.ref = it->second;
      }
      break;
    }
    default: break;
  }
  in.set = v.set != 0;
  return in;
}

// The order matters: the images and id maps come first, then the nodes, media and uber materials
// that refer to them. As the node map is complete before any input is compiled, a node can refer
// to one later in the list. If an id occurs twice, the last one wins.
void Materials::build(const kelvane_scene& scene) {
  // A gamma that is not finite and positive becomes 1, which the texture lookup takes as no
  // conversion.
  textureGamma = std::isfinite(scene.settings.texture_gamma) && scene.settings.texture_gamma > 0
                     ? scene.settings.texture_gamma
                     : 1.0f;
  nodeIndex_.clear();
  supportIndex_.clear();
  imageIndex_.clear();
  images_.clear();
  for (std::size_t i = 0; i < scene.image_count; ++i) {
    imageIndex_[scene.images[i].id] = static_cast<int>(images_.size());
    images_.emplace_back(scene.images[i]);
  }
  for (std::size_t i = 0; i < scene.node_count; ++i) nodeIndex_[scene.nodes[i].id] = static_cast<int>(i);
  for (std::size_t i = 0; i < scene.material_count; ++i) supportIndex_[scene.materials[i].id] = static_cast<int>(i);
  nodes_.assign(scene.node_count, Node());
  for (std::size_t i = 0; i < scene.node_count; ++i) {
    const kelvane_node& src = scene.nodes[i];
    nodes_[i].type = src.type;
    for (std::size_t k = 0; k < src.input_count; ++k) {
      int slot = slotOf(src.inputs[k].name);
      if (slot >= 0) nodes_[i].in[slot] = compile(src.inputs[k]);
    }
  }
  compileMedia(scene);
  supports_.assign(scene.material_count, Support());
  for (std::size_t i = 0; i < scene.material_count; ++i) {
    const kelvane_material& src = scene.materials[i];
    for (std::size_t k = 0; k < src.parameter_count; ++k) {
      unsigned key = src.parameters[k].key;
      // Parameters outside the key range are ignored; those inside are stored by their offset from
      // kFirstKey.
      if (key >= kFirstKey && key <= kLastKey) supports_[i].key[key - kFirstKey] = compile(src.parameters[k]);
    }
  }
}

// Looks the id up in both tables, and id 0 in neither. Where both are set, the uber material takes
// precedence in shade, mayBeTransparent and emits.
MaterialRef Materials::find(kelvane_id id) const {
  MaterialRef m;
  if (!id) return m;
  auto n = nodeIndex_.find(id);
  if (n != nodeIndex_.end()) m.node = n->second;
  auto s = supportIndex_.find(id);
  if (s != supportIndex_.end()) m.support = s->second;
  return m;
}

// The pointer refers into images_, which the next build clears, so it must not be kept across
// builds.
const ImageTexture* Materials::image(kelvane_id id) const {
  auto it = imageIndex_.find(id);
  return it == imageIndex_.end() ? nullptr : &images_[it->second];
}

// Asks whether a property can occur somewhere in a graph, without a shading point. A connected
// node therefore counts as a yes, whatever it would evaluate to, and blend weights are not looked
// at: a transparent branch counts even at weight 0.
bool Materials::graphHas(const Input& in, bool (*test)(unsigned), int depth) const {
  if (depth > kMaxDepth) return false;
  if (in.kind == Input::Material) {
    const Support& s = supports_[in.ref];
    // The uber material has no node type to test, so the test function itself tells which
    // parameter to look at: transparency here, and the emission weight for the other test.
    if (test == isTransparentType) {
      const Input& t = s.at(0x118);
      return t.kind == Input::Node || (t.kind == Input::Constant && maxComponent(t.value.xyz()) > 0);
    }
    const Input& w = s.at(0x116);
    if (w.kind == Input::Node) return true;
    return w.kind == Input::Constant && maxComponent(w.value.xyz()) > 0;
  }
  if (in.kind != Input::Node) return false;
  const Node& n = nodes_[in.ref];
  if (test(n.type)) return true;
  if (n.type == QEL_MATERIAL_NODE_BLEND || n.type == QEL_MATERIAL_NODE_ADD)
    return graphHas(n.in[kColor0], test, depth + 1) || graphHas(n.in[kColor1], test, depth + 1);
  return false;
}

bool Materials::mayBeTransparent(const MaterialRef& m) const {
  Input in;
  in.kind = m.support >= 0 ? Input::Material : (m.node >= 0 ? Input::Node : Input::None);
  in.ref = m.support >= 0 ? m.support : m.node;
  return graphHas(in, isTransparentType, 0);
}

bool Materials::emits(const MaterialRef& m) const {
  Input in;
  in.kind = m.support >= 0 ? Input::Material : (m.node >= 0 ? Input::Node : Input::None);
  in.ref = m.support >= 0 ? m.support : m.node;
  return graphHas(in, isEmissiveType, 0);
}

// The depth grows by one for each node entered. Images and materials have no value of their own
// and give an empty Vec4; an image is read through its texture node.
Vec4 Materials::value(const Input& in, const ShadingPoint& sp, int depth) const {
  switch (in.kind) {
    case Input::Constant:
    case Input::Uint: return in.value;
    case Input::Node: return evalNode(in.ref, sp, depth + 1);
    default: return Vec4{};
  }
}

// The fallback is used when the parameter is absent or of a kind that has no value, so each call
// in support states the default of its key.
Vec4 Materials::supportValue(const Support& s, unsigned key, Vec4 fallback, const ShadingPoint& sp) const {
  const Input& in = s.at(key);
  if (in.kind == Input::Constant || in.kind == Input::Uint) return in.value;
  if (in.kind == Input::Node) return evalNode(in.ref, sp, 1);
  return fallback;
}

// Returns a unit normal bent by a normal map or bump map, or n unchanged when there is nothing
// usable. A node of another type connected directly is read as a tangent-space normal map of
// strength 1.
Vec3 Materials::normalInput(const Input& in, const ShadingPoint& sp, const Vec3& n, int depth) const {
  if (in.kind != Input::Node || depth > kMaxDepth) return n;
  const Node& node = nodes_[in.ref];
  bool normalMap = node.type == QEL_MATERIAL_NODE_NORMAL_MAP;
  bool bumpMap = node.type == QEL_MATERIAL_NODE_BUMP_MAP;
  float strength = 1.0f;
  if (normalMap || bumpMap) strength = value(node.in[kBumpScale], sp, depth).x;
  const Input& source = (normalMap || bumpMap) ? node.in[kColor] : in;
  if (source.kind != Input::Node) return n;
  // The tangent frame: the first UV set's derivative, made orthogonal to n.
  Vec3 t = sp.dpdu - n * dot(sp.dpdu, n);
  // Missing or degenerate UVs leave no tangent along the surface, so any tangent perpendicular to
  // n has to do.
  if (length(t) < 1e-12f) t = Frame(n).s;
  t = normalize(t);
  Vec3 b = cross(n, t);
  // Where the UVs are mirrored, the cross product points against the v direction; flipping it
  // keeps the map's second axis along increasing v.
  if (dot(b, sp.dpdv) < 0) b = -b;
  if (bumpMap) {
    // Bump mapping (Blinn 1978, "Simulation of wrinkled surfaces"): the
    // height's slope along u and v, by finite differences of the graph.
    const float du = 1.0f / 1024.0f;
    auto height = [&](float ou, float ov) {
      ShadingPoint q = sp;
      q.uv[0][0] += ou;
      q.uv[0][1] += ov;
      // The position moves with the UVs, so a height graph that reads the position instead of the
      // UVs also yields a slope.
      q.p = sp.p + sp.dpdu * ou + sp.dpdv * ov;
      Vec4 h = value(source, q, depth);
      return (h.x + h.y + h.z) / 3.0f;
    };
    float h0 = height(0, 0);
    float dhdu = (height(du, 0) - h0) / du * strength;
    float dhdv = (height(0, du) - h0) / du * strength;
    // The slopes tilt the two surface derivatives and their cross product is the new normal. On a
    // flat unit patch with dhdu = 1 and dhdv = 0, pu is (1, 0, 1) and pv is (0, 1, 0), giving (-1,
    // 0, 1) before normalising: the normal leans away from the rise.
    Vec3 pu = sp.dpdu + n * dhdu, pv = sp.dpdv + n * dhdv;
    Vec3 bumped = cross(pu, pv);
    if (length(bumped) < 1e-12f) return n;
    bumped = normalize(bumped);
    // The cross product's sign depends on the UV orientation, so it is turned back to the side of
    // n.
    return dot(bumped, n) < 0 ? -bumped : bumped;
  }
  // A tangent-space normal map: colours in [0, 1] stand for [-1, 1].
  Vec4 c = value(source, sp, depth);
  // The strength scales just the sideways part, so 0 flattens the map. A colour of (0.5, 0.5, 1)
  // becomes (0, 0, 1) and returns n.
  Vec3 local((2 * c.x - 1) * strength, (2 * c.y - 1) * strength, 2 * c.z - 1);
  Vec3 mapped = t * local.x + b * local.y + n * local.z;
  if (length(mapped) < 1e-12f) return n;
  return normalize(mapped);
}

Vec4 Materials::evalNode(int index, const ShadingPoint& sp, int depth) const {
  if (depth > kMaxDepth || index < 0) return Vec4{};
  const Node& n = nodes_[index];
  switch (n.type) {
    case QEL_MATERIAL_NODE_ARITHMETIC:
      return arithmetic(n.in[kOp].u, value(n.in[kColor0], sp, depth), value(n.in[kColor1], sp, depth));
    case QEL_MATERIAL_NODE_FRESNEL:
    case QEL_MATERIAL_NODE_FRESNEL_SCHLICK: {
      Vec3 normal = n.in[kNormal].kind == Input::Node ? normalInput(n.in[kNormal], sp, sp.n, depth) : sp.n;
      // The absolute cosine gives both sides of the surface the same Fresnel value.
      float c = viewCosine(normal, sp);
      if (n.in[kInvec].kind == Input::Node) c = std::fabs(dot(normalize(value(n.in[kInvec], sp, depth).xyz()), normal));
      if (n.type == QEL_MATERIAL_NODE_FRESNEL) return splat(fresnelDielectric(c, value(n.in[kIor], sp, depth).x));
      // Schlick 1994, "An inexpensive BRDF model for physically-based rendering".
      float r = value(n.in[kReflectance], sp, depth).x;
      // For a reflectance of 0.04 and a cosine of 0.5, m^5 is 0.03125 and the result 0.04 + 0.96 *
      // 0.03125 = 0.07.
      float m = 1 - clamp01(c);
      return splat(r + (1 - r) * m * m * m * m * m);
    }
    case QEL_MATERIAL_NODE_NORMAL_MAP:
    case QEL_MATERIAL_NODE_BUMP_MAP: {
      Input self;
      self.kind = Input::Node;
      self.ref = index;
      return fromVec3(normalInput(self, sp, sp.n, depth));
    }
    case QEL_MATERIAL_NODE_IMAGE_TEXTURE: {
      const Input& data = n.in[kData];
      if (data.kind != Input::Image) return Vec4{};
      float u = sp.uv[0][0], v = sp.uv[0][1];
      // A constant counts only when it was set explicitly. Otherwise an unset default would read
      // one texel for the whole surface in place of the shape's own UVs.
      if (n.in[kUv].kind == Input::Node || (n.in[kUv].kind == Input::Constant && n.in[kUv].set)) {
        Vec4 uv = value(n.in[kUv], sp, depth);
        u = uv.x;
        v = uv.y;
      }
      Texel t = images_[data.ref].lookup(u, v);
      // Applies to colour and leaves alpha alone: with gamma 2.2, 0.5 becomes about 0.218.
      // Negative values are cut to 0 first, as pow would return NaN for them.
      if (textureGamma != 1.0f) {
        t.r = std::pow(std::max(0.0f, t.r), textureGamma);
        t.g = std::pow(std::max(0.0f, t.g), textureGamma);
        t.b = std::pow(std::max(0.0f, t.b), textureGamma);
      }
      return Vec4{t.r, t.g, t.b, t.a};
    }
    case QEL_MATERIAL_NODE_CONSTANT_TEXTURE: return value(n.in[kValue], sp, depth);
    case QEL_MATERIAL_NODE_INPUT_LOOKUP:
      // The selector is read as an integer and not evaluated as a graph. Selector 3 gives the
      // direction in which the viewing ray travels, hence the minus sign.
      switch (n.in[kValue].u) {
        case 0: return Vec4{sp.uv[0][0], sp.uv[0][1], 0, 0};
        case 5: return Vec4{sp.uv[1][0], sp.uv[1][1], 0, 0};
        case 1: return fromVec3(sp.n);
        case 2: return fromVec3(sp.p);
        case 3: return fromVec3(-sp.wo);
        default: return Vec4{};
      }
    case QEL_MATERIAL_NODE_BLEND_VALUE: {
      Vec4 a = value(n.in[kColor0], sp, depth), b = value(n.in[kColor1], sp, depth);
      float w = clamp01(value(n.in[kWeight], sp, depth).x);
      return Vec4{a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w, a.w + (b.w - a.w) * w};
    }
    case QEL_MATERIAL_NODE_PASSTHROUGH: return value(n.in[kColor], sp, depth);
    case QEL_MATERIAL_NODE_CHECKER_TEXTURE:
    case QEL_MATERIAL_NODE_DOT_TEXTURE:
    case QEL_MATERIAL_NODE_GRADIENT_TEXTURE:
    case QEL_MATERIAL_NODE_NOISE2D_TEXTURE: return procedural(index, sp, depth);
    default:
      // A surface used as a value gives its colour.
      if (isKnownSurface(n.type)) return value(n.in[kColor], sp, depth);
      reportUnknownNodeType(n.type);
      return Vec4{1, 0, 1, 1};
  }
}

// Adds what an input contributes as a surface, multiplied by scale, the share that the nodes above
// leave for it. A black scale ends the walk early, so a fully weighted-out branch costs nothing.
void Materials::surfaceInput(const Input& in, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission, Vec3 scale,
                             int depth) const {
  if (depth > kMaxDepth || isBlack(scale)) return;
  switch (in.kind) {
    case Input::Material: support(supports_[in.ref], sp, bsdf, emission, scale); break;
    case Input::Node:
      if (isSurfaceType(nodes_[in.ref].type)) {
        surfaceNode(in.ref, sp, bsdf, emission, scale, depth + 1);
      } else {
        // A texture or other plain value connected where a surface is expected acts as the colour
        // of a diffuse surface.
        Vec3 c = value(in, sp, depth).xyz();
        bsdf.add(makeLobe(LobeType::Diffuse, scale * clampColor(c), sp.n));
      }
      break;
    case Input::Constant: bsdf.add(makeLobe(LobeType::Diffuse, scale * clampColor(in.value.xyz()), sp.n)); break;
    default: break;
  }
}

// Adds the lobes of one surface node, all multiplied by scale. Colours are mostly clamped to [0,
// 1] so that a lobe does not return more light than it receives; emission is left unclamped
// because it may exceed 1.
void Materials::surfaceNode(int index, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission, Vec3 scale,
                            int depth) const {
  const Node& node = nodes_[index];
  Vec3 n = normalInput(node.in[kNormal], sp, sp.n, depth);
  auto color = [&](int slot) { return value(node.in[slot], sp, depth).xyz(); };
  switch (node.type) {
    case QEL_MATERIAL_NODE_DIFFUSE:
    case QEL_MATERIAL_NODE_ORENNAYAR:
      bsdf.add(makeLobe(LobeType::Diffuse, scale * clampColor(color(kColor)), n));
      break;
    case QEL_MATERIAL_NODE_DIFFUSE_REFRACTION:
      bsdf.add(makeLobe(LobeType::DiffuseTransmission, scale * clampColor(color(kColor)), n));
      break;
    case QEL_MATERIAL_NODE_MICROFACET:
    case QEL_MATERIAL_NODE_WARD: {
      // The lobe has a single width, so Ward's two roughnesses are averaged: 0.2 and 0.4 act as
      // 0.3.
      float r = node.type == QEL_MATERIAL_NODE_WARD
                    ? 0.5f * (value(node.in[kRoughnessX], sp, depth).x + value(node.in[kRoughnessY], sp, depth).x)
                    : value(node.in[kRoughness], sp, depth).x;
      Lobe l = glossyLobe(scale * color(kColor), n, r);
      float ior = value(node.in[kIor], sp, depth).x;
      // Without a usable index the lobe keeps its default Fresnel mode and index.
      if (node.type == QEL_MATERIAL_NODE_MICROFACET && std::isfinite(ior) && ior > 1.0001f) {
        l.fresnel = FresnelMode::Dielectric;
        l.eta = ior;
      }
      bsdf.add(l);
      break;
    }
    case QEL_MATERIAL_NODE_REFLECTION: bsdf.add(glossyLobe(scale * color(kColor), n, 0)); break;
    case QEL_MATERIAL_NODE_REFRACTION:
    case QEL_MATERIAL_NODE_MICROFACET_REFRACTION: {
      float r = node.type == QEL_MATERIAL_NODE_REFRACTION ? 0.0f : value(node.in[kRoughness], sp, depth).x;
      Vec3 on = dot(n, sp.ng) < 0 ? -n : n;  // refraction needs the outward side
      bsdf.add(dielectricLobe(scale * clampColor(color(kColor)), on, r, value(node.in[kIor], sp, depth).x));
      break;
    }
    case QEL_MATERIAL_NODE_TRANSPARENT:
      bsdf.add(makeLobe(LobeType::Transparent, scale * clampColor(color(kColor)), n));
      break;
    case QEL_MATERIAL_NODE_EMISSIVE:
      // Emits only on the side the normal points to; from behind, the node adds nothing.
      if (dot(sp.wo, n) > 0) emission += scale * color(kColor);
      break;
    case QEL_MATERIAL_NODE_ADD:
    case QEL_MATERIAL_NODE_BLEND: {
      // Remembers where the children's lobes begin, so the re-framing below leaves lobes added by
      // other branches alone. It runs after the children, so this node's normal replaces any they
      // set.
      int first = bsdf.count();
      if (node.type == QEL_MATERIAL_NODE_ADD) {
        surfaceInput(node.in[kColor0], sp, bsdf, emission, scale, depth);
        surfaceInput(node.in[kColor1], sp, bsdf, emission, scale, depth);
      } else {
        // The weight is a colour and blends each channel separately: (1, 0, 0) takes red from the
        // second input and green and blue from the first. The two shares add up to scale, so
        // blending creates no light.
        Vec3 w = clampColor(color(kWeight));
        surfaceInput(node.in[kColor0], sp, bsdf, emission, scale * (Vec3(1) - w), depth);
        surfaceInput(node.in[kColor1], sp, bsdf, emission, scale * w, depth);
      }
      // A normal set on the blend itself bends every lobe beneath it.
      if (node.in[kNormal].kind == Input::Node)
        for (int i = first; i < bsdf.count(); ++i) bsdf.lobe(i).frame = Frame(n);
      break;
    }
    default:
      reportUnknownNodeType(node.type);
      bsdf.add(makeLobe(LobeType::Diffuse, scale * kMagenta, n));
      break;
  }
}

// scale is the share handed down by the caller, and base the part of it not yet used up by the
// layers handled so far. Because each layer reduces base for the next, the order of the blocks is
// part of the result. Parameters are evaluated as values, so this does not lead back into
// surfaceInput.
void Materials::support(const Support& s, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission, Vec3 scale) const {
  // The uber material as layers: transparency lets part of the light
  // through; emission adds; the coat, then the reflection, then refraction
  // and diffuse share what each layer above leaves.
  Vec3 n = sp.n;
  const Input& nm = s.at(0x119);
  if (nm.kind == Input::Node) n = normalInput(nm, sp, sp.n, 1);
  auto get = [&](unsigned key, Vec4 fallback) { return supportValue(s, key, fallback, sp); };
  // Modes must be integers; a parameter of another kind counts as the fallback.
  auto mode = [&](unsigned key, unsigned fallback) {
    const Input& in = s.at(key);
    return in.kind == Input::Uint ? in.u : fallback;
  };

  float transparency = clamp01(get(0x118, Vec4{}).x);
  if (transparency > 0) bsdf.add(makeLobe(LobeType::Transparent, scale * transparency, n));
  Vec3 base = scale * (1 - transparency);

  // Uses base before the coat and reflection reduce it, so they do not dim the emission, though
  // transparency does. Mode 2 emits on both sides, any other mode only on the side n points to.
  Vec3 emissionColor = get(0x115, Vec4{1, 1, 1, 1}).xyz();
  float emissionWeight = get(0x116, Vec4{}).x;
  if (emissionWeight > 0 && (mode(0x117, 1) == 2 || dot(sp.wo, n) > 0))
    emission += base * emissionColor * emissionWeight;

  float coatWeight = clamp01(get(0x111, Vec4{}).x);
  if (coatWeight > 0) {
    Lobe coat = glossyLobe(base * clampColor(get(0x110, Vec4{1, 1, 1, 1}).xyz()) * coatWeight, n,
                           get(0x112, Vec4{}).x);
    float f0;
    if (mode(0x113, 1) == 2) {
      float metal = clamp01(get(0x114, Vec4{}).x);
      coat.fresnel = FresnelMode::Schlick;
      f0 = 0.04f + 0.96f * metal;
      coat.f0 = Vec3(f0);
    } else {
      float ior = std::max(1.0001f, get(0x114, Vec4{1.5f, 1.5f, 1.5f, 1.5f}).x);
      coat.fresnel = FresnelMode::Dielectric;
      coat.eta = ior;
      // Reflectance at normal incidence: an index of 1.5 gives (0.5 / 2.5)^2 = 0.04.
      f0 = ((ior - 1) / (ior + 1)) * ((ior - 1) / (ior + 1));
    }
    bsdf.add(coat);
    // The loss is estimated at normal incidence and does not follow the view angle. A coat of
    // weight 0.5 and index 1.5 leaves 1 - 0.5 * 0.04 = 0.98.
    base *= 1 - coatWeight * f0;
  }

  float reflectWeight = clamp01(get(0x104, Vec4{}).x);
  float metalness = 0;
  if (reflectWeight > 0) {
    Vec3 rc = clampColor(get(0x103, Vec4{1, 1, 1, 1}).xyz());
    Lobe refl = glossyLobe(base * reflectWeight, n, get(0x105, Vec4{}).x);
    float f0;
    if (mode(0x108, 1) == 2) {
      // Metalness: the reflection takes the colour as its reflectance.
      metalness = clamp01(get(0x109, Vec4{}).x);
      refl.fresnel = FresnelMode::Schlick;
      refl.f0 = Vec3(0.04f) * (1 - metalness) + rc * metalness;
      f0 = 0.04f * (1 - metalness) + metalness;
    } else {
      float ior = std::max(1.0001f, get(0x109, Vec4{1.5f, 1.5f, 1.5f, 1.5f}).x);
      // Here the colour tints the whole lobe. In metalness mode it goes into f0 instead, so the
      // reflection can still turn white at grazing angles.
      refl.weight *= rc;
      refl.fresnel = FresnelMode::Dielectric;
      refl.eta = ior;
      f0 = ((ior - 1) / (ior + 1)) * ((ior - 1) / (ior + 1));
    }
    bsdf.add(refl);
    // Light that a metal does not reflect is absorbed, hence the extra factor. With metalness 0.5
    // and weight 1, f0 is 0.52 and the layers below get 0.5 * 0.48 = 0.24.
    base *= (1 - metalness) * (1 - reflectWeight * f0);
  }

  float refractWeight = clamp01(get(0x10B, Vec4{}).x);
  if (refractWeight > 0) {
    Vec3 on = dot(n, sp.ng) < 0 ? -n : n;
    Vec3 rc = clampColor(get(0x10A, Vec4{1, 1, 1, 1}).xyz());
    float ior = get(0x10D, Vec4{1.5f, 1.5f, 1.5f, 1.5f}).x;
    // Mode 1 passes light through with the same lobe type as plain transparency, so the index and
    // roughness have no effect on it.
    if (mode(0x10F, 0) == 1) {
      bsdf.add(makeLobe(LobeType::Transparent, base * rc * refractWeight, n));
    } else {
      bsdf.add(dielectricLobe(base * rc * refractWeight, on, get(0x10C, Vec4{}).x, ior));
    }
    base *= 1 - refractWeight;
  }

  // Takes whatever is left. With no parameters set, the layers above add nothing and this weight
  // defaults to 1, so the material is a white diffuse surface.
  float diffuseWeight = clamp01(get(0x101, Vec4{1, 1, 1, 1}).x);
  if (diffuseWeight > 0)
    bsdf.add(makeLobe(LobeType::Diffuse, base * clampColor(get(0x100, Vec4{1, 1, 1, 1}).xyz()) * diffuseWeight, n));
}

// Clears bsdf and emission first, so callers can reuse the same objects from one hit to the next.
void Materials::shade(const MaterialRef& m, const ShadingPoint& sp, Bsdf& bsdf, Vec3& emission) const {
  bsdf.clear();
  bsdf.setGeometricNormal(sp.ng);
  emission = Vec3(0);
  if (m.support >= 0) {
    support(supports_[m.support], sp, bsdf, emission, Vec3(1));
  } else if (m.node >= 0) {
    Input in;
    in.kind = Input::Node;
    in.ref = m.node;
    surfaceInput(in, sp, bsdf, emission, Vec3(1), 0);
  } else {
    // A shape without a material is a mid-grey diffuse surface.
    bsdf.add(makeLobe(LobeType::Diffuse, Vec3(0.5f), sp.n));
  }
}

// Shades the point in full, so that textures and blend weights count in the result, and keeps just
// the part of the light that passes straight through.
Vec3 Materials::transparency(const MaterialRef& m, const ShadingPoint& sp) const {
  Bsdf bsdf;
  Vec3 emission;
  shade(m, sp, bsdf, emission);
  return bsdf.transparency();
}

}  // namespace kelvane

namespace kelvane {

// Volume inputs have names that slotOf does not list, so they are compiled here into their own
// table. This has to run after build has filled the id maps, because compile resolves references
// through them.
void Materials::compileMedia(const kelvane_scene& scene) {
  media_.clear();
  mediumIndex_.clear();
  for (std::size_t i = 0; i < scene.node_count; ++i) {
    const kelvane_node& src = scene.nodes[i];
    if (src.type != QEL_MATERIAL_NODE_VOLUME) continue;
    MediumInputs m;
    for (std::size_t k = 0; k < src.input_count; ++k) {
      const kelvane_value& v = src.inputs[k];
      if (!v.name) continue;
      const std::string name = v.name;
      Input* slot = name == "sigmas"         ? &m.sigmaS
                    : name == "sigmaa"       ? &m.sigmaA
                    : name == "emission"     ? &m.emission
                    : name == "g"            ? &m.g
                    : name == "multiscatter" ? &m.multiscatter
                    : name == "density"      ? &m.density
                                             : nullptr;
      if (slot) *slot = compile(v);
    }
    mediumIndex_[src.id] = static_cast<int>(media_.size());
    media_.push_back(m);
  }
}

// Returns -1 for an id that is not a volume node, which mediumAt answers with a default Medium.
int Materials::medium(kelvane_id id) const {
  auto it = mediumIndex_.find(id);
  return it == mediumIndex_.end() ? -1 : it->second;
}

// Evaluates the medium's inputs at sp, so they may be textured. A missing density counts as 1, and
// a missing multiscatter as on.
Medium Materials::mediumAt(int index, const ShadingPoint& sp) const {
  Medium m;
  if (index < 0 || index >= static_cast<int>(media_.size())) return m;
  const MediumInputs& in = media_[index];
  auto nonNegative = [](const Vec3& v) {
    // Negative, infinite and NaN coefficients become 0, as none of them can describe scattering or
    // absorption.
    auto f = [](float x) { return std::isfinite(x) && x > 0 ? x : 0.0f; };
    return Vec3(f(v.x), f(v.y), f(v.z));
  };
  const float density = in.density.kind == Input::None ? 1.0f : value(in.density, sp, 0).x;
  const float d = std::isfinite(density) && density > 0 ? density : 0.0f;
  // The density scales scattering, absorption and emission alike: a coefficient of 2 at density
  // 0.5 gives 1, and density 0 leaves an empty medium.
  m.sigmaS = nonNegative(value(in.sigmaS, sp, 0).xyz()) * d;
  m.sigmaA = nonNegative(value(in.sigmaA, sp, 0).xyz()) * d;
  m.emission = nonNegative(value(in.emission, sp, 0).xyz()) * d;
  const float g = value(in.g, sp, 0).x;
  // Keeps g clear of the limits -1 and 1; a value that is not finite becomes 0.
  m.g = std::isfinite(g) ? std::max(-0.99f, std::min(0.99f, g)) : 0.0f;
  m.multiscatter = in.multiscatter.kind == Input::None || value(in.multiscatter, sp, 0).x != 0;
  return m;
}

}  // namespace kelvane
