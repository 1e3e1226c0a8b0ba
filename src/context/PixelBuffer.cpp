/*
 * Owns one aligned block of pixels. Copying, assigning and sizing go through resize or a move, so
 * the pointer and the byte size change together.
 */
#include "context/PixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

PixelBuffer::~PixelBuffer() { release(); }

PixelBuffer::PixelBuffer(const PixelBuffer& other) {
  resize(other.pixelCount());
  if (size_) std::memcpy(pixels_, other.pixels_, static_cast<std::size_t>(size_));
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
  if (this != &other) {
    // The copy is made first; if its allocation throws, this buffer still has its old pixels.
    PixelBuffer copy(other);
    *this = std::move(copy);
  }
  return *this;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : pixels_(std::exchange(other.pixels_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    release();
    pixels_ = std::exchange(other.pixels_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void PixelBuffer::release() {
  std::free(pixels_);
  pixels_ = nullptr;
  size_ = 0;
}

void PixelBuffer::resize(std::size_t pixelCount) {
  // Leaves space for the rounding below, so neither the product nor the rounded size can overflow.
  if (pixelCount > (std::numeric_limits<std::size_t>::max() - kAlignment) / kPixelBytes) throw std::bad_alloc();
  const std::uint64_t bytes = static_cast<std::uint64_t>(pixelCount) * kPixelBytes;
  if (bytes == size_) return;
  if (bytes == 0) {
    release();
    return;
  }
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (static_cast<std::size_t>(bytes) + kAlignment - 1) / kAlignment * kAlignment;
  void* block = std::aligned_alloc(kAlignment, rounded);
  if (!block) throw std::bad_alloc();
  // When the buffer grows, the part after the old contents is uninitialised.
  if (pixels_) std::memcpy(block, pixels_, static_cast<std::size_t>(bytes < size_ ? bytes : size_));
  std::free(pixels_);
  pixels_ = static_cast<float*>(block);
  size_ = bytes;
}
