// Model panels drawn as Viewport 2.0 does: a render override's frame loop,
// the software composition of the panel image, textures made from pixels,
// effect files, the panels' UI messages and the playback state.

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <maya/M3dView.h>
#include <maya/MAnimControl.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MShaderManager.h>
#include <maya/MTextureManager.h>
#include <maya/MUiMessage.h>
#include <maya/MViewport2Renderer.h>
#include <mayahost/ModelPanels.h>
#include <mayahost/Ui.h>
#include <mayahost/Viewport.h>

#include "HostFixture.h"
#include "ScratchFolder.h"

using namespace MHWRender;

namespace {

// A texture of width x height float RGBA texels, each texel (x, y, 0, 1).
MTexture* gradientTexture(int width, int height) {
  std::vector<float> pixels;
  // Rows are the outer loop, so texel (x, y) starts at float (y * width + x) * 4; in an 8 x 4
  // texture, texel (7, 3) starts at 124.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), {float(x), float(y), 0.0f, 1.0f});
  MTextureDescription desc;
  desc.setToDefault2DTexture();
  desc.fWidth = width;
  desc.fHeight = height;
  desc.fFormat = kR32G32B32A32_FLOAT;
  // The caller owns the result and hands it back with releaseTexture.
  return MRenderer::theRenderer()->getTextureManager()->acquireTexture("", desc, pixels.data(), false);
}

// Shared by reference between an override and its user operation, so that their calls land in one
// ordered list. It has to outlive both, which is why the test declares it before the override.
struct Journal {
  std::vector<std::string> calls;
  unsigned targetWidth = 0;
  unsigned targetHeight = 0;
};

// Logs its name and the target size that the draw context reports, which shows that the panel's
// size reaches the operations.
class RecordingOp : public MUserRenderOperation {
 public:
  RecordingOp(const MString& name, Journal& journal) : MUserRenderOperation(name), journal_(journal) {}
  MStatus execute(const MDrawContext& context) override {
    int w = 0, h = 0;
    context.getRenderTargetSize(w, h);
    journal_.calls.push_back("execute " + name().str() + " " + std::to_string(w) + "x" + std::to_string(h));
    return MS::kSuccess;
  }

 private:
  Journal& journal_;
};

// Takes over the shader it is given and releases it when destroyed, so the test that made the
// shader must not release it too.
class Blit : public MQuadRender {
 public:
  explicit Blit(MShaderInstance* shader) : MQuadRender("blit"), shader_(shader) {}
  ~Blit() override { MRenderer::theRenderer()->getShaderManager()->releaseShader(shader_); }
  const MShaderInstance* shader() override { return shader_; }

 private:
  MShaderInstance* shader_;
};

// Draws only the UI items, minus the excluded object types, over what the blit has left in the
// target.
class Ui : public MSceneRender {
 public:
  explicit Ui(MUint64 exclusions) : MSceneRender("ui"), exclusions_(exclusions) {}
  MSceneFilterOption renderFilterOverride() override { return kRenderUIItems; }
  MClearOperation& clearOperation() override {
    // Clearing here would wipe the blitted texture, which the pixel checks expect to find under
    // the UI.
    mClearOperation.setMask(MClearOperation::kClearNone);
    return mClearOperation;
  }
  MUint64 objectTypeExclusions() override { return exclusions_; }

 private:
  MUint64 exclusions_;
};

// Offers five operations in a fixed order and journals setup and cleanup. The renderer keeps a
// plain pointer to it once registered, so it must be deregistered before it goes out of scope.
class TestOverride : public MRenderOverride {
 public:
  TestOverride(Journal& journal, MShaderInstance* shader, MUint64 exclusions) : MRenderOverride("testOverride"),
                                                                               journal_(journal) {
    ops_ = {new RecordingOp("user", journal), new Blit(shader), new Ui(exclusions), new MHUDRender(),
            new MPresentTarget("present")};
  }
  ~TestOverride() override {
    // The override owns its operations; deleting the blit is also what releases the shader.
    for (auto* op : ops_) delete op;
  }
  MStatus setup(const MString& destination) override {
    // The size is taken here because outputTargetSize answers only while a frame is being drawn.
    MRenderer::theRenderer()->outputTargetSize(journal_.targetWidth, journal_.targetHeight);
    journal_.calls.push_back("setup " + destination.str());
    // The call is journalled before the failure is returned, so a failed setup still shows in the
    // list.
    return failSetup ? MS::kFailure : MS::kSuccess;
  }
  MStatus cleanup() override {
    journal_.calls.push_back("cleanup");
    return MS::kSuccess;
  }
  bool startOperationIterator() override {
    // Each frame has to start again from the first operation, as the index is left at the end by
    // the frame before.
    index_ = 0;
    return true;
  }
  MRenderOperation* renderOperation() override {
    return index_ < ops_.size() ? ops_[index_] : nullptr;
  }
  // Steps first and then tests: from index 4 it moves to 5, which is past the five operations, and
  // the loop ends.
  bool nextRenderOperation() override { return ++index_ < ops_.size(); }
  bool failSetup = false;

 private:
  Journal& journal_;
  std::vector<MRenderOperation*> ops_;
  std::size_t index_ = 0;
};

// Points into the frame's own pixels, four floats each with the top row first, so the frame must
// outlive the pointer. In a frame 16 wide, (14, 6) starts at (6 * 16 + 14) * 4 = 440.
const float* pixelAt(const mayahost::PanelFrame& f, int x, int y) { return &f.pixels[(std::size_t(y) * f.width + x) * 4]; }

// Gives each test an interactive session with one panel, modelPanel4, and a scratch folder on the
// shader path that holds a small effect file.
class ModelPanelsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    session().setMode(MGlobal::kInteractive);
    mayahost::addModelPanel("modelPanel4");
    folder_ = makeScratchFolder("panels-");
    // One texture parameter and one technique are what the tests look up by name. The stream
    // closes with the statement, so the file is complete before a shader is requested.
    std::ofstream(folder_ / "blit.ogsfx") << "uniform texture2D colorTexture;\ntechnique Main { pass p0 {} }\n";
    MRenderer::theRenderer()->getShaderManager()->addShaderPath(folder_.string().c_str());
  }
  void TearDown() override {
    // With an error code the removal doesn't throw, so the base class's TearDown still runs if the
    // folder can't be deleted.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    HostTest::TearDown();
  }
  std::filesystem::path folder_;
};

TEST_F(ModelPanelsTest, AnOverrideFrameRunsItsOperationsAndComposesThePanelImage) {
  const MShaderManager* shaders = MRenderer::theRenderer()->getShaderManager();
  MShaderInstance* shader = shaders->getEffectsFileShader("blit", "", nullptr, 0, true, nullptr, nullptr);
  ASSERT_NE(shader, nullptr);
  MTexture* texture = gradientTexture(8, 4);
  MTextureAssignment assignment{texture};
  ASSERT_TRUE(shader->setParameter("colorTexture", assignment));
  // The effect declares only colorTexture, so another parameter name is refused.
  EXPECT_EQ(shader->setParameter("otherTexture", assignment), MS::kInvalidParameter);

  Journal journal;
  TestOverride override(journal, shader, MFrameContext::kExcludeGrid);
  ASSERT_TRUE(MRenderer::theRenderer()->registerOverride(&override));
  // Twice the texture's 8 x 4 in both directions, so each texel covers a block of 2 x 2 pixels.
  ASSERT_TRUE(mayahost::setPanelSize("modelPanel4", 16, 8));
  // The panel finds the override by the name passed to the MRenderOverride constructor.
  ASSERT_TRUE(mayahost::setPanelRenderOverride("modelPanel4", "testOverride"));

  const mayahost::PanelFrame frame = mayahost::drawPanel("modelPanel4");
  ASSERT_TRUE(frame.usedOverride);
  EXPECT_EQ(frame.operations, (std::vector<std::string>{"user", "blit", "ui", "HUDRender", "present"}));
  // Only the user operation journals its execution; the other four are seen in frame.operations
  // alone.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"setup modelPanel4", "execute user 16x8", "cleanup"}));
  EXPECT_EQ(journal.targetWidth, 16u);
  EXPECT_EQ(journal.targetHeight, 8u);
  unsigned w = 0, h = 0;
  EXPECT_FALSE(MRenderer::theRenderer()->outputTargetSize(w, h));  // outside a frame

  ASSERT_EQ(frame.width, 16);
  ASSERT_EQ(frame.height, 8);
  // The texture stretched over the target by nearest texel, top row first.
  EXPECT_FLOAT_EQ(pixelAt(frame, 3, 1)[0], 1.0f);
  // Halving the pixel position gives the texel: (3, 1) falls in texel (1, 0), and (14, 6) in texel
  // (7, 3).
  EXPECT_FLOAT_EQ(pixelAt(frame, 3, 1)[1], 0.0f);
  EXPECT_FLOAT_EQ(pixelAt(frame, 14, 6)[0], 7.0f);
  EXPECT_FLOAT_EQ(pixelAt(frame, 14, 6)[1], 3.0f);
  // The manipulator cross through the centre, the grid excluded, the HUD
  // at the bottom left.
  EXPECT_FLOAT_EQ(pixelAt(frame, 8, 1)[0], 1.0f);
  // The texture alone would give red 4 and green 0 here, from texel (4, 0), so 1 in both channels
  // shows that the cross was drawn over it.
  EXPECT_FLOAT_EQ(pixelAt(frame, 8, 1)[1], 1.0f);
  EXPECT_FLOAT_EQ(pixelAt(frame, 0, 0)[0], 0.0f);
  // Texel (0, 3) lies below this pixel with green 3; a green of 1 therefore comes from the HUD.
  EXPECT_FLOAT_EQ(pixelAt(frame, 1, 7)[1], 1.0f);
  EXPECT_FLOAT_EQ(pixelAt(frame, 1, 7)[0], 0.0f);

  const std::string file = (folder_ / "panel.png").string();
  EXPECT_TRUE(mayahost::savePanelImage("modelPanel4", file));
  EXPECT_TRUE(std::filesystem::file_size(file) > 0);

  // A failing setup runs nothing else and keeps the image.
  override.failSetup = true;
  journal.calls.clear();
  const mayahost::PanelFrame failed = mayahost::drawPanel("modelPanel4");
  EXPECT_TRUE(failed.setupFailed);
  EXPECT_TRUE(failed.operations.empty());
  // Cleanup is called even after a failed setup, so an override can rely on the two being paired.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"setup modelPanel4", "cleanup"}));
  EXPECT_EQ(failed.pixels, frame.pixels);

  // Another renderer than Viewport 2.0 does not run the override.
  mayahost::setPanelRenderer("modelPanel4", mayahost::kLegacyRenderer);
  journal.calls.clear();
  EXPECT_FALSE(mayahost::drawPanel("modelPanel4").usedOverride);
  // Not even setup is called, so the override sees nothing of such a frame.
  EXPECT_TRUE(journal.calls.empty());

  // Only the texture is released here; the shader goes with the blit when the override is
  // destroyed.
  MRenderer::theRenderer()->getTextureManager()->releaseTexture(texture);
  MRenderer::theRenderer()->deregisterOverride(&override);
}

TEST_F(ModelPanelsTest, EffectFilesAreFoundOnTheShaderPathByTechnique) {
  const MShaderManager* shaders = MRenderer::theRenderer()->getShaderManager();
  std::unique_ptr<MShaderInstance> byName(shaders->getEffectsFileShader("blit", "Main"));
  EXPECT_NE(byName, nullptr);
  EXPECT_EQ(byName->technique(), "Main");
  // The file is found but has no technique of this name, which gives null just as a missing file
  // does.
  EXPECT_EQ(shaders->getEffectsFileShader("blit", "Other"), nullptr);
  EXPECT_EQ(shaders->getEffectsFileShader("missing", ""), nullptr);
  // A parameter without any technique: the file exists on the path, yet no shader can be made from
  // it.
  std::ofstream(folder_ / "empty.ogsfx") << "uniform texture2D colorTexture;\n";
  EXPECT_EQ(shaders->getEffectsFileShader("empty", ""), nullptr);
}

TEST_F(ModelPanelsTest, TexturesFromPixelsAreUpdatedInPlace) {
  MTexture* texture = gradientTexture(4, 2);
  ASSERT_NE(texture, nullptr);
  MTextureDescription desc;
  texture->textureDescription(desc);
  // Four texels of four 4-byte floats make 64 bytes a row, and two rows make 128 a slice.
  EXPECT_EQ(desc.fBytesPerRow, 64u);
  EXPECT_EQ(desc.fBytesPerSlice, 128u);
  std::vector<float> ones(4 * 2 * 4, 1.0f);
  EXPECT_TRUE(texture->update(ones.data(), false));
  int pitch = 0, slice = 0;
  void* raw = texture->rawData(pitch, slice);
  EXPECT_FLOAT_EQ(static_cast<float*>(raw)[0], 1.0f);
  // The buffer from rawData belongs to the caller and has to be freed through MTexture.
  MTexture::freeRawData(raw);
  MTextureUpdateRegion outside;
  // Columns run from 0 to 3 in a texture four wide, so a region that reaches 4 is refused.
  outside.fXRangeMax = 4;
  EXPECT_EQ(texture->update(ones.data(), false, 0, &outside), MS::kInvalidParameter);
  EXPECT_EQ(texture->update(nullptr, false), MS::kInvalidParameter);
  // Compared as a difference, so textures alive for other reasons don't disturb the check.
  const int live = mayahost::liveTextureCount();
  MRenderer::theRenderer()->getTextureManager()->releaseTexture(texture);
  EXPECT_EQ(mayahost::liveTextureCount(), live - 1);

  MTextureDescription bad;
  bad.setToDefault2DTexture();
  // A zero width makes the description unusable, and acquireTexture answers with null.
  bad.fWidth = 0;
  bad.fHeight = 4;
  bad.fFormat = kR32G32B32A32_FLOAT;
  EXPECT_EQ(MRenderer::theRenderer()->getTextureManager()->acquireTexture("", bad, nullptr, false), nullptr);
}

// Global because the callbacks are plain functions and are registered with null client data. They
// all append here, so the order across different kinds of message can be checked.
std::vector<std::string> uiEvents;
void onOverride(const MString& panel, const MString& oldName, const MString& newName, void*) {
  uiEvents.push_back("override " + panel.str() + " " + oldName.str() + ">" + newName.str());
}
void onRenderer(const MString& panel, const MString& oldName, const MString& newName, void*) {
  uiEvents.push_back("renderer " + panel.str() + " " + oldName.str() + ">" + newName.str());
}
// The message carries the camera as an object, so its name is read through a function set.
void onCamera(const MString& panel, MObject& camera, void*) {
  uiEvents.push_back("camera " + panel.str() + " " + MFnDependencyNode(camera).name().str());
}
void onDestroyed(const MString& panel, void*) { uiEvents.push_back("destroyed " + panel.str()); }
void onPostRender(const MString& panel, void*) { uiEvents.push_back("post " + panel.str()); }

TEST_F(ModelPanelsTest, PanelMessagesFireOnTheirChanges) {
  // The list lives as long as the process and may hold events from an earlier run of the test.
  uiEvents.clear();
  MStatus status;
  MUiMessage::add3dViewRenderOverrideChangedCallback("modelPanel4", onOverride, nullptr, &status);
  ASSERT_TRUE(status);
  MUiMessage::add3dViewRendererChangedCallback("modelPanel4", onRenderer, nullptr, &status);
  MUiMessage::addCameraChangedCallback("modelPanel4", onCamera, nullptr, &status);
  MUiMessage::add3dViewPostRenderMsgCallback("modelPanel4", onPostRender, nullptr, &status);
  MUiMessage::add3dViewDestroyMsgCallback("modelPanel4", onDestroyed, nullptr, &status);
  // An unknown panel is refused at registration, through the status.
  MUiMessage::add3dViewDestroyMsgCallback("noSuchPanel", onDestroyed, nullptr, &status);
  EXPECT_EQ(status, MS::kInvalidParameter);

  mel("modelEditor -e -rendererOverrideName \"someOverride\" modelPanel4;");
  mel("modelEditor -e -rendererOverrideName \"someOverride\" modelPanel4;");  // no change
  M3dView view;
  ASSERT_TRUE(M3dView::getM3dViewFromModelPanel("modelPanel4", view));
  // A change made through the view fires the same message as one made by the modelEditor command.
  view.setRenderOverrideName("");
  mel("modelEditor -e -rendererName \"base_OpenGL_Renderer\" modelPanel4;");
  // lookThru is given the name shotCam, but the message reports the shape, shotCamShape.
  mel("camera -n shotCam; lookThru shotCam modelPanel4;");
  mayahost::drawPanel("modelPanel4");
  // Removal comes last, since its message is expected after the others.
  mayahost::removeModelPanel("modelPanel4");
  // Six events: the repeated override name adds none, and the single draw adds one post-render
  // message.
  EXPECT_EQ(uiEvents, (std::vector<std::string>{"override modelPanel4 >someOverride",
                                                "override modelPanel4 someOverride>",
                                                "renderer modelPanel4 vp2Renderer>base_OpenGL_Renderer",
                                                "camera modelPanel4 shotCamShape", "post modelPanel4",
                                                "destroyed modelPanel4"}));
}

TEST_F(ModelPanelsTest, ViewsKnowTheirStyleSizeAndScheduledRefreshes) {
  M3dView view;
  ASSERT_TRUE(M3dView::getM3dViewFromModelPanel("modelPanel4", view));
  EXPECT_EQ(view.displayStyle(), M3dView::kGouraudShaded);
  ASSERT_TRUE(view.setDisplayStyle(M3dView::kWireFrame, false));
  // Read back through the host, which shows that the view changed the panel itself and not a copy
  // of its state.
  EXPECT_EQ(mayahost::panelDisplayStyle("modelPanel4"), M3dView::kWireFrame);
  // No test code has set a size for this panel, so this is the one a new panel starts with.
  EXPECT_EQ(view.portWidth(), 640);
  EXPECT_EQ(view.portHeight(), 480);
  view.scheduleRefresh();
  view.scheduleRefresh();
  // Requests are counted, not merged into one, and taking the count sets it back to zero.
  EXPECT_EQ(mayahost::takeScheduledRefreshes("modelPanel4"), 2);
  EXPECT_EQ(mayahost::takeScheduledRefreshes("modelPanel4"), 0);
}

TEST_F(ModelPanelsTest, PlaybackIsSteppedFrameByFrameAndLoops) {
  EXPECT_FALSE(MAnimControl::isPlaying());
  // The range from 1 to 3 with a start at 2 puts the end one step away, so the second step has to
  // wrap to 1.
  MAnimControl::setMinMaxTime(MTime(1.0, MTime::uiUnit()), MTime(3.0, MTime::uiUnit()));
  MAnimControl::setCurrentTime(MTime(2.0, MTime::uiUnit()));
  MAnimControl::playForward();
  EXPECT_TRUE(MAnimControl::isPlaying());
  // Time advances only when the test asks for a step, which keeps the expected frames exact.
  mayahost::stepPlayback();
  EXPECT_DOUBLE_EQ(MAnimControl::currentTime().as(MTime::uiUnit()), 3.0);
  mayahost::stepPlayback();
  EXPECT_DOUBLE_EQ(MAnimControl::currentTime().as(MTime::uiUnit()), 1.0);
  MAnimControl::stop();
  mayahost::setScrubbing(true);
  // Scrubbing is a state of its own and doesn't count as playing.
  EXPECT_FALSE(MAnimControl::isPlaying());
  EXPECT_TRUE(MAnimControl::isScrubbing());
}

}  // namespace
