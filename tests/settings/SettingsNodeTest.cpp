// The render-settings node: every attribute with its names, type, default,
// limits and flags, in order; the limits at work; the device options written
// by its set-up; and the camera modes of its camera types.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>

#include <TolvanePelorin/qel_testing.h>

#include "SettingsFixture.h"
#include "shell/MarloxGlobals.h"

namespace {

enum class Kind { Enum, Bool, Short, Int, Float, Message, String };
// Input: keyable, storable, not readable, writable, connectable.
// Fixed: the same but neither keyable nor connectable.
// Host: what a new attribute has (readable, writable, storable, connectable, not keyable).
// HiddenPort: hidden and not storable, otherwise the host's.
// HiddenConst: hidden, not storable, not writable, otherwise the host's.
enum class Flags { Input, Fixed, Host, HiddenPort, HiddenConst };

// One row of the expected table, compared with one attribute of the node. The rows are filled by
// position, so a change in the order of these members changes what every row means.
struct Expected {
  const char* longName;
  const char* shortName;
  Kind kind;
  // A double holds every numeric kind: booleans as 0 or 1, enums as the field's value. Message and
  // string rows carry a 0 here that is not compared.
  double defaultValue;
  // An empty limit is a claim too: the attribute must then have no such limit, not merely an
  // unchecked one.
  std::optional<double> min, max, softMax;
  Flags flags;
  // Label and value of each enum field, in ascending order of value: the test takes the first as
  // the enum's minimum and the last as its maximum.
  std::vector<std::pair<const char*, short>> fields = {};
};

const std::nullopt_t none = std::nullopt;
// Expected of both string attributes on a new node, the editable text and its hidden default. The
// percent codes are compared as plain text; nothing expands them here.
const char* const kStamp =
    "Tolvane Pelorin for Maya %b | %h | Time: %pt | Passes: %pp | Objects: %so | Lights: %sl";

// Builds the table in the order the node must add its attributes: twelve AOV switches, the AOV
// shown in the render view, then 47 others, 60 in all. The test matches rows by index, so a new
// attribute needs its row at the same place, and the expected count raised with it.
std::vector<Expected> expectedAttributes() {
  using K = Kind;
  using F = Flags;
  const std::vector<std::pair<const char*, short>> quality = {{"Low", 0}, {"Medium", 1}, {"High", 2}};
  std::vector<Expected> table;
  const char* aovs[] = {"aovColor",         "aovOpacity",         "aovWorldCoordinate", "aovUV",
                        "aovMaterialIndex", "aovGeometricNormal", "aovShadingNormal",   "aovDepth",
                        "aovObjectId",      "aovObjectGroupId",   "aovShadowCatcher",   "aovBackground"};
  // The AOV switches use one name as both long and short name, so it is passed twice. All of them
  // are off by default.
  for (const char* aov : aovs) table.push_back({aov, aov, K::Bool, 0, none, none, none, F::Input});
  table.push_back({"aovDisplayedInRenderView", "aovdiv", K::Enum, 0, none, none, none, F::Input,
                   {{"Color", 0}, {"Opacity", 1}, {"World Coordinate", 2}, {"UV", 3}, {"Material Index", 4},
                    {"Geometric Normal", 5}, {"Shading Normal", 6}, {"Depth", 7}, {"Object ID", 8},
                    {"Object Group ID", 9}, {"Shadow", 10}, {"Background", 11}}});
  const std::vector<Expected> own = {
      {"completionCriteriaType", "cctp", K::Enum, 0, none, none, none, F::Fixed,
       {{"Iterations", 0}, {"Time", 1}, {"Unlimited", 2}}},
      {"completionCriteriaHours", "cchr", K::Int, 0, 0, none, 24, F::Input},
      {"completionCriteriaMinutes", "ccmn", K::Int, 0, 0, 59, none, F::Input},
      {"completionCriteriaSeconds", "ccsc", K::Int, 10, 1, 59, none, F::Input},
      {"completionCriteriaIterations", "ccit", K::Int, 100, 1, none, 1000, F::Input},
      {"textureCompression", "texC", K::Bool, 0, none, none, none, F::Input},
      {"renderMode", "rm", K::Enum, 1, none, none, none, F::Fixed,
       {{"globalIllumination", 1}, {"directIllumination", 2}, {"directIlluminationNoShadow", 3}, {"wireframe", 4},
        {"materialId", 5}, {"position", 6}, {"normal", 7}, {"texcoord", 8}, {"ambientOcclusion", 9}}},
      {"giClampIrradiance", "gici", K::Bool, 1, none, none, none, F::Input},
      {"giClampIrradianceValue", "giciv", K::Float, 1.0, 1, none, 999999, F::Input},
      {"samples", "s", K::Short, 1, 1, 32, none, F::Input},
      {"cellSize", "cs", K::Short, 4, none, none, none, F::Input},
      {"maxRayDepth", "mrd", K::Short, 5, 0, 50, none, F::Input},
      {"samplesViewport", "sV", K::Short, 1, 1, 32, none, F::Input},
      {"cellSizeViewport", "csV", K::Short, 4, none, none, none, F::Input},
      {"maxRayDepthViewport", "mrdV", K::Short, 5, 0, 50, none, F::Input},
      {"filter", "f", K::Enum, 4, none, none, none, F::Fixed,
       {{"Box", 1}, {"Triangle", 2}, {"Gaussian", 3}, {"Mitchell", 4}, {"Lanczos", 5}, {"BlackmanHarris", 6}}},
      {"filterSize", "fs", K::Float, 1.5, 1, 10, none, F::Input},
      {"imageBasedLighting", "ibl", K::Message, 0, none, none, none, F::Input},
      {"sky", "sky", K::Message, 0, none, none, none, F::Input},
      {"commandPort", "cp", K::Int, 0, none, none, none, F::HiddenPort},
      {"motionBlur", "mblr", K::Bool, 0, none, none, none, F::Input},
      {"applyGammaToMayaViews", "agtmv", K::Bool, 0, none, none, none, F::Host},
      {"displayGamma", "dg", K::Float, 2.2, 0, 10, none, F::Input},
      {"textureGamma", "tg", K::Float, 1.0, 0, 10, none, F::Input},
      {"toneMappingType", "tmt", K::Enum, 0, none, none, none, F::Fixed,
       {{"None", 0}, {"Linear", 1}, {"Photolinear", 2}, {"Autolinear", 3}, {"MaxWhite", 4}, {"Reinhard02", 5}}},
      {"toneMappingWhiteBalanceEnabled", "tmwbe", K::Bool, 0, none, none, none, F::Input},
      {"toneMappingWhiteBalanceValue", "tmwbv", K::Float, 3200, 800, 12000, none, F::Input},
      {"toneMappingLinearScale", "tnls", K::Float, 1.0, none, none, none, F::Input},
      {"toneMappingPhotolinearSensitivity", "tnpls", K::Float, 1.0, none, none, none, F::Input},
      {"toneMappingPhotolinearExposure", "tnple", K::Float, 1.0, none, none, none, F::Input},
      {"toneMappingPhotolinearFstop", "tnplf", K::Float, 3.8, none, none, none, F::Input},
      {"toneMappingReinhard02Prescale", "tnrprs", K::Float, 0.1, none, none, none, F::Input},
      {"toneMappingReinhard02Postscale", "tnrp", K::Float, 1.0, none, none, none, F::Input},
      {"toneMappingReinhard02Burn", "tnrb", K::Float, 30.0, none, none, none, F::Input},
      {"cameraType", "camt", K::Enum, 0, none, none, none, F::Fixed,
       {{"Default", 0}, {"Spherical Panorama", 1}, {"Spherical Panorama Stereo", 2}, {"Cube Map", 3},
        {"Cube Map Stereo", 4}}},
      {"qualityPresets", "qPs", K::Enum, 0, none, none, none, F::Fixed, quality},
      {"qualityPresetsViewport", "qPsV", K::Enum, 0, none, none, none, F::Fixed, quality},
      {"useGround", "gru", K::Bool, 0, none, none, none, F::Input},
      {"groundHeight", "grh", K::Float, 0.0, none, none, none, F::Input},
      {"groundRadius", "grr", K::Float, 1000.0, 0, none, none, F::Host},
      {"shadows", "grs", K::Bool, 1, none, none, none, F::Input},
      {"reflections", "grref", K::Bool, 0, none, none, none, F::Input},
      {"strength", "grstr", K::Float, 0.5, 0, 1, none, F::Input},
      {"roughness", "grro", K::Float, 0.001, 0, none, none, F::Input},
      {"useRenderStamp", "rsu", K::Bool, 0, none, none, none, F::Input},
      {"renderStampText", "rs", K::String, 0, none, none, none, F::Input},
      {"renderStampTextDefault", "rsd", K::String, 0, none, none, none, F::HiddenConst},
  };
  table.insert(table.end(), own.begin(), own.end());
  return table;
}

// Gives the host's numeric type for a row. Only the numeric kinds get here, as the test handles
// enums, messages and strings before it asks; that leaves Float for the default branch.
MFnNumericData::Type numericType(Kind kind) {
  switch (kind) {
    case Kind::Bool: return MFnNumericData::kBoolean;
    case Kind::Short: return MFnNumericData::kShort;
    case Kind::Int: return MFnNumericData::kInt;
    default: return MFnNumericData::kFloat;
  }
}

// Turns a flag group into the six properties the host reports and checks each one. The checks do
// not stop at the first failure, so one run shows every flag that differs.
void expectFlags(const MFnAttribute& a, Flags flags) {
  struct Set {
    bool keyable, storable, readable, writable, connectable, hidden;
  };
  // The values below go by position: keyable, storable, readable, writable, connectable, hidden.
  // Input, for example, is {true, true, false, true, true, false}: only readable and hidden are
  // off. Not readable does not stop MEL: the limits test reads samples, an Input attribute, with
  // getAttr.
  Set want{};
  switch (flags) {
    case Flags::Input: want = {true, true, false, true, true, false}; break;
    case Flags::Fixed: want = {false, true, false, true, false, false}; break;
    case Flags::Host: want = {false, true, true, true, true, false}; break;
    case Flags::HiddenPort: want = {false, false, true, true, true, true}; break;
    case Flags::HiddenConst: want = {false, false, true, false, true, true}; break;
  }
  EXPECT_EQ(a.isKeyable(), want.keyable) << "keyable";
  EXPECT_EQ(a.isStorable(), want.storable) << "storable";
  EXPECT_EQ(a.isReadable(), want.readable) << "readable";
  EXPECT_EQ(a.isWritable(), want.writable) << "writable";
  EXPECT_EQ(a.isConnectable(), want.connectable) << "connectable";
  EXPECT_EQ(a.isHidden(), want.hidden) << "hidden";
}

// Checks first that a limit exists exactly when the row gives one, then its value. The value is
// compared only when both sides have it, so an empty optional is never read and a missing limit
// gives one failure, not two.
void expectLimit(bool has, double value, std::optional<double> want, const char* what) {
  EXPECT_EQ(has, want.has_value()) << what;
  if (has && want) {
    // The limits in the table are whole numbers that a float holds exactly, 999999 and 12000 among
    // them, so no wider tolerance is needed even for float attributes.
    EXPECT_DOUBLE_EQ(value, *want) << what;
  }
}

}  // namespace

class SettingsNodeTest : public SettingsTest {};

// Walks the table and the node's attributes side by side. Failures of the EXPECT kind let the walk
// go on to the next attribute; the ASSERT ones end the test where going on would use a null plug
// or the wrong function set.
TEST_F(SettingsNodeTest, EveryAttributeWithItsNamesDefaultsLimitsAndFlagsInOrder) {
  ASSERT_TRUE(registerGlobalsNodeType());
  MObject node = createGlobalsNode();
  ASSERT_FALSE(node.isNull());
  MFnDependencyNode fn(node);

  const std::vector<Expected> table = expectedAttributes();
  // Guards the table itself, so that a row lost or added by mistake shows here and not as a shift
  // in every later comparison.
  ASSERT_EQ(table.size(), 60u);
  // The node's own attributes follow those every node has, the AOVs first.
  unsigned first = 0;
  while (first < fn.attributeCount() && MFnAttribute(fn.attribute(first)).name() != "aovColor") ++first;
  // Catches attributes missing from the node or added after the known ones, and keeps the index
  // first + i below in range. If aovColor is not found, first equals the attribute count and this
  // fails as well.
  ASSERT_EQ(fn.attributeCount(), first + table.size());

  for (std::size_t i = 0; i < table.size(); ++i) {
    const Expected& e = table[i];
    SCOPED_TRACE(e.longName);
    MObject attr = fn.attribute(first + static_cast<unsigned>(i));
    MFnAttribute a(attr);
    EXPECT_EQ(a.name().str(), e.longName);
    EXPECT_EQ(a.shortName().str(), e.shortName);
    expectFlags(a, e.flags);
    // Looked up by long name rather than by index, so the name is also shown to lead to a plug. On
    // a new node the plug still holds the default, which is why its value can be compared with the
    // row.
    MPlug plug = fn.findPlug(e.longName, true);
    ASSERT_FALSE(plug.isNull());

    switch (e.kind) {
      case Kind::Enum: {
        ASSERT_TRUE(attr.hasFn(MFn::kEnumAttribute));
        MFnEnumAttribute en(attr);
        // No enum in the table has -1 as its default, so a value left unset by getDefault cannot
        // pass for a right one.
        short def = -1;
        en.getDefault(def);
        EXPECT_EQ(def, static_cast<short>(e.defaultValue));
        EXPECT_EQ(plug.asShort(), static_cast<short>(e.defaultValue));
        for (const auto& field : e.fields) EXPECT_EQ(en.fieldName(field.second).str(), field.first);
        short lo = 0, hi = 0;
        en.getMin(lo);
        en.getMax(hi);
        // For renderMode this expects 1 and 9, for filter 1 and 6: the range follows the fields
        // and need not start at 0.
        EXPECT_EQ(lo, e.fields.front().second);
        EXPECT_EQ(hi, e.fields.back().second);
        break;
      }
      case Kind::Message:
        EXPECT_TRUE(attr.hasFn(MFn::kMessageAttribute));
        break;
      case Kind::String: {
        ASSERT_TRUE(attr.hasFn(MFn::kTypedAttribute));
        EXPECT_EQ(MFnTypedAttribute(attr).attrType(), MFnData::kString);
        EXPECT_EQ(plug.asString().str(), kStamp);
        break;
      }
      default: {
        ASSERT_TRUE(attr.hasFn(MFn::kNumericAttribute));
        MFnNumericAttribute num(attr);
        EXPECT_EQ(num.unitType(), numericType(e.kind));
        // The tolerance is for float attributes: 2.2 stored as a float reads back as about
        // 2.20000005 in a double.
        EXPECT_NEAR(plug.asDouble(), e.defaultValue, 1e-6);
        double v = 0;
        // The comma expression has getMin fill v before v is passed on. If there is no limit,
        // whatever v holds is ignored, because expectLimit looks at it only when the first
        // argument is true.
        expectLimit(num.hasMin(), (num.getMin(v), v), e.min, "min");
        expectLimit(num.hasMax(), (num.getMax(v), v), e.max, "max");
        expectLimit(num.hasSoftMax(), (num.getSoftMax(v), v), e.softMax, "soft max");
      }
    }
  }
}

TEST_F(SettingsNodeTest, HardLimitsHoldAndSoftLimitsOnlyBoundTheSlider) {
  ASSERT_TRUE(registerGlobalsNodeType());
  ASSERT_FALSE(createGlobalsNode().isNull());
  // Beyond a hard limit the value is clamped and setAttr still succeeds, since mel fails the test
  // on an error. So 40 becomes the maximum 32, and below, 0.2 and 0 rise to the minimum 1.
  mel("setAttr TolvanePelorinGlobals.samples 40");
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.samples"), "32");
  mel("setAttr TolvanePelorinGlobals.filterSize 0.2");
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.filterSize"), "1");
  mel("setAttr TolvanePelorinGlobals.completionCriteriaSeconds 0");
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.completionCriteriaSeconds"), "1");
  // Hours have a soft maximum of 24 and iterations one of 1000. Values typed past them, 30 and
  // 5000, are kept as they are.
  mel("setAttr TolvanePelorinGlobals.completionCriteriaHours 30");
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.completionCriteriaHours"), "30");
  mel("setAttr TolvanePelorinGlobals.completionCriteriaIterations 5000");
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.completionCriteriaIterations"), "5000");
  // The default stamp text is not for changing.
  EXPECT_FALSE(melOk("setAttr -type \"string\" TolvanePelorinGlobals.renderStampTextDefault \"x\""));
  mel("setAttr -type \"string\" TolvanePelorinGlobals.renderStampText \"mine\"");
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.renderStampText"), "mine");
}

TEST_F(SettingsNodeTest, ItsSetUpWritesTheDeviceOptions) {
  // The device must be in place before the node type is registered: registerNode runs the type's
  // initialize, and that is where the options are written. No node is created in this test.
  qeltest::setDevice(0x1, 0, "Brellan Corvus Arc 4");
  ASSERT_TRUE(registerGlobalsNodeType());
  EXPECT_EQ(mel("optionVar -q QEL_DevicesName"), "Brellan Corvus Arc 4");
  EXPECT_EQ(mel("optionVar -q QEL_DevicesSelected"), "1");
}

// The orthographic flag matters for type 0, which gives mode 1 without it and 2 with it. Types 5
// and -1, outside the known range 0 to 4, fall back to the same pair. Type 2 gives mode 4 even
// with the flag set.
TEST(CameraModes, CameraTypesMapToRendererModes) {
  struct Case {
    int type;
    bool orthographic;
    int mode;
  };
  const Case cases[] = {{0, false, 1}, {0, true, 2}, {1, false, 3}, {2, true, 4}, {3, false, 5},
                        {4, false, 6}, {5, false, 1}, {-1, true, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(getCameraModeForType(c.type, c.orthographic), c.mode) << c.type << " " << c.orthographic;
}
