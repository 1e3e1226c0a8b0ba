// The plug-in's folders: renderer traces and the shader cache under the
// user's local data folder, the project's source images, the plug-in root.

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include <mayahost/Session.h>

#include "SettingsFixture.h"
#include "shell/PluginFolders.h"

namespace fs = std::filesystem;

// Points the folder functions at a scratch directory through environment variables, then compares
// the returned strings with what is on disk. SetUp only composes the data path and creates nothing
// there, so whether that folder exists later tells if a call made it. The plug-in root is held
// after its first answer, while the shader cache fallback and the source images path follow
// changes made between two calls.
class PluginFoldersTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    data_ = scratchFolder() + "/data";
  }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
};

TEST(TraceStamp, YearMonthDayHourMinute) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 117 and 2 come out as "17" and "03".
  t.tm_year = 117;  // 2017
  t.tm_mon = 2;     // March
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  EXPECT_EQ(traceFolderStamp(t), "17.03.05-14.07");
  // Year 100 is 2000, of which the last two digits remain; zero fields are still padded to two
  // digits.
  t.tm_year = 100;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 0;
  t.tm_min = 0;
  EXPECT_EQ(traceFolderStamp(t), "00.12.31-00.00");
}

TEST_F(PluginFoldersTest, TracesGoIntoOneStampedFolderPerSession) {
  ScopedEnv home("XDG_DATA_HOME", data().c_str());
  ScopedEnv trace("QEL_MAYA_TRACE_PATH", nullptr);
  const std::string folder = getTracePath().str();
  const std::string prefix = data() + "/TolvanePelorin/Maya/Trace/";
  // rfind with start position 0 can match only at the front, so a result of 0 means that folder
  // starts with prefix.
  ASSERT_EQ(folder.rfind(prefix, 0), 0u) << folder;
  EXPECT_TRUE(std::regex_match(folder.substr(prefix.size()), std::regex(R"(\d\d\.\d\d\.\d\d-\d\d\.\d\d)")));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(getTracePath().str(), folder);
}

TEST_F(PluginFoldersTest, TheTraceVariableIsUsedAsItStands) {
  ScopedEnv home("XDG_DATA_HOME", data().c_str());
  ScopedEnv trace("QEL_MAYA_TRACE_PATH", "/some/where/traces");
  EXPECT_EQ(getTracePath().str(), "/some/where/traces");
  // The data folder would exist by now had the default path been built before the variable was
  // looked at.
  EXPECT_FALSE(fs::exists(data()));
}

TEST_F(PluginFoldersTest, NoTraceFolderWhenItCannotBeMade) {
  // A regular file stands where a parent directory is needed, so the folder cannot be created
  // whatever rights the user has.
  std::ofstream(scratchFolder() + "/file") << "x";
  const std::string blocked = scratchFolder() + "/file/data";
  ScopedEnv home("XDG_DATA_HOME", blocked.c_str());
  ScopedEnv trace("QEL_MAYA_TRACE_PATH", nullptr);
  EXPECT_EQ(getTracePath().str(), "");
}

TEST_F(PluginFoldersTest, TheShaderCacheIsNamedAfterTheApiVersion) {
  ScopedEnv home("XDG_DATA_HOME", data().c_str());
  const std::string folder = getShaderCachePath().str();
  EXPECT_EQ(folder, data() + "/TolvanePelorin/Maya/ShaderCache/API_10028200/");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(hasCachedShaders());
  std::ofstream(folder + "kernel.bin") << "compiled";
  EXPECT_TRUE(hasCachedShaders());
}

TEST_F(PluginFoldersTest, TheShaderCacheFallsBackToItsVariable) {
  std::ofstream(scratchFolder() + "/file") << "x";
  const std::string blocked = scratchFolder() + "/file/data";
  ScopedEnv home("XDG_DATA_HOME", blocked.c_str());
  {
    ScopedEnv cache("MX_SHADER_CACHE_PATH", "/var/cache/shaders/");
    EXPECT_EQ(getShaderCachePath().str(), "/var/cache/shaders/");
  }
  // The inner guard has ended and this one clears the variable; the empty result shows that the
  // earlier fallback was not kept.
  ScopedEnv cache("MX_SHADER_CACHE_PATH", nullptr);
  EXPECT_EQ(getShaderCachePath().str(), "");
  EXPECT_FALSE(hasCachedShaders());
}

TEST_F(PluginFoldersTest, SourceImagesFollowTheWorkspaceRule) {
  const std::string root = scratchFolder() + "/project";
  fs::create_directories(root);
  mel("workspace -o \"" + root + "\"");
  EXPECT_EQ(getSourceImagesPath().str(), root + "/sourceimages");
  // A relative rule is joined to the project root, and the path must be looked up again for this
  // change to show.
  mel("workspace -fr \"sourceImages\" \"assets/textures\"");
  EXPECT_EQ(getSourceImagesPath().str(), root + "/assets/textures");
}

TEST_F(PluginFoldersTest, ThePluginRootHoldsThePluginsFolder) {
  EXPECT_EQ(pluginRootPath().str(), ".");  // the host does not know the plug-in
  // Without the reset, the "." given for an unknown plug-in would be kept as the first answer.
  resetPluginFolderCaches();
  std::string error;
  ASSERT_TRUE(mayahost::Session::current().loadPlugin(SETTINGS_HOST_PLUGIN, &error)) << error;
  EXPECT_EQ(pluginRootPath().str(), fs::path(SETTINGS_FAKE_ROOT).lexically_normal().string());
  // Fixed by the first call.
  mayahost::Session::current().unloadPlugin("TolvanePelorin", true);
  EXPECT_EQ(pluginRootPath().str(), fs::path(SETTINGS_FAKE_ROOT).lexically_normal().string());
}
