// The leveled log: sink levels, re-registration, the buffer limit and the
// two sinks' output.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mayahost/Session.h>

#include "TestFolder.h"
#include "shell/Log.h"
#include "shell/os/DebugOutput.h"
#include "shell/os/Environment.h"
#include "shell/os/Thread.h"

namespace {

// Sinks are plain function pointers with no context argument, so what they receive is collected in
// these file-level vectors.
std::vector<std::string> infoSeen;
std::vector<std::string> debugSeen;
void infoSink(const char* message) { infoSeen.push_back(message); }
void debugSink(const char* message) { debugSeen.push_back(message); }

// Sink registrations outlive a single test, so they are dropped both before and after each one;
// the vectors only need emptying before.
class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLogSinks();
    infoSeen.clear();
    debugSeen.clear();
  }
  void TearDown() override { resetLogSinks(); }
};

TEST_F(Log, SinksReceiveMessagesAtOrAboveTheirLevel) {
  addLogSink(&infoSink, kLogLevelInfo);
  addLogSink(&debugSink, kLogLevelDebug);
  logPrint(kLogLevelInfo, "Unable to load image %s", "/maps/wood.png");
  logPrint(kLogLevelDebug, "debug only");
  logPrint(kLogLevelError, "%s NormalMap: invalid node type %d\n", "mat1", 7);
  // The debug message is missing here because Debug lies below this sink's Info level. The first
  // text gains no newline and the third keeps its own: logPrint passes on the formatted text as it
  // is.
  EXPECT_EQ(infoSeen, (std::vector<std::string>{"Unable to load image /maps/wood.png",
                                                 "mat1 NormalMap: invalid node type 7\n"}));
  EXPECT_EQ(debugSeen, (std::vector<std::string>{"Unable to load image /maps/wood.png", "debug only",
                                                  "mat1 NormalMap: invalid node type 7\n"}));
}

TEST_F(Log, RegisteringTwiceKeepsOneEntryWithTheLastLevel) {
  addLogSink(&infoSink, kLogLevelInfo);
  addLogSink(&infoSink, kLogLevelError);
  EXPECT_EQ(logSinkLevel(&infoSink), kLogLevelError);
  logPrint(kLogLevelInfo, "Initing plugin");
  logPrint(kLogLevelError, "Invalid shader");
  // A second entry for the sink would show "Invalid shader" twice, and a surviving Info level
  // would let "Initing plugin" through.
  EXPECT_EQ(infoSeen, std::vector<std::string>{"Invalid shader"});
  resetLogSinks();
  // -1 stands for a sink that is not registered.
  EXPECT_EQ(logSinkLevel(&infoSink), -1);
}

TEST_F(Log, LongMessagesAreCutToTheBuffer) {
  addLogSink(&infoSink, kLogLevelInfo);
  std::string longText(kLogBufferSize + 100, 'x');
  logPrint(kLogLevelInfo, "%s", longText.c_str());
  ASSERT_EQ(infoSeen.size(), 1u);
  // The text is 100 characters longer than the buffer; one byte goes to the terminating null,
  // which leaves kLogBufferSize - 1 characters.
  EXPECT_EQ(infoSeen[0].size(), kLogBufferSize - 1);
}

TEST(LogDebugOutput, LineHasRightAlignedLowercaseThreadId) {
  struct Case {
    std::uint32_t id;
    // Ids are padded with spaces to four hex digits; 0x12345 needs five and widens the field
    // instead of losing a digit.
    const char* expected;
  } cases[] = {{0x1a4, " 1a4: hello\n"}, {0, "   0: hello\n"}, {0xabcd, "abcd: hello\n"}, {0x12345, "12345: hello\n"}};
  for (const Case& c : cases) EXPECT_EQ(debugOutputLine(c.id, "hello"), c.expected);
}

TEST(LogDebugOutput, SinksWriteToStandardErrorAndTheScriptEditor) {
  shelltest::SavedEnv saved("MX_DEBUG_OUTPUT");
  os::setEnv("MX_DEBUG_OUTPUT", "1");
  ::testing::internal::CaptureStderr();
  logToDebugOutput("Initing plugin");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), debugOutputLine(os::currentThreadId(), "Initing plugin"));
  // Nobody watches: the host's console shows the line once, from the
  // Script Editor, not a second time from the debugger output.
  os::setEnv("MX_DEBUG_OUTPUT", "");
  ASSERT_FALSE(os::debugOutputShown());
  ::testing::internal::CaptureStderr();
  logToDebugOutput("Initing plugin");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  mayahost::Session& session = mayahost::Session::current();
  // The session's log is shared by the whole process, so it is emptied for the count of one below
  // to mean this call alone.
  session.clearLog();
  logToDisplayInfo("Initing plugin");
  auto log = session.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, mayahost::LogKind::Info);
  EXPECT_EQ(log[0].text, "Initing plugin");
}

}  // namespace
