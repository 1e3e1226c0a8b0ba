/*
 * Turns a text with percent tokens into a line of bitmap glyphs and blends it into a float RGBA
 * image. A draw expands the text first, measures the result to find its left edge, then blends
 * glyph by glyph through target fields that are set just for that draw. Hardware and computer
 * names are looked up when a token first needs them and then kept in the object, while date,
 * passes, time and scene counts are read anew at each expansion. One object therefore serves one
 * draw at a time.
 */
#include "render/RenderStamp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include <maya/MGlobal.h>
#include <maya/MIntArray.h>

#include "context/MarloxContext.h"
#include "context/RenderClock.h"
#include "render/StampFont.h"
#include "shell/MarloxThread.h"
#include "shell/PluginVersion.h"
#include "shell/RenderDevices.h"
#include "shell/os/ComputerName.h"
#include "shell/os/CpuInfo.h"

namespace {

constexpr float kStampOpacity = 0.5f;

// The glyph of a character; codes outside 32 to 127 draw as '?'.
const stampfont::Glyph& glyphOf(unsigned char c) {
  // The index into the glyph table is c - 32, so this check keeps it within 0 to 95. A multi-byte
  // UTF-8 character draws one '?' for each of its bytes.
  if (c < stampfont::kFirstCharacter || c > 127) c = '?';
  return stampfont::kGlyphs[c - stampfont::kFirstCharacter];
}

std::string localDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return std::string();
  std::array<char, 256> text{};
  // strftime returns 0 when the result does not fit, which gives an empty string here.
  const std::size_t n = std::strftime(text.data(), text.size(), "%c", &local);
  return std::string(text.data(), n);
}

// Whole seconds as hours, minutes and seconds.
std::string clockText(std::uint32_t seconds) {
  char text[32];
  // Hours are neither padded nor wrapped at 24: 3725 seconds give "1:02:05" and 90000 give
  // "25:00:00".
  std::snprintf(text, sizeof text, "%d:%02d:%02u", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds % 3600 / 60), seconds % 60);
  return text;
}

}  // namespace

RenderStamp::RenderStamp() = default;
RenderStamp::~RenderStamp() = default;

RenderStamp::Mode RenderStamp::mode() {
  if (mode_ == kUnknown) {
    const std::uint32_t flags = deviceCreationFlags();
    // Equality means the CPU flag is the sole bit set; the CPU flag beside other bits means both.
    // Flags without it, zero included, count as GPU.
    if (flags == MarloxContext::kCpuFlag)
      mode_ = kCpu;
    else if (flags & MarloxContext::kCpuFlag)
      mode_ = kCpuAndGpu;
    else
      mode_ = kGpu;
  }
  return static_cast<Mode>(mode_);
}

const std::string& RenderStamp::cpuName() {
  if (!cpuKnown_) {
    cpuName_ = os::cpuName();
    if (cpuName_.empty()) cpuName_ = "Unknown CPU";
    cpuKnown_ = true;
  }
  return cpuName_;
}

const std::string& RenderStamp::gpuNames() {
  if (!gpuKnown_) {
    // MEL: the main thread, which the render thread waits for once a render.
    gpuDescription_ = Galvor::MarloxThread::runOnMainThread<std::string>([] { return selectedGpuDescription(); });
    gpuKnown_ = true;
  }
  return gpuDescription_;
}

const std::string& RenderStamp::computerName() {
  // A flag of its own marks the lookup as done, so an empty name is kept too and not looked up
  // again.
  if (!computerKnown_) {
    computerName_ = os::computerName();
    computerKnown_ = true;
  }
  return computerName_;
}

std::string RenderStamp::expandText(MarloxContext& context, const MString& text) {
  const std::string in = text.str();
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 1 >= in.size()) {
      out += '%';  // a '%' at the end stays
      break;
    }
    // Advancing i here consumes the token, so "%%p" gives "%p": the second '%' does not start
    // another token.
    const char token = in[++i];
    switch (token) {
      case '%': out += '%'; break;
      case 'b': out += marlox::kPluginVersion; break;
      case 'c': out += cpuName(); break;
      case 'd': out += localDateTime(); break;
      case 'g': out += gpuNames(); break;
      case 'h':
        switch (mode()) {
          case kCpu: out += cpuName(); break;
          case kGpu: out += gpuNames(); break;
          default: out += cpuName() + " / " + gpuNames(); break;
        }
        break;
      case 'i': out += computerName(); break;
      case 'r':
        switch (mode()) {
          case kCpu: out += "CPU"; break;
          case kGpu: out += "GPU"; break;
          default: out += "CPU/GPU"; break;
        }
        break;
      case 'p':
      case 's': {
        // Two-letter tokens; with another letter (or none) nothing is drawn
        // and that letter is taken.
        if (i + 1 >= in.size()) break;
        const char second = in[++i];
        if (token == 'p' && second == 'p') {
          out += std::to_string(context.passCount());
        } else if (token == 'p' && second == 't') {
          const double seconds = RenderClock::secondsSince(context.renderClockStart());
          // A negative double has no defined conversion to an unsigned type, so anything not above
          // zero shows as 0:00:00.
          out += clockText(seconds > 0 ? static_cast<std::uint32_t>(seconds) : 0u);
        } else if (token == 's' && second == 'l') {
          mxo::Scene scene = context.getScene();
          out += std::to_string(scene.isValid() ? scene.getLightCount() : 0);
        } else if (token == 's' && second == 'o') {
          mxo::Scene scene = context.getScene();
          out += std::to_string(scene.isValid() ? scene.getObjectCount() : 0);
        }
        break;
      }
      default:
        out += '%';
        out += token;
        break;
    }
  }
  return out;
}

int RenderStamp::textWidth(const std::string& text) {
  int total = 0;
  // Uses the same glyph lookup as the drawing loop, so replaced characters measure as wide as they
  // draw.
  for (unsigned char c : text) total += glyphOf(c).width;
  return total;
}

void RenderStamp::draw(MarloxContext& context, float* pixels, int width, int height, bool flip, const MString& text) {
  // Returns before the expansion, so an empty text causes no name lookups.
  if (!pixels || text.length() == 0 || width <= 0 || height <= 0) return;
  const std::string expanded = expandText(context, text);
  target_ = pixels;
  targetWidth_ = width;
  targetHeight_ = height;
  targetFlipped_ = flip;
  // Right-aligned in the bottom rows; a text wider than the image shows its
  // left part.
  int x = width - textWidth(expanded);
  if (x < 0) x = 0;
  // In an image 100 rows high the text starts at row 86; in one of 10 rows it starts at 0 and
  // loses its lowest 4 rows.
  int y = height - stampfont::kGlyphHeight;
  if (y < 0) y = 0;
  for (unsigned char c : expanded) {
    const stampfont::Glyph& g = glyphOf(c);
    drawGlyph(x, y, g.x, g.y, g.width, stampfont::kGlyphHeight, kStampOpacity);
    x += g.width;
    if (x >= width) break;
  }
  // The pixels belong to the caller; clearing the pointer makes drawGlyph do nothing outside a
  // draw.
  target_ = nullptr;
}

void RenderStamp::drawGlyph(int x, int y, int atlasX, int atlasY, int width, int height, float opacity) {
  if (!target_ || x < 0 || y < 0 || x >= targetWidth_ || y >= targetHeight_) return;
  // Cuts the glyph at the right edge: at x = 95 in an image 100 wide, a glyph 8 wide keeps 5
  // columns.
  if (x + width >= targetWidth_) width = targetWidth_ - x;
  const int rows = height < targetHeight_ - y ? height : targetHeight_ - y;
  for (int r = 0; r < rows; ++r) {
    if (atlasY + r >= stampfont::kAtlasHeight) break;
    const int imageRow = y + r;
    // y counts from the top, so a flipped image mirrors the row: with 100 rows, image row 86 is
    // memory row 13.
    const int row = targetFlipped_ ? targetHeight_ - 1 - imageRow : imageRow;
    float* line = target_ + static_cast<std::size_t>(row) * targetWidth_ * 4;
    for (int k = 0; k < width && atlasX + k < stampfont::kAtlasWidth; ++k) {
      const float v = stampfont::kAtlas[atlasY + r][atlasX + k] / 255.0f;
      float* p = line + static_cast<std::size_t>(x + k) * 4;
      // The atlas value is blended as a grey level, not used as a mask: at opacity 0.5 a channel
      // of 0.8 becomes 0.4 where the atlas holds 0 and 0.9 where it holds 255. Alpha stays as it
      // was.
      for (int channel = 0; channel < 3; ++channel)
        p[channel] = opacity == 1.0f ? v : (1.0f - opacity) * p[channel] + opacity * v;
    }
  }
}

std::string selectedGpuDescription() {
  MIntArray selected;
  MGlobal::executeCommand("optionVar -q QEL_DevicesSelected", selected);
  const RenderDeviceList devices = copyRenderDeviceList();
  // Selection entries and devices are paired by index; the shorter list sets the limit, so neither
  // is read past its end.
  const std::size_t n = std::min<std::size_t>(devices.devices.size(), selected.length());
  std::string first;
  int same = 0, other = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (selected[static_cast<unsigned int>(i)] == 0) continue;
    const std::string& name = devices.devices[i].name;
    // Testing same as well keeps a first device with an empty name from being taken as not yet
    // found.
    if (first.empty() && same == 0) {
      first = name;
      same = 1;
    } else if (name == first) {
      ++same;
    } else {
      ++other;
    }
  }
  if (same == 0) return "not used";
  // Selected devices A, A, B and C give "A x 2 + 2 other"; the others are counted as devices, even
  // when they share a name.
  std::string out = first;
  if (same > 1) out += " x " + std::to_string(same);
  if (other > 0) out += " + " + std::to_string(other) + " other";
  return out;
}
