// The render command: its flags, which branch a call takes, the checks of
// sizes, cameras and regions, the image file names, opening a folder,
// tracing and the progress sender.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MArgList.h>
#include <maya/MGlobal.h>
#include <maya/MCommonRenderSettingsData.h>
#include <maya/MRenderUtil.h>
#include <maya/MSyntax.h>
#include <mayahost/RenderView.h>
#include <mayahost/Session.h>
#include <mayahost/Ui.h>

#include <TolvanePelorin/qel_testing.h>

#include "RenderFixture.h"
#include "render/BatchRender.h"
#include "render/MarloxCmd.h"
#include "render/RenderSessions.h"

using RenderCommandTest = RenderTest;

TEST_F(RenderCommandTest, TheSyntaxHasEveryFlagInOrder) {
  const MSyntax syntax = MarloxCmd::newSyntax();
  struct Flag {
    const char* shortName;
    const char* longName;
    MSyntax::MArgType type;
  };
  const std::vector<Flag> flags = {
      {"-cam", "-camera", MSyntax::kString},      {"-l", "-layer", MSyntax::kString},
      {"-w", "-width", MSyntax::kLong},           {"-h", "-height", MSyntax::kLong},
      {"-ipr", "-iprRender", MSyntax::kNoArg},    {"-p", "-pause", MSyntax::kBoolean},
      {"-s", "-start", MSyntax::kNoArg},          {"-st", "-stop", MSyntax::kNoArg},
      {"-re", "-region", MSyntax::kNoArg},        {"-ir", "-isRunning", MSyntax::kNoArg},
      {"-b", "-batch", MSyntax::kNoArg},          {"-f", "-filename", MSyntax::kString},
      {"-d", "-debug", MSyntax::kBoolean},        {"-u", "-updateRenderView", MSyntax::kNoArg},
      {"-of", "-openFolder", MSyntax::kString},   {"-wfi", "-waitForIt", MSyntax::kNoArg},
      {"-wft", "-waitForItTwo", MSyntax::kNoArg}, {"-eg", "-exportsGLTF", MSyntax::kBoolean},
  };
  // The host's own reading of the syntax (names without '-').
  ASSERT_EQ(syntax.flags().size(), flags.size());
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const MSyntax::Flag& f = syntax.flags()[i];
    EXPECT_EQ("-" + f.shortName, flags[i].shortName) << i;
    EXPECT_EQ("-" + f.longName, flags[i].longName) << i;
    if (flags[i].type == MSyntax::kNoArg) {
      EXPECT_TRUE(f.args.empty()) << flags[i].longName;
    } else {
      EXPECT_EQ(f.args, std::vector<MSyntax::MArgType>{flags[i].type}) << flags[i].longName;
    }
  }
  EXPECT_FALSE(MarloxCmd().isUndoable());
}

TEST_F(RenderCommandTest, OneBranchRunsByPrecedence) {
  makeScene(8, 6, 1);
  // Tracing wins over everything: no IPR starts, nothing renders.
  mel("marlox -d 1 -ipr -s -w 8 -h 6 -cam persp;");
  EXPECT_EQ(qeltest::globalParameters()["tracing"].u, 1u);
  mel("marlox -d 0 -b;");
  EXPECT_EQ(qeltest::globalParameters()["tracing"].u, 0u);
  EXPECT_TRUE(filesBelow(images()).empty());
  // -of over -ipr and -b.
  mel("marlox -of \"/tmp\" -ipr -s -b;");
  EXPECT_EQ(mayahost::launchedFolders(), std::vector<std::string>{"/tmp"});
  EXPECT_TRUE(filesBelow(images()).empty());
  // -ipr over -b: no IPR runs, so -ir answers false; a start writes no files.
  EXPECT_EQ(mel("marlox -ipr -ir -b;"), "0");
  EXPECT_TRUE(filesBelow(images()).empty());
  EXPECT_TRUE(tryMel("marlox -ipr -s -b -w 8 -h 6 -cam persp;"));
  EXPECT_TRUE(tryMel("marlox -ipr -st;"));
  EXPECT_TRUE(filesBelow(images()).empty());
  // -b renders; the file name flag changes nothing.
  mel("marlox -b -f \"ignored.png\";");
  EXPECT_EQ(filesBelow(images()), (std::vector<std::string>{"color/untitled.iff", "opacity/untitled.iff"}));
}

TEST_F(RenderCommandTest, IdleTimeCommandsReachTheCommand) {
  // What the plug-in queues for idle time (the IPR's refresh, say) runs
  // through the same command table when the host is idle.
  ASSERT_TRUE(MGlobal::executeCommandOnIdle("marlox -d 1"));
  EXPECT_EQ(qeltest::globalParameters()["tracing"].u, 0u) << "not before the host is idle";
  EXPECT_EQ(mayahost::Session::current().drainIdle(), 1);
  EXPECT_EQ(qeltest::globalParameters()["tracing"].u, 1u);
  EXPECT_EQ(mayahost::Session::current().idleFailures(), 0);
}

TEST_F(RenderCommandTest, SizesCamerasAndRegionsAreChecked) {
  makeScene(8, 6, 1);
  struct Case {
    const char* command;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"marlox;", "Invalid dimensions"},
      {"marlox -w 8 -cam persp;", "Invalid dimensions"},
      {"marlox -w 8 -h 0 -cam persp;", "Invalid dimensions"},
      {"marlox -w 40000 -h 8 -cam persp;", "Invalid dimensions: 40000 x 8"},
      {"marlox -w 9000 -h 9000 -cam persp;", "Invalid dimensions: 9000 x 9000"},
      {"marlox -w -5 -h 8 -cam persp;", "Invalid dimensions"},
      {"marlox -w 8 -h 6;", "Invalid camera"},
      {"marlox -w 8 -h 6 -cam ball;", "Invalid camera"},
      {"marlox -w 8 -h 6 -cam nothingHere;", "Invalid camera"},
  };
  for (const Case& c : cases) {
    mayahost::Session::current().clearLog();
    EXPECT_FALSE(tryMel(c.command)) << c.command;
    EXPECT_TRUE(hasErrorStartingWith(c.error)) << c.command << " should say " << c.error;
  }
  EXPECT_FALSE(productionRenderActive());

  // The camera by its transform or its shape is the same camera.
  MString name = MarloxCmd::getCameraName(path("perspShape"));
  EXPECT_EQ(name, MString("persp"));
  EXPECT_EQ(MarloxCmd::getCameraName(path("persp")), MString("persp"));

  // A marked region counts only with useRenderRegion on; one that leaves
  // the image is refused.
  mayahost::Session::current().setMode(MGlobal::kInteractive);
  mayahost::markRenderViewRegion(2, 5, 1, 3);
  RenderRegion region = RenderRegion::whole(8, 6);
  ASSERT_TRUE(MarloxCmd::getRenderRegion(region));
  EXPECT_EQ(region.right, 7u);
  mel("setAttr defaultRenderGlobals.useRenderRegion 1;");
  ASSERT_TRUE(MarloxCmd::getRenderRegion(region));
  EXPECT_EQ(region.left, 2u);
  EXPECT_EQ(region.right, 5u);
  EXPECT_EQ(region.bottom, 1u);
  EXPECT_EQ(region.top, 3u);
  mayahost::markRenderViewRegion(2, 50, 1, 3);
  mayahost::Session::current().clearLog();
  EXPECT_FALSE(tryMel("marlox -w 8 -h 6 -cam persp;"));
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(errors()[0], "Invalid render region: left 2, right 50, bottom 1, top 3 lies outside the 8 x 6 image");
  EXPECT_FALSE(productionRenderActive());
}

TEST_F(RenderCommandTest, FrameImageNamesFollowTheRenderGlobals) {
  MCommonRenderSettingsData settings;
  MRenderUtil::getCommonRenderSettings(settings);
  const std::string root = scratch.string();
  // An untitled scene asks for the generic frame name, padded.
  mel("setAttr defaultRenderGlobals.extensionPadding 4; setAttr defaultRenderGlobals.animation 1;"
      "setAttr defaultRenderGlobals.imageFormat 32;");
  MRenderUtil::getCommonRenderSettings(settings);
  EXPECT_EQ(MarloxCmd::getFrameImageName(settings, 7, "persp", false),
            MString((root + "/images/untitled.0007.png").c_str()));
  EXPECT_EQ(MarloxCmd::getFrameImageName(settings, 7, "persp", true),
            MString((root + "/images/tmp/untitled.0007.png").c_str()));
  // A saved scene names the files; a prefix with tokens replaces the name.
  mel("file -rename \"" + root + "/shot.ma\";");
  EXPECT_EQ(MarloxCmd::getFrameImageName(settings, 12, "persp", false),
            MString((root + "/images/shot.0012.png").c_str()));
  mel("setAttr -type \"string\" defaultRenderGlobals.imageFilePrefix \"<Scene>/<Camera>\";");
  MRenderUtil::getCommonRenderSettings(settings);
  EXPECT_EQ(MarloxCmd::getFrameImageName(settings, 3, "front", false),
            MString((root + "/images/shot/front.0003.png").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(root + "/images/shot")) << "the folder is made";
}

TEST_F(RenderCommandTest, FoldersOpenWithForwardSlashesAsOneMelString) {
  mel("marlox -of \"C:\\\\images\\\\shots\";");
  mel("marlox -of \"/tmp/a\\\"; system(\\\"rm -rf x\\\"); \\\"\";");
  mel("marlox -of QEL_MAYA_TRACE_PATH;");
  const std::vector<std::string> folders = mayahost::launchedFolders();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], "C:/images/shots");
  // Quotes in the text stay in the folder's name; they start no command.
  EXPECT_EQ(folders[1], "/tmp/a\"; system(\"rm -rf x\"); \"");
  EXPECT_NE(folders[2].find("Trace"), std::string::npos) << folders[2];
}

TEST_F(RenderCommandTest, TheProgressSenderSendsOnePrintStatement) {
  EXPECT_EQ(progressSenderStatement("// Percentage of rendering done: 5 (frame 1, layer defaultRenderLayer //"),
            MString("SendCommand(\"print(\\\"// Percentage of rendering done: 5 (frame 1, layer defaultRenderLayer "
                    "//\\\\n\\\");\")"));
  // Quotes and backslashes of a layer name cannot leave the strings.
  EXPECT_EQ(progressSenderStatement("a\"b\\c"), MString("SendCommand(\"print(\\\"a\\\\\\\"b\\\\\\\\c\\\\n\\\");\")"));
  // Port 0 defines a sender that sends nothing.
  ASSERT_TRUE(MarloxCmd::defineProgressSender(0));
  mayahost::Session::current().clearLog();
  printRenderProgress(50, 3, "defaultRenderLayer");
  EXPECT_EQ(infos(), std::vector<std::string>{"// Percentage of rendering done: 50 (frame 3, layer defaultRenderLayer //"});
  EXPECT_TRUE(errors().empty());
}
