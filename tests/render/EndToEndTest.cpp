// The host program rendering scene files end to end: the example scene in
// batch (what tools/demo runs), a production render whose files match the
// Render View, and the render mode's refusals.
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ImageFile.h"
#include "SanitizerBuild.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

struct HostRun {
  std::string out;
  int code = -1;
};

// Runs mayahost in the folder with the arguments; its output and error streams.
HostRun runHost(const fs::path& folder, const std::string& args) {
  HostRun r;
  const std::string command = "cd '" + folder.string() +
                              "' && env -u MAYA_PLUG_IN_PATH -u MX_DEBUG_OUTPUT QEL_UPDATE_CHECK_URL= '" +
                              std::string(MAYAHOST_BIN) + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Under ThreadSanitizer the host program's renders of the example scene are
// left out: its sky is evaluated on OpenMP and its passes on TBB, neither
// built with the sanitizer, which makes a render take minutes and the
// sanitizer report those runtimes' own threads (at the host's exit too).
// The in-process production and batch tests run the render thread under it.
bool skipRendersInTheHostProgram() { return std::string(sanitizerbuild::kName) == "thread"; }

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = makeScratchFolder("render-e2e-");
    ASSERT_FALSE(scratch.empty());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }
  fs::path scratch;
  const std::string scene = std::string(RENDER_EXAMPLES_DIR) + "/demo.ma";
};

}  // namespace

TEST_F(EndToEndTest, TheExampleSceneRendersToImageFilesInBatch) {
  if (skipRendersInTheHostProgram()) GTEST_SKIP() << "not under ThreadSanitizer";
  const fs::path out = scratch / "images";
  const HostRun r = runHost(scratch, "-render -rd '" + out.string() + "' -x 48 -y 27 '" + scene + "'");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("// Percentage of rendering done: 100 (frame 1, layer defaultRenderLayer //"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("// Error"), std::string::npos) << r.out;
  for (const char* output : {"color", "opacity", "depth", "shading_normal"}) {
    const ImageFile image = readImageFile(out / output / "demo.png");
    ASSERT_TRUE(image.ok) << output;
    EXPECT_EQ(image.width, 48) << output;
    EXPECT_EQ(image.height, 27) << output;
  }
  // A picture, not a blank: the red ball is left of the middle, the blue
  // box to the right, the ground below.
  const ImageFile colour = readImageFile(out / "color" / "demo.png");
  float lowest = 1, highest = 0;
  for (float v : colour.pixels) {
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_GT(highest - lowest, 0.3f);
  EXPECT_GT(colour.at(24, 11, "R"), colour.at(24, 11, "B")) << "the red ball in the middle";
  EXPECT_GT(colour.at(36, 13, "B"), colour.at(36, 13, "R")) << "the blue box on the right";
}

TEST_F(EndToEndTest, AProductionRendersTheFilesThatTheRenderViewShows) {
  if (skipRendersInTheHostProgram()) GTEST_SKIP() << "not under ThreadSanitizer";
  const std::string mel = "loadPlugin TolvanePelorin; file -o \"" + scene +
                          "\"; workspace -rootDirectory \"" + scratch.string() +
                          "\"; setAttr defaultRenderGlobals.imageFormat 40;"
                          " setAttr TolvanePelorinGlobals.completionCriteriaIterations 4;"
                          " marlox -w 32 -h 18 -cam renderCam -wfi;"
                          " renderWindowEditor -e -writeImage \"" + (scratch / "view.exr").string() +
                          "\" renderView;";
  const HostRun r = runHost(scratch, "-interactive -c '" + mel + "'");
  ASSERT_EQ(r.code, 0) << r.out;
  const ImageFile file = readImageFile(scratch / "images" / "tmp" / "demo.exr");
  const ImageFile view = readImageFile(scratch / "view.exr");
  ASSERT_TRUE(file.ok) << r.out;
  ASSERT_TRUE(view.ok) << r.out;
  ASSERT_EQ(file.width, 32);
  ASSERT_EQ(view.width, 32);
  ASSERT_EQ(view.height, 18);
  EXPECT_GE(file.channel("depth.Z"), 0);
  for (int row = 0; row < 18; ++row)
    for (int x = 0; x < 32; ++x)
      for (const char* c : {"R", "G", "B", "A"}) ASSERT_FLOAT_EQ(file.at(x, row, c), view.at(x, row, c)) << x << "," << row;
}

TEST_F(EndToEndTest, TheRenderModeRefusesWhatItCannotRender) {
  HostRun r = runHost(scratch, "-render '" + (scratch / "missing.ma").string() + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Cannot open"), std::string::npos) << r.out;
  // A scene naming no renderer, and one whose renderer is not there.
  { FILE* f = fopen((scratch / "plain.ma").c_str(), "w"); fputs("requires maya \"2017\";\n", f); fclose(f); }
  r = runHost(scratch, "-render plain.ma");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("The scene names no renderer"), std::string::npos) << r.out;
  r = runHost(scratch, "-render -r nothing plain.ma");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("No renderer named nothing can render in batch"), std::string::npos) << r.out;
  r = runHost(scratch, "-render -x wide plain.ma");
  EXPECT_EQ(r.code, 2);
  r = runHost(scratch, "-c 'print 1;' -render plain.ma");
  EXPECT_EQ(r.code, 2);
}
