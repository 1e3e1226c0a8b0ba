#include <maya/MImage.h>

#include <cstring>
#include <limits>

namespace {

// Pixels of four channels, refusing sizes that overflow.
bool pixelCount(unsigned int width, unsigned int height, size_t& count) {
  const size_t w = width, h = height;
  if (w == 0 || h == 0) return false;
  if (w > std::numeric_limits<size_t>::max() / 4 / h) return false;
  count = w * h * 4;
  return true;
}

}  // namespace

MImage::MImage() = default;
MImage::~MImage() = default;

MStatus MImage::create(unsigned int width, unsigned int height, unsigned int channels, MPixelType type) {
  size_t count = 0;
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
  width = width_;
  height = height_;
  return type_ == kUnknown ? MStatus::kFailure : MStatus::kSuccess;
}

MImage::MPixelType MImage::pixelType() const { return type_; }
unsigned char* MImage::pixels() const { return bytes_.empty() ? nullptr : bytes_.data(); }
float* MImage::floatPixels() const { return floats_.empty() ? nullptr : floats_.data(); }
MStatus MImage::getDepth(unsigned int& depth) const {
  depth = type_ == kByte ? 4 : type_ == kFloat ? 16 : 0;
  return type_ == kUnknown ? MStatus::kFailure : MStatus::kSuccess;
}

void MImage::release() {
  bytes_.clear();
  floats_.clear();
  width_ = height_ = 0;
  type_ = kUnknown;
}
