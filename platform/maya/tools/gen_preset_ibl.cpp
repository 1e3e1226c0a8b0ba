// Writes the host's preset environment image: a small latitude-longitude
// sky of our own design (a blue zenith fading to a pale horizon, a grey
// ground and a bright sun disc), as a Radiance HDR file through
// OpenImageIO. Usage: gen_preset_ibl <output.hdr>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  float r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  const float u = static_cast<float>(t);
  return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u};
}

// The radiance seen in a direction of the given elevation and azimuth
// (radians); the sun stands at 35 degrees above the horizon.
Rgb sky(double elevation, double azimuth) {
  const Rgb zenith{0.25f, 0.45f, 1.0f};
  const Rgb horizon{1.0f, 0.95f, 0.9f};
  const Rgb ground{0.3f, 0.28f, 0.26f};
  Rgb c = elevation >= 0 ? mix(horizon, zenith, std::sqrt(elevation / (kPi / 2))) : ground;
  const double sunElevation = 35.0 * kPi / 180.0;
  const double cosAngle = std::sin(elevation) * std::sin(sunElevation) +
                          std::cos(elevation) * std::cos(sunElevation) * std::cos(azimuth);
  if (cosAngle > std::cos(6.0 * kPi / 180.0)) c = {20.0f, 19.0f, 17.0f};
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_preset_ibl <output.hdr>\n");
    return 2;
  }
  std::vector<float> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    const double elevation = kPi / 2 - (y + 0.5) / kHeight * kPi;
    for (int x = 0; x < kWidth; ++x) {
      const double azimuth = (x + 0.5) / kWidth * 2 * kPi - kPi;
      const Rgb c = sky(elevation, azimuth);
      float* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  const std::string path = argv[1];
  const std::string partial = path + ".part";
  // The writer by the final name; the pixels go to a temporary file first.
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
  if (!out) {
    std::fprintf(stderr, "gen_preset_ibl: no writer for %s\n", path.c_str());
    return 1;
  }
  const OIIO::ImageSpec spec(kWidth, kHeight, 3, OIIO::TypeDesc::FLOAT);
  bool ok = out->open(partial, spec) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
  ok = out->close() && ok;
  if (!ok || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "gen_preset_ibl: cannot write %s\n", path.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
