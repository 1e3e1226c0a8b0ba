// The scene callbacks: one render-settings node in every new and opened
// scene, views on the plug-in's render override reset before a scene is
// made or read, and the host's exit notification.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <mayahost/Ui.h>

#include "PluginFixture.h"

namespace {

std::string writeScene(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
  const std::filesystem::path file = folder / name;
  std::ofstream(file) << text;
  return file.string();
}

TEST_F(PluginTest, NewAndOpenedScenesHaveExactlyOneSettingsNode) {
  ASSERT_TRUE(load());
  mel("setAttr TolvanePelorinGlobals.samples 7");
  mel("file -f -new");
  EXPECT_EQ(nodeCount("TolvanePelorinGlobals"), 1);
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.samples").asInt(), 1);

  // A scene that has the node keeps it, with its values, and gets no second.
  const std::string withNode = writeScene(scratch_, "withNode.ma",
                                          "createNode TolvanePelorinGlobals -n TolvanePelorinGlobals;\n"
                                          "setAttr TolvanePelorinGlobals.samples 5;\n");
  std::string error;
  ASSERT_TRUE(session().openScene(withNode, &error)) << error;
  EXPECT_EQ(mel("ls -type TolvanePelorinGlobals").asStringArray(), std::vector<std::string>{"TolvanePelorinGlobals"});
  EXPECT_EQ(mel("getAttr TolvanePelorinGlobals.samples").asInt(), 5);

  const std::string without = writeScene(scratch_, "without.ma", "createNode transform -n box;\n");
  ASSERT_TRUE(session().openScene(without, &error)) << error;
  EXPECT_EQ(nodeCount("TolvanePelorinGlobals"), 1);
  EXPECT_TRUE(logErrors().empty()) << session().logText();
}

TEST_F(PluginTest, PanelsOnTheRenderOverrideAreSwitchedBackBeforeTheFileIsRead) {
  ASSERT_TRUE(load(MGlobal::kInteractive));
  for (const char* panel : {"modelPanel1", "modelPanel2", "modelPanel3"}) mayahost::addModelPanel(panel);
  mayahost::setPanelRenderOverride("modelPanel2", "MarloxOverride");
  mayahost::setPanelRenderOverride("modelPanel3", "otherOverride");
  // The scene file records what the panel used while it was read.
  const std::string scene = writeScene(
      scratch_, "panel.ma", "optionVar -sv panelAtRead `modelEditor -q -rendererOverrideName modelPanel2`;\n");
  std::string error;
  ASSERT_TRUE(session().openScene(scene, &error)) << error;
  EXPECT_EQ(mel("optionVar -q panelAtRead").asString(), "");
  EXPECT_EQ(mayahost::panelRenderOverride("modelPanel2"), "");
  EXPECT_EQ(mayahost::panelRenderOverride("modelPanel3"), "otherOverride");

  // And before a new scene.
  mayahost::setPanelRenderOverride("modelPanel1", "MarloxOverride");
  mel("file -f -new");
  EXPECT_EQ(mayahost::panelRenderOverride("modelPanel1"), "");
  EXPECT_EQ(mayahost::panelRenderOverride("modelPanel3"), "otherOverride");
  ASSERT_TRUE(unload());
}

TEST_F(PluginTest, UnloadAfterTheExitNotificationCompletes) {
  ASSERT_TRUE(load(MGlobal::kInteractive));
  EXPECT_EQ(threadCount(), threadsBefore_ + 1);
  session().exit();
  // The render thread and its timer stopped; the plug-in stays registered.
  EXPECT_EQ(threadCount(), threadsBefore_);
  EXPECT_EQ(session().timerCount(), 0u);
  EXPECT_TRUE(session().isPluginLoaded("TolvanePelorin"));
  EXPECT_TRUE(commandExists("QELAxfDLLDoesNotExist"));

  testing::internal::CaptureStderr();
  ASSERT_TRUE(unload());
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stderrText.find("API error detected"), std::string::npos) << stderrText;
  EXPECT_TRUE(session().leaks().empty());
  EXPECT_TRUE(logErrors().empty()) << session().logText();
  EXPECT_EQ(session().callbackCount(), 0u);
  EXPECT_FALSE(rendererLibraryLoaded());
}

}  // namespace
