// The Render View: an image of RGBA floats that renderers start, update by
// region and end; what tests and the host program read of it
// (mayahost/RenderView.h); saving it to an image file. Pixel updates made
// off the main thread wait in a queue for the main thread's idle drain.
#include <maya/MRenderView.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "internal/Host.h"
#include "internal/RenderViewQueue.h"
#include "internal/Ui.h"

namespace fs = std::filesystem;

using mayahost::detail::host;
using mayahost::detail::ui;

namespace {

// The state lives in ui(); this returns a reference, so changes made through it are what
// renderView() and the image writer see.
mayahost::RenderViewState& view() { return ui().renderView; }

using Clock = std::chrono::steady_clock;
using mayahost::RenderViewUpdate;

// Beyond this many records the oldest is dropped, so a long session cannot grow the list without
// limit.
constexpr std::size_t kMaxRecords = 100000;

// The host's main thread (none recorded: every thread counts as main).
std::atomic<std::thread::id> mainThread{};

bool onMainThread() {
  // Loaded once, so that both comparisons see the same value even if resetRenderView stores a new
  // one meanwhile.
  const std::thread::id main = mainThread.load();
  return main == std::thread::id() || main == std::this_thread::get_id();
}

// An update made off the main thread, with a copy of its pixels.
struct Deferred {
  RenderViewUpdate record;
  // Copied because the caller may reuse or free its buffer once the update call has returned.
  // Stays empty for a refresh.
  std::vector<RV_PIXEL> pixels;
  bool isHdr = false;
  unsigned int channels = 4;
};

// Guards only the queue. It is held just to push, swap, clear or count, so render threads do not
// wait while pixels are being applied.
std::mutex deferredMutex;
std::deque<Deferred> deferred;
// The records: main thread only.
std::deque<RenderViewUpdate> records;

void remember(RenderViewUpdate record) {
  records.push_back(std::move(record));
  if (records.size() > kMaxRecords) records.pop_front();
}

MStatus applyPixels(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top,
                    const RV_PIXEL* pixels, bool isHdr, unsigned int numberOfChannels);
MStatus applyRefresh(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top);

// The Render View exists outside batch mode only.
bool available() { return host().mode != MGlobal::kBatch; }

// Makes the image width x height; the old pixels stay when keep is set and
// the size is the same, else the image turns black.
MStatus start(unsigned int width, unsigned int height, bool keep) {
  if (!available() || width == 0 || height == 0) return MS::kFailure;
  // A size the host cannot hold in memory is refused.
  if (width > 65536 || height > 65536) return MS::kFailure;
  auto& v = view();
  // An empty buffer counts as a different size, so keep cannot skip the first allocation.
  const bool sameSize = v.width == width && v.height == height && !v.pixels.empty();
  if (!keep || !sameSize) {
    v.width = width;
    v.height = height;
    // Four floats per pixel, all zero, alpha included. Widening comes first because 65536 x 65536
    // alone would wrap to 0 in 32 bits.
    v.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
    ++v.clearCount;
  }
  // Pixel updates need both flags, a refresh only open.
  v.open = true;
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
  // A marked region wins, even before there is an image. Otherwise the whole image is returned
  // with inclusive bounds: 640 x 480 gives 0, 639, 0, 479.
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
  // Checked before start, so a bad region does not clear the image. The bounds are inclusive, so
  // with a width of 640 regionRight may be 639 at most.
  if (regionLeft > regionRight || regionBottom > regionTop || regionRight >= imageWidth || regionTop >= imageHeight)
    return MS::kInvalidParameter;
  MStatus s = start(imageWidth, imageHeight, doNotClearBackground);
  // The region itself is not stored; each later update brings its own bounds.
  if (s) ++view().regionStartCount;
  return s;
}

namespace {

MStatus applyPixels(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top,
                    const RV_PIXEL* pixels, bool isHdr, unsigned int numberOfChannels) {
  auto& v = view();
  // Pixels are accepted only between a start and endRender, and only with four channels.
  if (!available() || !v.open || !v.rendering || !pixels || numberOfChannels != 4) return MS::kFailure;
  if (left > right || bottom > top || right >= v.width || top >= v.height) return MS::kInvalidParameter;
  // Values that are not HDR are scaled from 0..255 to 0..1, so 51 becomes 0.2. HDR values are
  // stored as they are and may exceed 1.
  const float scale = isHdr ? 1.0f : 1.0f / 255.0f;
  const unsigned int columns = right - left + 1;
  for (unsigned int row = bottom; row <= top; ++row) {
    // The source holds the region alone, tightly packed, while the target steps by the full image
    // width. In an image 100 wide, with left 10 and bottom 2, the first pixel lands at float (2 *
    // 100 + 10) * 4 = 840.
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

MStatus applyRefresh(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top) {
  auto& v = view();
  // Does not ask for a running render, so a refresh still succeeds after endRender until the view
  // is closed.
  if (!available() || !v.open) return MS::kFailure;
  if (left > right || bottom > top) return MS::kInvalidParameter;
  ++v.refreshCount;
  return MS::kSuccess;
}

// Records an update made now and, off the main thread, queues it.
MStatus update(RenderViewUpdate::Kind kind, unsigned int left, unsigned int right, unsigned int bottom,
               unsigned int top, const RV_PIXEL* pixels, bool isHdr, unsigned int channels) {
  RenderViewUpdate record;
  record.kind = kind;
  record.left = left;
  record.right = right;
  record.bottom = bottom;
  record.top = top;
  // Taken on the calling thread before any queueing; shown is set once the update has been
  // applied, so the difference is the delay.
  record.made = Clock::now();
  // This branch must not touch the view or the records, which belong to the main thread; it only
  // fills an item and queues it.
  if (!onMainThread()) {
    Deferred item;
    // Must be set before the record is copied into the item, or the queued copy would lack the
    // flag.
    record.offMainThread = true;
    item.record = record;
    item.isHdr = isHdr;
    item.channels = channels;
    if (kind == RenderViewUpdate::Kind::Pixels) {
      // The region's pixels as the caller holds them now; a bad region is
      // refused when it is shown.
      if (!pixels || left > right || bottom > top || channels != 4) return MS::kFailure;
      // Relies on the check above: with left greater than right the unsigned difference would wrap
      // to a huge count. Bounds 0 to 63 both ways give 64 * 64 = 4096 pixels.
      const std::size_t count = static_cast<std::size_t>(right - left + 1) * (top - bottom + 1);
      item.pixels.assign(pixels, pixels + count);
    }
    // Locked only after the pixels are copied, to keep the wait short. Success here means queued;
    // the real outcome appears later in the record's applied field.
    std::lock_guard<std::mutex> lock(deferredMutex);
    deferred.push_back(std::move(item));
    return MS::kSuccess;
  }
  const MStatus status = kind == RenderViewUpdate::Kind::Pixels
                             ? applyPixels(left, right, bottom, top, pixels, isHdr, channels)
                             : applyRefresh(left, right, bottom, top);
  record.shown = Clock::now();
  // Refused updates are recorded too, with applied false.
  record.applied = static_cast<bool>(status);
  remember(record);
  return status;
}

}  // namespace

MStatus MRenderView::updatePixels(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top,
                                  RV_PIXEL* pixels, bool isHdr, unsigned int numberOfChannels) {
  return update(RenderViewUpdate::Kind::Pixels, left, right, bottom, top, pixels, isHdr, numberOfChannels);
}

MStatus MRenderView::refresh(unsigned int left, unsigned int right, unsigned int bottom, unsigned int top) {
  return update(RenderViewUpdate::Kind::Refresh, left, right, bottom, top, nullptr, false, 4);
}

MStatus MRenderView::endRender() {
  auto& v = view();
  if (!available() || !v.rendering) return MS::kFailure;
  // Leaves open set, so the picture stays. Pixel updates still queued at this point are refused
  // when delivered, while queued refreshes are accepted.
  v.rendering = false;
  ++v.endCount;
  return MS::kSuccess;
}

namespace mayahost {

namespace detail {

// Has to run on the main thread, because it writes the image and the records.
void deliverRenderViewUpdates() {
  std::deque<Deferred> items;
  {
    // Takes the whole queue in one swap and applies it without the lock, so render threads can go
    // on queueing. Items keep their order, and whatever arrives meanwhile waits for the next call.
    std::lock_guard<std::mutex> lock(deferredMutex);
    items.swap(deferred);
  }
  for (Deferred& item : items) {
    RenderViewUpdate& record = item.record;
    const MStatus status =
        record.kind == RenderViewUpdate::Kind::Pixels
            ? applyPixels(record.left, record.right, record.bottom, record.top, item.pixels.data(), item.isHdr,
                          item.channels)
            : applyRefresh(record.left, record.right, record.bottom, record.top);
    record.shown = Clock::now();
    record.applied = static_cast<bool>(status);
    // Counts only the updates that were accepted.
    if (status) ++view().deferredCount;
    remember(record);
  }
}

void resetRenderView() {
  {
    std::lock_guard<std::mutex> lock(deferredMutex);
    deferred.clear();
  }
  records.clear();
  // The calling thread becomes the main thread. Until this has run once, updates from every thread
  // are applied directly.
  mainThread.store(std::this_thread::get_id());
}

}  // namespace detail

std::vector<RenderViewUpdate> renderViewUpdates() { return std::vector<RenderViewUpdate>(records.begin(), records.end()); }

void clearRenderViewUpdates() { records.clear(); }

std::size_t pendingRenderViewUpdates() {
  std::lock_guard<std::mutex> lock(deferredMutex);
  return deferred.size();
}

// Size and pixels stay, so the image can still be read and saved, and a later start of the same
// size can keep it.
void closeRenderView() {
  auto& v = view();
  v.open = false;
  v.rendering = false;
  ++v.closeCount;
}

RenderViewState renderView() { return ui().renderView; }

std::vector<float> renderViewPixel(unsigned int x, unsigned int y) {
  const auto& v = ui().renderView;
  // A position outside the image reads like a cleared pixel: four zeros. Row 0 is the bottom row.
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

// The stored bounds remain but are ignored; getRenderRegion returns the whole image again.
void clearRenderViewRegion() { ui().regionMarked = false; }

bool saveRenderViewImage(const std::string& path, std::string* error) {
  // Lets each failure set the optional message and return false in one statement.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const auto& v = ui().renderView;
  if (v.width == 0 || v.height == 0) return fail("The Render View holds no image.");
  // The format is chosen from the extension of the final path, so this cannot use the temporary
  // name, which ends in .part.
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
  // Flips the rows: with a height of 3, file row 0 comes from view row 2.
  for (unsigned int y = 0; y < v.height; ++y)
    std::copy_n(v.pixels.data() + (v.height - 1 - y) * rowFloats, rowFloats, rows.data() + y * rowFloats);
  // Written under a temporary name and renamed when whole.
  const std::string partial = path + ".part";
  if (!out->open(partial, spec)) return fail(out->geterror());
  // The data is passed as floats in either case; the library converts it when the file holds 8
  // bits.
  const bool written = out->write_image(OIIO::TypeDesc::FLOAT, rows.data());
  // Closed even after a failed write, so that the file is released before it is removed or
  // renamed. Closing can itself fail, which is why its result counts too.
  const bool closed = out->close();
  std::error_code ec;
  if (!written || !closed) {
    // The error code overload does not throw for a file system error, and a failed removal is
    // ignored, so the caller hears about the write error.
    fs::remove(partial, ec);
    return fail(out->geterror());
  }
  // Up to here a file already at path is untouched, so a failed save does not damage an earlier
  // image.
  fs::rename(partial, path, ec);
  if (ec) {
    fs::remove(partial, ec);
    return fail("Cannot write " + path + ".");
  }
  return true;
}

}  // namespace mayahost
