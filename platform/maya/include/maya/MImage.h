#pragma once
// An image in memory: width x height pixels of four channels, bytes or
// floats, the bottom row first as the host keeps images. Byte pixels are in
// the host's order, blue, green, red, alpha, unless marked RGBA; float
// pixels are in the order they were given. Swatches and textures hand their
// pixels to the host through it, and it writes image files.

#include <memory>
#include <vector>

#include <maya/MStatus.h>
#include <maya/MString.h>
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

  // The channel order of byte pixels: RGBA when true, BGRA (the default)
  // when false.
  void setRGBA(bool rgba) { rgba_ = rgba; }
  bool isRGBA() const { return rgba_; }
  // Turns float pixels into bytes (value x scale + offset, times 255,
  // clamped) or bytes into floats (the inverse). Bytes made from floats are
  // in the host's byte order, BGRA, whatever the floats were marked.
  MStatus convertPixelFormat(MPixelType type, double scale = 1.0, double offset = 0.0);
  MStatus verticalFlip();
  // Reads an image file (any format the host decodes) into four channels,
  // the bottom row first, bytes or floats in the host's order, BGRA (as
  // convertPixelFormat keeps it). Grey files give grey colour, files without alpha an opaque
  // alpha. Fails, leaving the image empty, for a missing or unreadable file
  // or a type other than bytes or floats.
  MStatus readFromFile(const MString& pathName, MPixelType type = kByte);
  // Resamples the image to width x height (a filtered resize); with
  // preserveAspectRatio the image fits within that size keeping its
  // proportions, the longer side given size. Fails for an empty image or a
  // zero size.
  MStatus resize(int width, int height, bool preserveAspectRatio = true);
  // Writes the byte pixels as an image file of the format named like its
  // extension ("png", "jpg", "tif", "iff" ...), top row first; fails for an
  // empty image, float pixels, a format the host cannot write or a file
  // that cannot be written.
  MStatus writeToFile(const MString& pathName, const MString& outputFormat = "iff") const;

 private:
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  MPixelType type_ = kUnknown;
  bool rgba_ = false;
  mutable std::vector<unsigned char> bytes_;
  mutable std::vector<float> floats_;
};
