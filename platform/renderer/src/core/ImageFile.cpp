/*
 * Loads an image file from disk into float pixels, top row first, with one or three components.
 * loadImageFile picks a reader by the file extension and hands it the whole file as one string.
 * The PNM and PFM readers share token and number, which move a common position through the header,
 * while the RGBE reader parses its header line by line. Each reader sets width, height and
 * components only at the end, so the output is meaningful only when success is returned.
 */
#include "core/ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qelsdk {

namespace {

// A dot before the last slash belongs to a folder name, so "a.b/file" has no extension, while
// "scan.HDR" gives "hdr". The unsigned char parameter matters because std::tolower is undefined
// for negative values.
std::string lowerExtension(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Reads the next header token, skipping white space and comments.
bool token(const std::string& data, std::size_t& pos, std::string& out) {
  out.clear();
  while (pos < data.size()) {
    unsigned char c = static_cast<unsigned char>(data[pos]);
    // A comment is recognized only between tokens; a '#' inside a token is part of it. The line
    // feed that ends the comment is then skipped as white space.
    if (c == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
    } else if (std::isspace(c)) {
      ++pos;
    } else {
      break;
    }
  }
  while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) out += data[pos++];
  // The position is left on the white space after the token, not past it; the binary readers rely
  // on this when they step over exactly one byte.
  return !out.empty();
}

// Accepts plain digits only, so signs and fractions fail. The limit of 12 characters keeps
// std::stoll from overflowing, and the range check is inclusive at both ends.
bool number(const std::string& data, std::size_t& pos, long long& value, long long lo, long long hi) {
  std::string t;
  if (!token(data, pos, t) || t.size() > 12) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::stoll(t);
  return value >= lo && value <= hi;
}

// 32768 per side. With three components an image has at most 3,221,225,472 values, so the size
// products stay well within a 64-bit size_t.
constexpr long long kMaxSide = 1 << 15;

qel_int readPnm(const std::string& data, LoadedImage& out) {
  std::size_t pos = 0;
  std::string magic;
  if (!token(data, pos, magic)) return QEL_ERROR_INVALID_IMAGE;
  bool binary = magic == "P6" || magic == "P5";
  bool text = magic == "P3" || magic == "P2";
  if (!binary && !text) return QEL_ERROR_INVALID_IMAGE;
  // The first line of the data decides between color and gray, not the extension: a .ppm file that
  // starts with P5 loads with one component.
  qel_uint comps = (magic == "P6" || magic == "P3") ? 3 : 1;
  long long w = 0, h = 0, maxval = 0;
  if (!number(data, pos, w, 1, kMaxSide) || !number(data, pos, h, 1, kMaxSide) ||
      !number(data, pos, maxval, 1, 65535))
    return QEL_ERROR_INVALID_IMAGE;
  std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * comps;
  out.pixels.assign(count, 0.0f);
  // Maps the file's maximum to 1.0: with a maximum of 255, a stored 51 becomes 0.2.
  float scale = 1.0f / static_cast<float>(maxval);
  if (binary) {
    ++pos;  // the single white-space byte after the header
    std::size_t bytesPer = maxval > 255 ? 2 : 1;
    // If the file ends right after the header, the step above puts pos one past the end; testing
    // that first keeps the unsigned subtraction from wrapping round.
    if (pos > data.size() || data.size() - pos < count * bytesPer) return QEL_ERROR_INVALID_IMAGE;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
    for (std::size_t i = 0; i < count; ++i) {
      // Two-byte samples have the high byte first: bytes 1 and 0 make 256.
      unsigned v = bytesPer == 2 ? (unsigned(p[2 * i]) << 8) | p[2 * i + 1] : p[i];
      out.pixels[i] = static_cast<float>(v) * scale;
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      long long v = 0;
      // Text samples are separated by white space and may have comments between them; one above
      // the declared maximum makes the file invalid.
      if (!number(data, pos, v, 0, maxval)) return QEL_ERROR_INVALID_IMAGE;
      out.pixels[i] = static_cast<float>(v) * scale;
    }
  }
  out.width = static_cast<qel_uint>(w);
  out.height = static_cast<qel_uint>(h);
  out.components = comps;
  return QEL_SUCCESS;
}

qel_int readPfm(const std::string& data, LoadedImage& out) {
  std::size_t pos = 0;
  std::string magic, scaleText;
  if (!token(data, pos, magic) || (magic != "PF" && magic != "Pf")) return QEL_ERROR_INVALID_IMAGE;
  qel_uint comps = magic == "PF" ? 3 : 1;
  long long w = 0, h = 0;
  if (!number(data, pos, w, 1, kMaxSide) || !number(data, pos, h, 1, kMaxSide) || !token(data, pos, scaleText))
    return QEL_ERROR_INVALID_IMAGE;
  double scale = 0;
  std::istringstream(scaleText) >> scale;
  // Zero also covers text that does not parse as a number. Only the sign is used, to choose the
  // byte order: -1.0 means little-endian. The magnitude is not applied to the pixels.
  if (scale == 0) return QEL_ERROR_INVALID_IMAGE;
  bool littleEndian = scale < 0;
  ++pos;
  std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * comps;
  if (pos > data.size() || data.size() - pos < count * 4) return QEL_ERROR_INVALID_IMAGE;
  out.pixels.assign(count, 0.0f);
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
  std::size_t row = static_cast<std::size_t>(w) * comps;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* b = p + 4 * i;
    // Assembling the value from single bytes makes the result independent of the host's byte
    // order; memcpy then reinterprets the bits as a float without breaking aliasing rules.
    std::uint32_t bits = littleEndian ? (std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                         std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24)
                                      : (std::uint32_t(b[3]) | std::uint32_t(b[2]) << 8 |
                                         std::uint32_t(b[1]) << 16 | std::uint32_t(b[0]) << 24);
    float v;
    std::memcpy(&v, &bits, 4);
    // PFM stores the bottom row first.
    std::size_t y = i / row, x = i % row;
    // Flips the rows: with a height of 4, row 0 of the file lands in row 3 of the output.
    out.pixels[(static_cast<std::size_t>(h) - 1 - y) * row + x] = v;
  }
  out.width = static_cast<qel_uint>(w);
  out.height = static_cast<qel_uint>(h);
  out.components = comps;
  return QEL_SUCCESS;
}

// Radiance RGBE files (.hdr), as Greg Ward describes them ("Real Pixels",
// Graphics Gems II, 1991, and the Radiance file-format notes): a text
// header of lines opened by "#?" and closed by an empty line, the
// resolution line "-Y height +X width" (the top row first; other
// orientations are refused), then the scanlines: either flat pixels of four
// bytes (red, green, blue mantissas and a shared exponent) or, for widths
// of 8 to 32767, each scanline led by the bytes 2, 2 and its width and run-
// length encoded one component at a time (a count above 128 repeats the
// next byte count - 128 times, any other count is followed by that many
// bytes). A pixel is (m + 0.5) x 2^(e - 136) per component, black for e 0.
qel_int readRgbe(const std::string& data, LoadedImage& out) {
  if (data.compare(0, 2, "#?") != 0) return QEL_ERROR_INVALID_IMAGE;
  std::size_t pos = 0;
  // The header ends at the first empty line.
  bool formatOk = true;
  while (true) {
    std::size_t end = data.find('\n', pos);
    if (end == std::string::npos) return QEL_ERROR_INVALID_IMAGE;
    const std::string line = data.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) break;
    // A header without a FORMAT line is accepted, and if there are several the last one decides.
    // The loop runs on to the empty line because the resolution follows it.
    if (line.compare(0, 7, "FORMAT=") == 0) formatOk = line == "FORMAT=32-bit_rle_rgbe";
  }
  if (!formatOk) return QEL_ERROR_INVALID_IMAGE;
  std::size_t end = data.find('\n', pos);
  if (end == std::string::npos) return QEL_ERROR_INVALID_IMAGE;
  std::istringstream resolution(data.substr(pos, end - pos));
  pos = end + 1;
  std::string ya, xa;
  long long h = 0, w = 0;
  if (!(resolution >> ya >> h >> xa >> w) || ya != "-Y" || xa != "+X" || h < 1 || w < 1 || h > kMaxSide ||
      w > kMaxSide)
    return QEL_ERROR_INVALID_IMAGE;

  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t size = data.size();
  const std::size_t width = static_cast<std::size_t>(w);
  // One scanline as interleaved four-byte pixels. Both branches below leave it in this layout, so
  // the conversion to floats need not know how the line was stored.
  std::vector<unsigned char> scan(width * 4);
  out.pixels.assign(width * static_cast<std::size_t>(h) * 3, 0.0f);
  for (long long y = 0; y < h; ++y) {
    // Decided anew for each scanline, so encoded and flat lines may be mixed. A third byte with
    // its high bit set cannot begin a valid width and marks the line as flat.
    const bool encoded = width >= 8 && width <= 32767 && pos + 4 <= size && p[pos] == 2 && p[pos + 1] == 2 &&
                         (p[pos + 2] & 0x80) == 0;
    if (encoded) {
      // The width is stored high byte first: bytes 4 and 0 mean 1024.
      if ((static_cast<std::size_t>(p[pos + 2]) << 8 | p[pos + 3]) != width) return QEL_ERROR_INVALID_IMAGE;
      pos += 4;
      for (std::size_t c = 0; c < 4; ++c) {
        std::size_t x = 0;
        while (x < width) {
          if (pos >= size) return QEL_ERROR_INVALID_IMAGE;
          std::size_t count = p[pos++];
          // A count of 131 writes the next byte 3 times, while a count of 3 copies three bytes.
          // Neither may run past the end of the scanline, and a count of 0 is refused.
          if (count > 128) {
            count -= 128;
            if (pos >= size || x + count > width) return QEL_ERROR_INVALID_IMAGE;
            for (std::size_t i = 0; i < count; ++i) scan[(x + i) * 4 + c] = p[pos];
            ++pos;
          } else {
            if (count == 0 || x + count > width || size - pos < count) return QEL_ERROR_INVALID_IMAGE;
            for (std::size_t i = 0; i < count; ++i) scan[(x + i) * 4 + c] = p[pos + i];
            pos += count;
          }
          x += count;
        }
      }
    } else {
      // pos never exceeds size here, since every earlier step checked its bytes before moving on,
      // so the subtraction cannot wrap.
      if (size - pos < width * 4) return QEL_ERROR_INVALID_IMAGE;
      std::memcpy(scan.data(), p + pos, width * 4);
      pos += width * 4;
    }
    float* row = &out.pixels[static_cast<std::size_t>(y) * width * 3];
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned char* q = &scan[x * 4];
      if (q[3] == 0) continue;
      // For an exponent byte of 129 the factor is 2^-7, so a mantissa of 127 gives 127.5 / 128,
      // about 0.996.
      const float f = std::ldexp(1.0f, static_cast<int>(q[3]) - 136);
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = (static_cast<float>(q[c]) + 0.5f) * f;
    }
  }
  out.width = static_cast<qel_uint>(w);
  out.height = static_cast<qel_uint>(h);
  out.components = 3;
  return QEL_SUCCESS;
}

}  // namespace

qel_int loadImageFile(const std::string& path, LoadedImage& out) {
  std::error_code ec;
  // The error code overload reports trouble through the result instead of throwing. Because this
  // comes before the extension test, a missing file gives an I/O error even if its format is
  // unsupported.
  if (!std::filesystem::is_regular_file(path, ec)) return QEL_ERROR_IO_ERROR;
  std::ifstream in(path, std::ios::binary);
  if (!in) return QEL_ERROR_IO_ERROR;
  std::string ext = lowerExtension(path);
  bool pnm = ext == "ppm" || ext == "pgm" || ext == "pnm";
  bool pfm = ext == "pfm";
  bool rgbe = ext == "hdr";
  // Tested before the contents are read, so a file of an unsupported type is never loaded into
  // memory.
  if (!pnm && !pfm && !rgbe) return QEL_ERROR_UNSUPPORTED_IMAGE_FORMAT;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return QEL_ERROR_IO_ERROR;
  if (rgbe) return readRgbe(data, out);
  return pnm ? readPnm(data, out) : readPfm(data, out);
}

}  // namespace qelsdk
