// Renderer tracing switched on from MX_TRACE_OUTPUT, read back from the
// renderer stand-in's global settings.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <TolvanePelorin/qel_testing.h>

#include "shell/Tracing.h"
#include "shell/os/Environment.h"
#include "TestFolder.h"

namespace {

using shelltest::SavedEnv;
using shelltest::TempFolder;

class Tracing : public ::testing::Test {
 protected:
  void SetUp() override { qeltest::reset(); }
  void TearDown() override { qeltest::reset(); }

  static qel_uint tracing() {
    auto params = qeltest::globalParameters();
    auto found = params.find("tracing");
    // A parameter that was never set reads as 0, the same as tracing switched off.
    return found == params.end() ? 0 : found->second.u;
  }
  static std::string tracingFolder() {
    auto params = qeltest::globalParameters();
    auto found = params.find("tracingfolder");
    return found == params.end() ? std::string() : found->second.s;
  }

  SavedEnv savedTrace{"MX_TRACE_OUTPUT"};
  TempFolder scratch;
};

TEST_F(Tracing, UnsetVariableTouchesNothing) {
  os::unsetEnv("MX_TRACE_OUTPUT");
  EXPECT_FALSE(setupRendererTracing());
  // Without the variable the function returns before it makes a single renderer call.
  EXPECT_TRUE(qeltest::callLog().empty());
}

TEST_F(Tracing, ExistingOrNewFolderSwitchesTracingOn) {
  // The first folder exists already; the second is new and one level deep, so the function has to
  // create it.
  for (const std::string& folder : {scratch.path(), scratch / "traces"}) {
    // Clears the calls of the previous round, or the second folder would find six in the log
    // instead of three.
    qeltest::reset();
    os::setEnv("MX_TRACE_OUTPUT", folder);
    EXPECT_TRUE(setupRendererTracing()) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(tracing(), 1u);
    EXPECT_EQ(tracingFolder(), folder);
    // Off first, then the folder, then on.
    auto calls = qeltest::callLog();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "qelContextSetParameter1u");
    EXPECT_EQ(calls[1].function, "qelContextSetParameterString");
    EXPECT_EQ(calls[2].function, "qelContextSetParameter1u");
  }
}

TEST_F(Tracing, FolderThatCannotBeMadeLeavesTracingOffSilently) {
  // Two levels are missing and only one would be made, so creation fails, and it does so before
  // the renderer is touched.
  os::setEnv("MX_TRACE_OUTPUT", scratch / "missing/traces");
  EXPECT_FALSE(setupRendererTracing());
  EXPECT_FALSE(std::filesystem::exists(scratch / "missing"));
  EXPECT_TRUE(qeltest::callLog().empty());
  EXPECT_EQ(tracing(), 0u);
}

TEST_F(Tracing, RefusedFolderSettingLeavesTracingOff) {
  os::setEnv("MX_TRACE_OUTPUT", scratch.path());
  qeltest::injectStatus("qelContextSetParameterString", QEL_ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(setupRendererTracing());
  EXPECT_EQ(tracing(), 0u);
  // The single call is the initial switch-off. Once the folder is refused, the call that would
  // switch tracing on is not made.
  EXPECT_EQ(qeltest::callCount("qelContextSetParameter1u"), 1u);
}

}  // namespace
