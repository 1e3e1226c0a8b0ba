// The host's rendering front: the Render View's pixels and regions, the Esc
// key with the main progress bar and MComputation, windows and their
// controls, the render globals' image names, render layers, and the host's
// image class writing files.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MCommonRenderSettingsData.h>
#include <maya/MComputation.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnRenderLayer.h>
#include <maya/MImage.h>
#include <maya/MRenderUtil.h>
#include <maya/MRenderView.h>
#include <maya/MSelectionList.h>
#include <maya/MSpinLock.h>
#include <maya/MSwatchRenderBase.h>
#include <maya/MSwatchRenderRegister.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxNode.h>
#include <maya/MTimerMessage.h>
#include <maya/MTypeId.h>
#include <mayahost/RenderView.h>
#include <mayahost/ScriptedUser.h>
#include <mayahost/Swatches.h>
#include <mayahost/Ui.h>

#include <OpenImageIO/imageio.h>

#include "HostFixture.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Reads the first image of a file as interleaved floats, in the file's own row order, which is top
// row first. When the file cannot be opened the result is empty and the two sizes are left as they
// were, so callers start them at 0 and check them before indexing.
std::vector<float> readBack(const fs::path& path, int* width, int* height) {
  std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path.string());
  if (!in) return {};
  const OIIO::ImageSpec& spec = in->spec();
  *width = spec.width;
  *height = spec.height;
  // The cast comes first so that the whole product is computed as std::size_t. A 4 x 3 image of
  // four channels gives 48 floats.
  std::vector<float> p(static_cast<std::size_t>(spec.width) * spec.height * spec.nchannels);
  // Integer files come back scaled to 0..1, so a byte of 30 reads as 30/255, while a float file
  // keeps values above 1.
  in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, p.data());
  return p;
}

}  // namespace

class RenderingHostTest : public HostTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and the base tear-down last, so the folder's life lies within the
    // session's.
    HostTest::SetUp();
    scratch = makeScratchFolder("rendering-host-");
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // keep the base tear-down from running.
    fs::remove_all(scratch, ec);
    HostTest::TearDown();
  }
  fs::path scratch;
};

TEST_F(RenderingHostTest, TheRenderViewHoldsRegionsOfPixelsAndSavesThem) {
  // No Render View in batch mode.
  EXPECT_FALSE(MRenderView::doesRenderEditorExist());
  // This refused start is not counted: startCount below is 2, for the two interactive starts that
  // succeed.
  EXPECT_FALSE(MRenderView::startRender(4, 3));
  session().setMode(MGlobal::kInteractive);
  ASSERT_TRUE(MRenderView::startRender(4, 3, false, true));
  // A region of 2 x 2 at the right, bottom row first; 0..255 values.
  std::vector<RV_PIXEL> block = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {51, 51, 51, 255}};
  // The region is given as left, right, bottom, top, with both ends included. Columns 2..3 and
  // rows 0..1 take the block in order: its first pixel lands at (2, 0) and its last at (3, 1),
  // where 51/255 gives 0.2.
  ASSERT_TRUE(MRenderView::updatePixels(2, 3, 0, 1, block.data(), false));
  EXPECT_EQ(mayahost::renderViewPixel(2, 0), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(mayahost::renderViewPixel(3, 1)[0], 0.2f);
  // A pixel outside the region still holds what the start cleared it to, with alpha 0 too.
  EXPECT_EQ(mayahost::renderViewPixel(0, 0), (std::vector<float>{0, 0, 0, 0}));
  // High dynamic range pixels are taken as they are; outside the image fails.
  std::vector<RV_PIXEL> hdr = {{2.5f, 0.5f, 0.25f, 1}};
  ASSERT_TRUE(MRenderView::updatePixels(0, 0, 2, 2, hdr.data(), true));
  EXPECT_EQ(mayahost::renderViewPixel(0, 2), (std::vector<float>{2.5f, 0.5f, 0.25f, 1}));
  // Columns run 0..3 in an image 4 wide, so a right edge of 4 is one too far and the whole update
  // is refused.
  EXPECT_FALSE(MRenderView::updatePixels(3, 4, 2, 2, hdr.data(), true));
  // The right edge 5 lies outside the 4 columns. The refused region start leaves startCount alone
  // as well.
  EXPECT_FALSE(MRenderView::startRegionRender(4, 3, 1, 5, 0, 1));

  // Starting again keeps the pixels when asked and the size is the same.
  ASSERT_TRUE(MRenderView::startRender(4, 3, true));
  // The third argument kept the background, so the red of the first block is still there. This is
  // also why clearCount stays at 1 after two starts.
  EXPECT_EQ(mayahost::renderViewPixel(2, 0)[0], 1.0f);
  ASSERT_TRUE(MRenderView::endRender());
  // An end needs a render in progress. The second call fails and endCount stays at 1.
  EXPECT_FALSE(MRenderView::endRender()) << "nothing renders any more";
  EXPECT_FALSE(MRenderView::updatePixels(2, 3, 0, 1, block.data(), false));
  const mayahost::RenderViewState view = mayahost::renderView();
  EXPECT_EQ(view.startCount, 2);
  EXPECT_EQ(view.clearCount, 1);
  EXPECT_EQ(view.endCount, 1);

  // Saved top row first: the bottom-right red pixel is in the last row.
  const fs::path saved = scratch / "view.exr";
  mel("renderWindowEditor -e -writeImage \"" + saved.string() + "\" renderView;");
  int w = 0, h = 0;
  const std::vector<float> pixels = readBack(saved, &w, &h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 3);
  // The index is (row * width + column) * channels + channel. The view's row 0 is the file's row
  // 2, so pixel (2, 0) starts at (2 * 4 + 2) * 4 = 40.
  EXPECT_EQ(pixels[(2 * 4 + 2) * 4 + 0], 1.0f);
  // The view's top row, 2, is the file's row 0. The value 2.5 survives because the file holds
  // floats and nothing is clamped on the way.
  EXPECT_EQ(pixels[(0 * 4 + 0) * 4 + 0], 2.5f);
  std::string error;
  // The folder "none" does not exist, so the save fails with a message, and no partial file may
  // stay under the ".part" name.
  EXPECT_FALSE(mayahost::saveRenderViewImage((scratch / "none" / "x.png").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(scratch / "none" / "x.png.part"));
}

TEST_F(RenderingHostTest, TheMarkedRegionIsTheViewsRegion) {
  session().setMode(MGlobal::kInteractive);
  unsigned l = 9, r = 9, b = 9, t = 9;
  EXPECT_FALSE(MRenderView::getRenderRegion(l, r, b, t)) << "no image and no region";
  MRenderView::startRender(6, 4);
  ASSERT_TRUE(MRenderView::getRenderRegion(l, r, b, t));
  // With nothing marked the region is the whole image, given by its last indices and not its
  // sizes: 6 x 4 gives 0..5 and 0..3.
  EXPECT_EQ(std::vector<unsigned>({l, r, b, t}), (std::vector<unsigned>{0, 5, 0, 3}));
  // The order is left, right, bottom, top, the same in which getRenderRegion fills its arguments.
  mayahost::markRenderViewRegion(1, 2, 1, 3);
  ASSERT_TRUE(MRenderView::getRenderRegion(l, r, b, t));
  EXPECT_EQ(std::vector<unsigned>({l, r, b, t}), (std::vector<unsigned>{1, 2, 1, 3}));
}

// Updates made on another thread wait for the main thread's idle drain;
// every update is recorded with when it was made and shown. A closed view
// takes no pixels until a render starts again.
TEST_F(RenderingHostTest, RenderViewUpdatesFromAnotherThreadAreShownOnTheMainThread) {
  session().setMode(MGlobal::kInteractive);
  ASSERT_TRUE(MRenderView::startRender(4, 3));
  std::vector<RV_PIXEL> red(4, RV_PIXEL{1, 0, 0, 1});
  std::thread worker([&] {
    // Both calls report success on the worker although nothing is shown yet: the result says that
    // the update was accepted into the queue.
    EXPECT_TRUE(MRenderView::updatePixels(1, 2, 1, 2, red.data(), true));
    EXPECT_TRUE(MRenderView::refresh(1, 2, 1, 2));
  });
  // The join comes before the buffer is reused, so the worker has finished reading it when the
  // next line overwrites it.
  worker.join();
  red.assign(4, RV_PIXEL{0, 0, 1, 1});  // the update took a copy
  EXPECT_EQ(mayahost::pendingRenderViewUpdates(), 2u);
  // updateCount counts pixels that reached the view, so it stays at 0 until the idle drain applies
  // the queued update.
  EXPECT_EQ(mayahost::renderView().updateCount, 0);
  session().drainIdle();
  EXPECT_EQ(mayahost::pendingRenderViewUpdates(), 0u);
  const mayahost::RenderViewState view = mayahost::renderView();
  EXPECT_EQ(view.updateCount, 1);
  EXPECT_EQ(view.refreshCount, 1);
  // The pixel update and the refresh were both queued, so two are counted as deferred although
  // updateCount is 1.
  EXPECT_EQ(view.deferredCount, 2);
  // Red and not blue: the buffer was refilled before the drain, so the shown value can only come
  // from the copy.
  EXPECT_EQ(mayahost::renderViewPixel(2, 2), (std::vector<float>{1, 0, 0, 1}));
  const std::vector<mayahost::RenderViewUpdate> records = mayahost::renderViewUpdates();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, mayahost::RenderViewUpdate::Kind::Pixels);
  EXPECT_TRUE(records[0].offMainThread);
  EXPECT_TRUE(records[0].applied);
  EXPECT_LE(records[0].made, records[0].shown);
  EXPECT_EQ(records[1].kind, mayahost::RenderViewUpdate::Kind::Refresh);

  // On the main thread at once.
  ASSERT_TRUE(MRenderView::updatePixels(0, 0, 0, 0, red.data(), true));
  EXPECT_FALSE(mayahost::renderViewUpdates().back().offMainThread);

  mayahost::closeRenderView();
  EXPECT_FALSE(MRenderView::updatePixels(0, 0, 0, 0, red.data(), true));
  // An update refused because the view is closed still leaves a record, marked as not applied.
  EXPECT_FALSE(mayahost::renderViewUpdates().back().applied);
  // Starting a render opens the closed view again, after which the same update is accepted.
  ASSERT_TRUE(MRenderView::startRender(4, 3, true));
  EXPECT_TRUE(mayahost::renderView().open);
  EXPECT_TRUE(MRenderView::updatePixels(0, 0, 0, 0, red.data(), true));
}

namespace {
// At file scope because the timer takes a plain function, which cannot capture a local. The test
// sets it to 0 before adding the timer.
int timerCalls = 0;
void countTimer(float, float, void*) { ++timerCalls; }
}  // namespace

// The scripted user's steps run at their times, in time order, while the
// timers and the idle queue are served.
TEST_F(RenderingHostTest, AScriptedUserEditsAtSetTimesWhileTheEventLoopRuns) {
  timerCalls = 0;
  MCallbackId timer = MTimerMessage::addTimerCallback(0.01f, countTimer);
  mel("createNode transform -n t;");
  // The command only goes into the idle queue here. translateZ becomes 5 when the run below serves
  // that queue.
  MGlobal::executeCommandOnIdle("setAttr t.translateZ 5");
  mayahost::ScriptedUser user;
  // Steps are added out of time order on purpose: with the call added below, they run at 0.02,
  // 0.04, 0.06 and 0.07 seconds.
  user.mel(0.06, "setAttr t.translateY 2;").mel(0.02, "setAttr t.translateX 1;").mel(0.07, "no_such_command;");
  std::vector<double> seen;
  // At 0.04 the step of 0.02 has run, so translateX reads 1 even though this step was added last.
  user.call(0.04, [&] { seen.push_back(mel("getAttr t.translateX;").asFloat()); });
  // The argument is a time limit in seconds. The result tells whether the steps were got through
  // within it, not whether they worked, which is why allSucceeded is asked separately.
  EXPECT_TRUE(user.run(5.0));
  EXPECT_FALSE(user.allSucceeded()) << "the unknown command failed";
  EXPECT_EQ(seen, std::vector<double>{1.0});
  EXPECT_EQ(mel("getAttr t.translateY;").asFloat(), 2.0);
  EXPECT_EQ(mel("getAttr t.translateZ;").asFloat(), 5.0) << "the idle queue ran";
  // A period of 10 ms fits seven times into 70 ms. Asking for four leaves room for a slow machine.
  EXPECT_GE(timerCalls, 4) << "the timer ran at its period for 70 ms";
  const auto& steps = user.steps();
  // steps() keeps the order of adding: entry 0 is the step for 0.06 and entry 1 the step for 0.02,
  // so entry 1 ran earlier.
  EXPECT_LT(steps[1].ranAt, steps[0].ranAt);
  MMessage::removeCallback(timer);
  // A run that cannot finish in time says so.
  mayahost::ScriptedUser late;
  late.mel(10.0, "setAttr t.translateX 3;");
  // The limit of 0.05 seconds ends the run long before the step at 10 seconds is due.
  EXPECT_FALSE(late.run(0.05));
}

TEST_F(RenderingHostTest, EscInterruptsTheRunningProgressAndIsConsumedByItsEnd) {
  session().setMode(MGlobal::kInteractive);
  // Asks the main bar whether it was cancelled: 1 after Esc on an interruptable bar, otherwise 0.
  auto cancelled = [this] { return mel("progressBar -q -ic $gMainProgressBar;").asInt(); };
  mel("progressBar -e -beginProgress -isInterruptable true -maxValue 100 $gMainProgressBar;");
  EXPECT_EQ(cancelled(), 0);
  session().pressEscape();
  EXPECT_EQ(cancelled(), 1);
  // Ending the progress takes the key press with it. Without that, the next bar would begin
  // already cancelled.
  mel("progressBar -e -endProgress $gMainProgressBar;");
  mel("progressBar -e -beginProgress -isInterruptable true $gMainProgressBar;");
  EXPECT_EQ(cancelled(), 0) << "the end consumed the key";
  // A bar that is not interruptable never reports it; pressed before a
  // computation, the key waits for it.
  mel("progressBar -e -endProgress $gMainProgressBar;");
  mel("progressBar -e -beginProgress -isInterruptable false $gMainProgressBar;");
  session().pressEscape();
  EXPECT_EQ(cancelled(), 0);
  {
    MComputation computation;
    // The arguments are no progress bar and interruptable. The Esc pressed while the
    // uninterruptable bar was up is still waiting, so the first query sees it.
    computation.beginComputation(false, true);
    EXPECT_TRUE(computation.isInterruptRequested());
    // The end consumes the key, as it does for the bar, so the second computation starts
    // uninterrupted.
    computation.endComputation();
    computation.beginComputation(false, true);
    EXPECT_FALSE(computation.isInterruptRequested());
    // Scripted for the third query from now.
    session().pressEscapeAtQuery(3);
    EXPECT_FALSE(computation.isInterruptRequested());
    EXPECT_FALSE(computation.isInterruptRequested());
    EXPECT_TRUE(computation.isInterruptRequested());
  }
  MComputation quiet;
  quiet.beginComputation(false, false);
  session().pressEscape();
  EXPECT_FALSE(quiet.isInterruptRequested()) << "not interruptable";
  // isInterruptRequested is called six times in this test, five on the first computation and one
  // on the quiet one. The lower bound leaves room for the bar's own queries.
  EXPECT_GE(session().interruptQueries(), 6);
}

TEST_F(RenderingHostTest, WindowsHoldTheirLayoutsAndControlsUntilDeleted) {
  // runMel hands back the outcome with its error text, so a failure that is expected can be
  // checked here.
  EXPECT_FALSE(session().runMel("window w1;").ok) << "no windows in batch mode";
  session().setMode(MGlobal::kInteractive);
  mel("window -title \"Title\" -widthHeight 250 250 win;");
  // The layout and the text below take the window's name as well. Three elements are then called
  // "win", and findUiElement tells them apart by the kind in its last argument.
  mel("columnLayout win;");
  mel("text -label \"Hello\" win;");
  // No parent is named, so the bar goes into the current layout and is later deleted along with
  // the window.
  mel("progressBar bar;");
  mel("progressBar -edit -pr 40 -maxValue 50 bar;");
  mel("showWindow win;");
  EXPECT_EQ(mel("progressBar -q -progress bar;").asInt(), 40);
  EXPECT_EQ(mel("progressBar -q -exists bar;").asInt(), 1);
  mayahost::UiElement e;
  ASSERT_TRUE(mayahost::findUiElement("win", &e, "window"));
  EXPECT_TRUE(e.shown);
  EXPECT_EQ(e.label, "Title");
  ASSERT_TRUE(mayahost::findUiElement("win", &e, "text"));
  EXPECT_EQ(e.parent, "win|win") << "inside the layout inside the window";
  // The name must be unique among windows, though a layout and a text were allowed to share it.
  EXPECT_NE(session().runMel("window win;").error.find("not unique"), std::string::npos);
  mel("deleteUI win;");
  EXPECT_EQ(mel("progressBar -ex bar;").asInt(), 0);
  // Without a kind the search covers whatever is called "win", so this shows that the layout and
  // the text went with the window.
  EXPECT_FALSE(mayahost::findUiElement("win", nullptr));
  EXPECT_FALSE(session().runMel("text -label \"orphan\";").ok) << "no layout to put it in";
  mel("launch -dir \"/some/folder\";");
  EXPECT_EQ(mayahost::launchedFolders(), std::vector<std::string>{"/some/folder"});
}

TEST_F(RenderingHostTest, ImageNamesFollowTheNamingSchemes) {
  // The root folder decides the full paths: images are expected in "images" below it.
  mel("workspace -rootDirectory \"" + scratch.string() + "\";");
  mel("setAttr defaultRenderGlobals.imageFormat 32; setAttr defaultRenderGlobals.extensionPadding 3;");
  // One row sets four attributes and gives the name they produce. A formatControl of 1 drops the
  // extension. The period is 0 for nothing, 1 for a dot and 2 for an underscore before the frame.
  // With padding 3, frame 5 becomes 005, and without animation it is left out.
  struct Case {
    bool animation;
    int formatControl, period;
    bool frameFirst;
    const char* file;  // frame 5 of camera persp
  };
  const std::vector<Case> cases = {
      {false, 0, 1, true, "untitled.png"},      {false, 1, 1, true, "untitled"},
      {true, 0, 1, true, "untitled.005.png"},   {true, 0, 1, false, "untitled.png.005"},
      {true, 1, 1, true, "untitled.005"},       {true, 0, 0, true, "untitled005.png"},
      {true, 0, 2, true, "untitled_005.png"},
  };
  for (const Case& c : cases) {
    // The four attributes are written for each row, so no row depends on the one before. The last
    // row's values stay in force for the checks after the loop.
    mel(std::string("setAttr defaultRenderGlobals.animation ") + (c.animation ? "1" : "0") + ";");
    mel("setAttr defaultRenderGlobals.outFormatControl " + std::to_string(c.formatControl) + ";");
    mel("setAttr defaultRenderGlobals.periodInExt " + std::to_string(c.period) + ";");
    mel(std::string("setAttr defaultRenderGlobals.putFrameBeforeExt ") + (c.frameFirst ? "1" : "0") + ";");
    // The data is filled from the globals at this call, so it has to come after the attributes are
    // set.
    MCommonRenderSettingsData data;
    MRenderUtil::getCommonRenderSettings(data);
    EXPECT_EQ(data.isAnimated(), c.animation) << c.file;
    const MString name = data.getImageName(MCommonRenderSettingsData::kFullPathImage, MTime(5.0), "", "persp", "",
                                           MFnRenderLayer::currentLayer());
    EXPECT_EQ(name.str(), scratch.string() + "/images/" + c.file);
  }
  // The generic frame name of the host's renderSettings.
  const mel::Value generic = mel("renderSettings -fullPathTemp -genericFrameImageName \"0042\" -camera \"persp\";");
  // The given frame text is used as it stands, so "0042" keeps four digits despite a padding of 3.
  // The underscore comes from the last row of the table, and the temporary path adds "tmp".
  EXPECT_EQ(generic.asStringArray(), std::vector<std::string>{scratch.string() + "/images/tmp/untitled_0042.png"});
  // Tokens of the prefix; a saved scene's namespace.
  mel("setAttr -type \"string\" defaultRenderGlobals.imageFilePrefix \"<Scene>_<Camera>_<RenderLayer>\";");
  mel("file -rename \"" + (scratch / "shot.ma").string() + "\";");
  EXPECT_EQ(mel("file -q -ns;").asStringArray(), std::vector<std::string>{"shot"});
  MCommonRenderSettingsData data;
  MRenderUtil::getCommonRenderSettings(data);
  // The camera path loses its leading bar and its inner bar becomes an underscore: "|cam|camShape"
  // gives "cam_camShape". The default layer is written as "masterLayer", frame 1 as 001, and the
  // extension passed in replaces the png of the globals. A relative path has no folder in front.
  EXPECT_EQ(data.getImageName(MCommonRenderSettingsData::kRelativePath, MTime(1.0), "shot", "|cam|camShape", "exr",
                              MFnRenderLayer::currentLayer())
                .str(),
            std::string("shot_cam_camShape_masterLayer_001.exr"));
  EXPECT_EQ(data.width, 640u);
  EXPECT_EQ(data.height, 480u);
}

TEST_F(RenderingHostTest, TheCurrentRenderLayerChanges) {
  EXPECT_EQ(MFnDependencyNode(MFnRenderLayer::currentLayer()).name(), MString("defaultRenderLayer"));
  mel("createNode renderLayer -n layer1; setAttr layer1.identification 3;");
  mel("editRenderLayerGlobals -currentRenderLayer layer1;");
  EXPECT_EQ(MFnDependencyNode(MFnRenderLayer::currentLayer()).name(), MString("layer1"));
  EXPECT_EQ(mel("editRenderLayerGlobals -q -currentRenderLayer;").asString(), "layer1");
  // The node exists but is a camera's transform, so naming it as the current layer has to fail.
  EXPECT_FALSE(session().runMel("editRenderLayerGlobals -currentRenderLayer persp;").ok);
  mel("editRenderLayerGlobals -currentRenderLayer defaultRenderLayer;");
  EXPECT_EQ(MFnDependencyNode(MFnRenderLayer::currentLayer()).name(), MString("defaultRenderLayer"));
}

TEST_F(RenderingHostTest, TheImageClassConvertsFlipsAndWritesFiles) {
  MImage image;
  ASSERT_TRUE(image.create(2, 2, 4, MImage::kFloat));
  // Bottom row first, floats turned into bytes read blue first: a blue
  // bottom row under a red one.
  std::vector<float> pixels = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  // The pixels are copied row by row from the bottom: the first two are (1, 0, 0, 1) and the last
  // two (0, 0, 1, 1).
  ASSERT_TRUE(image.setFloatPixels(pixels.data(), 2, 2));
  image.setRGBA(true);
  // A scale of 1 and an offset of 0 map 1.0 to 255. The channels keep their places and only the
  // order they are read in changes: 255, 0, 0, 255 was red as RGBA and is blue as BGRA.
  ASSERT_TRUE(image.convertPixelFormat(MImage::kByte, 1.0, 0.0));
  EXPECT_FALSE(image.isRGBA()) << "bytes are the host's order";
  EXPECT_EQ(image.pixels()[0], 255);
  const fs::path file = scratch / "image.png";
  ASSERT_TRUE(image.writeToFile(file.c_str(), "png"));
  int w = 0, h = 0;
  const std::vector<float> back = readBack(file, &w, &h);
  ASSERT_EQ(back.size(), 16u);
  // The file's top row is the image's last row (red read as BGRA).
  EXPECT_EQ(std::vector<float>(back.begin(), back.begin() + 4), (std::vector<float>{1, 0, 0, 1}));
  // The file's second row starts at float 8, after two pixels of four channels. It is the image's
  // first row, blue.
  EXPECT_EQ(std::vector<float>(back.begin() + 8, back.begin() + 12), (std::vector<float>{0, 0, 1, 1}));
  ASSERT_TRUE(image.verticalFlip());
  // After the flip the first row is 0, 0, 255, 255, so the red byte, third in BGRA order, is the
  // one set.
  EXPECT_EQ(image.pixels()[2], 255) << "the red row first now";
  EXPECT_FALSE(image.writeToFile((scratch / "image.xyz").c_str(), "no-such-format"));
}

TEST_F(RenderingHostTest, TheImageClassReadsAndResizesFiles) {
  // A 4x2 file, top row red, bottom row blue, its alpha 0.5 at the first pixel.
  const fs::path file = scratch / "read.png";
  {
    // White throughout at first. The loop then clears green and blue in the top row and red and
    // green in the bottom row, which starts at byte 16 (4 pixels of 4 bytes).
    std::vector<unsigned char> rows(4 * 2 * 4, 255);
    for (int x = 0; x < 4; ++x) {
      unsigned char* top = rows.data() + x * 4;
      unsigned char* bottom = rows.data() + 16 + x * 4;
      top[1] = top[2] = 0;
      bottom[0] = bottom[1] = 0;
    }
    rows[3] = 128;
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(file.string());
    ASSERT_TRUE(out && out->open(file.string(), OIIO::ImageSpec(4, 2, 4, OIIO::TypeDesc::UINT8)));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, rows.data()));
    // Closing finishes the file before the image class below reads it.
    out->close();
  }
  MImage image;
  ASSERT_TRUE(image.readFromFile(file.c_str()));
  unsigned int w = 0, h = 0;
  image.getSize(w, h);
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(h, 2u);
  // Bottom row (blue) first, bytes blue first.
  const unsigned char* p = image.pixels();
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 0, 0, 255}));
  const unsigned char* top = p + 16;
  // Byte 16 starts the second row in memory, the file's top row. Red stays at 255 beside an alpha
  // of 128, so the colour is not multiplied by the alpha on reading.
  EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], top[3]}), (std::vector<int>{0, 0, 255, 128}));

  MImage floats;
  ASSERT_TRUE(floats.readFromFile(file.c_str(), MImage::kFloat));
  EXPECT_EQ(floats.pixelType(), MImage::kFloat);
  // The offset counts floats and not bytes, so the same 16 leads to the top row here too.
  EXPECT_FLOAT_EQ(floats.floatPixels()[16 + 2], 1.0f) << "floats in the host's order too, red third";
  EXPECT_FLOAT_EQ(floats.floatPixels()[16 + 3], 128.0f / 255.0f);

  // Resizing: to a square without the aspect, and within a box with it.
  ASSERT_TRUE(image.resize(8, 8, false));
  image.getSize(w, h);
  EXPECT_EQ(w, 8u);
  EXPECT_EQ(h, 8u);
  EXPECT_GT(image.pixels()[0], 200) << "still blue at the bottom";
  // The last of 8 rows starts at 8 * 7 * 4 = 224, and 2 more is its red. Limits of 200 instead of
  // 255 leave room for the filter to mix the two rows.
  EXPECT_GT(image.pixels()[8 * 7 * 4 + 2], 200) << "still red at the top";
  // Keeping the aspect of 4 x 2 within a box of 2 x 2 gives 2 x 1.
  ASSERT_TRUE(floats.resize(2, 2, true));
  floats.getSize(w, h);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 1u);
  EXPECT_FALSE(image.resize(0, 4, false));

  // Missing and unreadable files fail and leave the image empty.
  EXPECT_FALSE(image.readFromFile((scratch / "missing.png").c_str()));
  EXPECT_EQ(image.pixelType(), MImage::kUnknown);
  std::FILE* junk = std::fopen((scratch / "junk.png").c_str(), "wb");
  std::fputs("not an image", junk);
  // Closing writes out the buffered text, so the reader meets a file that exists but holds no
  // image.
  std::fclose(junk);
  EXPECT_FALSE(image.readFromFile((scratch / "junk.png").c_str()));
  // The failed read left no pixels, so there is nothing to resize.
  EXPECT_FALSE(image.resize(4, 4, false));
}

namespace {

// A swatch renderer of the tests: finishes at its third iteration with an
// image of one colour; a resolution of 13 makes it throw; a resolution of 7
// never finishes. Counts the renderers alive and the cancels asked.
class CountingSwatch : public MSwatchRenderBase {
 public:
  CountingSwatch(MObject node, MObject renderNode, int resolution)
      : MSwatchRenderBase(node, renderNode, resolution) {
    // The renderers are made and deleted by the host, so this count is how the tests see whether
    // one is still alive.
    ++alive;
  }
  ~CountingSwatch() override { --alive; }
  static MSwatchRenderBase* creator(MObject node, MObject renderNode, int resolution) {
    return new CountingSwatch(node, renderNode, resolution);
  }
  bool doIteration() override {
    if (resolution() == 13) throw std::runtime_error("no swatch today");
    // The count goes up before the resolution is looked at. Calls one and two return false, call
    // three goes on to the image, and with a resolution of 7 no call gets past this line.
    if (++iterations_ < 3 || resolution() == 7) return false;
    image().create(static_cast<unsigned>(resolution()), static_cast<unsigned>(resolution()));
    unsigned char* p = image().pixels();
    for (int i = 0; i < resolution() * resolution(); ++i) {
      p[i * 4 + 0] = 10;  // blue
      p[i * 4 + 1] = 20;
      p[i * 4 + 2] = 30;  // red
      p[i * 4 + 3] = 255;
    }
    // Marks the image as final, which swatchMarkedFinal reports later. The true returned next is
    // what ends the iterations.
    finishParallelRender();
    return true;
  }
  // Cancelling is only counted and stops nothing, so the tests can tell a cancel from the deletion
  // that a discard brings.
  void cancelParallelRendering() override { ++cancels; }

  static int alive;
  static int cancels;

 private:
  int iterations_ = 0;
};
int CountingSwatch::alive = 0;
int CountingSwatch::cancels = 0;

// A node without attributes of its own: the tests need its type just for the classification it is
// registered with.
class TestSwatchNode : public MPxNode {
 public:
  static void* creator() { return new TestSwatchNode; }
  static MStatus initialize() { return MS::kSuccess; }
};

}  // namespace

TEST_F(RenderingHostTest, TheSpinLockExcludes) {
  MSpinLock lock;
  EXPECT_TRUE(lock.tryLock());
  // The lock is not recursive: a second try fails even on the thread that holds it.
  EXPECT_FALSE(lock.tryLock());
  lock.unlock();
  // A plain variable on purpose: if the lock let both threads in, increments could get lost and
  // the sum fall short of 2 * 20000.
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      lock.lock();
      ++counter;
      lock.unlock();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
}

TEST_F(RenderingHostTest, TheSwatchLoopIteratesRequestsUntilTheyFinish) {
  // The plugin is loaded to have an owner under which the node types below can be registered.
  ASSERT_TRUE(session().loadPlugin(std::string(MAYA_TEST_PLUGIN_DIR) + "/testPlugin.so"));
  MObject pluginObject = MFnPlugin::findPlugin("testPlugin");
  MFnPlugin plugin(pluginObject);
  // The part after "swatch/" names the renderer and must match the name given to
  // registerSwatchRender.
  const MString classification("shader/surface:swatch/countingSwatch");
  ASSERT_TRUE(plugin.registerNode("swatchedNode", MTypeId(0x0012399), &TestSwatchNode::creator,
                                  &TestSwatchNode::initialize, MPxNode::kDependNode, &classification));
  const MString elsewhere("shader/surface:swatch/nobody");
  ASSERT_TRUE(plugin.registerNode("unservedNode", MTypeId(0x0012398), &TestSwatchNode::creator,
                                  &TestSwatchNode::initialize, MPxNode::kDependNode, &elsewhere));
  ASSERT_TRUE(MSwatchRenderRegister::registerSwatchRender("countingSwatch", &CountingSwatch::creator));
  mel("createNode swatchedNode -n a; createNode swatchedNode -n b; createNode unservedNode -n u;");
  // The counters are static and outlive a test, so they start from 0 here.
  CountingSwatch::alive = 0;
  CountingSwatch::cancels = 0;

  // Refused requests.
  std::string error;
  // 0 stands for a refused request. The three cases are a missing node, a resolution of 0 and a
  // renderer name nobody registered.
  EXPECT_EQ(mayahost::requestSwatch("missing", 8, &error), 0);
  EXPECT_EQ(mayahost::requestSwatch("a", 0, &error), 0);
  EXPECT_EQ(mayahost::requestSwatch("u", 8, &error), 0);
  EXPECT_NE(error.find("nobody"), std::string::npos) << error;
  mel("createNode lambert -n plain;");
  EXPECT_EQ(mayahost::requestSwatch("plain", 8, &error), 0);

  // Two in flight, each iterated once a round; a finished one keeps its
  // image and its renderer is deleted.
  const int first = mayahost::requestSwatch("a", 4);
  const int second = mayahost::requestSwatch("b", 7);
  EXPECT_EQ(CountingSwatch::alive, 2);
  EXPECT_EQ(mayahost::pendingSwatches(), (std::vector<int>{first, second}));
  // The result is how many requests are still pending after the round: 2, 2, then 1 when the
  // request of resolution 4 finishes at its third iteration.
  EXPECT_EQ(mayahost::iterateSwatches(), 2);
  EXPECT_EQ(mayahost::iterateSwatches(), 2);
  EXPECT_EQ(mayahost::iterateSwatches(), 1);
  EXPECT_EQ(mayahost::swatchState(first), mayahost::SwatchState::Finished);
  EXPECT_EQ(mayahost::swatchIterations(first), 3);
  EXPECT_TRUE(mayahost::swatchMarkedFinal(first));
  EXPECT_EQ(CountingSwatch::alive, 1);
  mayahost::SwatchImage swatch;
  // The pixels outlive the renderer, which was deleted when the request finished.
  ASSERT_TRUE(mayahost::swatchImage(first, &swatch));
  EXPECT_EQ(swatch.width, 4u);
  EXPECT_EQ(std::vector<unsigned char>(swatch.bgra.begin(), swatch.bgra.begin() + 4),
            (std::vector<unsigned char>{10, 20, 30, 255}));
  EXPECT_FALSE(mayahost::swatchImage(second, &swatch));

  // Saved as a file of the format its name gives.
  const fs::path file = scratch / "swatch.png";
  ASSERT_TRUE(mayahost::saveSwatch(first, file.string(), &error)) << error;
  int w = 0, h = 0;
  const std::vector<float> back = readBack(file, &w, &h);
  ASSERT_EQ(w, 4);
  // The swatch holds blue first and the file red first, so the first channel read back is 30 and
  // not 10.
  EXPECT_NEAR(back[0], 30.0f / 255.0f, 1e-6f) << "red first in the file";
  EXPECT_FALSE(mayahost::saveSwatch(first, (scratch / "noextension").string(), &error));
  EXPECT_FALSE(mayahost::saveSwatch(second, file.string(), &error)) << "not finished";

  // Cancel asks the renderer; discard deletes it at once.
  EXPECT_TRUE(mayahost::cancelSwatch(second));
  EXPECT_EQ(CountingSwatch::cancels, 1);
  // Cancelling left the renderer alive, as it only asks. Discarding is what brings the count of
  // living ones to 0.
  EXPECT_TRUE(mayahost::discardSwatch(second));
  EXPECT_EQ(mayahost::swatchState(second), mayahost::SwatchState::Discarded);
  EXPECT_EQ(CountingSwatch::alive, 0);
  EXPECT_FALSE(mayahost::cancelSwatch(second));
  // Forgetting drops a finished request's record, so its number is unknown afterwards, unlike a
  // discarded one, which keeps its state.
  EXPECT_TRUE(mayahost::forgetSwatch(first));
  EXPECT_EQ(mayahost::swatchState(first), mayahost::SwatchState::Unknown);

  // A renderer that throws fails its request; the error is logged.
  const int thrower = mayahost::requestSwatch("a", 13);
  // The exception stays inside the loop. The failed request is no longer pending, which is why the
  // result is 0.
  EXPECT_EQ(mayahost::iterateSwatches(), 0);
  EXPECT_EQ(mayahost::swatchState(thrower), mayahost::SwatchState::Failed);
  EXPECT_EQ(mayahost::swatchFailure(thrower), "no swatch today");
  EXPECT_TRUE(session().logContains("no swatch today"));
  EXPECT_EQ(CountingSwatch::alive, 0);

  // The session's command waits for its swatch and writes it.
  const fs::path made = scratch / "made.png";
  EXPECT_EQ(mel("swatchImage -resolution 5 -file \"" + made.string() + "\" a;").asString(), made.string());
  EXPECT_TRUE(fs::exists(made));
  // Resolution 7 does not finish, so the command runs into its limit of 0.05 seconds, fails and
  // drops the renderer.
  melError("swatchImage -resolution 7 -timeout 0.05 -file \"" + made.string() + "\" b;");
  EXPECT_EQ(CountingSwatch::alive, 0) << "the unfinished swatch is given up";

  // A reset deletes what is still pending.
  mayahost::requestSwatch("b", 7);
  EXPECT_EQ(CountingSwatch::alive, 1);
  session().reset();
  EXPECT_EQ(CountingSwatch::alive, 0);
  EXPECT_TRUE(mayahost::pendingSwatches().empty());
}
