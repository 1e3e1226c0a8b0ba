#pragma once
// The render-settings node, "TolvanePelorinGlobals": a store of attributes
// that the render-settings window edits, readRenderSettings copies and the
// render contexts watch. It computes nothing.

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MarloxGlobals : public MPxNode {
 public:
  static constexpr unsigned int kTypeIdValue = 0x126C43;
  static const MTypeId id;
  static const MString kTypeName;  // "TolvanePelorinGlobals"
  // The MEL that creates the node of the open scene when it is missing.
  static const char* const kCreateNodeCommand;
  // The default of both render-stamp texts.
  static const char* const kRenderStampTemplate;

  MarloxGlobals();
  ~MarloxGlobals() override;

  // Nothing to compute: success for every plug.
  MStatus compute(const MPlug& plug, MDataBlock& data) override;

  static void* creator();
  // Creates and adds every attribute (the AOV choices first), and brings the
  // render-device option variables up to date.
  static MStatus initialize();

  // The attributes, filled by initialize.
  static MObject completionCriteriaType;
  static MObject completionCriteriaHours;
  static MObject completionCriteriaMinutes;
  static MObject completionCriteriaSeconds;
  static MObject completionCriteriaIterations;
  static MObject textureCompression;
  static MObject renderMode;
  static MObject giClampIrradiance;
  static MObject giClampIrradianceValue;
  static MObject samples;
  static MObject cellSize;
  static MObject maxRayDepth;
  static MObject samplesViewport;
  static MObject cellSizeViewport;
  static MObject maxRayDepthViewport;
  static MObject filter;
  static MObject filterSize;
  static MObject imageBasedLighting;
  static MObject sky;
  static MObject commandPort;
  static MObject motionBlur;
  static MObject applyGammaToMayaViews;
  static MObject displayGamma;
  static MObject textureGamma;
  static MObject toneMappingType;
  static MObject toneMappingWhiteBalanceEnabled;
  static MObject toneMappingWhiteBalanceValue;
  static MObject toneMappingLinearScale;
  static MObject toneMappingPhotolinearSensitivity;
  static MObject toneMappingPhotolinearExposure;
  static MObject toneMappingPhotolinearFstop;
  static MObject toneMappingReinhard02Prescale;
  static MObject toneMappingReinhard02Postscale;
  static MObject toneMappingReinhard02Burn;
  static MObject cameraType;
  static MObject qualityPresets;
  static MObject qualityPresetsViewport;
  static MObject useGround;
  static MObject groundHeight;
  static MObject groundRadius;
  static MObject shadows;
  static MObject reflections;
  static MObject strength;
  static MObject roughness;
  static MObject useRenderStamp;
  static MObject renderStampText;
  static MObject renderStampTextDefault;
};

// The renderer's camera mode for a "cameraType" value: the panorama and cube
// map types 1 to 4 give 3 to 6; the default type gives 2 for an orthographic
// camera and 1 otherwise.
int getCameraModeForType(int cameraType, bool orthographic);
