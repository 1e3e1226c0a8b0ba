// The render context's passes: the completion criteria and progress of an
// accumulation, the frame buffers of the enabled outputs, the pass itself,
// the reads of an output into pixel memory (region, row order, opacity as
// alpha, post-processed copies) and the shadow-catcher composite.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <TolvanePelorin/qel.h>

#include "context/Composite.h"
#include "context/MarloxContext.h"
#include "context/RenderClock.h"
#include "shell/PluginFolders.h"
#include "shell/RenderSettings.h"
#include "wrapper/MarloxError.h"

namespace {

// Every frame buffer: four 32-bit float components a pixel.
constexpr qel_framebuffer_format kFrameBufferFormat{4, QEL_COMPONENT_TYPE_FLOAT32};
// Four components of four bytes each make 16 bytes a pixel. The size checks and the row copies
// both rely on this, so it must change together with kFrameBufferFormat.
constexpr std::size_t kPixelBytes = 16;

// The outputs read by id.
constexpr int kColorAov = 0;
// These ids double as slot numbers: they index aovFrameBuffers_ directly, and setResolution hands
// the same numbers to the renderer as output ids. kAovSlots must therefore stay above 11, the
// largest of them.
constexpr int kOpacityAov = 1;
constexpr int kShadowCatcherAov = 10;
constexpr int kBackgroundAov = 11;

// The one-pass criterion.
constexpr std::int32_t kOnePassSeconds = 1;
// A swatch's time limit: none to speak of.
constexpr std::int32_t kSwatchSeconds = std::numeric_limits<std::int32_t>::max();

// A failure leaves here as an exception, which render() relies on to mark the clear as still owed.
void clearFrameBuffer(const mxo::FrameBuffer& frameBuffer) {
  checkStatusThrow(qelFrameBufferClear(frameBuffer.getHandle()), "Unable to clear frame buffer");
}

// A frame buffer whose size is not the destination's, reported.
void reportSizeMismatch(std::size_t bytes, int width, int height) {
  // snprintf cuts a long message short instead of writing past the array.
  char text[160];
  std::snprintf(text, sizeof text, "The frame buffer holds %zu bytes, not the %d x %d pixels of its destination",
                bytes, width, height);
  checkStatus(QEL_ERROR_INVALID_PARAMETER, text);
}

// Reads a frame buffer's pixels into width x height pixels of memory. The
// buffer must hold exactly that many: any other size, or a failing query,
// is reported and nothing is written (false).
bool readFrameBufferPixels(void* frameBuffer, float* destination, int width, int height) {
  // The first query passes no memory and asks only for the byte count; the second fetches the
  // pixels once the count is known to fit. A 640 x 480 destination expects 640 * 480 * 16 =
  // 4,915,200 bytes.
  std::size_t size = 0;
  if (!checkStatus(qelFrameBufferGetInfo(frameBuffer, QEL_FRAMEBUFFER_DATA, 0, nullptr, &size),
                   "Unable to read frame buffer"))
    return false;
  // Both factors are widened before the multiplication, so a large frame does not overflow int.
  const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kPixelBytes;
  if (size != expected) {
    reportSizeMismatch(size, width, height);
    return false;
  }
  return checkStatus(qelFrameBufferGetInfo(frameBuffer, QEL_FRAMEBUFFER_DATA, size, destination, nullptr),
                     "Unable to read frame buffer");
}

// The temporary frame buffer of a composite, deleted on every way out.
class TemporaryFrameBuffer {
 public:
  TemporaryFrameBuffer() = default;
  ~TemporaryFrameBuffer() {
    // A null handle means the creation never delivered a buffer, so there is nothing to delete.
    if (!handle) return;
    const qel_int status = qelObjectDelete(handle);
    // Destructors are noexcept by default: an exception leaving this one would end the program,
    // hence the catch-all around the report.
    try {
      checkStatus(status, "Unable to delete frame buffer");
    } catch (...) {
      // A destructor may run while an exception leaves; the report is enough.
    }
  }
  // Two copies would hold the same handle and delete it twice.
  TemporaryFrameBuffer(const TemporaryFrameBuffer&) = delete;
  TemporaryFrameBuffer& operator=(const TemporaryFrameBuffer&) = delete;

  // Left open to the owner because qelContextCreateFrameBuffer fills it in through its address.
  qel_framebuffer handle = nullptr;
};

// A count as a percentage of a limit, rounded up; a limit of 0 gives 0.
// Kept within the 32-bit range.
std::int32_t percentOf(double value, double limit) {
  // Tested before the division: a limit of 0 would otherwise give infinity or NaN.
  if (limit == 0) return 0;
  // Rounding up makes 1 of 3 passes 34 percent, and 999 of 1000 already 100, so a value of 100
  // does not prove that the work has ended.
  const double percent = std::ceil(value / limit * 100.0);
  // The comparison is negated so that NaN, which fails every ordering test, ends up here too.
  // Converting NaN or an out-of-range double to an integer is undefined, so both ends are handled
  // before the cast.
  if (!(percent > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (percent >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(percent);
}

// Hours, minutes and seconds as seconds, kept within the 32-bit range.
std::int32_t limitSeconds(const RenderSettings& settings) {
  // The sum is made in 64 bits and narrowed only after clamping. 1 h 30 min 15 s gives 3600 + 1800
  // + 15 = 5415; 600,000 hours would be 2,160,000,000 seconds and is held at 2,147,483,647.
  const std::int64_t seconds = std::int64_t(settings.completionCriteriaHours) * 3600 +
                               std::int64_t(settings.completionCriteriaMinutes) * 60 +
                               settings.completionCriteriaSeconds;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- Completion and progress ------------------------------------------------------------------

void MarloxContext::readCompletionCriteria(bool onePass) {
  // Reads the settings afresh on each call. An unlimited setting stays unlimited on this path,
  // since the last argument is false.
  RenderSettings settings;
  readRenderSettings(settings);
  setCompletionCriteria(settings, onePass, false);
}

// Type 0 ends after a number of passes, type 1 after a time, and type 2 runs without end. Both
// limits are stored whatever the type is, but shouldContinueRendering and updateProgress look only
// at the one that belongs to the type.
void MarloxContext::setCompletionCriteria(const RenderSettings& settings, bool onePass, bool unlimitedAsIterations) {
  if (onePass) {
    completionType_ = 0;
    iterationLimit_ = 1;
    secondsLimit_ = kOnePassSeconds;
  } else {
    completionType_ = settings.completionCriteriaType;
    iterationLimit_ = settings.completionCriteriaIterations;
    secondsLimit_ = limitSeconds(settings);
  }
  // For callers that need an end: an unlimited render falls back to the iteration count stored
  // just above. With type 2 and 50 iterations it stops after 50 passes. A time limit, type 1, is
  // left alone.
  if (unlimitedAsIterations && completionType_ > 1) completionType_ = 0;
}

// Takes the pass count from the node's swatchIterations attribute. A node that cannot be attached,
// or one without the attribute, gets a single pass.
void MarloxContext::setSwatchCompletion(const MObject& shadingNode) {
  std::int32_t passes = 1;
  MStatus status;
  MFnDependencyNode node(shadingNode, &status);
  if (status) {
    MPlug plug = node.findPlug("swatchIterations", true, &status);
    if (status && !plug.isNull()) passes = plug.asInt();
  }
  iterationLimit_ = passes;
  // Type 0 does not consult the time limit; it is set so that no earlier render's limit stays
  // behind.
  secondsLimit_ = kSwatchSeconds;
  completionType_ = 0;
}

// Restarts the time and the pass count together, as both criteria measure from the same start. The
// pixels are left as they are; render() does the same reset when it clears the buffers.
void MarloxContext::resetRenderClock() {
  startClock_ = RenderClock::now();
  passCount_ = 0;
}

// Meant to be asked between passes. The count is compared strictly, so a limit of 1 allows one
// pass and a limit of 0 none. The time is looked at only here, so a pass begun just before the
// limit still runs to its end. An unknown type stops the render.
bool MarloxContext::shouldContinueRendering() const {
  switch (completionType_) {
    case 0: return passCount_ < iterationLimit_;
    case 1: return static_cast<double>(secondsLimit_) > RenderClock::secondsSince(startClock_);
    case 2: return true;
    default: return false;
  }
}

// Stores the raw percentage, which may exceed 100: 61 seconds of a 60-second limit give 102. An
// unlimited render has no end to measure against and stays at 0; an unknown type keeps the last
// value.
void MarloxContext::updateProgress() {
  switch (completionType_) {
    case 0: progressPercent_ = percentOf(passCount_, iterationLimit_); break;
    case 1: progressPercent_ = percentOf(RenderClock::secondsSince(startClock_), secondsLimit_); break;
    case 2: progressPercent_ = 0; break;
    default: break;
  }
}

// Caps the stored value for display, so the 102 of an overrun time limit reads as 100.
std::int32_t MarloxContext::progress() const { return std::min<std::int32_t>(progressPercent_, 100); }

bool MarloxContext::isUnlimited() const { return completionType_ == 2; }

// True only until render() has counted its first pass, and again after the count is reset.
bool MarloxContext::isFirstPassWithEmptyShaderCache() const { return passCount_ == 0 && !hasCachedShaders(); }

// ---- Set-up ------------------------------------------------------------------------------------------

void MarloxContext::setResolution(std::uint32_t width, std::uint32_t height, bool ignoreOverscan,
                                  std::uint32_t glTexture) {
  // The size is stored before the context is looked at, so it is kept even when no buffers can be
  // made yet.
  width_ = width;
  height_ = height;
  ignoreOverscan_ = ignoreOverscan;
  const mxo::Context context = getContext();
  if (!context.isValid()) return;
  // Every slot is emptied first, so an output that is now disabled keeps no buffer of the old
  // size. outputFrameBuffer and readFrameBuffer take an invalid slot as a sign that the output is
  // off.
  for (mxo::FrameBuffer& frameBuffer : aovFrameBuffers_) frameBuffer = mxo::FrameBuffer();
  mxo::FrameBuffer sharedTexture;
  for (std::size_t i = 0; i < kAovSlots; ++i) {
    resolvedFrameBuffers_[i] = mxo::FrameBuffer();
    if (!aovEnabled_[i]) continue;
    aovFrameBuffers_[i] = mxo::FrameBuffer(context, width, height, kFrameBufferFormat);
    clearFrameBuffer(aovFrameBuffers_[i]);
    // Binds the buffer to the output with the same number as its slot. From here on the renderer
    // accumulates into it.
    checkStatus(qelContextSetAOV(context.getHandle(), static_cast<qel_uint>(i), aovFrameBuffers_[i].getHandle()));
    // With GL interop there is one texture to show, so its frame buffer is made at the first
    // enabled slot and assigned to the later ones too. Resolving one output then replaces what
    // another left there. Without interop each enabled slot gets its own resolved buffer.
    if (glInterop_) {
      if (!sharedTexture.isValid()) sharedTexture = mxo::FrameBuffer(context, glTexture);
      resolvedFrameBuffers_[i] = sharedTexture;
    } else {
      resolvedFrameBuffers_[i] = mxo::FrameBuffer(context, width, height, kFrameBufferFormat);
    }
    clearFrameBuffer(resolvedFrameBuffers_[i]);
  }
}

void MarloxContext::resize(std::uint32_t width, std::uint32_t height, bool ignoreOverscan, std::uint32_t glTexture) {
  setResolution(width, height, ignoreOverscan, glTexture);
}

// Only stores the region; render() applies it while useRegion_ is set. The reads take a region of
// their own as an argument.
void MarloxContext::setRegion(const Region& region) { region_ = region; }

void MarloxContext::setUseRegion(bool useRegion) { useRegion_ = useRegion; }

void MarloxContext::setCamera(const MDagPath& camera, bool useSettingsType) {
  camera_.setNode(camera.node());
  // Type 0 is used unless the caller asks for the type in the render settings.
  std::int16_t type = 0;
  if (useSettingsType) {
    RenderSettings settings;
    readRenderSettings(settings);
    type = settings.cameraType;
  }
  camera_.setCameraType(type);
}

// ---- The pass ------------------------------------------------------------------------------------------

void MarloxContext::render(bool lock) {
  StateLock stateLock(lock ? this : nullptr, "MarloxContext:518");
  const mxo::Context context = getContext();
  if (!context.isValid()) return;
  // The flag is taken and reset in one step before the clearing starts. A request that arrives
  // during the clear sets it again and is served by the next pass instead of being lost.
  if (clearBuffers_.exchange(false)) {
    try {
      for (std::size_t i = 0; i < kAovSlots; ++i) {
        if (!aovEnabled_[i]) continue;
        clearFrameBuffer(aovFrameBuffers_[i]);
        clearFrameBuffer(resolvedFrameBuffers_[i]);
      }
    } catch (...) {
      clearBuffers_.store(true);  // still owed
      throw;
    }
    // Reached only when every buffer was cleared, so the time and the count start together with
    // the empty accumulation.
    startClock_ = RenderClock::now();
    passCount_ = 0;
  }
  // Regions count rows from the bottom, so top and bottom are mirrored: with a height of 100, top
  // 79 and bottom 20 become rows 20 and 79. The values are unsigned, so the region must lie inside
  // the frame or the subtraction wraps.
  if (useRegion_) {
    // The renderer counts rows from the top.
    checkStatusThrow(qelContextRenderTile(context.getHandle(), region_.left, region_.right,
                                          height_ - region_.top - 1, height_ - region_.bottom - 1),
                     "Unable to render tile");
  } else {
    // A failure throws before the pass is counted, so passCount_ holds completed passes only.
    checkStatusThrow(qelContextRender(context.getHandle()), "Unable to render");
  }
  // The renderer's statistics are not queried after the first pass: nothing
  // here would use them.
  ++passCount_;
}

// ---- Reads ---------------------------------------------------------------------------------------------

void* MarloxContext::outputFrameBuffer(int aov) {
  // Ids outside the slots give null, as does an output that is off.
  if (aov < 0 || static_cast<std::size_t>(aov) >= kAovSlots) return nullptr;
  const mxo::FrameBuffer& accumulated = aovFrameBuffers_[static_cast<std::size_t>(aov)];
  // An output without buffers has nothing to resolve.
  if (!accumulated.isValid()) return nullptr;
  // One valid effect is enough to choose the resolved copy. With none, the accumulation buffer is
  // handed out and the resolve is saved.
  const bool postProcessed = std::any_of(postEffects_.begin(), postEffects_.end(),
                                         [](const mxo::PostEffect& effect) { return effect.isValid(); });
  if (!postProcessed) return accumulated.getHandle();
  const mxo::FrameBuffer& resolved = resolvedFrameBuffers_[static_cast<std::size_t>(aov)];
  // Resolved anew on each call, so the copy holds the passes rendered so far. The handle belongs
  // to the slot and is not for the caller to delete.
  accumulated.resolve(resolved);
  return resolved.getHandle();
}

// An id out of range gives an empty frame buffer, to be tested with isValid().
mxo::FrameBuffer MarloxContext::aovFrameBuffer(int aov) const {
  if (aov < 0 || static_cast<std::size_t>(aov) >= kAovSlots) return mxo::FrameBuffer();
  return aovFrameBuffers_[static_cast<std::size_t>(aov)];
}

mxo::FrameBuffer MarloxContext::resolvedFrameBuffer(int aov) const {
  if (aov < 0 || static_cast<std::size_t>(aov) >= kAovSlots) return mxo::FrameBuffer();
  return resolvedFrameBuffers_[static_cast<std::size_t>(aov)];
}

bool MarloxContext::checkRegion(const Region& region, int width, int height) {
  // The edges are inclusive: left may equal right, and in a frame 100 wide the largest right is
  // 99. The sizes are tested as positive first, because a negative one cast to unsigned would let
  // nearly any region pass.
  if (width > 0 && height > 0 && region.left <= region.right && region.bottom <= region.top &&
      region.right < static_cast<std::uint32_t>(width) && region.top < static_cast<std::uint32_t>(height))
    return true;
  char text[160];
  std::snprintf(text, sizeof text, "The region (left %u, right %u, top %u, bottom %u) does not lie inside the %d x %d frame",
                region.left, region.right, region.top, region.bottom, width, height);
  checkStatus(QEL_ERROR_INVALID_PARAMETER, text);
  return false;
}

void MarloxContext::readFrameBuffer(float* pixels, int aov, int width, int height, const Region& region, bool flip,
                                    bool mergeOpacity, bool allowShadowCatcher) {
  // The composite replaces the plain colour read only when the shadow, background and opacity
  // outputs all have buffers and a shadow-catcher shader exists. Otherwise the colour is read like
  // any other output.
  if (aov == kColorAov && allowShadowCatcher && aovFrameBuffers_[kShadowCatcherAov].isValid() &&
      aovFrameBuffers_[kBackgroundAov].isValid() && aovFrameBuffers_[kOpacityAov].isValid() &&
      scope_.getShadowCatcherShader().isValid()) {
    compositeShadowCatcher(pixels, width, height, region, flip);
    return;
  }
  if (!checkRegion(region, width, height)) return;
  if (!pixels) {
    checkStatus(QEL_ERROR_INVALID_PARAMETER, "No pixels to read the frame buffer into");
    return;
  }
  const std::size_t framePixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A frame buffer can only be read here whole and in its own row order. A full, unflipped read
  // goes straight into the caller's memory; anything else needs a detour through a scratch frame,
  // since the destination may be smaller than the frame.
  const bool cut = flip || region.width() < static_cast<std::uint32_t>(width) ||
                   region.height() < static_cast<std::uint32_t>(height);

  void* frameBuffer = outputFrameBuffer(aov);
  float* target = pixels;
  if (cut) {
    // The scratch buffers are members and are overwritten by the next read, so their contents
    // count only within one call.
    regionPixels_.resize(framePixels);
    target = regionPixels_.pixels();
  }
  // In the cut case a failure here leaves the caller's pixels untouched, as they are written only
  // by the copy further down.
  if (!readFrameBufferPixels(frameBuffer, target, width, height)) return;

  bool opacityRead = false;
  if (mergeOpacity) {
    if (void* opacity = outputFrameBuffer(kOpacityAov)) {
      opacityPixels_.resize(framePixels);
      if (cut) {
        opacityRegionPixels_.resize(framePixels);
        opacityRead = readFrameBufferPixels(opacity, opacityRegionPixels_.pixels(), width, height);
        // The opacity goes through the same region and row order as the colour, so that pixel k
        // means the same place in both.
        if (opacityRead) copyRegion(opacityPixels_.pixels(), opacityRegionPixels_.pixels(), width, height, region, flip);
      } else {
        opacityRead = readFrameBufferPixels(opacity, opacityPixels_.pixels(), width, height);
      }
    }
  }
  if (cut) copyRegion(pixels, regionPixels_.pixels(), width, height, region, flip);
  // If the opacity could not be read, the alpha stays as the output delivered it. The count is the
  // region's, which is also the number of pixels written to the destination.
  if (opacityRead)
    copyOpacityToAlpha(pixels, static_cast<std::size_t>(region.width()) * region.height(), opacityPixels_.pixels());
}

std::vector<float> MarloxContext::readColorPixels() {
  // The result has width_ * height_ * 4 floats whatever happens; after a failed read they are all
  // zero, so callers can index it without a further test.
  std::vector<float> pixels(static_cast<std::size_t>(width_) * height_ * 4, 0.0f);
  void* frameBuffer = outputFrameBuffer(kColorAov);
  if (!readFrameBufferPixels(frameBuffer, pixels.data(), static_cast<int>(width_), static_cast<int>(height_)))
    std::fill(pixels.begin(), pixels.end(), 0.0f);
  return pixels;
}

void MarloxContext::copyRegion(float* destination, const float* source, int width, int height, const Region& region,
                               bool flip) {
  // The checks are repeated here because the copy below has no bounds of its own. A region that
  // does not fit copies nothing and reports nothing.
  if (!destination || !source || width <= 0 || height <= 0 || region.left > region.right ||
      region.bottom > region.top || region.right >= static_cast<std::uint32_t>(width) ||
      region.top >= static_cast<std::uint32_t>(height))
    return;
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  const std::size_t rowPixels = region.width();
  const std::size_t rows = region.height();
  for (std::size_t r = 0; r < rows; ++r) {
    // The source holds the top row first. With a height of 100, top 79 and bottom 20, the
    // unflipped copy takes rows 20, 21, up to 79; the flipped one starts at 79 and goes down to
    // 20, so the region's bottom row comes first in the destination.
    const std::size_t sourceRow = flip ? h - region.bottom - 1 - r : h - region.top - 1 + r;
    // Rows are packed in the destination: its stride is the region's width, while the source keeps
    // the full frame's stride.
    std::memcpy(destination + r * rowPixels * 4, source + (sourceRow * w + region.left) * 4, rowPixels * kPixelBytes);
  }
}

void MarloxContext::copyOpacityToAlpha(float* pixels, std::size_t count, const float* opacity) {
  if (!pixels || !opacity) return;
  // The first component of an opacity pixel becomes the fourth of the colour pixel: for k = 2,
  // opacity[8] goes to pixels[11].
  for (std::size_t k = 0; k < count; ++k) pixels[4 * k + 3] = opacity[4 * k];
}

// Builds a small graph of composite nodes, computes it into a temporary frame buffer and reads
// that back. The inputs are the accumulation buffers themselves, not the resolved copies.
void MarloxContext::compositeShadowCatcher(float* pixels, int width, int height, const Region& region, bool flip) {
  if (!checkRegion(region, width, height)) return;
  if (!pixels) {
    checkStatus(QEL_ERROR_INVALID_PARAMETER, "No pixels to read the frame buffer into");
    return;
  }
  const bool cut = flip || region.width() < static_cast<std::uint32_t>(width) ||
                   region.height() < static_cast<std::uint32_t>(height);
  // The outputs composited must be of the destination's size.
  std::size_t size = 0;
  // Checked before the graph is built, so a wrong size ends the read without creating anything.
  if (!checkStatus(qelFrameBufferGetInfo(aovFrameBuffers_[kColorAov].getHandle(), QEL_FRAMEBUFFER_DATA, 0, nullptr,
                                         &size),
                   "Unable to read frame buffer"))
    return;
  if (size != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kPixelBytes) {
    reportSizeMismatch(size, width, height);
    return;
  }

  void* context = contextHandle();
  using mxo::Composite;
  // The colour over the background where the camera sees no surface.
  Composite background(context, QEL_COMPOSITE_FRAMEBUFFER);
  background.setInputFrameBuffer("framebuffer.input", aovFrameBuffers_[kBackgroundAov].getHandle());
  Composite color(context, QEL_COMPOSITE_FRAMEBUFFER);
  color.setInputFrameBuffer("framebuffer.input", aovFrameBuffers_[kColorAov].getHandle());
  Composite opacity(context, QEL_COMPOSITE_FRAMEBUFFER);
  opacity.setInputFrameBuffer("framebuffer.input", aovFrameBuffers_[kOpacityAov].getHandle());
  Composite normalBackground(context, QEL_COMPOSITE_NORMALIZE);
  normalBackground.setInputComposite("normalize.color", background.getHandle());
  Composite normalColor(context, QEL_COMPOSITE_NORMALIZE);
  normalColor.setInputComposite("normalize.color", color.getHandle());
  Composite normalOpacity(context, QEL_COMPOSITE_NORMALIZE);
  normalOpacity.setInputComposite("normalize.color", opacity.getHandle());
  // The opacity is the weight between the two: 0 leaves the background, 1 the colour, and 0.25 a
  // quarter of the colour over three quarters of the background.
  Composite under(context, QEL_COMPOSITE_LERP_VALUE);
  under.setInputComposite("lerp.color0", normalBackground.getHandle());
  under.setInputComposite("lerp.color1", normalColor.getHandle());
  under.setInputComposite("lerp.weight", normalOpacity.getHandle());

  // The shadows, kept within [0, 1], times the material's weight.
  Composite shadow(context, QEL_COMPOSITE_FRAMEBUFFER);
  shadow.setInputFrameBuffer("framebuffer.input", aovFrameBuffers_[kShadowCatcherAov].getHandle());
  Composite one(context, QEL_COMPOSITE_CONSTANT);
  one.setInputFloat4("constant.input", 1.0f, 0.0f, 0.0f, 0.0f);
  // The shader is held in a local because material refers to its data; a temporary could be gone
  // before the values are used.
  const mxo::Shader catcher = scope_.getShadowCatcherShader();
  const mxo::ShaderData& material = *catcher.data();
  Composite shade(context, QEL_COMPOSITE_CONSTANT);
  shade.setInputFloat4("constant.input", material.shadowColor[0], material.shadowColor[1], material.shadowColor[2],
                       material.shadowColor[3]);
  Composite weight(context, QEL_COMPOSITE_CONSTANT);
  weight.setInputFloat4("constant.input", material.shadowWeight, material.shadowWeight, material.shadowWeight,
                        material.shadowWeight);
  Composite normalShadow(context, QEL_COMPOSITE_NORMALIZE);
  normalShadow.setInputComposite("normalize.color", shadow.getHandle());
  normalShadow.setInputComposite("normalize.shadowcatcher", one.getHandle());
  // Gives the strength of the shadow at a pixel: a shadow of 0.5 with a weight of 0.8 gives 0.4.
  Composite amount(context, QEL_COMPOSITE_ARITHMETIC);
  amount.setInputComposite("arithmetic.color0", normalShadow.getHandle());
  amount.setInputComposite("arithmetic.color1", weight.getHandle());
  amount.setInputOp("arithmetic.op", QEL_MATERIAL_NODE_OP_MUL);

  // Blends from the picture towards the shadow colour by that amount, so 0.4 gives 40 percent
  // shadow colour and 60 percent picture. The picture includes the background only if the material
  // says that the background is the environment.
  Composite result(context, QEL_COMPOSITE_LERP_VALUE);
  result.setInputComposite("lerp.color0",
                           material.backgroundIsEnvironment ? under.getHandle() : normalColor.getHandle());
  result.setInputComposite("lerp.color1", shade.getHandle());
  result.setInputComposite("lerp.weight", amount.getHandle());

  // Without its frame buffer, or when the composite cannot be computed,
  // the read stops: nothing of it is handed out.
  TemporaryFrameBuffer composited;
  // The composite is made at full frame size even for a small region; the region is cut out after
  // the read.
  const qel_framebuffer_desc desc{static_cast<qel_uint>(width), static_cast<qel_uint>(height)};
  if (!checkStatus(qelContextCreateFrameBuffer(context, kFrameBufferFormat, &desc, &composited.handle),
                   "Unable to create frame buffer") ||
      !composited.handle)
    return;
  // The compute runs before the caller's memory is touched, so a failure leaves the destination as
  // it was.
  if (!checkStatus(qelCompositeCompute(result.getHandle(), composited.handle), "Unable to compute composite")) return;

  float* target = pixels;
  if (cut) {
    regionPixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    target = regionPixels_.pixels();
  }
  // The same detour as in readFrameBuffer: a region or a flip is read into the scratch frame
  // first, then copied into place.
  if (!readFrameBufferPixels(composited.handle, target, width, height)) return;
  if (cut) copyRegion(pixels, regionPixels_.pixels(), width, height, region, flip);
}
