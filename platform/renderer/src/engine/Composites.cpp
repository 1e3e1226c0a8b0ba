/*
 * Evaluates a graph of per-pixel nodes by recursion from a root, once for each pixel, and stores
 * the leading components of the result. A support check walks the graph before the first pixel, so
 * an unsupported node fails the call with dst untouched. Evaluation then pulls values: a node asks
 * for its inputs by name, and an input yields a constant, a frame buffer pixel or another node's
 * result. Results are not kept, so a node that feeds two others is computed for each of them.
 */
#include "engine/Composites.h"

#include <cstring>
#include <vector>

#include "engine/Arithmetic.h"

namespace kelvane {

namespace {

// Bounds the recursion and so also ends cycles: a node that feeds itself passes this depth in
// supported(), which then rejects the graph.
constexpr int kMaxDepth = 64;

// The input's name without the type prefix.
const char* bareName(const char* name) {
  // A null name must not reach strrchr here or strcmp in the callers.
  if (!name) return "";
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : name;
}

class Evaluator {
 public:
  Evaluator(const kelvane_composite* nodes, std::size_t count, unsigned width, unsigned height)
      : nodes_(nodes), count_(count), width_(width), height_(height) {}

  bool supported(std::size_t node, int depth) const {
    if (node >= count_ || depth > kMaxDepth) return false;
    const kelvane_composite& c = nodes_[node];
    switch (c.type) {
      case QEL_COMPOSITE_ARITHMETIC:
      case QEL_COMPOSITE_LERP_VALUE:
      case QEL_COMPOSITE_INVERSE:
      case QEL_COMPOSITE_NORMALIZE:
      case QEL_COMPOSITE_FRAMEBUFFER:
      case QEL_COMPOSITE_CONSTANT: break;
      default: return false;
    }
    // Follows every node input, even one whose name eval() would not ask for.
    for (std::size_t i = 0; i < c.input_count; ++i)
      if (c.inputs[i].kind == KELVANE_COMPOSITE_INPUT_NODE && !supported(c.inputs[i].node, depth + 1)) return false;
    return true;
  }

  Vec4 eval(std::size_t node, std::size_t pixel, int depth) const {
    if (node >= count_ || depth > kMaxDepth) return Vec4{};
    const kelvane_composite& c = nodes_[node];
    switch (c.type) {
      case QEL_COMPOSITE_FRAMEBUFFER: return input(c, "input", pixel, depth);
      case QEL_COMPOSITE_CONSTANT: return input(c, "input", pixel, depth);
      case QEL_COMPOSITE_NORMALIZE: {
        Vec4 v = input(c, "color", pixel, depth);
        // A pixel without weight becomes all zeros instead of dividing by zero. For example (6, 3,
        // 0, 3) gives (2, 1, 0, 1).
        Vec4 out = v.w != 0 ? Vec4{v.x / v.w, v.y / v.w, v.z / v.w, 1} : Vec4{};
        if (input(c, "shadowcatcher", pixel, depth).x != 0) {
          out.x = clamp01(out.x);
          out.y = clamp01(out.y);
          out.z = clamp01(out.z);
        }
        return out;
      }
      case QEL_COMPOSITE_LERP_VALUE: {
        Vec4 a = input(c, "color0", pixel, depth), b = input(c, "color1", pixel, depth);
        Vec4 w = input(c, "weight", pixel, depth);
        // The weight is not clamped, so values outside [0, 1] extrapolate.
        return Vec4{a.x + (b.x - a.x) * w.x, a.y + (b.y - a.y) * w.y, a.z + (b.z - a.z) * w.z,
                    a.w + (b.w - a.w) * w.w};
      }
      case QEL_COMPOSITE_ARITHMETIC:
        return arithmetic(op(c), input(c, "color0", pixel, depth), input(c, "color1", pixel, depth));
      case QEL_COMPOSITE_INVERSE: {
        Vec4 v = input(c, "color", pixel, depth);
        return Vec4{1 - v.x, 1 - v.y, 1 - v.z, 1 - v.w};
      }
      default: return Vec4{};
    }
  }

 private:
  unsigned op(const kelvane_composite& c) const {
    for (std::size_t i = 0; i < c.input_count; ++i)
      if (c.inputs[i].kind == KELVANE_COMPOSITE_INPUT_OP && std::strcmp(bareName(c.inputs[i].name), "op") == 0)
        return c.inputs[i].op;
    // Without an op input the node uses op code 0.
    return 0;
  }

  Vec4 input(const kelvane_composite& c, const char* name, std::size_t pixel, int depth) const {
    // The first input with a matching name wins; later duplicates are ignored.
    for (std::size_t i = 0; i < c.input_count; ++i) {
      const kelvane_composite_input& in = c.inputs[i];
      if (std::strcmp(bareName(in.name), name) != 0) continue;
      switch (in.kind) {
        case KELVANE_COMPOSITE_INPUT_FLOAT4: return Vec4{in.f[0], in.f[1], in.f[2], in.f[3]};
        case KELVANE_COMPOSITE_INPUT_NODE: return eval(in.node, pixel, depth + 1);
        case KELVANE_COMPOSITE_INPUT_FRAMEBUFFER: {
          if (!in.pixels || in.components < 1 || in.components > 4) return Vec4{};
          // Indexed by the output's pixel number, so the buffer must be packed and laid out like
          // the output: with 3 components, pixel 10 starts at float 30.
          const float* p = in.pixels + pixel * in.components;
          // Components the buffer lacks stay 0. A three-component buffer thus has weight 0, which
          // normalize turns into black.
          float v[4] = {0, 0, 0, 0};
          for (unsigned k = 0; k < in.components; ++k) v[k] = p[k];
          return Vec4{v[0], v[1], v[2], v[3]};
        }
        default: return Vec4{};
      }
    }
    return Vec4{};
  }

  const kelvane_composite* nodes_;
  std::size_t count_;
  unsigned width_, height_;
};

}  // namespace

int computeComposite(const kelvane_composite* nodes, std::size_t count, std::size_t root, float* dst,
                     unsigned width, unsigned height, unsigned components) {
  if (!nodes || root >= count || !dst || width == 0 || height == 0 || components < 1 || components > 4)
    return QEL_ERROR_INVALID_PARAMETER;
  Evaluator ev(nodes, count, width, height);
  if (!ev.supported(root, 0)) return QEL_ERROR_UNIMPLEMENTED;
  // Widened before multiplying, so large images do not wrap in 32 bits.
  std::size_t n = std::size_t(width) * height;
  for (std::size_t i = 0; i < n; ++i) {
    // All reads for a pixel finish before it is written, so dst may be an input buffer with the
    // same component count.
    Vec4 v = ev.eval(root, i, 0);
    float out[4] = {v.x, v.y, v.z, v.w};
    for (unsigned k = 0; k < components; ++k) dst[i * components + k] = out[k];
  }
  return QEL_SUCCESS;
}

}  // namespace kelvane
