/*
 * Carries the render settings from the scene's globals node to a renderer context.
 * readRenderSettings fills a struct on the main thread, creating the node when the scene has none,
 * and applyRenderSettings writes that struct to the context, with viewport values when the context
 * is a preview. It ends in applyToneMapping, which sets the gammas and rebuilds the post effects
 * held in the context's slots. That step can also be called alone, and isToneMappingAttribute
 * recognises the attributes it depends on.
 */
#include "shell/RenderSettings.h"

#include <cmath>
#include <limits>
#include <string>

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <TolvanePelorin/qel.h>

#include "context/MarloxContext.h"
#include "shell/MarloxGlobals.h"
#include "shell/MarloxThread.h"
#include "shell/MayaUtils.h"
#include "wrapper/Context.h"
#include "wrapper/MarloxError.h"
#include "wrapper/PostEffect.h"

namespace {

// Post-effect types of the renderer.
constexpr unsigned kToneMapEffectType = 0;
constexpr unsigned kWhiteBalanceEffectType = 1;
constexpr unsigned kBaseEffectType = 3;
constexpr unsigned kGammaEffectType = 4;

// Reads a plug of that name into the field when the node has it.
template <typename T>
void readPlug(const MFnDependencyNode& node, const char* name, T& field) {
  MStatus status;
  MPlug plug = node.findPlug(name, true, &status);
  if (!status || plug.isNull()) return;
  T value{};
  // Read through a temporary, so that a failed read, like a missing attribute, leaves the field
  // with what it held.
  if (plug.getValue(value)) field = value;
}

void readPlug(const MFnDependencyNode& node, const char* name, std::int16_t& field) {
  short value = field;
  // The explicit template argument selects the template above; a plain call would choose this
  // overload again where std::int16_t is short, and never return.
  readPlug<short>(node, name, value);
  field = value;
}

// Each attribute has the name of its field, and the field's type decides how the plug is read.
// Attributes the node lacks leave s unchanged, so s must come in with usable values.
void readFields(const MFnDependencyNode& node, RenderSettings& s) {
  readPlug(node, "completionCriteriaType", s.completionCriteriaType);
  readPlug(node, "completionCriteriaHours", s.completionCriteriaHours);
  readPlug(node, "completionCriteriaMinutes", s.completionCriteriaMinutes);
  readPlug(node, "completionCriteriaSeconds", s.completionCriteriaSeconds);
  readPlug(node, "completionCriteriaIterations", s.completionCriteriaIterations);
  readPlug(node, "textureCompression", s.textureCompression);
  readPlug(node, "cellSize", s.cellSize);
  readPlug(node, "cellSizeViewport", s.cellSizeViewport);
  readPlug(node, "iterations", s.iterations);
  readPlug(node, "renderMode", s.renderMode);
  readPlug(node, "giClampIrradiance", s.giClampIrradiance);
  readPlug(node, "giClampIrradianceValue", s.giClampIrradianceValue);
  readPlug(node, "samples", s.samples);
  readPlug(node, "samplesViewport", s.samplesViewport);
  readPlug(node, "filter", s.filter);
  readPlug(node, "filterSize", s.filterSize);
  readPlug(node, "maxRayDepth", s.maxRayDepth);
  readPlug(node, "maxRayDepthViewport", s.maxRayDepthViewport);
  readPlug(node, "commandPort", s.commandPort);
  readPlug(node, "applyGammaToMayaViews", s.applyGammaToMayaViews);
  readPlug(node, "displayGamma", s.displayGamma);
  readPlug(node, "textureGamma", s.textureGamma);
  readPlug(node, "useGround", s.useGround);
  readPlug(node, "groundHeight", s.groundHeight);
  readPlug(node, "groundRadius", s.groundRadius);
  readPlug(node, "shadows", s.shadows);
  readPlug(node, "reflections", s.reflections);
  readPlug(node, "strength", s.strength);
  readPlug(node, "roughness", s.roughness);
  readPlug(node, "useRenderStamp", s.useRenderStamp);
  readPlug(node, "renderStampText", s.renderStampText);
  readPlug(node, "toneMappingType", s.toneMappingType);
  readPlug(node, "toneMappingWhiteBalanceEnabled", s.toneMappingWhiteBalanceEnabled);
  readPlug(node, "toneMappingWhiteBalanceValue", s.toneMappingWhiteBalanceValue);
  readPlug(node, "toneMappingLinearScale", s.toneMappingLinearScale);
  readPlug(node, "toneMappingPhotolinearSensitivity", s.toneMappingPhotolinearSensitivity);
  readPlug(node, "toneMappingPhotolinearExposure", s.toneMappingPhotolinearExposure);
  readPlug(node, "toneMappingPhotolinearFstop", s.toneMappingPhotolinearFstop);
  readPlug(node, "toneMappingReinhard02Prescale", s.toneMappingReinhard02Prescale);
  readPlug(node, "toneMappingReinhard02Postscale", s.toneMappingReinhard02Postscale);
  readPlug(node, "toneMappingReinhard02Burn", s.toneMappingReinhard02Burn);
  readPlug(node, "motionBlur", s.motionBlur);
  readPlug(node, "cameraType", s.cameraType);
}

void setUint(const mxo::Context& context, const char* name, qel_uint value) {
  checkStatus(qelContextSetParameter1u(context.getHandle(), name, value));
}

void setFloat(const mxo::Context& context, const char* name, float value) {
  checkStatus(qelContextSetParameter1f(context.getHandle(), name, value));
}

// The integer part of a non-negative count; negative values give 0.
qel_uint wholeCount(float value) {
  // Written as a negated test so that NaN, which fails every ordering comparison, gives 0 as well.
  if (!(value > 0.0f)) return 0;
  // As a float this constant is 4294967296, one above the largest 32-bit value. The next smaller
  // float, 4294967040, still fits, so the cast below cannot overflow; 4.9 becomes 4.
  if (value >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<qel_uint>(std::trunc(value));
}

// Creates an effect of the type into the slot and attaches it; false when
// the renderer did not make it (reported).
bool attachNewEffect(MarloxContext& renderContext, const mxo::Context& context, MarloxContext::PostEffectSlot slot,
                     unsigned type) {
  // A reference into the context's slot: the effect must stay there for the next applyToneMapping
  // to find and detach it.
  mxo::PostEffect& effect = renderContext.postEffect(slot);
  effect = mxo::PostEffect(context, type);
  if (!effect.isValid()) return false;
  context.attachPostEffect(effect);
  return true;
}

}  // namespace

RenderSettings::RenderSettings() = default;
RenderSettings::~RenderSettings() = default;

void readRenderSettings(RenderSettings& settings) {
  // The lambda writes to the caller's struct by reference, so this relies on the call waiting
  // until it has finished.
  Galvor::MarloxThread::runOnMainThread<void>([&settings] {
    MObject node = getNodeByName(MarloxGlobals::kTypeName);
    if (node.isNull()) {
      MGlobal::executeCommand(MarloxGlobals::kCreateNodeCommand);
      node = getNodeByName(MarloxGlobals::kTypeName);
    }
    MStatus status;
    MFnDependencyNode globals(node, &status);
    if (node.isNull() || !status) {
      MGlobal::displayError("No TolvanePelorinGlobals node found");
      return;
    }
    readFields(globals, settings);
    settings.aovs.readFromGlobals(globals);
  });
}

// Each filter has a radius parameter of its own, so the name must come from the same filter value
// that is set as imagefilter.type: 3 gives the gaussian radius. Values outside 2 to 6 use the box
// radius.
const char* imageFilterRadiusParameter(int filter) {
  switch (filter) {
    case 2: return "imagefilter.triangle.radius";
    case 3: return "imagefilter.gaussian.radius";
    case 4: return "imagefilter.mitchell.radius";
    case 5: return "imagefilter.lanczos.radius";
    case 6: return "imagefilter.blackmanharris.radius";
    default: return "imagefilter.box.radius";
  }
}

void applyRenderSettings(const RenderSettings& s, MarloxContext& renderContext) {
  const mxo::Context context = renderContext.getContext();
  const bool preview = renderContext.isPreview();
  setUint(context, "texturecompression", s.textureCompression ? 1u : 0u);
  setUint(context, "rendermode", static_cast<qel_uint>(s.renderMode));
  // The clamp is written even when it is off, because leaving it out would keep the value of an
  // earlier call; the largest float then stands for no limit.
  setFloat(context, "radianceclamp",
           s.giClampIrradiance ? s.giClampIrradianceValue : std::numeric_limits<float>::max());
  setUint(context, "maxRecursion", static_cast<qel_uint>(preview ? s.maxRayDepthViewport : s.maxRayDepth));
  setUint(context, "imagefilter.type", static_cast<qel_uint>(s.filter));
  setUint(context, "aacellsize", wholeCount(preview ? s.cellSizeViewport : s.cellSize));
  setUint(context, "aasamples", static_cast<qel_uint>(preview ? s.samplesViewport : s.samples));
  setFloat(context, "pdfthreshold", 0.0005f);
  setFloat(context, imageFilterRadiusParameter(s.filter), s.filterSize);
  applyToneMapping(s, renderContext);
}

void applyToneMapping(const RenderSettings& s, MarloxContext& renderContext) {
  const mxo::Context context = renderContext.getContext();
  setFloat(context, "texturegamma", s.textureGamma);
  // A gamma of 1.0 is neutral; the gamma effect itself is attached further down under the same
  // condition.
  setFloat(context, "displaygamma", s.applyGammaToMayaViews ? s.displayGamma : 1.0f);

  // Emptying the slots first keeps repeated calls from stacking effects. The detach needs the old
  // handle, so it comes before the slot is overwritten.
  for (std::size_t slot = 0; slot < MarloxContext::kPostEffectSlots; ++slot) {
    mxo::PostEffect& effect = renderContext.postEffect(static_cast<MarloxContext::PostEffectSlot>(slot));
    if (!effect.isValid()) continue;
    checkStatus(qelContextDetachPostEffect(context.getHandle(), effect.getHandle()));
    effect = mxo::PostEffect();
  }

  attachNewEffect(renderContext, context, MarloxContext::kBaseEffect, kBaseEffectType);

  // Outside 1 to 5 no tone-map effect is attached, and the tonemapping parameters keep their last
  // values.
  if (s.toneMappingType >= 1 && s.toneMappingType <= 5) {
    attachNewEffect(renderContext, context, MarloxContext::kToneMapEffect, kToneMapEffectType);
    // These parameters belong to the context, not to the effect, so they are set even when the
    // effect was not made.
    setUint(context, "tonemapping.type", static_cast<qel_uint>(s.toneMappingType));
    switch (s.toneMappingType) {
      case 1:
        setFloat(context, "tonemapping.linear.scale", s.toneMappingLinearScale);
        break;
      case 2:
        setFloat(context, "tonemapping.photolinear.sensitivity", s.toneMappingPhotolinearSensitivity);
        setFloat(context, "tonemapping.photolinear.fstop", s.toneMappingPhotolinearFstop);
        setFloat(context, "tonemapping.photolinear.exposure", s.toneMappingPhotolinearExposure);
        break;
      case 5:
        setFloat(context, "tonemapping.reinhard02.prescale", s.toneMappingReinhard02Prescale);
        setFloat(context, "tonemapping.reinhard02.postscale", s.toneMappingReinhard02Postscale);
        setFloat(context, "tonemapping.reinhard02.burn", s.toneMappingReinhard02Burn);
        break;
      default:
        break;
    }
  }

  if (s.applyGammaToMayaViews) attachNewEffect(renderContext, context, MarloxContext::kGammaEffect, kGammaEffectType);

  // The order of the operands matters: the effect is created only when enabled, and its parameters
  // are set only when it is valid.
  if (s.toneMappingWhiteBalanceEnabled &&
      attachNewEffect(renderContext, context, MarloxContext::kWhiteBalanceEffect, kWhiteBalanceEffectType)) {
    // Unlike those of tone mapping, these values are set on the effect itself, which is a new one
    // after each rebuild, so they have to be written on each call.
    qel_post_effect effect = renderContext.postEffect(MarloxContext::kWhiteBalanceEffect).getHandle();
    checkStatus(qelPostEffectSetParameter1u(effect, "colorspace", 1u));
    checkStatus(qelPostEffectSetParameter1f(effect, "colortemp", s.toneMappingWhiteBalanceValue));
  }
}

bool isToneMappingAttribute(const MString& plugName) {
  // These are the settings that applyToneMapping reads; one added there belongs here too, or its
  // changes will not be recognised.
  static const char* const kNames[] = {
      "toneMappingType",
      "applyGammaToMayaViews",
      "displayGamma",
      "textureGamma",
      "toneMappingWhiteBalanceEnabled",
      "toneMappingWhiteBalanceValue",
      "toneMappingLinearScale",
      "toneMappingPhotolinearSensitivity",
      "toneMappingPhotolinearExposure",
      "toneMappingPhotolinearFstop",
      "toneMappingReinhard02Prescale",
      "toneMappingReinhard02Postscale",
      "toneMappingReinhard02Burn",
  };
  std::string name = plugName.str();
  // Cuts the node name: "globals1.displayGamma" becomes "displayGamma". Only the first dot counts,
  // a name without a dot is compared as it is, and the match is whole and case-sensitive.
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(0, dot + 1);
  for (const char* candidate : kNames)
    if (name == candidate) return true;
  return false;
}
