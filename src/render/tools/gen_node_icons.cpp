// Writes the plug-in's node icons: one PNG of 64 x 64 pixels for each node
// type name given, and Default.png for nodes without an icon of their own.
//
//   gen_node_icons <output folder> <type name>...
//
// Each icon is a rounded tile in a colour of its own, picked from the type
// name by the FNV-1a hash (Fowler, Noll and Vo), with a sphere on it lit by
// the Lambert cosine law; the default icon is grey. Colours go from hue,
// saturation and value to RGB by the hexcone model (A. R. Smith, "Color
// Gamut Transform Pairs", SIGGRAPH 1978).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

namespace {

constexpr int kSize = 64;

struct Rgb {
  float r, g, b;
};

// FNV-1a, 32 bits.
std::uint32_t fnv1a(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// The hexcone model: hue in [0, 1), saturation and value in [0, 1].
Rgb hsvToRgb(float h, float s, float v) {
  const float sector = h * 6.0f;
  const int i = static_cast<int>(std::floor(sector)) % 6;
  const float f = sector - std::floor(sector);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

unsigned char toByte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The icon's pixels, RGBA, top row first.
std::vector<unsigned char> drawIcon(const Rgb& tile, const Rgb& ball) {
  std::vector<unsigned char> pixels(kSize * kSize * 4, 0);
  const float corner = 10.0f, half = kSize / 2.0f, radius = 20.0f;
  // The light comes from the upper left, towards the viewer.
  const float lx = -0.45f, ly = 0.55f, lz = 0.70f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // The rounded tile: inside when the distance to the inner rectangle is
      // below the corner radius.
      const float dx = std::max(std::fabs(px - half) - (half - corner), 0.0f);
      const float dy = std::max(std::fabs(py - half) - (half - corner), 0.0f);
      if (std::sqrt(dx * dx + dy * dy) > corner) continue;
      unsigned char* p = &pixels[(y * kSize + x) * 4];
      const float shade = 0.85f + 0.15f * (1.0f - py / kSize);
      Rgb c{tile.r * shade, tile.g * shade, tile.b * shade};
      const float sx = (px - half) / radius, sy = (half - py) / radius;
      const float rr = sx * sx + sy * sy;
      if (rr <= 1.0f) {
        const float sz = std::sqrt(1.0f - rr);
        const float lambert = std::max(sx * lx + sy * ly + sz * lz, 0.0f);
        const float light = 0.12f + 0.88f * lambert;
        c = {ball.r * light, ball.g * light, ball.b * light};
      }
      p[0] = toByte(c.r);
      p[1] = toByte(c.g);
      p[2] = toByte(c.b);
      p[3] = 255;
    }
  }
  return pixels;
}

bool writePng(const std::string& path, const std::vector<unsigned char>& pixels) {
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
  if (!out) return false;
  const OIIO::ImageSpec spec(kSize, kSize, 4, OIIO::TypeDesc::UINT8);
  if (!out->open(path, spec)) return false;
  const bool written = out->write_image(OIIO::TypeDesc::UINT8, pixels.data());
  return out->close() && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> <type name>...\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    const std::uint32_t hash = fnv1a(name);
    const float hue = static_cast<float>(hash % 360u) / 360.0f;
    const Rgb tile = hsvToRgb(hue, 0.55f, 0.55f);
    const Rgb ball = hsvToRgb(std::fmod(hue + 0.5f, 1.0f), 0.35f, 0.95f);
    if (!writePng(folder + "/" + name + ".png", drawIcon(tile, ball))) {
      std::fprintf(stderr, "cannot write the icon of %s\n", name.c_str());
      ++failures;
    }
  }
  if (!writePng(folder + "/Default.png", drawIcon({0.35f, 0.35f, 0.35f}, {0.8f, 0.8f, 0.8f}))) {
    std::fprintf(stderr, "cannot write Default.png\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
