#include "context/PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kAlignment = 128;
constexpr std::size_t kPixelBytes = 16;

}  // namespace

PixelBuffer::~PixelBuffer() {
  std::free(pixels_);
  pixels_ = nullptr;
  size_ = 0;
}

void PixelBuffer::resize(std::size_t pixelCount) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(pixelCount) * kPixelBytes;
  if (bytes == size_) return;
  if (bytes == 0) {
    std::free(pixels_);
    pixels_ = nullptr;
    size_ = 0;
    return;
  }
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (static_cast<std::size_t>(bytes) + kAlignment - 1) / kAlignment * kAlignment;
  void* block = std::aligned_alloc(kAlignment, rounded);
  if (!block) throw std::bad_alloc();
  if (pixels_) std::memcpy(block, pixels_, static_cast<std::size_t>(bytes < size_ ? bytes : size_));
  std::free(pixels_);
  pixels_ = static_cast<float*>(block);
  size_ = bytes;
}
