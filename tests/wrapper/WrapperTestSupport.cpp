#include "WrapperTestSupport.h"

#include <maya/MGlobal.h>

#include "mayahost/Session.h"
#include "mel/Interpreter.h"
#include "wrapper/MarloxError.h"

std::int64_t WrapperTest::clockNow = 0;

namespace {

// A free function has no fixture object to read from, so the clock is static.
std::int64_t testClock() { return WrapperTest::clockNow; }

}  // namespace

void WrapperTest::SetUp() {
  mayahost::Session& session = mayahost::Session::current();
  session.reset();
  qeltest::reset();
  clockNow = 1000LL * 1000000000LL;
  MarloxError::setClockForTests(&testClock);
  MarloxError::resetDialogState();
  dialogs_.clear();
  // The dialog command, as the host's MEL interpreter hands it over.
  session.interpreter().registerCommand("confirmDialog", [this](mel::CommandCall& call) {
    DialogCall d;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
      // Reads flag and value pairs; a flag with nothing after it is skipped. The extra increment
      // below steps over the value.
      if (!call.args[i].isFlag || i + 1 >= call.args.size()) continue;
      std::string flag = call.args[i].flagName();
      std::string value = call.args[i + 1].value.asString();
      if (flag == "title") d.title = value;
      if (flag == "button") d.buttons.push_back(value);
      if (flag == "message") d.message = value;
      ++i;
    }
    dialogs_.push_back(d);
    return mel::Value::fromString("OK");
  });

  qel_int engine = qelRegisterPlugin("libKelvane64.so");
  ASSERT_GE(engine, 0);
  void* raw = nullptr;
  ASSERT_EQ(qelCreateContext(QEL_API_VERSION, &engine, 1, QEL_CREATION_FLAGS_ENABLE_CPU, nullptr, nullptr, &raw),
            QEL_SUCCESS);
  context = mxo::Context::fromHandle(raw);
  // Leaves only the test's own calls in the log.
  qeltest::clearCallLog();
}

void WrapperTest::TearDown() {
  context.reset();
  MarloxError::setClockForTests(nullptr);
  qeltest::reset();
}

std::vector<std::string> WrapperTest::errorLines() const {
  std::vector<std::string> lines;
  for (const auto& e : mayahost::Session::current().log())
    if (e.kind == mayahost::LogKind::Error) lines.push_back(e.text);
  return lines;
}

std::vector<DialogCall> WrapperTest::runIdle() {
  // Dialogs from an earlier run must not show up in this result.
  dialogs_.clear();
  mayahost::Session::current().drainIdle();
  EXPECT_EQ(mayahost::Session::current().idleFailures(), 0);
  return dialogs_;
}

std::size_t WrapperTest::queuedCommands() const { return mayahost::Session::current().idleQueueSize(); }

void WrapperTest::advanceClock(double seconds) { clockNow += static_cast<std::int64_t>(seconds * 1e9); }

mxo::Shape WrapperTest::newMesh(std::size_t triangles) const {
  float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<int> idx, counts;
  // Every triangle reuses the same three vertices, so 1000 faces still need three positions.
  for (std::size_t i = 0; i < triangles; ++i) {
    idx.insert(idx.end(), {0, 1, 2});
    counts.push_back(3);
  }
  return context.createMesh(p, 3, 12, nullptr, 0, 0, nullptr, 0, 0, idx.data(), 4, nullptr, 0, nullptr, 0,
                            counts.data(), counts.size());
}
