// Shading nodes rendered texel by texel, for the texture manager's rasters
// of a plug. What each texture shows, in UV space after its placement:
// - checker: two checks per UV unit in each direction, "color1" where the
//   sum of the check indices is even, "color2" elsewhere; "contrast" scales
//   both about their mean.
// - grid: one cell per UV unit; lines of "uWidth" and "vWidth" (fractions
//   of a cell) centred on the cell edges in "lineColor", "fillerColor"
//   between them; "contrast" as for the checker.
// - ramp: the entries of "colorEntryList" by "position" along v (V ramp), u
//   (U ramp), (u + v) / 2 (diagonal), the angle about the centre (radial),
//   twice the distance from the centre (circular), twice the larger
//   distance from the centre along u or v (box) or u x v (UV ramp); the
//   four-corner and tartan ramps run as V ramps. Interpolation none (steps),
//   smooth (smoothstep), and linear for the others; no entries give black.
//   Wave and noise attributes are not rendered.
// - noise: a fractal sum of "depthMax" octaves of improved Perlin noise
//   (K. Perlin, "Improving Noise", SIGGRAPH 2002) over (u, v) x
//   "frequency" and "time", each octave "frequencyRatio" times the
//   frequency and "ratio" times the amplitude of the last, scaled about
//   0.5 by "amplitude" and raised by "threshold". Every "noiseType" renders
//   as this Perlin noise.
// - file: the image of "computedFileTextureNamePattern", nearest texel,
//   (0, 0) at the image's bottom left; "defaultColor" when the file cannot
//   be read.
// Every texture then applies "invert", "colorGain" and "colorOffset". UVs
// come from a connected place2dTexture's "outUV" (rotateFrame about the
// centre, minus translateFrame, divided by coverage, times repeatUV, plus
// offset, rotateUV about the centre, mirror and wrap), else the texel's
// own; a texel outside the placement, or with a UV that is not a finite
// number, shows "defaultColor". Colour inputs fed by the outputs of such
// textures are rendered with them, sixteen levels deep at most (deeper
// nodes and connection cycles give black).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>

#include "internal/Graph.h"
#include "internal/Textures.h"

namespace mayahost {
namespace detail {

namespace {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb operator+(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator-(const Rgb& a, const Rgb& b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Rgb operator*(const Rgb& a, const Rgb& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Rgb operator*(const Rgb& a, double s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb grey(double v) { return {v, v, v}; }
Rgb mix(const Rgb& a, const Rgb& b, double t) { return a * (1 - t) + b * t; }

constexpr int kMaxDepth = 16;
constexpr int kMaxSide = 8192;
constexpr double kPi = 3.14159265358979323846;

// Improved Perlin noise. The permutation is a fixed shuffle of 0 to 255 of
// our own (a seeded Fisher-Yates shuffle), repeated once.
class PerlinNoise {
 public:
  PerlinNoise() {
    std::vector<int> p(256);
    std::iota(p.begin(), p.end(), 0);
    std::mt19937 random(0x6d61796eu);
    for (int i = 255; i > 0; --i) std::swap(p[i], p[std::uniform_int_distribution<int>(0, i)(random)]);
    for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
  }

  // In about [-1, 1].
  double operator()(double x, double y, double z) const {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = static_cast<int>(static_cast<std::int64_t>(fx) & 255);
    const int Y = static_cast<int>(static_cast<std::int64_t>(fy) & 255);
    const int Z = static_cast<int>(static_cast<std::int64_t>(fz) & 255);
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x), v = fade(y), w = fade(z);
    const int A = perm_[X] + Y, AA = perm_[A] + Z, AB = perm_[A + 1] + Z;
    const int B = perm_[X + 1] + Y, BA = perm_[B] + Z, BB = perm_[B + 1] + Z;
    return lerp(w,
                lerp(v, lerp(u, grad(perm_[AA], x, y, z), grad(perm_[BA], x - 1, y, z)),
                     lerp(u, grad(perm_[AB], x, y - 1, z), grad(perm_[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(perm_[AA + 1], x, y, z - 1), grad(perm_[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(perm_[AB + 1], x, y - 1, z - 1), grad(perm_[BB + 1], x - 1, y - 1, z - 1))));
  }

 private:
  static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  static double lerp(double t, double a, double b) { return a + t * (b - a); }
  // The dot product with one of the twelve cube-edge directions.
  static double grad(int hash, double x, double y, double z) {
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
  }

  int perm_[512];
};

const PerlinNoise& perlin() {
  static const PerlinNoise noise;
  return noise;
}

class Baker {
 public:
  explicit Baker(Host& h) : h_(h) {}

  // Whether the node is a texture this baker renders.
  static bool rendered(const NodePtr& n) {
    for (const char* t : {"checker", "grid", "ramp", "noise", "file"})
      if (nodeIsA(n, t)) return true;
    return false;
  }

  // The texture's colour for the texel's own UV.
  Rgb texture(const NodePtr& n, double u, double v, int depth) {
    if (depth > kMaxDepth) return Rgb();
    if (!placed(n, u, v)) return colorInput(plugAt(n, "defaultColor"), 0, 0, kMaxDepth + 1);
    Rgb c;
    if (nodeIsA(n, "checker"))
      c = checker(n, u, v, depth);
    else if (nodeIsA(n, "grid"))
      c = grid(n, u, v, depth);
    else if (nodeIsA(n, "ramp"))
      c = ramp(n, u, v, depth);
    else if (nodeIsA(n, "noise"))
      c = noise(n, u, v);
    else if (nodeIsA(n, "file"))
      c = file(n, u, v);
    if (number(n, "invert") != 0) c = grey(1) - c;
    return c * colorInput(plugAt(n, "colorGain"), u, v, depth + 1) + colorInput(plugAt(n, "colorOffset"), u, v, depth + 1);
  }

  // A root plug of the node by attribute name (attr null when none).
  static PlugRef plugAt(const NodePtr& n, const std::string& name) {
    PlugRef p;
    AttrPtr a = n ? n->findAttribute(name) : nullptr;
    if (!a) return p;
    p.node = n;
    p.attr = a.get();
    if (a->array) p.indices.push_back(-1);
    return p;
  }

  // A colour plug: its value, with what rendered textures feed it or its
  // children rendered at (u, v).
  Rgb colorInput(const PlugRef& p, double u, double v, int depth) {
    if (!p.attr) return Rgb();
    if (p.attr->children.empty()) return grey(scalarInput(p, u, v, depth));
    double c[3] = {0, 0, 0};
    if (const PlugRef* src = incoming(h_, p); src && fromRendered(*src)) {
      const Rgb s = sourceColor(*src, u, v, depth);
      return s;
    }
    for (size_t i = 0; i < 3 && i < p.attr->children.size(); ++i) c[i] = scalarInput(childPlug(p, i), u, v, depth);
    return {c[0], c[1], c[2]};
  }

  // Sets the pixels of a raster of four 8-bit channels.
  void bake(const NodePtr& n, int width, int height, Raster& out) {
    for (int y = 0; y < height; ++y) {
      unsigned char* row = out.pixels.data() + std::size_t(y) * out.bytesPerRow;
      for (int x = 0; x < width; ++x) {
        const Rgb c = texture(n, (x + 0.5) / width, (y + 0.5) / height, 0);
        row[4 * x + 0] = byteOf(c.r);
        row[4 * x + 1] = byteOf(c.g);
        row[4 * x + 2] = byteOf(c.b);
        row[4 * x + 3] = 255;
      }
    }
  }

  static unsigned char byteOf(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<unsigned char>(std::lround(v * 255));
  }

  double number(const NodePtr& n, const std::string& name) {
    const PlugRef p = plugAt(n, name);
    return p.attr ? readDatum(h_, p).num : 0;
  }

 private:
  // A connection from the colour or alpha output of a rendered texture, or
  // from a child of its colour.
  static bool fromRendered(const PlugRef& src) {
    if (!src.attr || !rendered(src.node)) return false;
    const AttributeData* root = src.attr->root();
    return root->name == "outColor" || root->name == "outAlpha";
  }

  // The colour a rendered texture's output gives: the colour, one channel
  // of it in all three, or its luminance for the alpha.
  Rgb sourceColor(const PlugRef& src, double u, double v, int depth) {
    const Rgb c = texture(src.node, u, v, depth + 1);
    if (src.attr->name == "outAlpha") return grey(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b);
    if (!src.attr->parent) return c;
    const auto& kids = src.attr->parent->children;
    for (size_t i = 0; i < kids.size() && i < 3; ++i)
      if (kids[i].get() == src.attr) return grey(i == 0 ? c.r : i == 1 ? c.g : c.b);
    return c;
  }

  double scalarInput(const PlugRef& p, double u, double v, int depth) {
    if (const PlugRef* src = incoming(h_, p); src && fromRendered(*src)) return sourceColor(*src, u, v, depth).r;
    return readDatum(h_, p).num;
  }

  // The texel's UV through a connected place2dTexture; false outside the
  // placement or for a UV that is not finite.
  bool placed(const NodePtr& n, double& u, double& v) {
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    const PlugRef uv = plugAt(n, "uvCoord");
    const PlugRef* src = uv.attr ? incoming(h_, uv) : nullptr;
    if (!src && uv.attr && !uv.attr->children.empty()) src = incoming(h_, childPlug(uv, 0));
    if (!src || !nodeIsA(src->node, "place2dTexture")) return true;
    const NodePtr& p = src->node;
    auto pair = [&](const char* a, const char* b) { return std::make_pair(number(p, a), number(p, b)); };
    auto rotate = [&](double angle) {
      if (angle == 0) return;
      const double x = u - 0.5, y = v - 0.5, c = std::cos(angle), s = std::sin(angle);
      u = x * c - y * s + 0.5;
      v = x * s + y * c + 0.5;
    };
    rotate(number(p, "rotateFrame"));
    const auto [tu, tv] = pair("translateFrameU", "translateFrameV");
    u -= tu;
    v -= tv;
    const auto [cu, cv] = pair("coverageU", "coverageV");
    if (cu > 0) u /= cu;
    if (cv > 0) v /= cv;
    const bool wrapU = number(p, "wrapU") != 0, wrapV = number(p, "wrapV") != 0;
    if ((!wrapU && (u < 0 || u >= 1)) || (!wrapV && (v < 0 || v >= 1))) return false;
    const auto [ru, rv] = pair("repeatU", "repeatV");
    const auto [ou, ov] = pair("offsetU", "offsetV");
    u = u * ru + ou;
    v = v * rv + ov;
    rotate(number(p, "rotateUV"));
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    auto fold = [](double t, bool mirror) {
      const double cell = std::floor(t);
      double f = t - cell;
      if (mirror && std::fmod(std::fabs(cell), 2.0) == 1.0) f = 1 - f;
      return f;
    };
    u = fold(u, number(p, "mirrorU") != 0);
    v = fold(v, number(p, "mirrorV") != 0);
    return true;
  }

  // Two colours pulled towards or pushed from their mean.
  void contrast(Rgb& a, Rgb& b, double k) {
    const Rgb mean = (a + b) * 0.5;
    a = mean + (a - mean) * k;
    b = mean + (b - mean) * k;
  }

  Rgb checker(const NodePtr& n, double u, double v, int depth) {
    Rgb c1 = colorInput(plugAt(n, "color1"), u, v, depth + 1);
    Rgb c2 = colorInput(plugAt(n, "color2"), u, v, depth + 1);
    contrast(c1, c2, number(n, "contrast"));
    const double checks = std::floor(u * 2) + std::floor(v * 2);
    return std::fmod(std::fabs(checks), 2.0) == 0 ? c1 : c2;
  }

  Rgb grid(const NodePtr& n, double u, double v, int depth) {
    Rgb line = colorInput(plugAt(n, "lineColor"), u, v, depth + 1);
    Rgb filler = colorInput(plugAt(n, "fillerColor"), u, v, depth + 1);
    contrast(line, filler, number(n, "contrast"));
    const double fu = u - std::floor(u), fv = v - std::floor(v);
    const double hu = number(n, "uWidth") / 2, hv = number(n, "vWidth") / 2;
    return (fu < hu || fu > 1 - hu || fv < hv || fv > 1 - hv) ? line : filler;
  }

  Rgb ramp(const NodePtr& n, double u, double v, int depth) {
    double t = v;
    switch (static_cast<int>(number(n, "type"))) {
      case 1: t = u; break;
      case 2: t = (u + v) / 2; break;
      case 3: t = std::atan2(v - 0.5, u - 0.5) / (2 * kPi) + 0.5; break;
      case 4: t = 2 * std::hypot(u - 0.5, v - 0.5); break;
      case 5: t = 2 * std::max(std::fabs(u - 0.5), std::fabs(v - 0.5)); break;
      case 6: t = u * v; break;
      default: break;
    }
    struct Entry {
      double position;
      PlugRef color;
    };
    std::vector<Entry> entries;
    const PlugRef list = plugAt(n, "colorEntryList");
    if (!list.attr || list.attr->children.size() < 2) return Rgb();
    for (int i : existingIndices(h_, list)) {
      const PlugRef element = elementPlug(list, i);
      entries.push_back({readDatum(h_, childPlug(element, 0)).num, childPlug(element, 1)});
    }
    if (entries.empty()) return Rgb();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.position < b.position; });
    if (t <= entries.front().position) return colorInput(entries.front().color, u, v, depth + 1);
    if (t >= entries.back().position) return colorInput(entries.back().color, u, v, depth + 1);
    size_t i = 1;
    while (entries[i].position < t) ++i;
    const Entry& a = entries[i - 1];
    const Entry& b = entries[i];
    const int interpolation = static_cast<int>(number(n, "interpolation"));
    if (interpolation == 0) return colorInput(a.color, u, v, depth + 1);
    double w = b.position > a.position ? (t - a.position) / (b.position - a.position) : 0;
    if (interpolation == 4) w = w * w * (3 - 2 * w);
    return mix(colorInput(a.color, u, v, depth + 1), colorInput(b.color, u, v, depth + 1), w);
  }

  Rgb noise(const NodePtr& n, double u, double v) {
    const double frequency = number(n, "frequency"), time = number(n, "time");
    const double ratio = number(n, "ratio"), frequencyRatio = number(n, "frequencyRatio");
    const int octaves = std::clamp(static_cast<int>(number(n, "depthMax")), 1, 16);
    const bool inflection = number(n, "inflection") != 0;
    double sum = 0, norm = 0, amplitude = 1, scale = 1;
    for (int i = 0; i < octaves; ++i) {
      const double octave = perlin()(u * frequency * scale, v * frequency * scale, time * scale);
      sum += amplitude * (inflection ? std::fabs(octave) : octave);
      norm += amplitude;
      amplitude *= ratio;
      scale *= frequencyRatio;
    }
    double value = norm > 0 ? sum / norm : 0;
    if (!inflection) value = 0.5 + 0.5 * value;
    value = 0.5 + (value - 0.5) * number(n, "amplitude") + number(n, "threshold");
    return grey(std::clamp(value, 0.0, 1.0));
  }

  Rgb file(const NodePtr& n, double u, double v) {
    const PlugRef pattern = plugAt(n, "computedFileTextureNamePattern");
    const std::string path = pattern.attr ? readDatum(h_, pattern).str : std::string();
    auto it = images_.find(path);
    if (it == images_.end()) {
      ImageFile image;
      if (!readImageFile(path, true, image)) image = ImageFile();
      it = images_.emplace(path, std::move(image)).first;
    }
    const ImageFile& image = it->second;
    if (image.width <= 0 || image.height <= 0) return colorInput(plugAt(n, "defaultColor"), 0, 0, kMaxDepth + 1);
    const double fu = u - std::floor(u), fv = v - std::floor(v);
    const int x = std::clamp(static_cast<int>(fu * image.width), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>((1 - fv) * image.height), 0, image.height - 1);
    const float* px = reinterpret_cast<const float*>(image.data.data()) +
                      (std::size_t(y) * image.width + x) * static_cast<std::size_t>(image.channels);
    if (image.channels < 3) return grey(px[0]);
    return {px[0], px[1], px[2]};
  }

  Host& h_;
  std::map<std::string, ImageFile> images_;
};

}  // namespace

bool bakePlug(Host& h, const PlugRef& plug, int width, int height, Raster& out, std::string* warning) {
  if (!plug.node || !plug.attr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  out = Raster();
  out.width = static_cast<unsigned>(width);
  out.height = static_cast<unsigned>(height);
  out.bytesPerRow = paddedRowBytes(out.width, 4);
  out.format = MHWRender::kR8G8B8A8_UNORM;
  out.pixels.assign(std::size_t(out.bytesPerRow) * out.height, 0);
  Baker baker(h);
  if (Baker::rendered(plug.node)) {
    baker.bake(plug.node, width, height, out);
    return true;
  }
  // Any other node: the plug's own colour everywhere.
  const Rgb c = baker.colorInput(plug, 0, 0, kMaxDepth + 1);
  for (unsigned y = 0; y < out.height; ++y) {
    unsigned char* row = out.pixels.data() + std::size_t(y) * out.bytesPerRow;
    for (unsigned x = 0; x < out.width; ++x) {
      row[4 * x + 0] = Baker::byteOf(c.r);
      row[4 * x + 1] = Baker::byteOf(c.g);
      row[4 * x + 2] = Baker::byteOf(c.b);
      row[4 * x + 3] = 255;
    }
  }
  if (warning)
    *warning = "Viewport 2.0 cannot render " + plug.node->type->name + " nodes: " + plugName(plug) +
               " is shown as its own colour.";
  return true;
}

}  // namespace detail
}  // namespace mayahost
