// Model panels as Viewport 2.0 draws them (mayahost/ModelPanels.h): the
// frame loop that runs a render override, the software composition of the
// panel image, the panels' UI messages (MUiMessage), the requests for
// refreshes and the playback state that MAnimControl answers.
#include <mayahost/ModelPanels.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <OpenImageIO/imageio.h>

#include <maya/MAnimControl.h>
#include <maya/MDagPath.h>
#include <maya/MFrameContext.h>
#include <maya/MSelectionList.h>
#include <maya/MShaderInstance.h>
#include <maya/MUiMessage.h>
#include <maya/MViewport2Renderer.h>

#include "internal/Ui.h"

using namespace mayahost::detail;

namespace MHWRender {

// The host's access to the frame context it hands the operations.
struct FrameAccess {
  // drawPanel builds the context once per frame, before the first operation. Each user operation
  // of that frame therefore sees the size the frame began with, even if one of them resizes the
  // panel.
  static MDrawContext make(const std::string& panel, int width, int height) {
    MDrawContext context;
    context.destination_ = MString(panel);
    context.width_ = width;
    context.height_ = height;
    return context;
  }
};

MStatus MFrameContext::getRenderTargetSize(int& width, int& height) const {
  width = width_;
  height = height_;
  return MS::kSuccess;
}

}  // namespace MHWRender

namespace mayahost {
namespace detail {

namespace {

// The result points into the panel list itself, so it must be looked up again after any call that
// can run callbacks or override code, since these may remove the panel. Null means no panel has
// exactly this name.
PanelRec* panelNamed(const std::string& name) {
  for (auto& p : ui().panels)
    if (p.name == name) return &p;
  return nullptr;
}

// Runs the panel's UI callbacks of one kind, over a snapshot of their ids
// (a callback may remove itself, others, or the panel).
void fireUi(UiMessageKind kind, const std::string& panel, const std::string& oldName, const std::string& newName,
            MObject camera = MObject()) {
  Host& h = host();
  std::vector<MCallbackId> ids;
  // Kind, message and panel name must all match. A callback added while this round runs is not in
  // the snapshot and first fires on the next event.
  for (const auto& [id, rec] : h.callbacks)
    if (rec.kind == CallbackKind::Ui && rec.message == kind && rec.panel == panel) ids.push_back(id);
  for (MCallbackId id : ids) {
    // An id from the snapshot may have been removed by a callback that ran before it, so each one
    // is looked up again and skipped if gone.
    auto it = h.callbacks.find(id);
    if (it == h.callbacks.end()) continue;
    // The function is copied out of its record, because a callback that removes itself destroys
    // the record while the function is still running.
    auto call = it->second.ui;
    // Callbacks can nest, for instance when one changes the panel's renderer and so fires others.
    // Saving the id here and putting it back below leaves the outer callback's id current again.
    const MCallbackId saved = h.currentCallback;
    h.currentCallback = id;
    try {
      call(oldName, newName, camera);
    } catch (const std::exception& e) {
      // An exception ends only the callback that threw it: it is logged, the saved id is restored,
      // and the remaining ids still run.
      h.append(LogKind::Error, std::string("Exception in a panel callback: ") + e.what());
    } catch (...) {
      h.append(LogKind::Error, "Exception in a panel callback");
    }
    h.currentCallback = saved;
  }
}

// Guards the map of refresh counts. The functions that add, take and clear counts each hold it for
// their whole access, so they may run on different threads.
std::mutex refreshMutex;
std::map<std::string, int>& scheduledRefreshes() {
  // The map is allocated once and never deleted, so it can still be used while static objects are
  // being destroyed at exit.
  static auto* counts = new std::map<std::string, int>();
  return *counts;
}

// ---- software composition ------------------------------------------------------------------

struct Target {
  int width = 0;
  int height = 0;
  // Four floats (RGBA) per pixel, row after row from the top. With a width of 4, pixel (1, 2)
  // starts at float (2 * 4 + 1) * 4 = 36.
  std::vector<float> pixels;
  void set(int x, int y, const float* c) {
    // Pixels outside the target are dropped, so the drawing functions need no clipping of their
    // own.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::memcpy(&pixels[(std::size_t(y) * width + x) * 4], c, 4 * sizeof(float));
  }
};

void clearTarget(Target& t, const MHWRender::MClearOperation& clear) {
  // Without the colour bit in the mask, what earlier operations drew stays in place.
  if ((clear.mask() & MHWRender::MClearOperation::kClearColor) == 0) return;
  const float* bottom = clear.clearColor();
  const float* top = clear.clearGradient() ? clear.clearColor2() : bottom;
  for (int y = 0; y < t.height; ++y) {
    // Row 0 is the top of the image.
    const float f = t.height > 1 ? float(y) / float(t.height - 1) : 0.0f;
    float c[4];
    // Blends from the top colour to the bottom one. In a target 5 rows high, row 0 is the top
    // colour, row 2 (f = 0.5) is halfway and row 4 is the bottom colour. A target of one row gets
    // the top colour.
    for (int i = 0; i < 4; ++i) c[i] = top[i] + (bottom[i] - top[i]) * f;
    for (int x = 0; x < t.width; ++x) t.set(x, y, c);
  }
}

// One texel of a raster as float RGBA; false for a format the blit cannot read.
bool texel(const unsigned char* row, int x, MHWRender::MRasterFormat format, float* out) {
  switch (format) {
    case MHWRender::kR32G32B32A32_FLOAT:
      std::memcpy(out, row + std::size_t(x) * 16, 16);
      return true;
    case MHWRender::kR32_FLOAT: {
      float v;
      // Copied bytewise, since the row pointer need not be aligned for a float. The single channel
      // is then spread to grey with full alpha.
      std::memcpy(&v, row + std::size_t(x) * 4, 4);
      out[0] = out[1] = out[2] = v;
      out[3] = 1.0f;
      return true;
    }
    case MHWRender::kR8G8B8A8_UNORM:
      for (int i = 0; i < 4; ++i) out[i] = row[std::size_t(x) * 4 + i] / 255.0f;
      return true;
    case MHWRender::kB8G8R8A8:
      // Blue is stored first in this format, so bytes 2, 1, 0 are read to give red, green, blue.
      out[0] = row[std::size_t(x) * 4 + 2] / 255.0f;
      out[1] = row[std::size_t(x) * 4 + 1] / 255.0f;
      out[2] = row[std::size_t(x) * 4 + 0] / 255.0f;
      out[3] = row[std::size_t(x) * 4 + 3] / 255.0f;
      return true;
    default:
      // The output is left untouched here, so the caller must not use it after false.
      return false;
  }
}

// The quad blit as a software copy: every target pixel takes the nearest
// texel of the shader's "colorTexture", top row to top row.
void blitQuad(Target& t, const MHWRender::MShaderInstance* shader) {
  if (!shader || shader->effectFile().empty()) return;
  const MHWRender::MTexture* texture = shader->textureParameter("colorTexture");
  if (!texture) return;
  MHWRender::MTextureDescription desc;
  texture->textureDescription(desc);
  // The texture reports its own row pitch, and rows are stepped by that rather than by width times
  // texel size, so padded rows are read correctly.
  int rowPitch = 0, slicePitch = 0;
  void* raw = texture->rawData(rowPitch, slicePitch);
  if (!raw) return;
  const auto* bytes = static_cast<const unsigned char*>(raw);
  float c[4];
  // An empty texture is caught in the loop condition instead of by an early return, so that the
  // raw data is still freed below.
  for (int y = 0; y < t.height && desc.fWidth > 0 && desc.fHeight > 0; ++y) {
    // Integer division picks the source row. For a texture 2 rows high in a target of 4, rows 0
    // and 1 take texel row 0, and rows 2 and 3 take row 1. As y is below the target height, the
    // result stays below the texture height. The product is formed in size_t so that it cannot
    // overflow an int.
    const unsigned ty = static_cast<unsigned>((std::size_t(y) * desc.fHeight) / std::size_t(t.height));
    const unsigned char* row = bytes + std::size_t(ty) * rowPitch;
    for (int x = 0; x < t.width; ++x) {
      const unsigned tx = static_cast<unsigned>((std::size_t(x) * desc.fWidth) / std::size_t(t.width));
      // The break leaves only the current row, but an unreadable format fails at the first texel
      // of each row, so the target keeps the colour it was cleared to or had before.
      if (!texel(row, static_cast<int>(tx), desc.fFormat, c)) break;
      t.set(x, y, c);
    }
  }
  // The buffer from rawData belongs to the caller, so each path after a successful read has to
  // come through here.
  MHWRender::MTexture::freeRawData(raw);
}

constexpr float kGridColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kManipulatorColor[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float kHudColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};

void drawUiItems(Target& t, MUint64 exclusions) {
  using F = MHWRender::MFrameContext;
  // A set bit excludes the item. Grid lines fall on every 16th column and row counted from the top
  // left: a target 33 pixels wide has them at x = 0, 16 and 32.
  if ((exclusions & F::kExcludeGrid) == 0) {
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x)
        if (x % 16 == 0 || y % 16 == 0) t.set(x, y, kGridColor);
  }
  // Drawn after the grid, so the cross replaces grid pixels where they meet. In a 100 by 60 target
  // it is row 30 and column 50.
  if ((exclusions & F::kExcludeManipulators) == 0) {
    for (int x = 0; x < t.width; ++x) t.set(x, t.height / 2, kManipulatorColor);
    for (int y = 0; y < t.height; ++y) t.set(t.width / 2, y, kManipulatorColor);
  }
}

void drawHud(Target& t) {
  // A block of 4 by 4 pixels in the bottom left corner: rows 56 to 59 when the height is 60. The
  // max and min shrink it to fit a target smaller than that.
  for (int y = std::max(0, t.height - 4); y < t.height; ++y)
    for (int x = 0; x < std::min(4, t.width); ++x) t.set(x, y, kHudColor);
}

void runSceneRender(Target& t, MHWRender::MSceneRender& op) {
  using S = MHWRender::MSceneRender;
  // The clear comes first, since the items drawn next would otherwise be wiped out.
  clearTarget(t, op.clearOperation());
  const int filter = op.renderFilterOverride();
  // No filter override means that everything is drawn, so that value is compared as a whole, apart
  // from the test of the UI bits.
  const bool ui = filter == S::kNoSceneFilterOverride || (filter & S::kRenderUIItems) != 0;
  if (ui) drawUiItems(t, op.objectTypeExclusions());
}

// The pixels are copied, so operations after the present can go on drawing in the target without
// changing the image the panel holds. The image has its own size, which differs from the panel's
// after a resize until the next present.
void present(PanelRec& panel, const Target& t) {
  panel.imageWidth = t.width;
  panel.imageHeight = t.height;
  panel.image = t.pixels;
}

}  // namespace

bool changePanelOverride(const std::string& panel, const std::string& overrideName) {
  PanelRec* p = panelNamed(panel);
  if (!p) return false;
  // A copy, because the field is overwritten before the callbacks are given the old name.
  const std::string old = p->renderOverride;
  // Setting the same name again succeeds without firing anything. Only an unknown panel gives
  // false.
  if (old == overrideName) return true;
  p->renderOverride = overrideName;
  // The new name is already stored, so a callback that queries the panel sees it. The panel
  // pointer is not used after this, as a callback may have removed the panel.
  fireUi(kUiOverrideChanged, panel, old, overrideName);
  return true;
}

bool changePanelRenderer(const std::string& panel, const std::string& renderer) {
  PanelRec* p = panelNamed(panel);
  if (!p) return false;
  const std::string old = p->renderer;
  if (old == renderer) return true;
  // Same order as for the override: store first, then tell the callbacks, then leave the panel
  // pointer alone.
  p->renderer = renderer;
  fireUi(kUiRendererChanged, panel, old, renderer);
  return true;
}

bool changePanelCamera(const std::string& panel, const std::string& camera) {
  PanelRec* p = panelNamed(panel);
  if (!p) return false;
  if (p->camera == camera) return true;
  p->camera = camera;
  MSelectionList list;
  MDagPath path;
  MObject node;
  // The name may be that of a transform or of the camera shape. A path that is not a camera itself
  // is extended to its shape, so that callbacks receive the camera node. If the name finds
  // nothing, the callbacks still run, with a null object.
  if (list.add(MString(camera)) && list.getDagPath(0, path)) {
    if (!path.node().hasFn(MFn::kCamera)) path.extendToShape();
    node = path.node();
  }
  fireUi(kUiCameraChanged, panel, std::string(), std::string(), node);
  return true;
}

// The callbacks are found by panel name in the callback table alone, so this works whether or not
// the panel is still in the list.
void firePanelDestroyed(const std::string& panel) { fireUi(kUiViewDestroyed, panel, std::string(), std::string()); }

void noteScheduledRefresh(const std::string& panel) {
  std::lock_guard<std::mutex> lock(refreshMutex);
  // The first request for a name creates its count at zero before adding one. The name is not
  // checked against the existing panels.
  ++scheduledRefreshes()[panel];
}

void resetScheduledRefreshes() {
  std::lock_guard<std::mutex> lock(refreshMutex);
  scheduledRefreshes().clear();
}

}  // namespace detail

bool setPanelSize(const std::string& panel, int width, int height) {
  PanelRec* p = detail::panelNamed(panel);
  // A size below 1 is refused and the old one kept. The stored image changes only when a later
  // frame is presented.
  if (!p || width < 1 || height < 1) return false;
  p->width = width;
  p->height = height;
  return true;
}

bool panelSize(const std::string& panel, int& width, int& height) {
  const PanelRec* p = detail::panelNamed(panel);
  if (!p) return false;
  width = p->width;
  height = p->height;
  return true;
}

bool setPanelDisplayStyle(const std::string& panel, int style) {
  PanelRec* p = detail::panelNamed(panel);
  if (!p) return false;
  p->displayStyle = style;
  return true;
}

int panelDisplayStyle(const std::string& panel) {
  const PanelRec* p = detail::panelNamed(panel);
  return p ? p->displayStyle : 0;
}

bool setPanelRenderer(const std::string& panel, const std::string& renderer) {
  return detail::changePanelRenderer(panel, renderer);
}

std::string panelRenderer(const std::string& panel) {
  const PanelRec* p = detail::panelNamed(panel);
  return p ? p->renderer : std::string();
}

std::string panelCamera(const std::string& panel) {
  const PanelRec* p = detail::panelNamed(panel);
  return p ? p->camera : std::string();
}

PanelFrame drawPanel(const std::string& panel) {
  PanelFrame frame;
  PanelRec* p = detail::panelNamed(panel);
  if (!p) return frame;
  frame.drawn = true;
  detail::Target target;
  target.width = p->width;
  target.height = p->height;
  // The frame starts as transparent black, which is what remains wherever no operation clears or
  // draws.
  target.pixels.assign(std::size_t(target.width) * target.height * 4, 0.0f);

  MHWRender::MRenderOverride* override = nullptr;
  // An override applies only under the Viewport 2.0 renderer. A name that is not registered leaves
  // the pointer null, and the panel is drawn in the default way.
  if (p->renderer == kViewport2Renderer && !p->renderOverride.empty())
    if (MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer())
      override = const_cast<MHWRender::MRenderOverride*>(renderer->findRenderOverride(MString(p->renderOverride)));

  UiState& s = ui();
  if (!override) {
    detail::clearTarget(target, MHWRender::MClearOperation());
    detail::drawUiItems(target, MHWRender::MFrameContext::kExcludeNone);
    detail::drawHud(target);
    detail::present(*p, target);
  } else {
    frame.usedOverride = true;
    // Set before setup and reset after cleanup, so that the drawing state covers all calls into
    // the override.
    s.drawingPanel = panel;
    s.drawingWidth = static_cast<unsigned>(target.width);
    s.drawingHeight = static_cast<unsigned>(target.height);
    // A failed setup skips the operations, so nothing is presented and the panel keeps its
    // previous image. Cleanup and the post-render callbacks still run.
    if (!override->setup(MString(panel))) {
      frame.setupFailed = true;
    } else if (override->startOperationIterator()) {
      const MHWRender::MDrawContext context = MHWRender::FrameAccess::make(panel, target.width, target.height);
      // Starting the iterator already stands on the first operation, so the loop advances only
      // after running one. A null operation ends the frame early.
      do {
        MHWRender::MRenderOperation* op = override->renderOperation();
        if (!op) break;
        frame.operations.push_back(op->name().str());
        switch (op->operationType()) {
          case MHWRender::MRenderOperation::kUserDefined:
            // A user operation receives only the context, not the software target, so it leaves
            // the composed pixels unchanged.
            static_cast<MHWRender::MUserRenderOperation*>(op)->execute(context);
            break;
          case MHWRender::MRenderOperation::kQuadRender: {
            auto* quad = static_cast<MHWRender::MQuadRender*>(op);
            detail::clearTarget(target, quad->clearOperation());
            detail::blitQuad(target, quad->shader());
            break;
          }
          case MHWRender::MRenderOperation::kSceneRender:
            detail::runSceneRender(target, *static_cast<MHWRender::MSceneRender*>(op));
            break;
          case MHWRender::MRenderOperation::kHUDRender:
            detail::drawHud(target);
            break;
          // The only place where an override's frame reaches the panel. Without a present
          // operation the earlier image stays, and drawPanel returns that one.
          case MHWRender::MRenderOperation::kPresentTarget:
            // The setup or an operation may have removed the panel.
            if ((p = detail::panelNamed(panel))) detail::present(*p, target);
            break;
          case MHWRender::MRenderOperation::kClear:
            break;
        }
      } while (override->nextRenderOperation());
    }
    override->cleanup();
    s.drawingPanel.clear();
    s.drawingWidth = s.drawingHeight = 0;
  }
  // Fired after the image is stored, so callbacks can already read it, and before the result is
  // filled in.
  detail::fireUi(detail::kUiPostRender, panel, std::string(), std::string());
  // Looked up once more because a post-render callback may have removed the panel. The frame then
  // has no pixels, though it still counts as drawn.
  if ((p = detail::panelNamed(panel))) {
    frame.width = p->imageWidth;
    frame.height = p->imageHeight;
    frame.pixels = p->image;
  }
  return frame;
}

int drawAllPanels() {
  int drawn = 0;
  for (const std::string& name : modelPanels())
    if (drawPanel(name).drawn) ++drawn;
  return drawn;
}

std::vector<float> panelImage(const std::string& panel, int* width, int* height) {
  const PanelRec* p = detail::panelNamed(panel);
  // Both size pointers may be null. An unknown panel gives 0 by 0 and no pixels.
  if (width) *width = p ? p->imageWidth : 0;
  if (height) *height = p ? p->imageHeight : 0;
  return p ? p->image : std::vector<float>();
}

bool savePanelImage(const std::string& panel, const std::string& path, std::string* error) {
  int w = 0, h = 0;
  std::vector<float> pixels = panelImage(panel, &w, &h);
  auto failed = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Covers an unknown panel as well as one that has never presented a frame.
  if (pixels.empty()) return failed("the panel " + panel + " has no image");
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
  if (!out) {
    // Reading the pending OpenImageIO error clears it, so it does not surface in a later,
    // unrelated call.
    OIIO::geterror();
    return failed("no image format for " + path);
  }
  // The last four characters decide the depth: "out.exr" gives ".exr" and float channels, while
  // "out.png" is written with 8 bits per channel.
  const std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : std::string();
  const bool floats = ext == ".exr" || ext == ".hdr" || ext == ".tif";
  OIIO::ImageSpec spec(w, h, 4, floats ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::UINT8);
  if (!out->open(path, spec)) return failed("cannot write " + path + ": " + out->geterror());
  // The type given here is that of the buffer in memory. OpenImageIO converts to the file's type
  // from the spec as it writes.
  const bool written = out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
  // Closed even when the write failed, and checked separately, since some formats finish writing
  // only on close.
  const bool closed = out->close();
  if (!written || !closed) return failed("cannot write " + path + ": " + out->geterror());
  return true;
}

int takeScheduledRefreshes(const std::string& panel) {
  std::lock_guard<std::mutex> lock(detail::refreshMutex);
  auto& counts = detail::scheduledRefreshes();
  auto it = counts.find(panel);
  if (it == counts.end()) return 0;
  const int n = it->second;
  // Reading and erasing happen under one lock, so no request is lost or counted twice. After three
  // requests the first call returns 3 and the next returns 0.
  counts.erase(it);
  return n;
}

void setPlaying(bool playing) { ui().playing = playing; }
void setScrubbing(bool scrubbing) { ui().scrubbing = scrubbing; }

void stepPlayback() {
  MTime next = MAnimControl::currentTime() + MTime(1.0, MTime::uiUnit());
  // Playback loops: with a range of 1 to 24, the step from 24 gives 25 and wraps to 1. A time
  // before the range also goes to its start.
  if (MAnimControl::maxTime() < next || next < MAnimControl::minTime()) next = MAnimControl::minTime();
  // The time is set before the panels are drawn, so that they show the new frame.
  MAnimControl::setCurrentTime(next);
  drawAllPanels();
}

}  // namespace mayahost

// ---- MAnimControl's playback state ---------------------------------------------------------------

bool MAnimControl::isPlaying() { return ui().playing; }
bool MAnimControl::isScrubbing() { return ui().scrubbing; }

MStatus MAnimControl::playForward() {
  // Only the flag changes here; stepPlayback is what moves the time, and it does not consult the
  // flag.
  ui().playing = true;
  return MS::kSuccess;
}

MStatus MAnimControl::stop() {
  ui().playing = false;
  return MS::kSuccess;
}

// ---- MUiMessage -------------------------------------------------------------------------------

namespace {

MCallbackId addUiCallback(UiMessageKind kind, const MString& panel, void* function,
                          std::function<void(const std::string&, const std::string&, MObject&)> call,
                          MStatus* status) {
  // A null function or an unknown panel is refused with id 0, so the wrappers passed in never run
  // with a null function.
  if (!function || !mayahost::detail::panelNamed(panel.str())) {
    if (status) *status = MS::kInvalidParameter;
    return 0;
  }
  CallbackRec rec;
  rec.kind = CallbackKind::Ui;
  rec.message = kind;
  rec.function = function;
  // The callback is tied to the panel's name, which fireUi compares, and not to a pointer into the
  // panel list.
  rec.panel = panel.str();
  rec.ui = std::move(call);
  if (status) *status = MS::kSuccess;
  return host().addCallback(std::move(rec));
}

}  // namespace

MCallbackId MUiMessage::add3dViewDestroyMsgCallback(const MString& panelName, MMessage::MStringFunction func,
                                                    void* clientData, MStatus* status) {
  // The name is copied into the closure, as the reference may be gone by the time the event fires.
  // The client data is kept as a bare pointer, so it must stay valid for as long as the callback
  // is registered.
  const MString panel = panelName;
  return addUiCallback(
      kUiViewDestroyed, panelName, reinterpret_cast<void*>(func),
      [func, clientData, panel](const std::string&, const std::string&, MObject&) { func(panel, clientData); },
      status);
}

MCallbackId MUiMessage::add3dViewPostRenderMsgCallback(const MString& panelName, MMessage::MStringFunction func,
                                                       void* clientData, MStatus* status) {
  const MString panel = panelName;
  return addUiCallback(
      kUiPostRender, panelName, reinterpret_cast<void*>(func),
      [func, clientData, panel](const std::string&, const std::string&, MObject&) { func(panel, clientData); },
      status);
}

MCallbackId MUiMessage::add3dViewRendererChangedCallback(const MString& panelName, MStringStringStringFunction func,
                                                         void* clientData, MStatus* status) {
  const MString panel = panelName;
  return addUiCallback(
      kUiRendererChanged, panelName, reinterpret_cast<void*>(func),
      [func, clientData, panel](const std::string& oldName, const std::string& newName, MObject&) {
        // The old name comes before the new one, in the order in which changePanelRenderer passes
        // them.
        func(panel, MString(oldName), MString(newName), clientData);
      },
      status);
}

MCallbackId MUiMessage::add3dViewRenderOverrideChangedCallback(const MString& panelName,
                                                               MStringStringStringFunction func, void* clientData,
                                                               MStatus* status) {
  const MString panel = panelName;
  return addUiCallback(
      kUiOverrideChanged, panelName, reinterpret_cast<void*>(func),
      [func, clientData, panel](const std::string& oldName, const std::string& newName, MObject&) {
        func(panel, MString(oldName), MString(newName), clientData);
      },
      status);
}

MCallbackId MUiMessage::addCameraChangedCallback(const MString& panelName, MCameraChangedFunction func,
                                                 void* clientData, MStatus* status) {
  const MString panel = panelName;
  return addUiCallback(
      kUiCameraChanged, panelName, reinterpret_cast<void*>(func),
      [func, clientData, panel](const std::string&, const std::string&, MObject& camera) {
        // The camera object is null when the panel's new camera name could not be resolved, so the
        // receiver has to allow for that.
        func(panel, camera, clientData);
      },
      status);
}
