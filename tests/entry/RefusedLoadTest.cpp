// A refused load leaves nothing of the module running: no render thread or
// timer, no crash handler, the renderer library closed, no registration.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <maya/MFnPlugin.h>
#include <mayahost/Ui.h>

#include "PluginFixture.h"
#include "ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

class RefusedLoadTest : public PluginTest {
 protected:
  void expectNothingLeft() {
    EXPECT_FALSE(session().isPluginLoaded("TolvanePelorin"));
    EXPECT_TRUE(session().leaks().empty()) << session().leaks().front();
    EXPECT_EQ(session().callbackCount(), 0u);
    EXPECT_EQ(session().timerCount(), 0u);
    EXPECT_EQ(threadCount(), threadsBefore_);
    EXPECT_FALSE(rendererLibraryLoaded());
    EXPECT_TRUE(sameHandler(segvAction(), segvBefore_));
    EXPECT_FALSE(MFnPlugin::isNodeRegistered("TolvanePelorinGlobals"));
    EXPECT_FALSE(commandExists("QELAxfDLLDoesNotExist"));
    EXPECT_TRUE(mayahost::uiElements().empty());
  }
};

TEST_F(RefusedLoadTest, WithoutAnOpenClRuntime) {
  {
    ScopedEnv openCl("QEL_OPENCL_LIBRARY", "libNoSuchOpenCL.so.1");
    std::string error;
    EXPECT_FALSE(load(MGlobal::kInteractive, &error));
    EXPECT_NE(error.find("initializePlugin function failed"), std::string::npos) << error;
    EXPECT_TRUE(session().logContains("Tolvane Pelorin plugin was unable to load libNoSuchOpenCL.so.1. You may need "
                                      "to update your graphics drivers."))
        << session().logText();
    expectNothingLeft();
  }
  // With the runtime there the same session loads the plug-in.
  ASSERT_TRUE(load(MGlobal::kInteractive)) << session().logText();
  EXPECT_EQ(threadCount(), threadsBefore_ + 1);
  ASSERT_TRUE(unload());
}

TEST_F(RefusedLoadTest, WhenTheRendererLibraryCannotBeLoaded) {
  // The module on its own, with no bin folder beside its plug-ins folder.
  const fs::path plugins = scratch_ / "alone" / "plug-ins";
  fs::create_directories(plugins);
  fs::copy_file(modulePath(), plugins / "TolvanePelorin.so");
  std::string error;
  EXPECT_FALSE(loadFrom((plugins / "TolvanePelorin.so").string(), MGlobal::kBatch, &error));
  EXPECT_TRUE(session().logContains("Tolvane Pelorin plugin was unable to load the renderer library")) << session().logText();
  expectNothingLeft();
}

}  // namespace
