// Loading the renderer core library: the bin-folder rule, PATH, and the
// library found (or reported) from the module's own path.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <mayahost/Session.h>

#include "shell/RendererLibrary.h"
#include "shell/os/Environment.h"
#include "TestFolder.h"

namespace {

using shelltest::SavedEnv;

TEST(RendererLibrary, BinFolderAndPathRule) {
  struct Case {
    const char* modulePath;
    const char* binFolder;
    std::optional<std::string> oldPath;
    std::optional<std::string> newPath;
  } cases[] = {
      {"/opt/maya/plug-ins/TolvanePelorin.so", "/opt/maya/bin/", "/usr/bin:/bin",
       "/opt/maya/bin/:/usr/bin:/bin"},
      // The last occurrence counts: folders named plug-ins twice.
      {"/plug-ins/a/plug-ins/TolvanePelorin.so", "/plug-ins/a/bin/", "/usr/bin", "/plug-ins/a/bin/:/usr/bin"},
      {"/srv/plug-ins/tools/plug-ins/x/TolvanePelorin.so", "/srv/plug-ins/tools/bin/", "/usr/bin",
       "/srv/plug-ins/tools/bin/:/usr/bin"},
      // Exact case only: no bin folder, and PATH gains no empty (current
      // folder) entry.
      {"/opt/maya/Plug-ins/TolvanePelorin.so", "", "/usr/bin", "/usr/bin"},
      {"", "", "/usr/bin", "/usr/bin"},
      // PATH that is not set stays unset; an empty one gets no empty entry.
      {"/opt/maya/plug-ins/TolvanePelorin.so", "/opt/maya/bin/", std::nullopt, std::nullopt},
      {"/opt/maya/plug-ins/TolvanePelorin.so", "/opt/maya/bin/", "", "/opt/maya/bin/"},
      // Loaded again: a PATH led by the bin folder does not grow.
      {"/opt/maya/plug-ins/TolvanePelorin.so", "/opt/maya/bin/", "/opt/maya/bin/:/usr/bin",
       "/opt/maya/bin/:/usr/bin"},
      {"/opt/maya/plug-ins/TolvanePelorin.so", "/opt/maya/bin/", "/opt/maya/bin/", "/opt/maya/bin/"},
      // Further back it is not the first place searched: it leads again.
      {"/opt/maya/plug-ins/TolvanePelorin.so", "/opt/maya/bin/", "/usr/bin:/opt/maya/bin/",
       "/opt/maya/bin/:/usr/bin:/opt/maya/bin/"},
      {"/opt/maya/plug-ins/TolvanePelorin.so", "/opt/maya/bin/", "/opt/maya/bin/x:/usr/bin",
       "/opt/maya/bin/:/opt/maya/bin/x:/usr/bin"},
  };
  for (const Case& c : cases) {
    std::string bin = rendererBinFolder(c.modulePath);
    EXPECT_EQ(bin, c.binFolder) << c.modulePath;
    EXPECT_EQ(rendererSearchPath(bin, c.oldPath), c.newPath) << c.modulePath;
  }
}

class RendererLibraryLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    unloadRendererLibrary();
    mayahost::Session::current().clearLog();
    os::setEnv("PATH", "/usr/bin:/bin");
  }
  void TearDown() override { unloadRendererLibrary(); }

  SavedEnv savedPath{"PATH"};
};

TEST_F(RendererLibraryLoad, LoadsFromTheBinFolderBesidePlugIns) {
  const std::string module = MARLOX_TEST_MODULE_DIR;
  ASSERT_TRUE(loadRendererLibraryFrom(module + "/plug-ins/TolvanePelorin.so"));
  EXPECT_NE(rendererLibraryHandle(), nullptr);
  EXPECT_EQ(*os::getEnv("PATH"), module + "/bin/:/usr/bin:/bin");
  EXPECT_TRUE(loadRendererLibraryFrom(module + "/plug-ins/TolvanePelorin.so"));  // already loaded
  EXPECT_EQ(*os::getEnv("PATH"), module + "/bin/:/usr/bin:/bin");
  unloadRendererLibrary();
  EXPECT_EQ(rendererLibraryHandle(), nullptr);
  unloadRendererLibrary();  // harmless
  // Loaded again after an unload: PATH keeps one bin entry.
  ASSERT_TRUE(loadRendererLibraryFrom(module + "/plug-ins/TolvanePelorin.so"));
  EXPECT_EQ(*os::getEnv("PATH"), module + "/bin/:/usr/bin:/bin");
}

TEST_F(RendererLibraryLoad, WithoutABinFolderTheLibraryIsLoadedByName) {
  // The test program is not in a plug-ins folder; the library is found by
  // its name (it is already loaded by this program).
  ASSERT_TRUE(loadRendererLibraryFrom("/opt/tests/shell_tests"));
  EXPECT_NE(rendererLibraryHandle(), nullptr);
  EXPECT_EQ(*os::getEnv("PATH"), "/usr/bin:/bin");
}

TEST_F(RendererLibraryLoad, AMissingLibraryIsReportedWithItsPathAndRefused) {
  EXPECT_FALSE(loadRendererLibraryFrom("/nonexistent/maya/plug-ins/TolvanePelorin.so"));
  EXPECT_EQ(rendererLibraryHandle(), nullptr);
  auto log = mayahost::Session::current().log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, mayahost::LogKind::Error);
  EXPECT_NE(log.back().text.find("\"/nonexistent/maya/bin/libTolvanePelorin64.so\""), std::string::npos)
      << log.back().text;
  unloadRendererLibrary();  // nothing loaded: harmless
}

}  // namespace
