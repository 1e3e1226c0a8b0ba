/*
 * Holds the catalogue of material node types: for each type number a name and an ordered list of
 * inputs with their types and default values. The table is built once, on first use, and stays
 * unchanged afterwards, so pointers and references into it remain valid while the program uses it.
 * Callers get a type's entry with nodeType and then find an input's position with inputIndex. That
 * position is also the index applications pass when they query inputs, so reordering a list
 * changes what existing indices mean.
 */
#include "core/NodeTypes.h"

#include <map>

namespace qelsdk {

namespace {

constexpr qel_uint F = QEL_MATERIAL_NODE_INPUT_TYPE_FLOAT4;
constexpr qel_uint U = QEL_MATERIAL_NODE_INPUT_TYPE_UINT;
constexpr qel_uint I = QEL_MATERIAL_NODE_INPUT_TYPE_IMAGE;

// Components left out default to 0, so a colour that should be opaque by default has to give its
// fourth value, as "color" does in surface.
InputSpec f(const char* name, float x = 0, float y = 0, float z = 0, float w = 0) {
  return InputSpec{name, F, {x, y, z, w}};
}
// The default of a uint input is kept in the first float slot and cast back when queried. Whole
// numbers are exact there up to 16777216.
InputSpec u(const char* name, float v = 0) { return InputSpec{name, U, {v, 0, 0, 0}}; }
InputSpec image(const char* name) { return InputSpec{name, I, {0, 0, 0, 0}}; }

// The inputs every surface node takes.
std::vector<InputSpec> surface() {
  return {f("color", 0.5f, 0.5f, 0.5f, 1), f("normal"),        f("roughness", 0.5f, 0.5f, 0.5f, 0.5f),
          f("roughness_x", 0.5f, 0.5f, 0.5f, 0.5f), f("roughness_y", 0.5f, 0.5f, 0.5f, 0.5f),
          f("rotation"),   f("ior", 1.5f, 1.5f, 1.5f, 1.5f)};
}

// A function-local static avoids depending on the order in which globals of different source files
// are initialized; C++ also guarantees that concurrent first calls build it once.
const std::map<qel_uint, NodeTypeSpec>& table() {
  static const std::map<qel_uint, NodeTypeSpec> types = [] {
    std::map<qel_uint, NodeTypeSpec> t;
    auto add = [&t](qel_uint type, const char* name, std::vector<InputSpec> inputs) {
      // Assignment by key means that a second add with the same number would silently replace the
      // first entry.
      t[type] = NodeTypeSpec{type, name, std::move(inputs)};
    };
    add(1, "DIFFUSE", surface());
    add(2, "MICROFACET", surface());
    add(3, "REFLECTION", surface());
    add(4, "REFRACTION", surface());
    add(5, "MICROFACET_REFRACTION", surface());
    add(6, "TRANSPARENT", {f("color", 1, 1, 1, 1)});
    add(7, "EMISSIVE", surface());
    add(8, "WARD", surface());
    add(9, "ADD", {f("color0"), f("color1"), f("normal")});
    add(10, "BLEND", {f("color0"), f("color1"), f("weight", 0.5f, 0.5f, 0.5f, 0.5f), f("transmission_color"),
                      f("normal")});
    add(11, "ARITHMETIC", {f("color0"), f("color1"), f("color2"), f("color3"), u("op")});
    add(12, "FRESNEL", {f("ior", 1.5f, 1.5f, 1.5f, 1.5f), f("normal"), f("invec")});
    add(13, "NORMAL_MAP", {f("color"), f("bumpscale", 1, 1, 1, 1)});
    add(14, "IMAGE_TEXTURE", {image("data"), f("uv")});
    add(15, "NOISE2D_TEXTURE", {f("color", 1, 1, 1, 1), f("uv")});
    add(16, "DOT_TEXTURE", {f("uv"), f("uv_scale", 1, 1, 1, 1), f("radius", 0.5f, 0.5f, 0.5f, 0.5f)});
    add(17, "GRADIENT_TEXTURE", {f("color0"), f("color1", 1, 1, 1, 1), f("uv")});
    add(18, "CHECKER_TEXTURE", {f("uv")});
    add(19, "CONSTANT_TEXTURE", {f("value")});
    add(20, "INPUT_LOOKUP", {u("value")});
    // The dots are plain characters of the input names. Nothing splits them, so callers must pass
    // "refraction.ior" whole; its index is 10.
    add(21, "STANDARD", {f("diffuse.color", 0.5f, 0.5f, 0.5f, 1), f("diffuse.normal"), f("glossy.color"),
                         f("glossy.roughness_x"), f("glossy.roughness_y"), f("glossy.normal"),
                         f("clearcoat.color"), f("clearcoat.normal"), f("refraction.color"),
                         f("refraction.normal"), f("refraction.ior", 1.5f, 1.5f, 1.5f, 1.5f),
                         f("diffuse_to_refraction_weight"), f("glossy_to_diffuse_weight"),
                         f("clearcoat_to_glossy_weight"), f("transparency")});
    add(22, "BLEND_VALUE", {f("color0"), f("color1"), f("weight", 0.5f, 0.5f, 0.5f, 0.5f)});
    add(23, "PASSTHROUGH", {f("color")});
    add(24, "ORENNAYAR", surface());
    add(25, "FRESNEL_SCHLICK", {f("reflectance"), f("normal"), f("invec")});
    // The numbering skips 26: nodeType(26) is null, and node creation refuses that number.
    add(27, "DIFFUSE_REFRACTION", surface());
    add(28, "BUMP_MAP", {f("color"), f("bumpscale", 1, 1, 1, 1)});
    add(29, "VOLUME", {f("sigmas"), f("sigmaa"), f("emission"), f("g"), f("multiscatter"), f("density", 1, 1, 1, 1),
                       f("densitygrid")});
    return t;
  }();
  return types;
}

}  // namespace

const NodeTypeSpec* nodeType(qel_uint type) {
  auto it = table().find(type);
  return it == table().end() ? nullptr : &it->second;
}

// Exact, case-sensitive match by linear scan, which is enough for lists this short. For FRESNEL,
// "ior" gives 0 and "invec" gives 2.
int inputIndex(const NodeTypeSpec& spec, const std::string& name) {
  for (std::size_t i = 0; i < spec.inputs.size(); ++i)
    if (spec.inputs[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace qelsdk
