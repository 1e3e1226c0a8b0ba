#pragma once
// A block of float RGBA pixels (16 bytes each), 128-byte aligned, reused
// from read to read and reallocated only when its byte size changes.

#include <cstddef>
#include <cstdint>

class PixelBuffer {
 public:
  PixelBuffer() = default;
  virtual ~PixelBuffer();
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  // Room for n pixels, keeping the leading contents; 0 frees the block.
  void resize(std::size_t pixelCount);

  float* pixels() const { return pixels_; }
  std::uint64_t byteSize() const { return size_; }

 private:
  float* pixels_ = nullptr;
  std::uint64_t size_ = 0;
};
