// The scope's image services, which need the host's main thread: image
// files for the renderer (its own loader first, then the host's texture
// manager), the host's rendering of shading nodes into image textures, and
// the background image of a camera's image plane. Textures and raw pixel
// copies from the host are released on every path, exceptions included.
#include "context/Scope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include <TolvanePelorin/qel.h>

#include "shell/Log.h"
#include "shell/MarloxThread.h"

namespace Galvor {

namespace {

using MHWRender::MTexture;
using MHWRender::MTextureManager;

// Images larger than this (bytes of converted pixels) are not loaded.
constexpr std::size_t kMaxImageBytes = std::size_t(1) << 31;

// The host's texture manager; null without a Viewport 2.0 renderer.
MTextureManager* textureManager() {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer(true);
  return renderer ? renderer->getTextureManager() : nullptr;
}

// A texture of the host's, released when this goes.
class AcquiredTexture {
 public:
  AcquiredTexture(MTextureManager* manager, MTexture* texture) : manager_(manager), texture_(texture) {}
  ~AcquiredTexture() {
    if (manager_ && texture_) manager_->releaseTexture(texture_);
  }
  AcquiredTexture(const AcquiredTexture&) = delete;
  AcquiredTexture& operator=(const AcquiredTexture&) = delete;
  MTexture* operator->() const { return texture_; }
  explicit operator bool() const { return texture_ != nullptr; }

 private:
  MTextureManager* manager_;
  MTexture* texture_;
};

// A texture's copy of its pixels, freed when this goes.
class RawPixels {
 public:
  explicit RawPixels(const MTexture* texture) {
    if (texture) data_ = static_cast<const unsigned char*>(texture->rawData(rowPitch_, slicePitch_));
  }
  ~RawPixels() { MTexture::freeRawData(const_cast<unsigned char*>(data_)); }
  RawPixels(const RawPixels&) = delete;
  RawPixels& operator=(const RawPixels&) = delete;
  const unsigned char* data() const { return data_; }
  int rowPitch() const { return rowPitch_; }

 private:
  const unsigned char* data_ = nullptr;
  int rowPitch_ = 0;
  int slicePitch_ = 0;
};

// IEEE 754 binary16 to binary32: normal numbers re-biased, subnormals
// scaled, infinities and NaNs kept.
float halfToFloat(std::uint16_t h) {
  const std::uint32_t sign = std::uint32_t(h >> 15) << 31;
  const std::uint32_t exponent = (h >> 10) & 0x1fu;
  const std::uint32_t mantissa = h & 0x3ffu;
  if (exponent == 0) {
    const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
    return sign ? -magnitude : magnitude;
  }
  std::uint32_t bits;
  if (exponent == 0x1fu)
    bits = sign | 0x7f800000u | (mantissa << 13);
  else
    bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// What a raster format holds per pixel: channels, bytes per channel and
// whether those are half floats.
struct RasterLayout {
  int channels = 0;
  int bytes = 0;
  bool half = false;
};

bool layoutOf(int format, RasterLayout& layout) {
  using namespace MHWRender;
  switch (format) {
    case kA8:
    case kR8_UNORM:
    case kR8_UINT:
    case kL8: layout = {1, 1, false}; return true;
    case kR16_FLOAT: layout = {1, 2, true}; return true;
    case kR32_FLOAT: layout = {1, 4, false}; return true;
    case kR8G8B8A8_UNORM:
    case kR8G8B8A8_UINT:
    case kR8G8B8X8: layout = {4, 1, false}; return true;
    case kR16G16B16A16_FLOAT: layout = {4, 2, true}; return true;
    case kR32G32B32_FLOAT: layout = {3, 4, false}; return true;
    // Four floats a pixel: read with their stride, the fourth dropped.
    case kR32G32B32A32_FLOAT: layout = {4, 4, false}; return true;
    default: return false;
  }
}

// The texture manager's image of the file as a renderer image of 1 or 3
// components; empty when the manager cannot load it. Throws for a raster
// it cannot convert.
mxo::Image imageThroughTextureManager(const mxo::Context& context, const MString& path) {
  MTextureManager* manager = textureManager();
  if (!manager) return mxo::Image();
  AcquiredTexture texture(manager, manager->acquireTexture(path, 0, true, MString(), -1));
  if (!texture) return mxo::Image();
  MHWRender::MTextureDescription desc;
  texture->textureDescription(desc);
  RawPixels raw(texture.operator->());
  if (!raw.data()) return mxo::Image();
  RasterLayout layout;
  if (!layoutOf(desc.fFormat, layout)) {
    logPrint(kLogLevelError, "Unsupported MRasterFormat format: %d", static_cast<int>(desc.fFormat));
    throw std::runtime_error("unsupported raster format");
  }
  const std::size_t width = desc.fWidth, height = desc.fHeight;
  std::size_t pitch = desc.fBytesPerRow ? desc.fBytesPerRow : static_cast<std::size_t>(std::max(raw.rowPitch(), 0));
  std::size_t bytes = static_cast<std::size_t>(layout.bytes);
  const std::size_t channels = static_cast<std::size_t>(layout.channels);
  if (width == 0 || height == 0 || pitch < width * channels * bytes) throw std::runtime_error("unusable raster");
  if (width > kMaxImageBytes / height / channels / 4) throw std::runtime_error("raster too large");

  // Half floats become floats row by row, each source row read at its own
  // pitch; the converted rows are tightly packed.
  const unsigned char* source = raw.data();
  std::vector<unsigned char> converted;
  if (layout.half) {
    converted.resize(width * height * channels * 4);
    for (std::size_t y = 0; y < height; ++y) {
      const unsigned char* row = raw.data() + y * pitch;
      for (std::size_t k = 0; k < width * channels; ++k) {
        std::uint16_t h;
        std::memcpy(&h, row + 2 * k, 2);
        const float f = halfToFloat(h);
        std::memcpy(converted.data() + (y * width * channels + k) * 4, &f, 4);
      }
    }
    source = converted.data();
    pitch = width * channels * 4;
    bytes = 4;
  }

  // One component, or three of a wider raster; rows in the same order.
  const std::size_t components = channels == 1 ? 1 : 3;
  const std::size_t d = components * bytes;
  const std::size_t stride = channels * bytes;
  std::vector<unsigned char> pixels(width * height * d);
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x)
      std::memcpy(pixels.data() + (y * width + x) * d, source + y * pitch + x * stride, d);
  const qel_image_format format{static_cast<qel_uint>(components),
                                bytes == 4 ? QEL_COMPONENT_TYPE_FLOAT32 : QEL_COMPONENT_TYPE_UINT8};
  const qel_image_desc imageDesc{static_cast<qel_uint>(width), static_cast<qel_uint>(height), 0,
                                 static_cast<qel_uint>(width * d), 0};
  return mxo::Image(context, format, imageDesc, pixels.data());
}

}  // namespace

mxo::Image Scope::getImage(const MString& path, const MString& colorSpace) {
  const std::string key = path.asUTF8();
  if (!d_ || key.empty()) return mxo::Image();
  {
    std::lock_guard<std::mutex> lock(d_->cacheLock);
    auto it = d_->images.find(key);
    if (it != d_->images.end()) return it->second;
    // Failed in this update already: no second try, no second warning.
    if (d_->failedImages.count(key)) return mxo::Image(d_->context, 0.5f, 0.5f, 1.0f);
  }
  return MarloxThread::runOnMainThread<mxo::Image>(
      [this, &path, &key, &colorSpace] { return loadImage(path, key, colorSpace); });
}

mxo::Image Scope::loadImage(const MString& path, const std::string& key, const MString& colorSpace) {
  if (!d_) return mxo::Image();
  // The colour space is carried here for the loaders; neither applies one.
  (void)colorSpace;
  mxo::Image image;
  // The renderer is given only files that exist as named; what it cannot
  // read (it throws for a damaged file) goes to the host's texture manager,
  // which is asked in every other case too.
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::u8path(key), ec)) {
    try {
      image = mxo::Image(d_->context, path);
    } catch (const std::exception&) {
      image = mxo::Image();
    }
  }
  if (!image.isValid()) {
    try {
      image = imageThroughTextureManager(d_->context, path);
    } catch (...) {
      logPrint(kLogLevelError, "Error Loading Image: %s", key.c_str());
      image = mxo::Image();
    }
  }
  if (!image.isValid()) return fallbackImage(key);
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  d_->images[key] = image;
  return image;
}

mxo::Image Scope::fallbackImage(const std::string& path) {
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(d_->cacheLock);
    first = d_->failedImages.insert(path).second;
  }
  if (first)
    MGlobal::displayWarning(MString("Unable to load the image file \"") + MString(path.c_str()) +
                            "\": a flat colour (0.5, 0.5, 1.0) stands in for it.");
  return mxo::Image(d_->context, 0.5f, 0.5f, 1.0f);
}

mxo::Value Scope::bakeTexture(const MObject& node, int width, int height) {
  return MarloxThread::runOnMainThread<mxo::Value>([this, &node, width, height]() -> mxo::Value {
    if (!d_ || node.isNull() || width <= 0 || height <= 0) return mxo::Value();
    MTextureManager* manager = textureManager();
    if (!manager) return mxo::Value();
    MStatus status;
    const MPlug plug = MFnDependencyNode(node).findPlug("outColor", true, &status);
    AcquiredTexture texture(manager, manager->acquireTexture("", status ? plug : MPlug(), width, height, false));
    if (!texture) return mxo::Value();
    MHWRender::MTextureDescription desc;
    texture->textureDescription(desc);
    RawPixels raw(texture.operator->());
    if (!raw.data()) return mxo::Value();
    // Four bytes a texel, row 0 at the bottom: flipped so that the top
    // comes first, the fourth byte dropped.
    const std::size_t w = desc.fWidth, h = desc.fHeight;
    const std::size_t pitch = static_cast<std::size_t>(std::max(raw.rowPitch(), 0));
    if (w == 0 || h == 0 || pitch < w * 4) return mxo::Value();
    std::vector<unsigned char> buffer(w * h * 3);
    for (std::size_t i = 0; i < h; ++i) {
      const unsigned char* src = raw.data() + i * pitch;
      unsigned char* dst = buffer.data() + (h - 1 - i) * w * 3;
      for (std::size_t j = 0; j < w; ++j) std::memcpy(dst + j * 3, src + j * 4, 3);
    }
    const qel_image_format format{3, QEL_COMPONENT_TYPE_UINT8};
    const qel_image_desc imageDesc{static_cast<qel_uint>(w), static_cast<qel_uint>(h), 0,
                                   static_cast<qel_uint>(w * 3), 0};
    const mxo::Image image(d_->context, format, imageDesc, buffer.data());
    mxo::ValueNode textureNode(d_->materialSystem, QEL_MATERIAL_NODE_IMAGE_TEXTURE);
    textureNode.setImageData(image);
    return mxo::Value(textureNode);
  });
}

// ---- Image planes -------------------------------------------------------------------------

mxo::Image Scope::getImagePlaneImage(const MString& path, int width, int height, int fit, double gain, double offset,
                                     int filmFitCode, double overscan, double sizeX, double sizeY,
                                     double horizontalAperture, double verticalAperture, double offsetX,
                                     double offsetY, bool ignoreColorSpaceFileRules, const MString& colorSpace) {
  if (!d_) return mxo::Image();
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s-%d-%d-%d-%f-%f-%d-%f-%f-%f-%f-%f-%f-%f-%s-%s", path.asUTF8(), width, height,
                fit, gain, offset, filmFitCode, overscan, sizeX, sizeY, horizontalAperture, verticalAperture, offsetX,
                offsetY, ignoreColorSpaceFileRules ? "true" : "false", colorSpace.asUTF8());
  const std::string key = buffer;
  {
    std::lock_guard<std::mutex> lock(d_->cacheLock);
    auto it = d_->images.find(key);
    if (it != d_->images.end()) return it->second;
  }
  return MarloxThread::runOnMainThread<mxo::Image>([&, this] {
    return loadImagePlaneImage(path, width, height, fit, gain, offset, filmFitCode, overscan, sizeX, sizeY,
                               horizontalAperture, verticalAperture, offsetX, offsetY, key);
  });
}

namespace {

// The image plane's picture placed into a buffer of twice the render size;
// sizes or apertures of zero (or not finite) leave the buffer black.
mxo::Image placedImagePlane(const mxo::Context& context, const MTexture* texture, int width, int height, int fit,
                            double gain, double offset, int filmFitCode, double overscan, double sizeX, double sizeY,
                            double horizontalAperture, double verticalAperture, double offsetX, double offsetY) {
  MHWRender::MTextureDescription desc;
  texture->textureDescription(desc);
  RawPixels raw(texture);
  if (!raw.data() || desc.fWidth == 0 || desc.fHeight == 0 || width <= 0 || height <= 0) return mxo::Image();
  const double tw = desc.fWidth, th = desc.fHeight;
  const std::size_t P = desc.fBytesPerRow ? desc.fBytesPerRow : static_cast<std::size_t>(std::max(raw.rowPitch(), 0));
  const std::size_t bpp = P / desc.fWidth;
  if (bpp == 0) return mxo::Image();
  // The layout from the bytes per pixel alone.
  const bool isFloat = bpp > 4;
  const std::size_t bytesPerChannel = isFloat ? 4 : 1;
  const std::size_t channels = bpp / bytesPerChannel > 3 ? 3 : 1;
  const std::size_t W = std::size_t(width) * 2, H = std::size_t(height) * 2;
  const std::size_t d = channels * bytesPerChannel;
  if (W > kMaxImageBytes / H / d) return mxo::Image();
  std::vector<unsigned char> out(W * H * d, 0);

  // The film gate in render pixels.
  double gw = 0, gh = 0;
  if (filmFitCode == 2) {
    gw = width / overscan;
    gh = gw * verticalAperture / horizontalAperture;
  } else if (filmFitCode == 3) {
    gh = height / overscan;
    gw = gh * horizontalAperture / verticalAperture;
  }
  // The plane's fit, resolved, and the picture's size before the plane's.
  int f = fit;
  if (fit == 0) f = tw < th ? 3 : 2;
  if (fit == 1) f = tw >= th ? 3 : 2;
  double iw = 0, ih = 0;
  if (f == 2) {
    iw = gw;
    ih = th * gw / tw;
    iw /= horizontalAperture / sizeX;
    ih /= horizontalAperture / sizeX;
  } else if (f == 3) {
    ih = gh;
    iw = tw * gh / th;
    iw /= verticalAperture / sizeY;
    ih /= verticalAperture / sizeY;
  } else if (f == 4) {
    iw = gw / (horizontalAperture / sizeX);
    ih = gh / (verticalAperture / sizeY);
  }
  double uStart = (iw - width) / iw * 0.5;
  double vStart = (ih - height) / ih * 0.5;
  if (f == 2) {
    uStart -= offsetX / sizeX;
    vStart += offsetY / sizeX * (tw / th);
  } else if (f == 3) {
    uStart -= offsetX / sizeY / (tw / th);
    vStart += offsetY / sizeY;
  } else if (f == 4) {
    uStart -= offsetX / sizeX;
    vStart += offsetY / sizeY;
  }
  const double su = width / iw, sv = height / ih;

  // Nearest texel; a coordinate outside the picture (or not a number)
  // leaves the pixel black, as do the last two rows and columns.
  const float gainF = static_cast<float>(gain), offsetF = static_cast<float>(offset);
  for (std::size_t y = 0; y + 2 < H; ++y) {
    const double ty = (static_cast<double>(y) / H * sv + vStart) * th;
    if (!(ty >= 0 && ty < th)) continue;
    const unsigned char* row = raw.data() + static_cast<std::size_t>(ty) * P;
    unsigned char* dst = out.data() + y * W * d;
    for (std::size_t x = 0; x + 2 < W; ++x) {
      const double tx = (static_cast<double>(x) / W * su + uStart) * tw;
      if (!(tx >= 0 && tx < tw)) continue;
      const unsigned char* px = row + static_cast<std::size_t>(tx) * bpp;
      for (std::size_t c = 0; c < channels; ++c) {
        if (isFloat) {
          float s;
          std::memcpy(&s, px + c * 4, 4);
          const float v = gainF * s + offsetF;
          std::memcpy(dst + x * d + c * 4, &v, 4);
        } else {
          const double v = px[c] * gain + offset * 255;
          dst[x * d + c] = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<unsigned char>(static_cast<int>(v));
        }
      }
    }
  }
  const qel_image_format format{static_cast<qel_uint>(channels),
                                isFloat ? QEL_COMPONENT_TYPE_FLOAT32 : QEL_COMPONENT_TYPE_UINT8};
  const qel_image_desc imageDesc{static_cast<qel_uint>(W), static_cast<qel_uint>(H), 0, static_cast<qel_uint>(W * d),
                                 0};
  return mxo::Image(context, format, imageDesc, out.data());
}

}  // namespace

mxo::Image Scope::loadImagePlaneImage(const MString& path, int width, int height, int fit, double gain, double offset,
                                      int filmFitCode, double overscan, double sizeX, double sizeY,
                                      double horizontalAperture, double verticalAperture, double offsetX,
                                      double offsetY, const std::string& key) {
  if (!d_) return mxo::Image();
  mxo::Image image;
  if (MTextureManager* manager = textureManager()) {
    AcquiredTexture texture(manager, manager->acquireTexture(path, 0, true, MString(), -1));
    if (!texture)
      logPrint(kLogLevelInfo, "Unable to load image %s", path.asUTF8());
    else
      image = placedImagePlane(d_->context, texture.operator->(), width, height, fit, gain, offset, filmFitCode,
                               overscan, sizeX, sizeY, horizontalAperture, verticalAperture, offsetX, offsetY);
  }
  if (!image.isValid()) return mxo::Image(d_->context, 0.5f, 0.5f, 1.0f);
  std::lock_guard<std::mutex> lock(d_->cacheLock);
  d_->images[key] = image;
  return image;
}

}  // namespace Galvor
