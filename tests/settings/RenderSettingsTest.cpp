// The render settings record: reading it from the node (from any thread),
// the AOV choices, and applying it to a render context as renderer
// parameters and the post-effect chain.

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MString.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "SettingsFixture.h"
#include "context/MarloxContext.h"
#include "render/MarloxAOVs.h"
#include "shell/MarloxThread.h"
#include "shell/RenderDevices.h"
#include "shell/RenderSettings.h"
#include "wrapper/Context.h"
#include "wrapper/MarloxException.h"

namespace {

// Covers the way of the render settings from the globals node into a RenderSettings record and on
// to the renderer. The reading tests set attributes through MEL and check the record, also when it
// is filled on a worker thread. The applying tests start from a record filled by hand, call
// applyRenderSettings or applyToneMapping on a MarloxContext, and then ask the test renderer which
// parameters, post effects and calls it recorded. Each of them gets its own CPU context, whose
// renderer objects must be released before the base fixture is torn down.
class ApplyTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // context that was not initialised.
    ASSERT_TRUE(context.initializeWithFlags(kCpuCreationFlag, true, false));
    // Creating the context makes renderer calls as well. With the log emptied, it starts with the
    // first call of the test itself.
    qeltest::clearCallLog();
  }
  void TearDown() override {
    // The renderer objects go before the stand-in forgets them.
    context.cleanScene();
    SettingsTest::TearDown();
  }

  // Returns a snapshot, so the helpers fetch it again at each call to see later changes. It uses
  // EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
  qeltest::Object rendererContext() const {
    qeltest::Object o;
    EXPECT_TRUE(qeltest::object(context.contextHandle(), &o));
    return o;
  }
  // A context parameter as a number (unsigned or float); NaN when never set.
  double param(const std::string& name) const {
    qeltest::Object o = rendererContext();
    auto it = o.params.find(name);
    // NaN equals nothing, not even itself, so an expectation on a parameter that was not set fails
    // whatever number it names.
    if (it == o.params.end()) return std::numeric_limits<double>::quiet_NaN();
    return it->second.type == "uint" ? static_cast<double>(it->second.u) : static_cast<double>(it->second.f.at(0));
  }
  bool hasParam(const std::string& name) const { return rendererContext().params.count(name) > 0; }
  // The types of the attached post effects, in attach order.
  std::vector<unsigned> chain() const {
    std::vector<unsigned> types;
    qeltest::Object o = rendererContext();
    // The index operator adds an empty list when there is none, so a context without effects gives
    // an empty chain. It needs a local copy that is not const.
    for (void* effect : o.lists["postEffects"]) {
      qeltest::Object e;
      EXPECT_TRUE(qeltest::object(effect, &e));
      types.push_back(e.type);
    }
    return types;
  }

  MarloxContext context;
};

}  // namespace

class ReadSettingsTest : public SettingsTest {};

TEST_F(ReadSettingsTest, AFreshNodeIsCreatedWhenMissingAndReadBack) {
  ASSERT_TRUE(registerGlobalsNodeType());
  // The node must be absent first, or its later presence would not show that reading created it.
  ASSERT_EQ(mel("objExists TolvanePelorinGlobals"), "0");
  RenderSettings s;
  readRenderSettings(s);
  EXPECT_EQ(mel("objExists TolvanePelorinGlobals"), "1");
  EXPECT_EQ(s.completionCriteriaType, 0);
  EXPECT_EQ(s.completionCriteriaIterations, 100);
  EXPECT_EQ(s.completionCriteriaSeconds, 10);
  EXPECT_EQ(s.renderMode, 1);
  EXPECT_EQ(s.filter, 4);
  EXPECT_FLOAT_EQ(s.filterSize, 1.5f);
  EXPECT_EQ(s.samples, 1);
  EXPECT_EQ(s.samplesViewport, 1);
  EXPECT_FLOAT_EQ(s.cellSize, 4.0f);
  EXPECT_FLOAT_EQ(s.cellSizeViewport, 4.0f);
  EXPECT_EQ(s.maxRayDepth, 5);
  EXPECT_EQ(s.maxRayDepthViewport, 5);
  EXPECT_TRUE(s.giClampIrradiance);
  EXPECT_FLOAT_EQ(s.giClampIrradianceValue, 1.0f);
  EXPECT_FLOAT_EQ(s.displayGamma, 2.2f);
  EXPECT_FALSE(s.toneMappingWhiteBalanceEnabled);
  EXPECT_FLOAT_EQ(s.toneMappingWhiteBalanceValue, 3200.0f);
  EXPECT_FLOAT_EQ(s.toneMappingPhotolinearFstop, 3.8f);
  EXPECT_TRUE(s.shadows);
  EXPECT_FLOAT_EQ(s.groundRadius, 1000.0f);
  EXPECT_FLOAT_EQ(s.roughness, 0.001f);
  EXPECT_EQ(s.iterations, 64);  // no attribute carries it
  EXPECT_EQ(s.renderStampText.str().rfind("Tolvane Pelorin for Maya %b", 0), 0u);
  // On a fresh node only the first two outputs, color and opacity, are active.
  for (std::size_t i = 0; i < s.aovs.count(); ++i) EXPECT_EQ(s.aovs.aov(i).active, i < 2) << i;
}

TEST_F(ReadSettingsTest, WithoutTheNodeTypeTheRecordKeepsItsDefaults) {
  RenderSettings s;
  readRenderSettings(s);
  const std::vector<std::string> errs = errors();
  ASSERT_FALSE(errs.empty());
  // Only the last message is compared, so errors raised earlier on the way do not break the test.
  EXPECT_EQ(errs.back(), "No TolvanePelorinGlobals node found");
  // These values differ from those of a fresh node, which gives 1 sample, 100 iterations and an
  // active first output. They can only be the record's own defaults.
  EXPECT_EQ(s.samples, 2);
  EXPECT_EQ(s.completionCriteriaIterations, 0);
  EXPECT_FALSE(s.aovs.aov(0).active);
}

TEST_F(ReadSettingsTest, ReadsFromAnotherThreadThroughTheMainThread) {
  ASSERT_TRUE(registerGlobalsNodeType());
  // The node is made here on the main thread, so the worker only has to read it.
  ASSERT_FALSE(createGlobalsNode().isNull());
  mel("setAttr TolvanePelorinGlobals.samples 7; setAttr TolvanePelorinGlobals.toneMappingType 5");
  RenderSettings s;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    readRenderSettings(s);
    done.store(true);
  });
  // The worker's read goes through the main thread, so this thread has to serve requests until
  // done is set; joining at once would leave both waiting for each other.
  Galvor::MarloxThread::waitWhileServingMainThread([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(s.samples, 7);
  EXPECT_EQ(s.toneMappingType, 5);
}

TEST_F(ReadSettingsTest, TheChosenAndTheShownAovsAreActive) {
  ASSERT_TRUE(registerGlobalsNodeType());
  ASSERT_FALSE(createGlobalsNode().isNull());
  mel("setAttr TolvanePelorinGlobals.aovDisplayedInRenderView 7; setAttr TolvanePelorinGlobals.aovUV 1; "
      "setAttr TolvanePelorinGlobals.aovColor 0");
  RenderSettings s;
  readRenderSettings(s);
  EXPECT_EQ(s.aovs.displayedAov(), 7);
  std::vector<int> active;
  for (std::size_t i = 0; i < s.aovs.count(); ++i)
    if (s.aovs.aov(i).active) active.push_back(s.aovs.aov(i).id);
  // Output 1 is on by default, 3 was switched on and 7 is the one shown. Output 0 is active
  // although aovColor was set to 0.
  EXPECT_EQ(active, (std::vector<int>{0, 1, 3, 7}));

  MarloxContext context;
  // Output 5 is not among the record's active ones, so finding it enabled afterwards shows that
  // the record only adds to the context.
  context.setAovEnabled(5, true);
  s.aovs.enableInContext(context);
  std::vector<int> enabled;
  // The range goes beyond the twelve outputs of the table, so an id enabled outside it would show
  // up too.
  for (int id = 0; id < 16; ++id)
    if (context.aovEnabled(id)) enabled.push_back(id);
  EXPECT_EQ(enabled, (std::vector<int>{0, 1, 3, 5, 7}));  // nothing is cleared
}

TEST(AovTable, TwelveOutputsWithTheirChannelsAndPixelTypes) {
  MarloxAOVs aovs;
  ASSERT_EQ(aovs.count(), 12u);
  struct Row {
    const char* name;
    const char* attribute;
    int channels;
    const char* first;
  };
  const Row rows[] = {{"color", "aovColor", 4, "R"},
                      {"opacity", "aovOpacity", 3, "R"},
                      {"world_coordinate", "aovWorldCoordinate", 3, "X"},
                      {"uv", "aovUV", 3, "U"},
                      {"material_index", "aovMaterialIndex", 3, "R"},
                      {"geometric_normal", "aovGeometricNormal", 3, "X"},
                      {"shading_normal", "aovShadingNormal", 3, "X"},
                      {"depth", "aovDepth", 1, "Z"},
                      {"object_id", "aovObjectId", 3, "R"},
                      {"object_group_id", "aovObjectGroupId", 3, "R"},
                      {"shadow", "aovShadowCatcher", 3, "R"},
                      {"background", "aovBackground", 3, "R"}};
  for (int i = 0; i < 12; ++i) {
    const MarloxAOV& aov = aovs.aov(static_cast<std::size_t>(i));
    SCOPED_TRACE(rows[i].name);
    // An output's id equals its position in the table, so a displayed id such as 7 also serves as
    // an index.
    EXPECT_EQ(aov.id, i);
    EXPECT_EQ(aov.name.str(), rows[i].name);
    EXPECT_EQ(aov.attribute.str(), rows[i].attribute);
    EXPECT_EQ(aov.channelCount(), rows[i].channels);
    EXPECT_STREQ(aov.channels[0], rows[i].first);
    EXPECT_EQ(aov.pixelType.basetype, OIIO::TypeDesc::FLOAT);
    // OpenImageIO's aggregate values equal their component counts (scalar 1, three-vector 3,
    // four-vector 4), which allows a direct comparison with the number of channels.
    EXPECT_EQ(static_cast<int>(aov.pixelType.aggregate), rows[i].channels);
    EXPECT_FALSE(aov.active);
  }
  EXPECT_EQ(aovs.aov(2).pixelType.vecsemantics, OIIO::TypeDesc::POINT);
  EXPECT_EQ(aovs.aov(5).pixelType.vecsemantics, OIIO::TypeDesc::NORMAL);
  EXPECT_EQ(aovs.aov(0).pixelType.vecsemantics, OIIO::TypeDesc::COLOR);
  EXPECT_EQ(aovs.displayedAov(), 0);
}

TEST_F(ApplyTest, PreviewAndProductionDifferOnlyInTheirQualityVariants) {
  RenderSettings s;
  s.textureCompression = true;
  s.renderMode = 2;
  // The clamp is off while its value is 5, so the renderer must receive the largest float, which
  // in effect means no limit, and not the 5.
  s.giClampIrradiance = false;
  s.giClampIrradianceValue = 5.0f;
  s.maxRayDepth = 7;
  s.maxRayDepthViewport = 3;
  s.filter = 3;
  s.filterSize = 1.5f;
  // The record holds a float but the renderer parameter is unsigned: 4.7 arrives as 4, cut off and
  // not rounded to 5.
  s.cellSize = 4.7f;
  s.cellSizeViewport = 2.0f;
  s.samples = 8;
  s.samplesViewport = 2;

  applyRenderSettings(s, context);
  // Every setter in its order and with its type.
  const std::vector<std::string> expectedCalls = {
      "qelContextSetParameter1u", "qelContextSetParameter1u", "qelContextSetParameter1f",
      "qelContextSetParameter1u", "qelContextSetParameter1u", "qelContextSetParameter1u",
      "qelContextSetParameter1u", "qelContextSetParameter1f", "qelContextSetParameter1f"};
  std::vector<std::string> calls;
  for (const auto& c : qeltest::callLog()) calls.push_back(c.function);
  // Applying goes on to the post effects, so the log is cut to the calls under test. A log that is
  // too short is padded with empty strings and fails the comparison.
  calls.resize(expectedCalls.size());
  EXPECT_EQ(calls, expectedCalls);

  struct Row {
    const char* name;
    double production, preview;
  };
  // 0.0005f keeps its suffix because the parameter is stored as a float: widened to double, it
  // equals the stored value, while the double 0.0005 would not.
  const Row rows[] = {
      {"texturecompression", 1, 1},
      {"rendermode", 2, 2},
      {"radianceclamp", std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
      {"maxRecursion", 7, 3},
      {"imagefilter.type", 3, 3},
      {"aacellsize", 4, 2},
      {"aasamples", 8, 2},
      {"pdfthreshold", 0.0005f, 0.0005f},
      {"imagefilter.gaussian.radius", 1.5, 1.5},
  };
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(param(r.name), r.production) << r.name;
  // The variant is picked from the context when the settings are applied, so the same record now
  // gives a recursion depth of 3 instead of 7.
  context.setPreview(true);
  applyRenderSettings(s, context);
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(param(r.name), r.preview) << r.name << " (preview)";

  s.giClampIrradiance = true;
  applyRenderSettings(s, context);
  EXPECT_DOUBLE_EQ(param("radianceclamp"), 5.0);
}

TEST_F(ApplyTest, TheFilterChoosesItsRadiusParameter) {
  // Types 1 to 6 have a radius parameter of their own; values on either side of that range, such
  // as 0 and 7, fall back to the box filter.
  const std::pair<int, const char*> cases[] = {
      {1, "imagefilter.box.radius"},      {2, "imagefilter.triangle.radius"},
      {3, "imagefilter.gaussian.radius"}, {4, "imagefilter.mitchell.radius"},
      {5, "imagefilter.lanczos.radius"},  {6, "imagefilter.blackmanharris.radius"},
      {0, "imagefilter.box.radius"},      {7, "imagefilter.box.radius"},
  };
  for (const auto& c : cases) EXPECT_STREQ(imageFilterRadiusParameter(c.first), c.second) << c.first;
  RenderSettings s;
  s.filter = 9;
  s.filterSize = 2.5f;
  applyRenderSettings(s, context);
  EXPECT_DOUBLE_EQ(param("imagefilter.box.radius"), 2.5);
  // The fallback concerns only the name of the radius parameter. The type itself is passed on
  // unchanged, even when it is out of range.
  EXPECT_DOUBLE_EQ(param("imagefilter.type"), 9);
}

TEST_F(ApplyTest, ThePostEffectChainFollowsToneMappingGammaAndWhiteBalance) {
  RenderSettings s;
  s.displayGamma = 2.2f;
  s.textureGamma = 1.8f;
  s.toneMappingWhiteBalanceValue = 6500.0f;
  s.toneMappingLinearScale = 2.0f;
  s.toneMappingPhotolinearSensitivity = 3.0f;
  s.toneMappingPhotolinearExposure = 4.0f;
  s.toneMappingPhotolinearFstop = 5.0f;
  s.toneMappingReinhard02Prescale = 0.2f;
  s.toneMappingReinhard02Postscale = 0.3f;
  s.toneMappingReinhard02Burn = 0.4f;
  // The tone-map parameters that each type sets.
  const std::vector<std::pair<const char*, double>> toneMapParams[] = {
      {},
      {{"tonemapping.linear.scale", 2.0}},
      {{"tonemapping.photolinear.sensitivity", 3.0},
       {"tonemapping.photolinear.fstop", 5.0},
       {"tonemapping.photolinear.exposure", 4.0}},
      {},
      {},
      {{"tonemapping.reinhard02.prescale", 0.2f},
       {"tonemapping.reinhard02.postscale", 0.3f},
       {"tonemapping.reinhard02.burn", 0.4f}},
  };
  // Applied again and again to one context: each result stands alone.
  for (short type : {0, 1, 2, 3, 4, 5, 9}) {
    for (bool gamma : {false, true}) {
      for (bool whiteBalance : {false, true}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " gamma " << gamma << " white balance " << whiteBalance);
        s.toneMappingType = type;
        s.applyGammaToMayaViews = gamma;
        s.toneMappingWhiteBalanceEnabled = whiteBalance;
        applyToneMapping(s, context);

        const bool toneMap = type >= 1 && type <= 5;
        // Effect type 3 comes first in every combination, then 0 for tone mapping, 4 for gamma and
        // 1 for white balance. Type 5 with both switches on gives 3, 0, 4, 1.
        std::vector<unsigned> expected = {3};
        if (toneMap) expected.push_back(0);
        if (gamma) expected.push_back(4);
        if (whiteBalance) expected.push_back(1);
        EXPECT_EQ(chain(), expected);
        // Effects of the previous round must be deleted and not merely detached, or the count
        // would grow with each of the 28 combinations.
        EXPECT_EQ(qeltest::liveCount("PostEffect"), expected.size());
        EXPECT_EQ(context.postEffect(MarloxContext::kReservedEffect).isValid(), false);
        EXPECT_EQ(context.postEffect(MarloxContext::kGammaEffect).isValid(), gamma);

        EXPECT_DOUBLE_EQ(param("texturegamma"), 1.8f);
        // With gamma off the parameter is set back to 1; otherwise the 2.2 of an earlier round
        // would stay on the context.
        EXPECT_DOUBLE_EQ(param("displaygamma"), gamma ? 2.2f : 1.0);
        // Checked only with tone mapping on, because the parameters of an earlier round stay on
        // the context otherwise.
        if (toneMap) {
          EXPECT_DOUBLE_EQ(param("tonemapping.type"), type);
          for (const auto& p : toneMapParams[type]) EXPECT_DOUBLE_EQ(param(p.first), p.second) << p.first;
        }
        if (whiteBalance) {
          qeltest::Object wb;
          ASSERT_TRUE(qeltest::object(context.postEffect(MarloxContext::kWhiteBalanceEffect).getHandle(), &wb));
          EXPECT_EQ(wb.params["colorspace"].u, 1u);
          EXPECT_FLOAT_EQ(wb.params["colortemp"].f.at(0), 6500.0f);
        }
      }
    }
  }
}

TEST_F(ApplyTest, NoToneMappingLeavesTheLastToneMapTypeOnTheContext) {
  RenderSettings s;
  s.toneMappingType = 5;
  applyToneMapping(s, context);
  EXPECT_EQ(chain(), (std::vector<unsigned>{3, 0}));
  s.toneMappingType = 0;
  applyToneMapping(s, context);
  EXPECT_EQ(chain(), (std::vector<unsigned>{3}));
  // The type is written only together with a tone mapping effect. The 5 stays behind, but no such
  // effect is attached any more.
  EXPECT_DOUBLE_EQ(param("tonemapping.type"), 5);
  EXPECT_EQ(qeltest::liveCount("PostEffect"), 1u);
}

TEST_F(ApplyTest, AFailingCallIsReportedAndTheRestStillRun) {
  RenderSettings s;
  s.maxRayDepth = 9;
  // The injected status hits the first call of this function, which sets texturecompression. The
  // later calls of the same function succeed, so maxRecursion still arrives.
  qeltest::injectStatus("qelContextSetParameter1u", QEL_ERROR_INVALID_PARAMETER);
  applyRenderSettings(s, context);
  EXPECT_FALSE(hasParam("texturecompression"));
  EXPECT_DOUBLE_EQ(param("maxRecursion"), 9);
  EXPECT_EQ(chain(), (std::vector<unsigned>{3}));
  EXPECT_FALSE(errors().empty());

  // A post effect that cannot be made is reported and not attached.
  s.applyGammaToMayaViews = true;
  qeltest::injectStatus("qelContextCreatePostEffect", QEL_ERROR_UNIMPLEMENTED, 2);
  applyToneMapping(s, context);
  EXPECT_EQ(chain(), (std::vector<unsigned>{3}));
  // One attach belongs to applyRenderSettings and one to this second apply. The gamma effect that
  // could not be made does not reach the attach call.
  EXPECT_EQ(qeltest::callCount("qelContextAttachPostEffect"), 2u);

  // A critical status is thrown to the caller.
  qeltest::injectStatus("qelContextAttachPostEffect", QEL_ERROR_OUT_OF_SYSTEM_MEMORY);
  // The invalid parameter and unimplemented statuses above were only reported, but running out of
  // memory stops the chain and must be handled by the caller.
  EXPECT_THROW(applyToneMapping(s, context), MarloxException);
}

TEST(ToneMappingAttributes, PlugNamesWithOrWithoutTheNode) {
  // The name must match as a whole, so displayGammaX fails although it begins with a known
  // attribute. At most one node part may precede it: taking the text after the last dot would
  // wrongly accept a.b.displayGamma.
  const std::pair<const char*, bool> cases[] = {
      {"TolvanePelorinGlobals.toneMappingReinhard02Burn", true},
      {"displayGamma", true},
      {"TolvanePelorinGlobals.applyGammaToMayaViews", true},
      {"TolvanePelorinGlobals.textureGamma", true},
      {"TolvanePelorinGlobals.toneMappingWhiteBalanceValue", true},
      {"TolvanePelorinGlobals.samples", false},
      {"TolvanePelorinGlobals.displayGammaX", false},
      {"a.b.displayGamma", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isToneMappingAttribute(c.first), c.second) << c.first;
}
