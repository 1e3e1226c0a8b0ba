// The material viewer's renderer, driven by the host's material viewer over
// the real engine: the pass loop and its progress, stopping and starting,
// the normalisation of the accumulated pixels, the preview's light and
// camera placement, the environment image and its preset conversion, and
// failures that must not reach the host.

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MMatrix.h>
#include <maya/MPxRenderer.h>
#include <mayahost/MaterialViewer.h>
#include <mayahost/Session.h>
#include <mayahost/Testing.h>

#include <TolvanePelorin/qel.h>
#include <TolvanePelorin/qel_testing.h>

#include "RenderFixture.h"
#include "render/MarlMaterialViewRenderer.h"
#include "shell/MarloxThread.h"
#include "shell/PluginFolders.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

class MaterialViewerTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    startInteractive();
    MObject pluginObject = MFnPlugin::findPlugin("TolvanePelorin");
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerRenderer(MarlMaterialViewRenderer::kRendererName, &MarlMaterialViewRenderer::creator));
    mel("shadingNode -asShader lambert -n redMaterial; setAttr redMaterial.color -type double3 1 0 0;");
  }

  // A viewer of a few pixels.
  std::unique_ptr<mayahost::MaterialViewer> viewer(const std::string& environment = std::string()) {
    auto v = std::make_unique<mayahost::MaterialViewer>(MarlMaterialViewRenderer::kRendererName);
    v->setResolution(6, 4);
    v->setEnvironmentImage(environment);
    return v;
  }

  // The float RGBA pixels the viewer shows last.
  std::vector<float> shownPixels(MPxRenderer* r, unsigned* width = nullptr, unsigned* height = nullptr) {
    unsigned channels = 0, bytes = 0;
    std::vector<unsigned char> raw = mayahost::testing::lastImage(*r, width, height, &channels, &bytes);
    EXPECT_EQ(channels, 4u);
    EXPECT_EQ(bytes, 4u);
    std::vector<float> out(raw.size() / sizeof(float));
    if (!raw.empty()) std::memcpy(out.data(), raw.data(), raw.size());
    return out;
  }

  // Lets the render thread run a little (for what must not happen).
  void settle() {
    runUntil([] { return false; }, 0.2);
  }
};

TEST_F(MaterialViewerTest, EachSceneUpdateRendersOneHundredPassesThenReportsCompletion) {
  auto v = viewer();
  std::string error;
  ASSERT_TRUE(v->show(node("redMaterial"), &error)) << error;
  ASSERT_TRUE(v->waitForCompletion(60));
  MPxRenderer* r = v->renderer();
  settle();
  EXPECT_EQ(mayahost::testing::refreshCount(*r), 100u);
  EXPECT_FLOAT_EQ(mayahost::testing::lastProgress(*r), 1.0f);
  EXPECT_EQ(static_cast<MarlMaterialViewRenderer*>(r)->renderState(), MarlMaterialViewRenderer::kIdle);

  unsigned width = 0, height = 0;
  std::vector<float> pixels = shownPixels(r, &width, &height);
  ASSERT_EQ(width, 6u);
  ASSERT_EQ(height, 4u);
  ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
  for (std::size_t i = 0; i < pixels.size(); i += 4) EXPECT_FLOAT_EQ(pixels[i + 3], 1.0f);
  // The red sphere fills the middle of the frame.
  const float* centre = &pixels[(2 * 6 + 3) * 4];
  EXPECT_GT(centre[0], 0.01f);
  EXPECT_GT(centre[0], 4 * centre[1]);
  EXPECT_GT(centre[0], 4 * centre[2]);

  // A second update starts over and again stops at 100.
  ASSERT_TRUE(v->show(node("redMaterial"), &error)) << error;
  ASSERT_TRUE(v->waitForCompletion(60));
  settle();
  EXPECT_EQ(mayahost::testing::refreshCount(*r), 100u);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(MaterialViewerTest, APreviewStartedAgainAfterStopRendersAgain) {
  auto v = viewer();
  ASSERT_TRUE(v->show(node("redMaterial")));
  ASSERT_TRUE(v->waitForCompletion(60));
  MPxRenderer* r = v->renderer();

  v->stop();
  EXPECT_FALSE(r->isRunningAsync());
  v->start();
  EXPECT_TRUE(r->isRunningAsync());
  ASSERT_TRUE(v->waitForCompletion(60));
  settle();
  EXPECT_EQ(mayahost::testing::refreshCount(*r), 100u);

  // Stopped in the middle of the passes and started at once, before the old
  // step has seen the stop: one step renders, 100 passes.
  ASSERT_TRUE(v->show(node("redMaterial")));
  ASSERT_TRUE(runUntil([&] { return mayahost::testing::refreshCount(*r) >= 3; }));
  v->stop();
  v->start();
  ASSERT_TRUE(v->waitForCompletion(60));
  settle();
  EXPECT_EQ(mayahost::testing::refreshCount(*r), 100u);
  EXPECT_EQ(Galvor::MarloxThread::renderQueueSize(), 1u);

  // A stop before any scene update, then an update: renders.
  v->stop();
  ASSERT_TRUE(v->show(node("redMaterial")));
  ASSERT_TRUE(v->waitForCompletion(60));
}

TEST(MaterialViewerPixels, AccumulatedSumsAreDividedByTheirWeightAndRowsFlipped) {
  // Two rows of two pixels, the top row first as the renderer keeps them.
  const std::vector<float> source = {
      2, 4, 6, 4,   /* weight 4 */ 9, 9, 9, 0, /* no samples */
      1, 2, 3, 1,   0.5f, 0.25f, 1, 0.5f,
  };
  std::vector<float> out(source.size(), -1.0f);
  MarlMaterialViewRenderer::normalizePixels(source.data(), out.data(), 2, 2);
  const std::vector<float> expected = {
      1, 2, 3, 1,      1, 0.5f, 2, 1,  // the source's bottom row comes first
      0.5f, 1, 1.5f, 1, 0, 0, 0, 1,
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << "at " << i;
}

// The renderer driven by hand for what the viewer's scene leaves out.
class MaterialViewerSceneTest : public MaterialViewerTest {
 protected:
  MUuid uuidOf(const MObject& n) { return MFnDependencyNode(n).uuid(); }

  // Translates the light shape under its transform with the transform's
  // matrix, in a renderer of its own; the transform the renderer's only
  // directional light got.
  std::vector<float> lightTransform(const std::string& lightShape, const MMatrix& matrix) {
    MarlMaterialViewRenderer r;
    const MDagPath light = path(lightShape);
    EXPECT_TRUE(r.beginSceneUpdate());
    EXPECT_TRUE(r.translateLightSource(uuidOf(light.node()), light.node()));
    EXPECT_TRUE(r.translateTransform(uuidOf(light.transform()), uuidOf(light.node()), matrix));
    EXPECT_TRUE(r.endSceneUpdate());
    std::vector<qeltest::Object> lights = qeltest::liveObjects("DirectionalLight");
    EXPECT_EQ(lights.size(), 1u);
    if (lights.size() != 1) return {};
    return lights.front().params["transform"].f;
  }

  static std::vector<float> scaledFloats(const MMatrix& m) {
    MMatrix s;
    s[0][0] = s[1][1] = s[2][2] = 0.01;
    float f[4][4];
    (m * s).get(f);
    return std::vector<float>(&f[0][0], &f[0][0] + 16);
  }
};

TEST_F(MaterialViewerSceneTest, FillAndRimLightsTakeTheirFixedPlacesAndEveryLightIsScaledToMetres) {
  MMatrix maya;
  maya[3][0] = 100;
  maya[3][1] = -50;
  maya[3][2] = 20;
  struct Case {
    const char* name;
    MMatrix expected;
  } cases[] = {
      {"keyFill1", MarlMaterialViewRenderer::fillLightMatrix()},
      {"RimLight", MarlMaterialViewRenderer::rimLightMatrix()},
      {"Key", maya},
      {"FillRim", MarlMaterialViewRenderer::rimLightMatrix()},  // both: the rim wins
  };
  for (const Case& c : cases) {
    const std::string shape = mel(std::string("directionalLight -n ") + c.name + ";");
    const std::vector<float> got = lightTransform(shape, maya);
    const std::vector<float> want = scaledFloats(c.expected);
    ASSERT_EQ(got.size(), 16u) << c.name;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << c.name << " element " << i;
  }
}

TEST_F(MaterialViewerSceneTest, TheCameraIsPlacedInMetres) {
  mel("camera -n previewCam -p 100 200 300;");
  MDagPath shape = path("previewCam");
  ASSERT_TRUE(shape.extendToShape());
  MarlMaterialViewRenderer r;
  ASSERT_TRUE(r.beginSceneUpdate());
  ASSERT_TRUE(r.translateCamera(uuidOf(shape.node()), shape.node()));
  ASSERT_TRUE(r.translateTransform(uuidOf(shape.transform()), uuidOf(shape.node()), shape.inclusiveMatrix()));
  ASSERT_TRUE(r.endSceneUpdate());
  std::vector<qeltest::Object> cameras = qeltest::liveObjects("Camera");
  ASSERT_EQ(cameras.size(), 1u);
  const std::vector<float>& lookAt = cameras.front().params["lookAt"].f;
  ASSERT_EQ(lookAt.size(), 9u);
  EXPECT_NEAR(lookAt[0], 1.0f, 1e-5);
  EXPECT_NEAR(lookAt[1], 2.0f, 1e-5);
  EXPECT_NEAR(lookAt[2], 3.0f, 1e-5);
  // It looks down its own -Z, one metre ahead.
  EXPECT_NEAR(lookAt[5], 2.0f, 1e-5);
}

// The scene's lights as the renderer holds them.
std::vector<std::string> sceneLightKinds() {
  std::vector<std::string> kinds;
  for (const qeltest::Object& scene : qeltest::liveObjects("Scene")) {
    auto found = scene.lists.find("lights");
    if (found == scene.lists.end()) continue;
    for (void* light : found->second) kinds.push_back(qeltest::kindOf(light));
  }
  return kinds;
}

std::vector<std::string> liveImageNames() {
  std::vector<std::string> names;
  for (const qeltest::Object& image : qeltest::liveObjects("Image")) names.push_back(image.name);
  return names;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& s : list)
    if (s == item) return true;
  return false;
}

// A small Portable Float Map (the format the renderer reads): a header
// "PF", the size, a negative scale for little-endian floats, then RGB rows.
void writePfm(const std::filesystem::path& path, int width, int height, float value) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "PF\n%d %d\n-1.0\n", width, height);
  const std::vector<float> row(static_cast<std::size_t>(width) * 3, value);
  for (int y = 0; y < height; ++y) std::fwrite(row.data(), sizeof(float), row.size(), f);
  std::fclose(f);
}

TEST_F(MaterialViewerSceneTest, PresetEnvironmentsAreConvertedOnceIntoTheShaderCacheAndLoadedFromThere) {
  const std::vector<std::string> presets = mayahost::presetIblImages();
  ASSERT_FALSE(presets.empty()) << "no preset image in " << mayahost::presetIblFolder();
  const std::string preset = presets.front();
  const std::string converted =
      getShaderCachePath().str() + "/" + std::filesystem::path(preset).filename().string();
  std::error_code ec;
  std::filesystem::remove(converted, ec);

  auto v = viewer(preset);
  ASSERT_TRUE(v->show(node("redMaterial")));
  // A 32-bit float copy of the whole image, and no temporary file beside it.
  std::unique_ptr<OIIO::ImageInput> original = OIIO::ImageInput::open(preset);
  std::unique_ptr<OIIO::ImageInput> copy = OIIO::ImageInput::open(converted);
  ASSERT_TRUE(original && copy) << converted;
  EXPECT_EQ(copy->spec().format, OIIO::TypeDesc::FLOAT);
  EXPECT_EQ(copy->spec().width, original->spec().width);
  EXPECT_EQ(copy->spec().height, original->spec().height);
  EXPECT_FALSE(std::filesystem::exists(converted + ".part"));
  // Loaded from there, it lights the preview on its own.
  EXPECT_TRUE(contains(liveImageNames(), converted));
  EXPECT_EQ(sceneLightKinds(), std::vector<std::string>{"EnvironmentLight"});
  ASSERT_TRUE(v->waitForCompletion(60));
  const std::vector<float> pixels = shownPixels(v->renderer());
  ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
  EXPECT_GT(pixels[(2 * 6 + 3) * 4], 0.01f);

  // Used from the cache the next time: the copy is not made again.
  const auto written = std::filesystem::last_write_time(converted);
  ASSERT_TRUE(v->show(node("redMaterial")));
  EXPECT_EQ(std::filesystem::last_write_time(converted), written);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(MaterialViewerSceneTest, OtherEnvironmentImagesLoadWhereTheyAreAndNoneBringsTheLightsBack) {
  const std::filesystem::path own = scratch / "own.pfm";
  writePfm(own, 8, 4, 0.5f);
  auto v = viewer(own.string());
  ASSERT_TRUE(v->show(node("redMaterial")));
  EXPECT_TRUE(contains(liveImageNames(), own.string()));
  EXPECT_EQ(sceneLightKinds(), std::vector<std::string>{"EnvironmentLight"});
  EXPECT_FALSE(std::filesystem::exists(getShaderCachePath().str() + "own.pfm"));
  ASSERT_TRUE(v->waitForCompletion(60));

  // None: the three preview lights light the sphere again.
  v->setEnvironmentImage("");
  ASSERT_TRUE(v->show(node("redMaterial")));
  EXPECT_EQ(sceneLightKinds(), (std::vector<std::string>{"DirectionalLight", "DirectionalLight", "DirectionalLight"}));
  ASSERT_TRUE(v->waitForCompletion(60));
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(MaterialViewerSceneTest, AnEnvironmentImageThatCannotBeReadLeavesNeitherEnvironmentNorLights) {
  const std::filesystem::path broken = scratch / "broken.pfm";
  {
    std::FILE* f = std::fopen(broken.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image", f);
    std::fclose(f);
  }
  auto v = viewer(broken.string());
  ASSERT_TRUE(v->show(node("redMaterial")));
  EXPECT_TRUE(sceneLightKinds().empty());
  EXPECT_TRUE(logHas("Unable to load: " + broken.string())) << session().logText();
}

TEST_F(MaterialViewerTest, AFailedPassIsReportedAndTheNextSceneUpdateRendersAgain) {
  auto v = viewer();
  qeltest::injectStatus("qelContextRender", QEL_ERROR_UNSPECIFIED, 2);
  ASSERT_TRUE(v->show(node("redMaterial")));
  MPxRenderer* r = v->renderer();
  ASSERT_TRUE(runUntil([&] { return !r->isRunningAsync(); }));
  EXPECT_FALSE(errors().empty());
  EXPECT_EQ(mayahost::testing::refreshCount(*r), 1u);

  ASSERT_TRUE(v->show(node("redMaterial")));
  ASSERT_TRUE(v->waitForCompletion(60));
  settle();
  EXPECT_EQ(mayahost::testing::refreshCount(*r), 100u);
}

TEST_F(MaterialViewerTest, AFailureInsideAHostCallIsReportedAndAnswersFailure) {
  MarlMaterialViewRenderer r;
  qeltest::injectStatus("qelContextCreateFrameBuffer", QEL_ERROR_UNSPECIFIED);
  ASSERT_TRUE(r.setResolution(4, 4));
  ASSERT_TRUE(r.beginSceneUpdate());
  EXPECT_FALSE(r.endSceneUpdate());
  EXPECT_FALSE(errors().empty());
  // The lock is free again and nothing renders.
  EXPECT_EQ(r.renderState(), MarlMaterialViewRenderer::kIdle);
  ASSERT_TRUE(r.beginSceneUpdate());
  EXPECT_TRUE(r.endSceneUpdate());
  EXPECT_EQ(r.renderState(), MarlMaterialViewRenderer::kRender);
  r.stopAsync();
}

TEST_F(MaterialViewerTest, TheRendererMayBeDeletedWhileItsStepIsQueued) {
  auto* r = static_cast<MarlMaterialViewRenderer*>(MarlMaterialViewRenderer::creator());
  r->setResolution(4, 4);
  r->beginSceneUpdate();
  r->endSceneUpdate();
  ASSERT_TRUE(r->isRunningAsync());
  ASSERT_TRUE(runUntil([&] { return mayahost::testing::refreshCount(*r) >= 2; }));
  delete r;
  settle();
  EXPECT_EQ(Galvor::MarloxThread::renderQueueSize(), 0u);
}

}  // namespace
