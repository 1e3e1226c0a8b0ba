/*
 * Builds the attributes of the plug-in's render settings node and turns its camera choice into a
 * camera mode. The helpers at the top each create one kind of attribute, give it limits or fields
 * and a flag set, and return its object. initialize keeps those objects in static members shared
 * by all nodes of the type, then adds them to the type in one loop, which also fixes their order
 * on the node. The node computes nothing and only holds values.
 */
#include "shell/MarloxGlobals.h"

#include <initializer_list>
#include <utility>

#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>

#include "render/MarloxAOVs.h"
#include "shell/AttributeFlags.h"
#include "shell/MayaStatus.h"
#include "shell/RenderDevices.h"

namespace {

constexpr const char* kSource = "MarloxGlobals";

// Input can be keyed and connected, FixedInput neither. The enumerations below all take
// FixedInput, so their choice can't be animated or driven by another node.
enum class Flags { Input, FixedInput, HostDefaults };

// HostDefaults matches neither test, so such an attribute keeps its flags from create and stays
// readable, which the other two sets switch off.
void applyFlags(MFnAttribute& attribute, Flags flags) {
  if (flags == Flags::Input) makeInputAttribute(attribute);
  if (flags == Flags::FixedInput) makeNonConnectableInputAttribute(attribute);
}

// A limit counts only when its flag is set, so 0 can be a real limit and needs no special value
// for "none".
struct Limits {
  bool hasMin = false, hasMax = false, hasSoftMax = false;
  double min = 0, max = 0, softMax = 0;
};
// Both ends are hard: minMax(0, 59) keeps out 60 as well as -1.
Limits minMax(double lo, double hi) { return Limits{true, true, false, lo, hi, 0}; }
// Only the lower end is hard. The upper one is where the slider stops: with 0 and 24, a user can
// still type 48 but not -1.
Limits minSoftMax(double lo, double hi) { return Limits{true, false, true, lo, 0, hi}; }
Limits minOnly(double lo) { return Limits{true, false, false, lo, 0, 0}; }
const Limits kNoLimits{};

// The default comes as a double for every type, so a boolean is given as 0 or 1.
MObject numeric(const char* longName, const char* shortName, MFnNumericData::Type type, double defaultValue,
                const Limits& limits, Flags flags) {
  MFnNumericAttribute attribute;
  MStatus status;
  MObject object = attribute.create(longName, shortName, type, defaultValue, &status);
  // After a failed create the function set has no attribute to work on, and each further call
  // would only add a report. The object still goes back to initialize, which tries to add it like
  // the others.
  if (!MARLOX_CHECK_MSTATUS(status, kSource)) return object;
  if (limits.hasMin) MARLOX_CHECK_MSTATUS(attribute.setMin(limits.min), kSource);
  if (limits.hasMax) MARLOX_CHECK_MSTATUS(attribute.setMax(limits.max), kSource);
  if (limits.hasSoftMax) MARLOX_CHECK_MSTATUS(attribute.setSoftMax(limits.softMax), kSource);
  applyFlags(attribute, flags);
  return object;
}

// A node stores the number of a field, not its name or place in the list. Scenes save that number,
// so a field can be renamed or moved in the list, but a new number for it changes the meaning of
// saved scenes. The default has to be the number of one of the fields.
MObject enumeration(const char* longName, const char* shortName, short defaultValue,
                    std::initializer_list<std::pair<const char*, short>> fields, Flags flags) {
  MFnEnumAttribute attribute;
  MStatus status;
  MObject object = attribute.create(longName, shortName, defaultValue, &status);
  if (!MARLOX_CHECK_MSTATUS(status, kSource)) return object;
  for (const auto& field : fields) MARLOX_CHECK_MSTATUS(attribute.addField(field.first, field.second), kSource);
  applyFlags(attribute, flags);
  return object;
}

// A message attribute carries no value; what counts is the node connected to it. It therefore
// needs the input flags that leave it connectable.
MObject messageAttribute(const char* longName, const char* shortName) {
  MFnMessageAttribute attribute;
  MStatus status;
  MObject object = attribute.create(longName, shortName, &status);
  if (MARLOX_CHECK_MSTATUS(status, kSource)) makeInputAttribute(attribute);
  return object;
}

// defaultData must be a string data object, as MFnStringData makes it. With input false the text
// is hidden, can't be set and isn't saved with the scene, so a node shows the default of the
// plug-in that is loaded and not the one it was created with.
MObject text(const char* longName, const char* shortName, const MObject& defaultData, bool input) {
  MFnTypedAttribute attribute;
  MStatus status;
  MObject object = attribute.create(longName, shortName, MFnData::kString, defaultData, &status);
  if (!MARLOX_CHECK_MSTATUS(status, kSource)) return object;
  if (input) {
    makeInputAttribute(attribute);
  } else {
    MARLOX_CHECK_MSTATUS(attribute.setHidden(true), kSource);
    MARLOX_CHECK_MSTATUS(attribute.setStorable(false), kSource);
    MARLOX_CHECK_MSTATUS(attribute.setWritable(false), kSource);
  }
  return object;
}

constexpr auto kBool = MFnNumericData::kBoolean;
constexpr auto kShort = MFnNumericData::kShort;
constexpr auto kInt = MFnNumericData::kInt;
constexpr auto kFloat = MFnNumericData::kFloat;

}  // namespace

// Binary scenes refer to the node type by this id and ASCII scenes by the type name, so a change
// to either keeps saved nodes from being recognized.
const MTypeId MarloxGlobals::id(MarloxGlobals::kTypeIdValue);
const MString MarloxGlobals::kTypeName("TolvanePelorinGlobals");
// This MEL can be run repeatedly: objExists finds the node of the first run and createNode is
// skipped. The node is named after its type, and -ss leaves the user's selection alone. The name
// is written out here, so it has to change together with kTypeName.
const char* const MarloxGlobals::kCreateNodeCommand =
    "if (!(`objExists TolvanePelorinGlobals`)){ createNode -n TolvanePelorinGlobals -ss TolvanePelorinGlobals; }";
const char* const MarloxGlobals::kRenderStampTemplate =
    "Tolvane Pelorin for Maya %b | %h | Time: %pt | Passes: %pp | Objects: %so | Lights: %sl";

// These are null until initialize fills them. Each stands for the attribute on every node of the
// type; a node's own value is reached through a plug made from that node and this object.
MObject MarloxGlobals::completionCriteriaType;
MObject MarloxGlobals::completionCriteriaHours;
MObject MarloxGlobals::completionCriteriaMinutes;
MObject MarloxGlobals::completionCriteriaSeconds;
MObject MarloxGlobals::completionCriteriaIterations;
MObject MarloxGlobals::textureCompression;
MObject MarloxGlobals::renderMode;
MObject MarloxGlobals::giClampIrradiance;
MObject MarloxGlobals::giClampIrradianceValue;
MObject MarloxGlobals::samples;
MObject MarloxGlobals::cellSize;
MObject MarloxGlobals::maxRayDepth;
MObject MarloxGlobals::samplesViewport;
MObject MarloxGlobals::cellSizeViewport;
MObject MarloxGlobals::maxRayDepthViewport;
MObject MarloxGlobals::filter;
MObject MarloxGlobals::filterSize;
MObject MarloxGlobals::imageBasedLighting;
MObject MarloxGlobals::sky;
MObject MarloxGlobals::commandPort;
MObject MarloxGlobals::motionBlur;
MObject MarloxGlobals::applyGammaToMayaViews;
MObject MarloxGlobals::displayGamma;
MObject MarloxGlobals::textureGamma;
MObject MarloxGlobals::toneMappingType;
MObject MarloxGlobals::toneMappingWhiteBalanceEnabled;
MObject MarloxGlobals::toneMappingWhiteBalanceValue;
MObject MarloxGlobals::toneMappingLinearScale;
MObject MarloxGlobals::toneMappingPhotolinearSensitivity;
MObject MarloxGlobals::toneMappingPhotolinearExposure;
MObject MarloxGlobals::toneMappingPhotolinearFstop;
MObject MarloxGlobals::toneMappingReinhard02Prescale;
MObject MarloxGlobals::toneMappingReinhard02Postscale;
MObject MarloxGlobals::toneMappingReinhard02Burn;
MObject MarloxGlobals::cameraType;
MObject MarloxGlobals::qualityPresets;
MObject MarloxGlobals::qualityPresetsViewport;
MObject MarloxGlobals::useGround;
MObject MarloxGlobals::groundHeight;
MObject MarloxGlobals::groundRadius;
MObject MarloxGlobals::shadows;
MObject MarloxGlobals::reflections;
MObject MarloxGlobals::strength;
MObject MarloxGlobals::roughness;
MObject MarloxGlobals::useRenderStamp;
MObject MarloxGlobals::renderStampText;
MObject MarloxGlobals::renderStampTextDefault;

MarloxGlobals::MarloxGlobals() = default;
MarloxGlobals::~MarloxGlobals() = default;

// The attributes created below are plain settings, none derived from another, so there is nothing
// to work out and success is the whole answer.
MStatus MarloxGlobals::compute(const MPlug&, MDataBlock&) { return MS::kSuccess; }

// Maya calls this for each new node and owns the object from then on.
void* MarloxGlobals::creator() { return new MarloxGlobals(); }

// Creates the objects first and adds them at the end, with the AOV attributes in between. Maya
// runs it once while the node type is registered. Failed steps are reported where they happen and
// don't change the result, which is success in every case.
MStatus MarloxGlobals::initialize() {
  const auto I = Flags::Input;
  const auto F = Flags::FixedInput;
  const auto D = Flags::HostDefaults;

  completionCriteriaType =
      enumeration("completionCriteriaType", "cctp", 0, {{"Iterations", 0}, {"Time", 1}, {"Unlimited", 2}}, F);
  completionCriteriaHours = numeric("completionCriteriaHours", "cchr", kInt, 0, minSoftMax(0, 24), I);
  completionCriteriaMinutes = numeric("completionCriteriaMinutes", "ccmn", kInt, 0, minMax(0, 59), I);
  // The seconds start at 1, unlike the hours and minutes, so the three together can't come to
  // zero. The defaults 0, 0 and 10 make ten seconds.
  completionCriteriaSeconds = numeric("completionCriteriaSeconds", "ccsc", kInt, 10, minMax(1, 59), I);
  completionCriteriaIterations =
      numeric("completionCriteriaIterations", "ccit", kInt, 100, minSoftMax(1, 1000), I);
  textureCompression = numeric("textureCompression", "texC", kBool, 0, kNoLimits, I);
  // The numbers start at 1, so 0 is no mode. The viewport menu sends the same nine names as its
  // viewportMode, in the same order, so a new mode needs an entry in both lists.
  renderMode = enumeration("renderMode", "rm", 1,
                           {{"globalIllumination", 1},
                            {"directIllumination", 2},
                            {"directIlluminationNoShadow", 3},
                            {"wireframe", 4},
                            {"materialId", 5},
                            {"position", 6},
                            {"normal", 7},
                            {"texcoord", 8},
                            {"ambientOcclusion", 9}},
                           F);
  giClampIrradiance = numeric("giClampIrradiance", "gici", kBool, 1, kNoLimits, I);
  // The default sits on the hard minimum, so the value can only be raised, and 999999 is merely
  // the end of the slider.
  giClampIrradianceValue = numeric("giClampIrradianceValue", "giciv", kFloat, 1.0, minSoftMax(1, 999999), I);
  samples = numeric("samples", "s", kShort, 1, minMax(1, 32), I);
  // The viewport settings repeat the type, default and limits of their render twins and add a V to
  // the short name. A change to one of a pair usually belongs in the other too.
  samplesViewport = numeric("samplesViewport", "sV", kShort, 1, minMax(1, 32), I);
  cellSize = numeric("cellSize", "cs", kShort, 4, kNoLimits, I);
  cellSizeViewport = numeric("cellSizeViewport", "csV", kShort, 4, kNoLimits, I);
  // The default 4 is the number of Mitchell, not an index; counted from 0 it would be Lanczos.
  filter = enumeration("filter", "f", 4,
                       {{"Box", 1}, {"Triangle", 2}, {"Gaussian", 3}, {"Mitchell", 4}, {"Lanczos", 5},
                        {"BlackmanHarris", 6}},
                       F);
  filterSize = numeric("filterSize", "fs", kFloat, 1.5, minMax(1, 10), I);
  maxRayDepth = numeric("maxRayDepth", "mrd", kShort, 5, minMax(0, 50), I);
  maxRayDepthViewport = numeric("maxRayDepthViewport", "mrdV", kShort, 5, minMax(0, 50), I);
  imageBasedLighting = messageAttribute("imageBasedLighting", "ibl");
  sky = messageAttribute("sky", "sky");
  {
    // The port that batch renders report progress to: set for one render only.
    MFnNumericAttribute attribute;
    MStatus status;
    // Created without the numeric helper because no flag set fits: both input sets make an
    // attribute storable, which would save the port of one render in the scene, and the output set
    // would make it impossible to set.
    commandPort = attribute.create("commandPort", "cp", kInt, 0, &status);
    if (MARLOX_CHECK_MSTATUS(status, kSource)) {
      MARLOX_CHECK_MSTATUS(attribute.setHidden(true), kSource);
      MARLOX_CHECK_MSTATUS(attribute.setStorable(false), kSource);
    }
  }
  // This one and groundRadius keep the flags from create, so unlike the inputs around them they
  // can also be the source of a connection.
  applyGammaToMayaViews = numeric("applyGammaToMayaViews", "agtmv", kBool, 0, kNoLimits, D);
  useGround = numeric("useGround", "gru", kBool, 0, kNoLimits, I);
  groundHeight = numeric("groundHeight", "grh", kFloat, 0.0, kNoLimits, I);
  groundRadius = numeric("groundRadius", "grr", kFloat, 1000.0, minOnly(0), D);
  useRenderStamp = numeric("useRenderStamp", "rsu", kBool, 0, kNoLimits, I);
  {
    MFnStringData data;
    MStatus status;
    // One data object serves as the default of both texts, so they start out equal. The user edits
    // the first, while the second keeps the template as it was.
    MObject stampTemplate = data.create(kRenderStampTemplate, &status);
    MARLOX_CHECK_MSTATUS(status, kSource);
    renderStampText = text("renderStampText", "rs", stampTemplate, true);
    renderStampTextDefault = text("renderStampTextDefault", "rsd", stampTemplate, false);
  }
  shadows = numeric("shadows", "grs", kBool, 1, kNoLimits, I);
  reflections = numeric("reflections", "grref", kBool, 0, kNoLimits, I);
  strength = numeric("strength", "grstr", kFloat, 0.5, minMax(0, 1), I);
  roughness = numeric("roughness", "grro", kFloat, 0.001, minOnly(0), I);
  displayGamma = numeric("displayGamma", "dg", kFloat, 2.2, minMax(0, 10), I);
  textureGamma = numeric("textureGamma", "tg", kFloat, 1.0, minMax(0, 10), I);
  toneMappingType = enumeration("toneMappingType", "tmt", 0,
                                {{"None", 0}, {"Linear", 1}, {"Photolinear", 2}, {"Autolinear", 3},
                                 {"MaxWhite", 4}, {"Reinhard02", 5}},
                                F);
  toneMappingWhiteBalanceEnabled = numeric("toneMappingWhiteBalanceEnabled", "tmwbe", kBool, 0, kNoLimits, I);
  toneMappingWhiteBalanceValue =
      numeric("toneMappingWhiteBalanceValue", "tmwbv", kFloat, 3200, minMax(800, 12000), I);
  toneMappingLinearScale = numeric("toneMappingLinearScale", "tnls", kFloat, 1.0, kNoLimits, I);
  toneMappingPhotolinearSensitivity =
      numeric("toneMappingPhotolinearSensitivity", "tnpls", kFloat, 1.0, kNoLimits, I);
  toneMappingPhotolinearExposure = numeric("toneMappingPhotolinearExposure", "tnple", kFloat, 1.0, kNoLimits, I);
  toneMappingPhotolinearFstop = numeric("toneMappingPhotolinearFstop", "tnplf", kFloat, 3.8, kNoLimits, I);
  toneMappingReinhard02Prescale = numeric("toneMappingReinhard02Prescale", "tnrprs", kFloat, 0.1, kNoLimits, I);
  toneMappingReinhard02Postscale = numeric("toneMappingReinhard02Postscale", "tnrp", kFloat, 1.0, kNoLimits, I);
  toneMappingReinhard02Burn = numeric("toneMappingReinhard02Burn", "tnrb", kFloat, 30.0, kNoLimits, I);
  motionBlur = numeric("motionBlur", "mblr", kBool, 0, kNoLimits, I);
  // getCameraModeForType switches on these numbers, so a new or renumbered type needs a matching
  // case there.
  cameraType = enumeration("cameraType", "camt", 0,
                           {{"Default", 0},
                            {"Spherical Panorama", 1},
                            {"Spherical Panorama Stereo", 2},
                            {"Cube Map", 3},
                            {"Cube Map Stereo", 4}},
                           F);

  // The AOV choices come first on the node.
  {
    // Has to stay above the loop at the end: the objects created so far are not on the node yet,
    // and the order of the addAttribute calls is what decides.
    MarloxAOVs aovs;
    aovs.registerAttributes();
  }

  updateDeviceOptions();

  // The presets are stored as a bare choice: nothing here copies one into the samples, cell size
  // or ray depth.
  qualityPresetsViewport =
      enumeration("qualityPresetsViewport", "qPsV", 0, {{"Low", 0}, {"Medium", 1}, {"High", 2}}, F);
  qualityPresets = enumeration("qualityPresets", "qPs", 0, {{"Low", 0}, {"Medium", 1}, {"High", 2}}, F);

  // The order of this list is the order on the node, whatever the order of creation above:
  // samplesViewport is created right after samples but added after maxRayDepth. Pointers are
  // enough, since the loop reads the static members once they are filled.
  const MObject* const attributes[] = {
      &completionCriteriaType,
      &completionCriteriaHours,
      &completionCriteriaMinutes,
      &completionCriteriaSeconds,
      &completionCriteriaIterations,
      &textureCompression,
      &renderMode,
      &giClampIrradiance,
      &giClampIrradianceValue,
      &samples,
      &cellSize,
      &maxRayDepth,
      &samplesViewport,
      &cellSizeViewport,
      &maxRayDepthViewport,
      &filter,
      &filterSize,
      &imageBasedLighting,
      &sky,
      &commandPort,
      &motionBlur,
      &applyGammaToMayaViews,
      &displayGamma,
      &textureGamma,
      &toneMappingType,
      &toneMappingWhiteBalanceEnabled,
      &toneMappingWhiteBalanceValue,
      &toneMappingLinearScale,
      &toneMappingPhotolinearSensitivity,
      &toneMappingPhotolinearExposure,
      &toneMappingPhotolinearFstop,
      &toneMappingReinhard02Prescale,
      &toneMappingReinhard02Postscale,
      &toneMappingReinhard02Burn,
      &cameraType,
      &qualityPresets,
      &qualityPresetsViewport,
      &useGround,
      &groundHeight,
      &groundRadius,
      &shadows,
      &reflections,
      &strength,
      &roughness,
      &useRenderStamp,
      &renderStampText,
      &renderStampTextDefault,
  };
  // Stops the build when an entry is added or dropped without changing the number. A new attribute
  // needs its static member, its creation above, its entry in the list and a count one higher.
  static_assert(sizeof attributes / sizeof attributes[0] == 47, "the node has 47 attributes of its own");
  // A failed addition is reported and the rest are still added: the type is
  // registered with whatever attributes it could get.
  for (const MObject* attribute : attributes) MARLOX_CHECK_MSTATUS(addAttribute(*attribute), kSource);
  return MS::kSuccess;
}

// Types 1 to 4 become modes 3 to 6, the type plus 2, whatever the projection: a Cube Map, type 3,
// gives 5 for an orthographic camera too.
int getCameraModeForType(int cameraType, bool orthographic) {
  switch (cameraType) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    // Type 0 leaves the choice to the camera's projection, 2 for orthographic and 1 otherwise. A
    // number outside the enumeration ends up here as well, so each input gives a mode from 1 to 6.
    default: return orthographic ? 2 : 1;
  }
}
