#pragma once
// Viewport 2.0's textures. A texture is shared: the manager hands it out
// with one reference, a shader parameter holding it takes another, and it
// goes when the last one is released.
//
// Textures come from three places:
// - acquireTexture(path, context node, ...): the viewport's handle on an
//   existing, non-empty regular file (its pixels are not read);
// - acquireTexture(path, mipmaps, exposure, context node, alpha channel):
//   the image file decoded, its pixels kept in one of the raster formats
//   below (null when the file cannot be decoded);
// - acquireTexture(name, plug, width, height, mipmaps): the host's own
//   rendering of a shading node's output, four 8-bit channels per texel
//   (null when the size or the plug is unusable).
//
// Decoded files keep their rows top first; rendered plugs keep row 0 at
// v = 0 (bottom first). Rows are padded to a multiple of 4 bytes, so the
// bytes per row may exceed width times the pixel size. Raster formats of
// decoded files, by channels and sample type (16-bit integer samples become
// half floats; 3-channel 8-bit and half images get an opaque fourth
// channel):
//   1: kR8_UNORM, kR16_FLOAT, kR32_FLOAT
//   2: kR8G8_UNORM, kR16G16_FLOAT, kR32G32_FLOAT
//   3: kR8G8B8A8_UNORM, kR16G16B16A16_FLOAT, kR32G32B32_FLOAT
//   4: kR8G8B8A8_UNORM, kR16G16B16A16_FLOAT, kR32G32B32A32_FLOAT

#include <utility>

#include <maya/MStatus.h>
#include <vector>

#include <maya/MString.h>
#include <maya/MTypes.h>
#include <maya/MViewport2Renderer.h>

class MPlug;

namespace MHWRender {

enum MTextureType { kImage1D = 0, kImage1DArray, kImage2D, kImage2DArray, kCubeMap, kVolumeTexture, kDepthTexture,
                    kNumberOfTextureTypes };
enum MEnvironmentMapType { kEnvNone = 0, kEnvSphere, kEnvHemiSphere, kEnvLatLong, kEnvCrossVert, kEnvCrossHoriz,
                           kEnvCubemap, kNumberOfEnvMapTypes };

// The size and layout of a texture's top level.
struct OPENMAYA_EXPORT MTextureDescription {
  unsigned int fWidth = 0;
  unsigned int fHeight = 0;
  unsigned int fDepth = 1;
  unsigned int fBytesPerRow = 0;
  unsigned int fBytesPerSlice = 0;
  unsigned int fMipmaps = 1;
  unsigned int fArraySlices = 1;
  MRasterFormat fFormat = kR8G8B8A8_UNORM;
  MTextureType fTextureType = kImage2D;
  MEnvironmentMapType fEnvMapType = kEnvNone;
  void setToDefault2DTexture();
};

// A part of a texture's top level, in texels (a whole texture when not given).
struct MTextureUpdateRegion {
  unsigned int fXRangeMin = 0, fXRangeMax = 0;
  unsigned int fYRangeMin = 0, fYRangeMax = 0;
  unsigned int fZRangeMin = 0, fZRangeMax = 0;
  unsigned int fArraySliceIndex = 0;
  unsigned int fMipLevel = 0;
};

class OPENMAYA_EXPORT MTexture {
 public:
  // The file the texture was loaded from, or the name it was made under.
  MString name() const { return name_; }
  // The OpenGL name of the texture: none here (no drawing context).
  void* resourceHandle() const { return nullptr; }
  void textureDescription(MTextureDescription& desc) const { desc = desc_; }
  // New pixels for the top level, laid out as the texture's description
  // says with rows rowPitch bytes apart (0: tightly packed), for the whole
  // texture or a region of it. kInvalidParameter for null pixels, a
  // texture made from a file handle or a region outside it.
  MStatus update(const void* pixelData, bool generateMipMaps, unsigned int rowPitch = 0,
                 MTextureUpdateRegion* region = nullptr);
  bool hasAlpha() const { return hasAlpha_; }
  // A copy of the top level's pixels with its row and slice pitch in bytes,
  // for the caller to free with freeRawData; null for a texture without
  // pixels.
  void* rawData(int& rowPitch, int& slicePitch) const;
  static void freeRawData(void* data);

  // Reference counting, for the manager and shader parameters.
  void addRef();
  void release();
  int references() const { return references_; }

  MTexture(const MTexture&) = delete;
  MTexture& operator=(const MTexture&) = delete;

 private:
  friend class MTextureManager;
  explicit MTexture(const MString& name) : name_(name) {}
  MTexture(const MString& name, const MTextureDescription& desc, bool hasAlpha, std::vector<unsigned char> pixels)
      : name_(name), desc_(desc), hasAlpha_(hasAlpha), pixels_(std::move(pixels)) {}
  ~MTexture() = default;
  MString name_;
  int references_ = 1;
  MTextureDescription desc_;
  bool hasAlpha_ = false;
  std::vector<unsigned char> pixels_;
};

struct MTextureAssignment {
  MTexture* texture = nullptr;
};

class OPENMAYA_EXPORT MTextureManager {
 public:
  // The viewport's texture of an existing, non-empty file; null otherwise.
  MTexture* acquireTexture(const MString& filePath, const MString& contextNodeFullName, int mipmapLevels = 0,
                           bool useExposureControl = true, const MString& layerName = MString(),
                           int alphaChannelIdx = -1);
  // The file decoded into a raster (formats above); null when it cannot be.
  MTexture* acquireTexture(const MString& filePath, int mipmapLevels, bool useExposureControl = true,
                           const MString& contextNodeFullName = MString(), int alphaChannelIdx = -1);
  // The host's rendering of the plug's node over the unit square of UV
  // space, width x height texels of kR8G8B8A8_UNORM. Checker, ramp, grid,
  // noise and file textures are evaluated texel by texel; any other node
  // fills the raster with the plug's own colour, with a warning. Null for a
  // null plug, or a size below 1 or above 8192.
  MTexture* acquireTexture(const MString& textureName, const MPlug& plug, int width, int height,
                           bool generateMipMaps = true);
  // A texture made from pixels laid out as the description says (rows
  // tightly packed, top row first; null pixels leave it zero). The name may
  // be empty. Formats of 4-byte and 16-byte texels and kR32_FLOAT are
  // taken; null for any other, or for a size of 0 or above 16384.
  MTexture* acquireTexture(const MString& textureName, const MTextureDescription& textureDesc, const void* pixelData,
                           bool generateMipMaps = true);
  void releaseTexture(MTexture* texture) const;

  MTextureManager(const MTextureManager&) = delete;
  MTextureManager& operator=(const MTextureManager&) = delete;

 private:
  friend class MRenderer;
  MTextureManager() = default;
};

}  // namespace MHWRender
