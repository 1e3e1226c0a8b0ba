#pragma once
// An image in memory: width x height pixels of four channels, bytes or
// floats. Swatches and textures hand their pixels to the host through it.

#include <memory>
#include <vector>

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class OPENMAYA_EXPORT MImage {
 public:
  enum MPixelType { kUnknown = 0, kByte = 1, kFloat = 2 };

  MImage();
  ~MImage();
  MImage(const MImage&) = delete;
  MImage& operator=(const MImage&) = delete;

  // A black image of the given size; channels must be 4 (the host's only
  // in-memory layout).
  MStatus create(unsigned int width, unsigned int height, unsigned int channels = 4, MPixelType type = kByte);
  // Copies width x height pixels of four bytes each.
  MStatus setPixels(unsigned char* pixels, unsigned int width, unsigned int height);
  // Copies width x height pixels of four floats each.
  MStatus setFloatPixels(float* pixels, unsigned int width, unsigned int height, unsigned int channels = 4);
  MStatus getSize(unsigned int& width, unsigned int& height) const;
  MPixelType pixelType() const;
  // The byte pixels (null unless the image holds bytes) and the float pixels.
  unsigned char* pixels() const;
  float* floatPixels() const;
  // Bytes per pixel: 4 for bytes, 16 for floats; fails for an empty image.
  MStatus getDepth(unsigned int& depth) const;
  void release();

 private:
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  MPixelType type_ = kUnknown;
  mutable std::vector<unsigned char> bytes_;
  mutable std::vector<float> floats_;
};
