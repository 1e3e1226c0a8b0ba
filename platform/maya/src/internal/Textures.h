#pragma once
// Viewport 2.0 texture rasters: image files decoded through OpenImageIO and
// shading nodes rendered texel by texel. Internal to the host library.

#include <atomic>
#include <string>
#include <vector>

#include <maya/MViewport2Renderer.h>

#include "internal/Host.h"

namespace mayahost {
namespace detail {

// Bytes that texture rows are padded to a multiple of (4 unless a test
// says otherwise), and the raw-data copies not yet freed.
extern std::atomic<unsigned> textureRowAlignment;
extern std::atomic<int> liveRawData;
void resetTextures();
// Releases every texture still held once the plug-ins are gone (the end of
// a session), as the renderer's device teardown reclaims them.
void releaseAbandonedTextures();

// An image file's pixels, tightly packed, top row first.
struct ImageFile {
  enum Sample { kByte, kHalf, kFloat };
  int width = 0;
  int height = 0;
  int channels = 0;
  Sample sample = kFloat;
  std::vector<unsigned char> data;
};
// Decodes the file: samples as stored (8-bit stays 8-bit, half and 16-bit
// integers become half floats, the rest 32-bit floats), or all as 32-bit
// floats. At most four channels are kept. False when the file cannot be
// read or is implausibly large.
bool readImageFile(const std::string& path, bool asFloat, ImageFile& out);

// A texture's top level as the texture manager keeps it.
struct Raster {
  unsigned width = 0;
  unsigned height = 0;
  unsigned bytesPerRow = 0;
  MHWRender::MRasterFormat format = MHWRender::kR8G8B8A8_UNORM;
  bool hasAlpha = false;
  std::vector<unsigned char> pixels;
};
// Bytes per row of a raster: width x pixel size, padded to the alignment.
unsigned paddedRowBytes(unsigned width, unsigned pixelBytes);

// Renders the colour of the plug's node over UV space (row 0 at v = 0) into
// four 8-bit channels. Checker, ramp, grid, noise and file textures are
// evaluated per texel centre, their colour inputs followed into connected
// textures of those kinds and their UVs through a connected place2dTexture;
// any other node gives the plug's own colour everywhere and a warning in
// *warning. False for a size outside 1 to 8192 or a plug of no node.
bool bakePlug(Host& h, const PlugRef& plug, int width, int height, Raster& out, std::string* warning);

}  // namespace detail
}  // namespace mayahost
