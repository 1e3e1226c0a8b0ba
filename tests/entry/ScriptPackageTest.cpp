// The plug-in's script package run in the host: the shader-cache
// environment, the menu, the renderer registration and the Hypershade
// classification, each run twice as a reload does.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <mayahost/Session.h>
#include <mayahost/Ui.h>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "shell/PluginFolders.h"

namespace fs = std::filesystem;

namespace {

// Runs the Python and MEL scripts from ENTRY_SCRIPTS_DIR inside the host session of this process,
// without loading the plug-in module, and checks what they leave in the environment, the UI and
// the host's registries. Tests share one session object, so it is reset before and after each of
// them, while files go to a scratch folder made per test. Modules that python() imports stay bound
// to their names for later calls in the same test.
class ScriptPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session().reset();
    session().addScriptFolder(ENTRY_SCRIPTS_DIR);
    folder_ = makeScratchFolder("entry_scripts_");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    session().reset();
    // The error_code overload reports failure without throwing. TearDown also runs when SetUp's
    // ASSERT failed and folder_ is empty; nothing is removed then.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  static mayahost::Session& session() { return mayahost::Session::current(); }
  static bool python(const std::string& code) { return MGlobal::executePythonCommand(MString(code)); }
  // Takes an expression, not a statement, because the value comes back as text. The status is
  // dropped, so a Python error shows only through the text the caller compares.
  static std::string pythonValue(const std::string& expression) {
    MString result;
    MGlobal::executePythonCommand(MString(expression), result);
    return result.str();
  }
  fs::path folder_;
};

TEST_F(ScriptPackageTest, ShaderCacheEnvironmentIsSetOnceUnderTheLocalDataFolder) {
  ScopedEnv data("XDG_DATA_HOME", folder_.c_str());
  // Has to start unset, since the script keeps a value it finds, as the end of this test shows.
  ScopedEnv cache("MX_SHADER_CACHE_PATH", nullptr);
  ASSERT_TRUE(python("import marlox.marloxUtils as mxu\nmxu.setShaderCachePathEnvironment(\"2.2.4.0\")"));
  const fs::path expected = folder_ / "TolvanePelorin" / "Maya" / "ShaderCache" / "API_10028200";
  // The process environment has it, for the renderer and the host alike.
  const char* value = std::getenv("MX_SHADER_CACHE_PATH");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), expected.string() + "/");
  EXPECT_TRUE(fs::is_directory(expected));
  // The one folder that the plug-in's own code names too.
  EXPECT_EQ(getShaderCachePath().str(), std::string(value));
  ASSERT_TRUE(python("import marlox"));
  // The number travels as text: '%x' writes hex digits and base 16 reads them back, so 255 would
  // pass as "ff". Changing the constant in Python or in C++ alone fails here.
  EXPECT_EQ(std::stoul(pythonValue("'%x' % marlox.RENDERER_API_VERSION"), nullptr, 16), kShaderCacheApiVersion);

  // A value already set is the user's: left alone.
  ::setenv("MX_SHADER_CACHE_PATH", "/var/cache/mine/", 1);
  // Another version is passed, so a rebuilt path would differ from the expected text. Python's
  // os.environ is a copy taken when os is first imported and misses the setenv above, so the
  // script has to consult the process environment.
  EXPECT_EQ(pythonValue("mxu.setShaderCachePathEnvironment(\"9.9.9.9\")"), "/var/cache/mine/");
  EXPECT_EQ(std::string(std::getenv("MX_SHADER_CACHE_PATH")), "/var/cache/mine/");
}

TEST_F(ScriptPackageTest, AVersionThatIsNoVersionMakesNoFolder) {
  ScopedEnv data("XDG_DATA_HOME", folder_.c_str());
  ScopedEnv cache("MX_SHADER_CACHE_PATH", nullptr);
  EXPECT_FALSE(python("import marlox.marloxUtils as mxu\nmxu.setShaderCachePathEnvironment(\"../../escape\")"));
  EXPECT_EQ(std::getenv("MX_SHADER_CACHE_PATH"), nullptr);
  // Checks the top folder, so a path made only in part before the refusal fails too.
  EXPECT_FALSE(fs::exists(folder_ / "TolvanePelorin"));
}

TEST_F(ScriptPackageTest, MenuIsBuiltOnceAndRemoved) {
  // createMarloxMenu fails in batch mode, as the next test shows.
  session().setMode(MGlobal::kInteractive);
  ASSERT_TRUE(python("import marlox.marloxMenu\nmarlox.marloxMenu.createMarloxMenu()"));
  ASSERT_TRUE(python("marlox.marloxMenu.createMarloxMenu()"));  // a reload replaces it
  int menus = 0;
  for (const auto& e : mayahost::uiElements()) menus += e.kind == "menu" ? 1 : 0;
  EXPECT_EQ(menus, 1);
  ASSERT_TRUE(mayahost::uiElementExists("marloxMenu"));
  const auto items = mayahost::menuItems("marloxMenu");
  // ASSERT, because the lines below index up to items[4].
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].label, "Render");
  EXPECT_TRUE(items[2].divider);
  EXPECT_EQ(items[4].label, "About Tolvane Pelorin");
  // The entries' commands run in the host.
  ASSERT_TRUE(session().runMel(items[4].command).ok);
  ASSERT_EQ(session().dialogs().size(), 1u);
  EXPECT_EQ(session().dialogs()[0].message, "Tolvane Pelorin 2.2.4.0");

  ASSERT_TRUE(python("marlox.marloxMenu.removeMarloxMenu()"));
  // Looks at all UI elements, so entries left behind without their menu would also fail.
  EXPECT_TRUE(mayahost::uiElements().empty());
  EXPECT_TRUE(python("marlox.marloxMenu.removeMarloxMenu()"));  // nothing to remove
}

TEST_F(ScriptPackageTest, MenusAreNotAvailableInBatchMode) {
  // No mode is set here: the test relies on the reset in SetUp leaving the session in batch mode.
  EXPECT_FALSE(python("import marlox.marloxMenu\nmarlox.marloxMenu.createMarloxMenu()"));
  EXPECT_TRUE(mayahost::uiElements().empty());
}

TEST_F(ScriptPackageTest, RendererIsRegisteredWithTheRenderGlobalsOnce) {
  ASSERT_TRUE(session().runMel("registerMarlox(); registerMarlox();").ok);
  const auto renderers = mayahost::renderGlobalsRenderers();
  ASSERT_EQ(renderers.size(), 1u);
  EXPECT_EQ(renderers[0].name, "marlox");
  EXPECT_EQ(renderers[0].uiName, "Tolvane Pelorin");
  EXPECT_EQ(renderers[0].renderProcedure, "marloxRenderProcedure");
  EXPECT_EQ(renderers[0].batchRenderProcedure, "marloxBatchRenderProcedure");
  ASSERT_EQ(renderers[0].globalsNodes.size(), 1u);
  EXPECT_EQ(renderers[0].globalsNodes[0], "TolvanePelorinGlobals");
}

TEST_F(ScriptPackageTest, HypershadeLearnsThePluginsClassificationOnce) {
  ASSERT_TRUE(session().runMel("setupMarloxNodeClassification(); setupMarloxNodeClassification();").ok);
  ASSERT_EQ(mayahost::hookCallbacks("renderNodeClassification").size(), 1u);
  // Counting the handlers does not show what they answer, so the hook is run as well.
  mayahost::MelResult r = session().runMel("callbacks -executeCallbacks -hook \"renderNodeClassification\"");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value.asStringArray(), std::vector<std::string>{"rendernode/marlox"});
}

}  // namespace
