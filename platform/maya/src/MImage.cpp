/*
 * Holds one four-channel image as bytes or floats and moves it between memory, files, pixel
 * formats and sizes. type_ says which of bytes_ and floats_ is in use, and the other one stays
 * empty. Files are read through OpenImageIO as floats, then flipped to bottom row first, widened
 * to four channels and put in BGRA order; writing undoes the flip and the order, for byte images
 * only. Calls that replace the whole image go through release first, so that size, type and
 * buffers change together.
 */
#include <maya/MImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <maya/MString.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

namespace {

// Pixels of four channels, refusing sizes that overflow.
bool pixelCount(unsigned int width, unsigned int height, size_t& count) {
  const size_t w = width, h = height;
  if (w == 0 || h == 0) return false;
  // Dividing the limit avoids computing a product that could wrap. The zero test above has to come
  // first, because h is a divisor here.
  if (w > std::numeric_limits<size_t>::max() / 4 / h) return false;
  // Counts channel values, not bytes: 2 x 3 pixels give 24 for either pixel type.
  count = w * h * 4;
  return true;
}

}  // namespace

MImage::MImage() = default;
MImage::~MImage() = default;

MStatus MImage::create(unsigned int width, unsigned int height, unsigned int channels, MPixelType type) {
  size_t count = 0;
  // Checked before release, so a refused call keeps the current image. A new image is all zeros,
  // alpha included.
  if (channels != 4 || (type != kByte && type != kFloat) || !pixelCount(width, height, count))
    return MStatus::kInvalidParameter;
  release();
  width_ = width;
  height_ = height;
  type_ = type;
  if (type == kByte)
    bytes_.assign(count, 0);
  else
    floats_.assign(count, 0.0f);
  return MStatus::kSuccess;
}

// The pixels are copied, so the caller keeps its buffer, which must hold width * height * 4 bytes
// outside this image.
MStatus MImage::setPixels(unsigned char* pixels, unsigned int width, unsigned int height) {
  size_t count = 0;
  if (!pixels || !pixelCount(width, height, count)) return MStatus::kInvalidParameter;
  release();
  bytes_.assign(pixels, pixels + count);
  width_ = width;
  height_ = height;
  type_ = kByte;
  return MStatus::kSuccess;
}

// Takes the same layout as setPixels, with width * height * 4 floats.
MStatus MImage::setFloatPixels(float* pixels, unsigned int width, unsigned int height, unsigned int channels) {
  size_t count = 0;
  if (!pixels || channels != 4 || !pixelCount(width, height, count)) return MStatus::kInvalidParameter;
  release();
  floats_.assign(pixels, pixels + count);
  width_ = width;
  height_ = height;
  type_ = kFloat;
  return MStatus::kSuccess;
}

MStatus MImage::getSize(unsigned int& width, unsigned int& height) const {
  // Written even on failure: an empty image reports 0 x 0.
  width = width_;
  height = height_;
  return type_ == kUnknown ? MStatus::kFailure : MStatus::kSuccess;
}

MImage::MPixelType MImage::pixelType() const { return type_; }
// Null while the image holds floats or nothing. The pointer lasts only until the buffer is
// replaced, for example by release, resize or a conversion to floats.
unsigned char* MImage::pixels() const { return bytes_.empty() ? nullptr : bytes_.data(); }
float* MImage::floatPixels() const { return floats_.empty() ? nullptr : floats_.data(); }
MStatus MImage::getDepth(unsigned int& depth) const {
  // Bytes per pixel: four one-byte channels make 4, four floats of four bytes make 16.
  depth = type_ == kByte ? 4 : type_ == kFloat ? 16 : 0;
  return type_ == kUnknown ? MStatus::kFailure : MStatus::kSuccess;
}

void MImage::release() {
  bytes_.clear();
  floats_.clear();
  width_ = height_ = 0;
  type_ = kUnknown;
  rgba_ = false;
}

MStatus MImage::convertPixelFormat(MPixelType type, double scale, double offset) {
  if (type_ == kUnknown || (type != kByte && type != kFloat)) return MStatus::kInvalidParameter;
  // With the type already right, scale and offset are not applied.
  if (type == type_) return MStatus::kSuccess;
  if (type == kByte) {
    bytes_.resize(floats_.size());
    for (size_t i = 0; i < floats_.size(); ++i) {
      // With scale 1 and offset 0, a float of 0.5 becomes 127.5 and is rounded to 128.
      const double v = (floats_[i] * scale + offset) * 255.0;
      // NaN passes through clamp unchanged and has no defined conversion to a byte, so it becomes
      // 0. Values out of range stop at 0 or 255.
      bytes_[i] = static_cast<unsigned char>(std::isnan(v) ? 0.0 : std::clamp(std::round(v), 0.0, 255.0));
    }
    floats_.clear();
    rgba_ = false;
  } else {
    floats_.resize(bytes_.size());
    // The way back divides by scale, so a zero scale is taken as 1.
    const double s = scale != 0.0 ? scale : 1.0;
    // The inverse of the byte formula: with scale 2 and offset 0.5, byte 255 gives (1 - 0.5) / 2 =
    // 0.25.
    for (size_t i = 0; i < bytes_.size(); ++i) floats_[i] = static_cast<float>((bytes_[i] / 255.0 - offset) / s);
    bytes_.clear();
  }
  type_ = type;
  return MStatus::kSuccess;
}

MStatus MImage::verticalFlip() {
  if (type_ == kUnknown) return MStatus::kFailure;
  const size_t row = static_cast<size_t>(width_) * 4;
  // Half the rows are enough, as each swap settles two. With height 5, rows 0 and 4 and rows 1 and
  // 3 change places, and row 2 stays.
  for (unsigned int y = 0; y < height_ / 2; ++y) {
    const size_t a = y * row, b = (height_ - 1 - y) * row;
    if (type_ == kByte)
      std::swap_ranges(bytes_.begin() + a, bytes_.begin() + a + row, bytes_.begin() + b);
    else
      std::swap_ranges(floats_.begin() + a, floats_.begin() + a + row, floats_.begin() + b);
  }
  return MStatus::kSuccess;
}

MStatus MImage::readFromFile(const MString& pathName, MPixelType type) {
  // Comes before any check, so a failed read leaves an empty image and not the former one.
  release();
  if ((type != kByte && type != kFloat) || pathName.length() == 0) return MStatus::kFailure;
  // The file's values as they stand: no premultiplied alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(pathName.str(), &config);
  if (!in) {
    OIIO::geterror();  // drop the library's pending message
    return MStatus::kFailure;
  }
  const OIIO::ImageSpec& spec = in->spec();
  const int channels = spec.nchannels;
  size_t count = 0;
  if (channels < 1 || spec.width <= 0 || spec.height <= 0 ||
      !pixelCount(static_cast<unsigned int>(spec.width), static_cast<unsigned int>(spec.height), count)) {
    in->close();
    return MStatus::kFailure;
  }
  const unsigned int w = static_cast<unsigned int>(spec.width), h = static_cast<unsigned int>(spec.height);
  // The file's channels as floats, top row first.
  std::vector<float> file(static_cast<size_t>(w) * h * static_cast<size_t>(channels));
  // Reads subimage 0 at mip level 0 with all its channels. The library scales integer files to the
  // unit range, so an 8-bit 255 arrives as 1.0.
  const bool read = in->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, file.data());
  in->close();
  if (!read) {
    // Fetching the message clears it; the text is not used.
    in->geterror();
    return MStatus::kFailure;
  }
  // Four channels, bottom row first: grey spreads to colour, a missing alpha
  // is opaque.
  std::vector<float> rgba(count);
  // Takes the channel the file marks as alpha, else the last one when there are two or at least
  // four. One or three channels without a mark give -1, meaning no alpha.
  const int alpha = spec.alpha_channel >= 0 ? spec.alpha_channel : (channels == 2 || channels >= 4 ? channels - 1 : -1);
  for (unsigned int y = 0; y < h; ++y) {
    // Row 0 of the result is the file's last row: with h = 3, y = 0 reads row 2.
    const float* from = file.data() + static_cast<size_t>(h - 1 - y) * w * channels;
    float* to = rgba.data() + static_cast<size_t>(y) * w * 4;
    for (unsigned int x = 0; x < w; ++x) {
      const float* p = from + static_cast<size_t>(x) * channels;
      // One or two channels mean grey, where p[1] is absent or is the second channel of a pair, so
      // p[0] fills all three colours.
      const bool grey = channels < 3;
      to[x * 4 + 0] = p[0];
      to[x * 4 + 1] = grey ? p[0] : p[1];
      to[x * 4 + 2] = grey ? p[0] : p[2];
      to[x * 4 + 3] = alpha >= 0 ? p[alpha] : 1.0f;
    }
  }
  width_ = w;
  height_ = h;
  // The host's order, BGRA, for floats and bytes alike.
  for (size_t i = 0; i < count; i += 4) std::swap(rgba[i], rgba[i + 2]);
  if (type == kFloat) {
    floats_ = std::move(rgba);
    type_ = kFloat;
    return MStatus::kSuccess;
  }
  bytes_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // The same rounding and limits as in convertPixelFormat: 0.5 becomes 128, and values above 1
    // end at 255.
    const float v = rgba[i] * 255.0f;
    bytes_[i] = static_cast<unsigned char>(std::isnan(v) ? 0.0f : std::clamp(std::round(v), 0.0f, 255.0f));
  }
  type_ = kByte;
  return MStatus::kSuccess;
}

// A failure at any step leaves the image unchanged, since the members are assigned only after the
// new pixels have been fetched.
MStatus MImage::resize(int width, int height, bool preserveAspectRatio) {
  if (type_ == kUnknown || width <= 0 || height <= 0) return MStatus::kFailure;
  unsigned int w = static_cast<unsigned int>(width), h = static_cast<unsigned int>(height);
  if (preserveAspectRatio) {
    // The largest size of the image's proportions within width x height.
    const double sx = static_cast<double>(w) / width_, sy = static_cast<double>(h) / height_;
    // The smaller factor fits both sides: 400 x 200 into 100 x 100 gives 0.25 and 0.5, so the
    // result is 100 x 50.
    const double s = std::min(sx, sy);
    // Very thin images would round to nothing: 1000 x 1 scaled by 0.1 has height 0.1, which is
    // raised to 1.
    w = std::max(1u, static_cast<unsigned int>(std::lround(width_ * s)));
    h = std::max(1u, static_cast<unsigned int>(std::lround(height_ * s)));
  }
  size_t count = 0;
  if (!pixelCount(w, h, count)) return MStatus::kFailure;
  if (w == width_ && h == height_) return MStatus::kSuccess;
  const OIIO::TypeDesc format = type_ == kByte ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::FLOAT;
  void* data = type_ == kByte ? static_cast<void*>(bytes_.data()) : static_cast<void*>(floats_.data());
  // Wraps the current buffer without copying it, so that buffer must stay in place until the
  // resample is done.
  const OIIO::ImageBuf source(OIIO::ImageSpec(static_cast<int>(width_), static_cast<int>(height_), 4, format), data);
  OIIO::ImageBuf target(OIIO::ImageSpec(static_cast<int>(w), static_cast<int>(h), 4, format));
  // A filtered resample (the library's default filter for the scale).
  if (!OIIO::ImageBufAlgo::resize(target, source)) {
    target.geterror();
    return MStatus::kFailure;
  }
  if (type_ == kByte) {
    std::vector<unsigned char> out(count);
    if (!target.get_pixels(OIIO::ROI::All(), OIIO::TypeDesc::UINT8, out.data())) return MStatus::kFailure;
    bytes_ = std::move(out);
  } else {
    std::vector<float> out(count);
    if (!target.get_pixels(OIIO::ROI::All(), OIIO::TypeDesc::FLOAT, out.data())) return MStatus::kFailure;
    floats_ = std::move(out);
  }
  width_ = w;
  height_ = h;
  return MStatus::kSuccess;
}

MStatus MImage::writeToFile(const MString& pathName, const MString& outputFormat) const {
  // Float images are refused; convert them to bytes first.
  if (type_ != kByte || bytes_.empty() || pathName.length() == 0) return MStatus::kFailure;
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(outputFormat.str());
  if (!out) return MStatus::kFailure;
  // RGBA, top row first, as files hold them.
  std::vector<unsigned char> rows(bytes_.size());
  const size_t row = static_cast<size_t>(width_) * 4;
  for (unsigned int y = 0; y < height_; ++y) {
    const unsigned char* from = bytes_.data() + (height_ - 1 - y) * row;
    unsigned char* to = rows.data() + y * row;
    for (unsigned int x = 0; x < width_; ++x) {
      // Unless rgba_ is set the stored order is BGRA, so red is taken from index 2 and blue from
      // index 0.
      to[x * 4 + 0] = from[x * 4 + (rgba_ ? 0 : 2)];
      to[x * 4 + 1] = from[x * 4 + 1];
      to[x * 4 + 2] = from[x * 4 + (rgba_ ? 2 : 0)];
      to[x * 4 + 3] = from[x * 4 + 3];
    }
  }
  // Formats without alpha get the colour alone.
  const int channels = out->supports("alpha") ? 4 : 3;
  OIIO::ImageSpec spec(static_cast<int>(width_), static_cast<int>(height_), channels, OIIO::TypeDesc::UINT8);
  // The bytes carry straight (unpremultiplied) alpha.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  if (!out->open(pathName.str(), spec)) return MStatus::kFailure;
  // The stride of 4 bytes steps over the alpha byte when only three channels are written.
  const bool written = out->write_image(OIIO::TypeDesc::UINT8, rows.data(), 4);
  // Called on its own line so that the file is closed even after a failed write. Closing can fail
  // too, as some formats finish their output there.
  const bool closed = out->close();
  return written && closed ? MStatus::kSuccess : MStatus::kFailure;
}
