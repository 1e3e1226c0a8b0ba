#pragma once
// The render settings as a plain record: read from the render-settings node
// on the main thread and applied to a render context as renderer parameters
// and post effects. Fields keep their defaults when the node or the
// attribute is missing.

#include <cstdint>

#include <maya/MString.h>

#include "render/MarloxAOVs.h"

class MarloxContext;

class RenderSettings {
 public:
  RenderSettings();
  ~RenderSettings();

  std::int16_t completionCriteriaType = 0;
  std::int32_t completionCriteriaHours = 0;
  std::int32_t completionCriteriaMinutes = 0;
  std::int32_t completionCriteriaSeconds = 0;
  std::int32_t completionCriteriaIterations = 0;
  bool textureCompression = false;
  float cellSize = 1.0f;
  float cellSizeViewport = 1.0f;
  std::int32_t iterations = 64;  // no attribute of the node carries it
  std::int16_t renderMode = 0;
  bool giClampIrradiance = true;
  float giClampIrradianceValue = 1.0f;
  std::int16_t samples = 2;
  std::int16_t samplesViewport = 2;
  std::int16_t filter = 0;
  float filterSize = 2.0f;
  std::int16_t maxRayDepth = 2;
  std::int16_t maxRayDepthViewport = 2;
  std::int32_t commandPort = 0;
  bool applyGammaToMayaViews = false;
  float displayGamma = 1.0f;
  float textureGamma = 1.0f;
  bool useGround = false;
  float groundHeight = 0.0f;
  float groundRadius = 1.0f;
  bool shadows = false;
  bool reflections = false;
  float strength = 0.5f;
  float roughness = 0.0f;
  bool useRenderStamp = false;
  MString renderStampText;
  std::int16_t toneMappingType = 0;
  bool toneMappingWhiteBalanceEnabled = false;
  float toneMappingWhiteBalanceValue = 3200.0f;  // kelvin
  float toneMappingLinearScale = 1.0f;
  float toneMappingPhotolinearSensitivity = 1.0f;
  float toneMappingPhotolinearExposure = 1.0f;
  float toneMappingPhotolinearFstop = 1.0f;
  float toneMappingReinhard02Prescale = 1.0f;
  float toneMappingReinhard02Postscale = 1.0f;
  float toneMappingReinhard02Burn = 1.0f;
  bool motionBlur = false;
  std::int16_t cameraType = 0;
  MarloxAOVs aovs;
};

// Fills the record from the "TolvanePelorinGlobals" node, creating the node
// when the scene has none. Any thread: the work runs on the main thread and
// the caller waits for it. When no node can be had, the error "No
// TolvanePelorinGlobals node found" is shown and the record is unchanged.
void readRenderSettings(RenderSettings& settings);

// Sets the render context's renderer parameters (the viewport variants for a
// preview context), then applyToneMapping. A failing renderer call is
// reported and the rest still run; a critical one throws MarloxException.
void applyRenderSettings(const RenderSettings& settings, MarloxContext& context);

// Sets the gamma parameters and rebuilds the post-effect chain: the base
// effect, then the tone map, gamma and white balance as the record asks.
// Effects of an earlier application are detached first.
void applyToneMapping(const RenderSettings& settings, MarloxContext& context);

// True for the tone-mapping and gamma attributes, whose changes need only
// the tone mapping redone. Takes a plug name with or without its node
// ("TolvanePelorinGlobals.displayGamma" or "displayGamma").
bool isToneMappingAttribute(const MString& plugName);

// The radius parameter of an image filter ("imagefilter.box.radius" for the
// box filter and for unknown values).
const char* imageFilterRadiusParameter(int filter);
