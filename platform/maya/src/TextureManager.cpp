// Viewport 2.0's textures: the viewport's handles on image files, image
// files decoded through OpenImageIO into rasters, and shading nodes rendered
// into rasters (TextureBaker.cpp).
#include <maya/MTextureManager.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>

#include <OpenImageIO/imageio.h>

#include <maya/MPlug.h>
#include <mayahost/Testing.h>

#include "internal/PlugAccess.h"
#include "internal/Textures.h"
#include "internal/Viewport.h"

using namespace mayahost::detail;

namespace mayahost {
namespace detail {

// Produces viewport textures in four ways: as a handle on an image file that is checked but not
// decoded, from a file decoded through OpenImageIO, from a baked plug, or from pixels the caller
// supplies. Decoded files pass through readImageFile and rasterOf, which choose a raster format
// and pad the rows, while baked plugs arrive as finished rasters. Each acquired texture raises
// liveTextures and joins a mutex-guarded set; the release that drops its last reference undoes
// both and deletes it. The row alignment and the count of outstanding raw-data copies are atomics
// shared by the whole process, and the testing functions at the end set one and read the other.
std::atomic<unsigned> textureRowAlignment{4};
std::atomic<int> liveRawData{0};

void resetTextures() { textureRowAlignment.store(4); }

namespace {

// Every texture the manager handed out and that is not yet released, so
// that a session's end can reclaim those a plug-in abandoned, as the
// renderer's device teardown does.
std::mutex liveTextureMutex;
std::unordered_set<MHWRender::MTexture*>& liveTextureSet() {
  static std::unordered_set<MHWRender::MTexture*> textures;
  return textures;
}

MHWRender::MTexture* tracked(MHWRender::MTexture* texture) {
  std::lock_guard<std::mutex> lock(liveTextureMutex);
  liveTextureSet().insert(texture);
  return texture;
}

void untrack(MHWRender::MTexture* texture) {
  std::lock_guard<std::mutex> lock(liveTextureMutex);
  liveTextureSet().erase(texture);
}

}  // namespace

// Ends the life of each texture still tracked, however many references remain on it. The first
// pass brings every count down to one and the second drops that last reference, which deletes the
// texture.
void releaseAbandonedTextures() {
  std::unordered_set<MHWRender::MTexture*> abandoned;
  {
    // The set is emptied by a swap and the lock dropped before any release, because the final
    // release calls untrack, which takes this same non-recursive mutex. Holding it across the
    // loops would deadlock, and erasing from the set while walking it would invalidate the
    // iterator.
    std::lock_guard<std::mutex> lock(liveTextureMutex);
    abandoned.swap(liveTextureSet());
  }
  for (MHWRender::MTexture* texture : abandoned)
    while (texture->references() > 1) texture->release();
  for (MHWRender::MTexture* texture : abandoned) texture->release();
}

// Rounds the row size up to a multiple of the current alignment. With alignment 4, a row of 5
// one-byte pixels gives (5 + 3) / 4 * 4 = 8 bytes, while a row of 5 four-byte pixels stays at 20.
unsigned paddedRowBytes(unsigned width, unsigned pixelBytes) {
  const unsigned alignment = std::max(1u, textureRowAlignment.load());
  const unsigned bytes = width * pixelBytes;
  return (bytes + alignment - 1) / alignment * alignment;
}

namespace {

// Decoded files larger than this many samples are refused.
constexpr std::size_t kMaxSamples = std::size_t(1) << 28;

std::size_t sampleBytes(ImageFile::Sample s) { return s == ImageFile::kByte ? 1 : s == ImageFile::kHalf ? 2 : 4; }

}  // namespace

// Decodes the first subimage at its top level into tightly packed samples. The caller's ImageFile
// is written only after the whole read has succeeded, so a false return leaves it as it was.
bool readImageFile(const std::string& path, bool asFloat, ImageFile& out) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  // The samples as the file stores them: colours not multiplied by alpha.
  OIIO::ImageSpec config;
  // Without this hint OpenImageIO hands back colours already multiplied by alpha for formats that
  // store them unmultiplied.
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in) {
    OIIO::geterror();  // taken, so that it does not linger for the next caller
    return false;
  }
  const OIIO::ImageSpec& spec = in->spec();
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1) return false;
  // Channels past the fourth are dropped. Together with the check above this keeps the count
  // between 1 and 4, which formatOf relies on when it indexes its table.
  const int channels = std::min(spec.nchannels, 4);
  const std::size_t samples = std::size_t(spec.width) * std::size_t(spec.height) * std::size_t(channels);
  if (samples > kMaxSamples) return false;
  ImageFile::Sample sample = ImageFile::kFloat;
  if (!asFloat) {
    // Bytes stay bytes, while half and 16-bit integer files are both read as half floats. Any
    // other type, or any file when asFloat is set, is read as 32-bit float. OpenImageIO converts
    // during the read, mapping integer types to the 0 to 1 range.
    if (spec.format.basetype == OIIO::TypeDesc::UINT8)
      sample = ImageFile::kByte;
    else if (spec.format.basetype == OIIO::TypeDesc::HALF || spec.format.basetype == OIIO::TypeDesc::UINT16)
      sample = ImageFile::kHalf;
  }
  const OIIO::TypeDesc type = sample == ImageFile::kByte   ? OIIO::TypeDesc::UINT8
                              : sample == ImageFile::kHalf ? OIIO::TypeDesc::HALF
                                                           : OIIO::TypeDesc::FLOAT;
  std::vector<unsigned char> data(samples * sampleBytes(sample));
  if (!in->read_image(0, 0, 0, channels, type, data.data())) {
    in->geterror();
    return false;
  }
  in->close();
  out.width = spec.width;
  out.height = spec.height;
  out.channels = channels;
  out.sample = sample;
  out.data = std::move(data);
  return true;
}

}  // namespace detail
}  // namespace mayahost

namespace {

using namespace MHWRender;

// The raster format of a decoded file and the channels it stores.
void formatOf(const ImageFile& f, MRasterFormat& format, int& stored) {
  static const MRasterFormat byChannels[3][4] = {
      {kR8_UNORM, kR8G8_UNORM, kR8G8B8A8_UNORM, kR8G8B8A8_UNORM},
      {kR16_FLOAT, kR16G16_FLOAT, kR16G16B16A16_FLOAT, kR16G16B16A16_FLOAT},
      {kR32_FLOAT, kR32G32_FLOAT, kR32G32B32_FLOAT, kR32G32B32A32_FLOAT}};
  const int row = f.sample == ImageFile::kByte ? 0 : f.sample == ImageFile::kHalf ? 1 : 2;
  format = byChannels[row][f.channels - 1];
  stored = f.channels == 3 && f.sample != ImageFile::kFloat ? 4 : f.channels;
}

// The decoded file laid out as a texture raster: padded rows, an opaque
// fourth channel where three are widened to four.
Raster rasterOf(const ImageFile& f) {
  Raster r;
  int stored = 0;
  formatOf(f, r.format, stored);
  const std::size_t bytes = f.sample == ImageFile::kByte ? 1 : f.sample == ImageFile::kHalf ? 2 : 4;
  r.width = static_cast<unsigned>(f.width);
  r.height = static_cast<unsigned>(f.height);
  r.bytesPerRow = paddedRowBytes(r.width, static_cast<unsigned>(stored * bytes));
  // Taken from the file's channels and not the stored ones, so an RGB image widened to four
  // channels does not report alpha.
  r.hasAlpha = f.channels == 4;
  r.pixels.assign(std::size_t(r.bytesPerRow) * r.height, 0);
  // The opaque value of one sample: 255, half 1.0 (0x3c00) or float 1.0.
  unsigned char opaque[4] = {0xff, 0, 0, 0};
  if (f.sample == ImageFile::kHalf) {
    opaque[0] = 0x00;
    opaque[1] = 0x3c;
  } else if (f.sample == ImageFile::kFloat) {
    const float one = 1.0f;
    std::memcpy(opaque, &one, 4);
  }
  // Source and destination steps differ when channels are added. An RGB byte image 5 pixels wide
  // reads 3 bytes a pixel, 15 a row, and writes 4 a pixel, 20 a row, the fourth being 255.
  const std::size_t inPixel = bytes * static_cast<std::size_t>(f.channels);
  for (unsigned y = 0; y < r.height; ++y) {
    const unsigned char* src = f.data.data() + std::size_t(y) * r.width * inPixel;
    unsigned char* dst = r.pixels.data() + std::size_t(y) * r.bytesPerRow;
    for (unsigned x = 0; x < r.width; ++x) {
      std::memcpy(dst, src, inPixel);
      for (int c = f.channels; c < stored; ++c) std::memcpy(dst + c * bytes, opaque, bytes);
      src += inPixel;
      dst += bytes * static_cast<std::size_t>(stored);
    }
  }
  return r;
}

}  // namespace

namespace MHWRender {

void MTextureDescription::setToDefault2DTexture() { *this = MTextureDescription(); }

// Returns a malloc'd copy that the caller owns and must hand to freeRawData, which keeps
// liveRawData balanced. The pitches are filled in even when the result is null, as it is for a
// texture that holds no pixels.
void* MTexture::rawData(int& rowPitch, int& slicePitch) const {
  rowPitch = static_cast<int>(desc_.fBytesPerRow);
  slicePitch = static_cast<int>(desc_.fBytesPerSlice);
  if (pixels_.empty()) return nullptr;
  void* copy = std::malloc(pixels_.size());
  if (!copy) return nullptr;
  std::memcpy(copy, pixels_.data(), pixels_.size());
  ++liveRawData;
  return copy;
}

void MTexture::freeRawData(void* data) {
  if (!data) return;
  --liveRawData;
  std::free(data);
}

void MTexture::addRef() { ++references_; }

// The texture leaves the tracked set before it is deleted, so releaseAbandonedTextures cannot meet
// a dangling pointer. After the last reference goes, the caller's pointer is invalid.
void MTexture::release() {
  if (--references_ > 0) return;
  --liveTextures;
  untrack(this);
  delete this;
}

// Only checks that the path names a non-empty regular file; nothing is decoded, so a file with
// unreadable contents still gets a texture. The size query reports failure through ec and not
// through a zero size, hence the last test.
MTexture* MTextureManager::acquireTexture(const MString& filePath, const MString&, int, bool, const MString&, int) {
  std::error_code ec;
  const std::filesystem::path path(filePath.asChar());
  if (filePath.isEmpty() || !std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 ||
      ec)
    return nullptr;
  ++liveTextures;
  return tracked(new MTexture(filePath));
}

namespace {

// The description of a raster's top level.
MTextureDescription descriptionOf(const Raster& raster) {
  MTextureDescription d;
  d.fWidth = raster.width;
  d.fHeight = raster.height;
  d.fBytesPerRow = raster.bytesPerRow;
  d.fBytesPerSlice = raster.bytesPerRow * raster.height;
  d.fFormat = raster.format;
  return d;
}

}  // namespace

MTexture* MTextureManager::acquireTexture(const MString& filePath, int, bool, const MString&, int) {
  ImageFile file;
  if (!readImageFile(filePath.asChar(), false, file)) return nullptr;
  Raster raster = rasterOf(file);
  ++liveTextures;
  // The description reads only sizes and format, never the pixels, so it does not matter whether
  // it is built before or after the pixels are moved out.
  return tracked(new MTexture(filePath, descriptionOf(raster), raster.hasAlpha, std::move(raster.pixels)));
}

// Bakes the plug into a raster of the requested size. A warning from a bake that succeeded goes to
// the host's log and the texture is still returned.
MTexture* MTextureManager::acquireTexture(const MString& textureName, const MPlug& plug, int width, int height, bool) {
  if (plug.isNull()) return nullptr;
  Raster raster;
  std::string warning;
  if (!bakePlug(host(), refOf(plug), width, height, raster, &warning)) return nullptr;
  if (!warning.empty()) host().append(mayahost::LogKind::Warning, warning);
  ++liveTextures;
  return tracked(new MTexture(textureName, descriptionOf(raster), raster.hasAlpha, std::move(raster.pixels)));
}

namespace {

// Bytes per texel of the formats that textures made from pixels take; 0
// for any other.
unsigned texelBytes(MRasterFormat format) {
  switch (format) {
    case kR32G32B32A32_FLOAT:
    case kR32G32B32A32_UINT:
    case kR32G32B32A32_SINT:
      return 16;
    case kR8G8B8A8_UNORM:
    case kR8G8B8A8_SNORM:
    case kR8G8B8A8_UINT:
    case kR8G8B8A8_SINT:
    case kB8G8R8A8:
    case kR8G8B8X8:
    case kA8B8G8R8:
    case kR32_FLOAT:
      return 4;
    default:
      return 0;
  }
}

constexpr unsigned kMaxTextureSide = 16384;

}  // namespace

// Accepts 2D textures in the formats texelBytes knows. Depth, mip levels, array slices and both
// pitches in the caller's description are replaced, so the texture always has one level with
// unpadded rows.
MTexture* MTextureManager::acquireTexture(const MString& textureName, const MTextureDescription& textureDesc,
                                          const void* pixelData, bool) {
  const unsigned bytes = texelBytes(textureDesc.fFormat);
  if (bytes == 0 || textureDesc.fWidth == 0 || textureDesc.fHeight == 0 || textureDesc.fWidth > kMaxTextureSide ||
      textureDesc.fHeight > kMaxTextureSide || textureDesc.fTextureType != kImage2D)
    return nullptr;
  MTextureDescription desc = textureDesc;
  desc.fDepth = 1;
  desc.fMipmaps = 1;
  desc.fArraySlices = 1;
  desc.fBytesPerRow = desc.fWidth * bytes;
  desc.fBytesPerSlice = desc.fBytesPerRow * desc.fHeight;
  std::vector<unsigned char> pixels(desc.fBytesPerSlice, 0);
  // The source is read as one packed block: a 100 x 50 RGBA byte texture needs 400 bytes a row and
  // 20000 in all. A null pointer leaves the texture filled with zeros.
  if (pixelData) std::memcpy(pixels.data(), pixelData, pixels.size());
  ++liveTextures;
  const bool alpha = desc.fFormat != kR32_FLOAT && desc.fFormat != kR8G8B8X8;
  return tracked(new MTexture(textureName, desc, alpha, std::move(pixels)));
}

// Overwrites the whole texture or one region in place. Textures without pixels, and formats for
// which texelBytes gives 0, such as the half-float ones, are refused.
MStatus MTexture::update(const void* pixelData, bool, unsigned int rowPitch, MTextureUpdateRegion* region) {
  const unsigned bytes = texelBytes(desc_.fFormat);
  if (!pixelData || bytes == 0 || pixels_.empty()) return MS::kInvalidParameter;
  unsigned x0 = 0, x1 = desc_.fWidth - 1, y0 = 0, y1 = desc_.fHeight - 1;
  if (region) {
    x0 = region->fXRangeMin;
    x1 = region->fXRangeMax;
    y0 = region->fYRangeMin;
    y1 = region->fYRangeMax;
    // Region bounds are inclusive, so a maximum equal to the width or height is already outside.
    if (x0 > x1 || y0 > y1 || x1 >= desc_.fWidth || y1 >= desc_.fHeight) return MS::kInvalidParameter;
  }
  const std::size_t rowBytes = std::size_t(x1 - x0 + 1) * bytes;
  const std::size_t pitch = rowPitch ? rowPitch : rowBytes;
  const auto* source = static_cast<const unsigned char*>(pixelData);
  // The source starts at the region's own corner, while the destination steps by the texture's
  // padded row. For x from 2 to 5 at four bytes a texel, each row copies 16 bytes to offset 8; a
  // rowPitch of 0 means source rows follow each other directly.
  for (unsigned y = y0; y <= y1; ++y)
    std::memcpy(&pixels_[std::size_t(y) * desc_.fBytesPerRow + std::size_t(x0) * bytes],
                source + std::size_t(y - y0) * pitch, rowBytes);
  return MS::kSuccess;
}

void MTextureManager::releaseTexture(MTexture* texture) const {
  if (texture) texture->release();
}

}  // namespace MHWRender

namespace mayahost {
namespace testing {

// Affects rasters laid out afterwards; existing textures keep their pitch. Zero is stored as 1,
// meaning no padding, since the alignment is used as a divisor.
void setTextureRowAlignment(unsigned int bytes) { detail::textureRowAlignment.store(bytes == 0 ? 1 : bytes); }
int liveTextureRawDataCount() { return detail::liveRawData.load(); }

}  // namespace testing
}  // namespace mayahost
