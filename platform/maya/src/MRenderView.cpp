// The Render View: an image of RGBA floats that renderers start, update by
// region and end; what tests and the host program read of it
// (mayahost/RenderView.h); saving it to an image file.
#include <maya/MRenderView.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include <OpenImageIO/imageio.h>

#include "internal/Host.h"
#include "internal/Ui.h"

namespace fs = std::filesystem;

using mayahost::detail::host;
using mayahost::detail::ui;

namespace {

mayahost::RenderViewState& view() { return ui().renderView; }

// The Render View exists outside batch mode only.
bool available() { return host().mode != MGlobal::kBatch; }

// Makes the image width x height; the old pixels stay when keep is set and
// the size is the same, else the image turns black.
MStatus start(unsigned int width, unsigned int height, bool keep) {
  if (!available() || width == 0 || height == 0) return MS::kFailure;
  // A size the host cannot hold in memory is refused.
  if (width > 65536 || height > 65536) return MS::kFailure;
  auto& v = view();
  const bool sameSize = v.width == width && v.height == height && !v.pixels.empty();
  if (!keep || !sameSize) {
    v.width = width;
    v.height = height;
    v.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
    ++v.clearCount;
  }
  v.rendering = true;
  ++v.startCount;
  return MS::kSuccess;
}

}  // namespace

bool MRenderView::doesRenderEditorExist() { return available(); }

MStatus MRenderView::setCurrentCamera(MDagPath& camera) {
  if (!available()) return MS::kFailure;
  view().camera = camera.fullPathName().str();
  return MS::kSuccess;
}

MStatus MRenderView::getRenderRegion(unsigned int& left, unsigned int& right, unsigned int& bottom,
                                     unsigned int& top) {
  if (!available()) return MS::kFailure;
  auto& s = ui();
  if (s.regionMarked) {
    left = s.region[0];
    right = s.region[1];
    bottom = s.region[2];
    top = s.region[3];
    return MS::kSuccess;
  }
  if (s.renderView.width == 0 || s.renderView.height == 0) return MS::kFailure;
  left = 0;
  right = s.renderView.width - 1;
  bottom = 0;
  top = s.renderView.height - 1;
  return MS::kSuccess;
}

MStatus MRenderView::startRender(unsigned int width, unsigned int height, bool doNotClearBackground,
                                 bool /*immediateFeedback*/) {
  return start(width, height, doNotClearBackground);
}

MStatus MRenderView::startRegionRender(unsigned int imageWidth, unsigned int imageHeight, unsigned int regionLeft,
                                       unsigned int regionRight, unsigned int regionBottom, unsigned int regionTop,
                                       bool doNotClearBackground, bool /*immediateFeedback*/) {
  if (regionLeft > regionRight || regionBottom > regionTop || regionRight >= imageWidth || regionTop >= imageHeight)
    return MS::kInvalidParameter;
  MStatus s = start(imageWidth, imageHeight, doNotClearBackground);
  if (s) ++view().regionStartCount;
  return s;
}

MStatus MRenderView::updatePixels(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top,
                                  RV_PIXEL* pixels, bool isHdr, unsigned int numberOfChannels) {
  auto& v = view();
  if (!available() || !v.rendering || !pixels || numberOfChannels != 4) return MS::kFailure;
  if (left > right || bottom > top || right >= v.width || top >= v.height) return MS::kInvalidParameter;
  const float scale = isHdr ? 1.0f : 1.0f / 255.0f;
  const unsigned int columns = right - left + 1;
  for (unsigned int row = bottom; row <= top; ++row) {
    const RV_PIXEL* from = pixels + static_cast<std::size_t>(row - bottom) * columns;
    float* to = v.pixels.data() + (static_cast<std::size_t>(row) * v.width + left) * 4;
    for (unsigned int x = 0; x < columns; ++x) {
      to[x * 4 + 0] = from[x].r * scale;
      to[x * 4 + 1] = from[x].g * scale;
      to[x * 4 + 2] = from[x].b * scale;
      to[x * 4 + 3] = from[x].a * scale;
    }
  }
  ++v.updateCount;
  return MS::kSuccess;
}

MStatus MRenderView::refresh(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top) {
  auto& v = view();
  if (!available()) return MS::kFailure;
  if (left > right || bottom > top) return MS::kInvalidParameter;
  ++v.refreshCount;
  return MS::kSuccess;
}

MStatus MRenderView::endRender() {
  auto& v = view();
  if (!available() || !v.rendering) return MS::kFailure;
  v.rendering = false;
  ++v.endCount;
  return MS::kSuccess;
}

namespace mayahost {

RenderViewState renderView() { return ui().renderView; }

std::vector<float> renderViewPixel(unsigned int x, unsigned int y) {
  const auto& v = ui().renderView;
  if (x >= v.width || y >= v.height) return std::vector<float>(4, 0.0f);
  const float* p = v.pixels.data() + (static_cast<std::size_t>(y) * v.width + x) * 4;
  return std::vector<float>(p, p + 4);
}

void markRenderViewRegion(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top) {
  auto& s = ui();
  s.regionMarked = true;
  s.region[0] = left;
  s.region[1] = right;
  s.region[2] = bottom;
  s.region[3] = top;
}

void clearRenderViewRegion() { ui().regionMarked = false; }

bool saveRenderViewImage(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const auto& v = ui().renderView;
  if (v.width == 0 || v.height == 0) return fail("The Render View holds no image.");
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
  if (!out) return fail("No image format is known for " + path + ".");
  // Formats that hold floats get them; the others 8 bits.
  const std::string format = out->format_name();
  const bool floats = format == "openexr" || format == "hdr" || format == "tiff";
  OIIO::ImageSpec spec(static_cast<int>(v.width), static_cast<int>(v.height), 4,
                       floats ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::UINT8);
  // Top row first in the file; the view keeps the bottom row first.
  std::vector<float> rows(v.pixels.size());
  const std::size_t rowFloats = static_cast<std::size_t>(v.width) * 4;
  for (unsigned int y = 0; y < v.height; ++y)
    std::copy_n(v.pixels.data() + (v.height - 1 - y) * rowFloats, rowFloats, rows.data() + y * rowFloats);
  // Written under a temporary name and renamed when whole.
  const std::string partial = path + ".part";
  if (!out->open(partial, spec)) return fail(out->geterror());
  const bool written = out->write_image(OIIO::TypeDesc::FLOAT, rows.data());
  const bool closed = out->close();
  std::error_code ec;
  if (!written || !closed) {
    fs::remove(partial, ec);
    return fail(out->geterror());
  }
  fs::rename(partial, path, ec);
  if (ec) {
    fs::remove(partial, ec);
    return fail("Cannot write " + path + ".");
  }
  return true;
}

}  // namespace mayahost
