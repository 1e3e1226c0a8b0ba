#pragma once
// A block of float RGBA pixels (16 bytes each), 128-byte aligned, reused
// from read to read and reallocated only when its byte size changes.
// Copies are deep; a moved-from buffer is empty.

#include <cstddef>
#include <cstdint>

class PixelBuffer {
 public:
  static constexpr std::size_t kPixelBytes = 16;
  static constexpr std::size_t kAlignment = 128;

  PixelBuffer() = default;
  virtual ~PixelBuffer();
  PixelBuffer(const PixelBuffer& other);
  PixelBuffer& operator=(const PixelBuffer& other);
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;

  // Room for n pixels, keeping the leading contents; 0 frees the block.
  // Throws std::bad_alloc when no block can be had (the old one stays).
  void resize(std::size_t pixelCount);

  float* pixels() const { return pixels_; }
  std::uint64_t byteSize() const { return size_; }
  std::size_t pixelCount() const { return static_cast<std::size_t>(size_ / kPixelBytes); }

 private:
  void release();

  float* pixels_ = nullptr;
  std::uint64_t size_ = 0;
};
