// The crash handler, exercised in child processes that really crash.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/CrashHandler.h"
#include "shell/os/DebugOutput.h"
#include "shell/os/SignalSafeText.h"
#include "SanitizerBuild.h"
#include "TestFolder.h"

namespace {

using shelltest::TempFolder;

struct ChildResult {
  int status = 0;
  std::string out;
  std::string err;
};

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
  ::close(fd);
  return text;
}

// Runs body in a forked child with its own standard output and error, no
// core file, and TMPDIR set to tmpdir; the child ends with exit code 0 if
// body returns.
ChildResult runChild(const std::string& tmpdir, const std::function<void()>& body) {
  int out[2], err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    // A sanitizer's own fatal-signal handler would be the previous handler
    // that ours hands the signal on to, and it ends the process its own way
    // (exit code 1, not the signal): start from the default actions, as a
    // plain process does.
    if (sanitizerbuild::active())
      for (int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(fatal, SIG_DFL);
    body();
    ::_exit(0);
  }
  ::close(out[1]);
  ::close(err[1]);
  ChildResult result;
  result.out = readAll(out[0]);
  result.err = readAll(err[0]);
  ::waitpid(pid, &result.status, 0);
  return result;
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string valueOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines)
    if (line.compare(0, key.size() + 2, key + ": ") == 0) return line.substr(key.size() + 2);
  return "<missing>";
}

// The address is read at run time, so that the compiler sees no constant
// out-of-bounds store.
volatile std::uintptr_t badAddress = 0x10;

void crashOnBadAddress() {
  volatile int* bad = reinterpret_cast<volatile int*>(badAddress);
  *bad = 1;
}

// A handler that was there before ours: says so and ends the process.
void previousHandler(int signal, siginfo_t*, void*) {
  os::SignalSafeText<32> text;
  text.add("previous ").addDecimal(static_cast<unsigned>(signal)).add('\n');
  os::writeAll(STDOUT_FILENO, text.text(), text.length());
  ::_exit(42);
}

TEST(CrashHandler, FaultWritesTheDumpReplacingAnOlderOneThenTheProcessEnds) {
  TempFolder tmp;
  const std::string dump = tmp / "Maya.dmp";
  std::ofstream(dump) << "an older dump\n";

  ChildResult result = runChild(tmp.path(), [] {
    if (!installCrashHandler()) ::_exit(3);
    crashOnBadAddress();
  });
  ASSERT_TRUE(WIFSIGNALED(result.status)) << result.out << result.err;
  EXPECT_EQ(WTERMSIG(result.status), SIGSEGV);
  EXPECT_EQ(result.out, "Exception code: b\nMini-dump created: " + dump + "\n");

  std::vector<std::string> lines = readLines(dump);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines.front(), "MXDUMP 1");
  EXPECT_EQ(lines.back(), "end");
  EXPECT_EQ(valueOf(lines, "signal"), "0xb");
  EXPECT_EQ(valueOf(lines, "address"), "0x10");
  EXPECT_NE(valueOf(lines, "pc"), "0x0");
  // A single-threaded child crashes on its main thread, whose id is the pid.
  std::string pid = valueOf(lines, "pid");
  std::stringstream hexPid;
  hexPid << "0x" << std::hex << std::stoul(pid);
  EXPECT_EQ(valueOf(lines, "thread"), hexPid.str());
  int frames = std::stoi(valueOf(lines, "frames"));
  EXPECT_GT(frames, 2);
  int frameLines = 0;
  bool maps = false;
  for (const std::string& line : lines) {
    if (line.rfind("frame: 0x", 0) == 0) ++frameLines;
    if (line == "maps:") maps = true;
  }
  EXPECT_EQ(frameLines, frames);
  EXPECT_TRUE(maps);
  EXPECT_FALSE(std::filesystem::exists(dump + ".part"));
}

TEST(CrashHandler, EveryFatalSignalIsReportedAndEndsTheProcessByThatSignal) {
  struct Case {
    int signal;
    const char* code;
  } cases[] = {{SIGSEGV, "b"}, {SIGBUS, "7"}, {SIGFPE, "8"}, {SIGILL, "4"}, {SIGABRT, "6"}};
  for (const Case& c : cases) {
    TempFolder tmp;
    ChildResult result = runChild(tmp.path(), [&] {
      installCrashHandler();
      if (c.signal == SIGABRT)
        std::abort();
      else
        ::raise(c.signal);
    });
    ASSERT_TRUE(WIFSIGNALED(result.status)) << c.signal;
    EXPECT_EQ(WTERMSIG(result.status), c.signal);
    EXPECT_EQ(result.out.rfind(std::string("Exception code: ") + c.code + "\nMini-dump created: ", 0), 0u)
        << result.out;
    EXPECT_EQ(valueOf(readLines(tmp / "Maya.dmp"), "signal"), std::string("0x") + c.code);
  }
}

TEST(CrashHandler, HandsTheSignalToThePreviousHandler) {
  TempFolder tmp;
  ChildResult result = runChild(tmp.path(), [] {
    struct sigaction previous {};
    previous.sa_sigaction = &previousHandler;
    previous.sa_flags = SA_SIGINFO;
    sigemptyset(&previous.sa_mask);
    ::sigaction(SIGSEGV, &previous, nullptr);
    installCrashHandler();
    crashOnBadAddress();
  });
  ASSERT_TRUE(WIFEXITED(result.status)) << result.out;
  EXPECT_EQ(WEXITSTATUS(result.status), 42);
  EXPECT_EQ(result.out, "Exception code: b\nMini-dump created: " + (tmp / "Maya.dmp") + "\nprevious 11\n");
}

TEST(CrashHandler, AnUnwritableDumpIsReportedOnBothStreams) {
  TempFolder tmp;
  ChildResult result = runChild(tmp / "missing", [] {
    ::setenv("MX_DEBUG_OUTPUT", "1", 1);  // as a developer watching would see it
    installCrashHandler();
    crashOnBadAddress();
  });
  ASSERT_TRUE(WIFSIGNALED(result.status));
  EXPECT_EQ(result.out, "Exception code: b\nFailed to create mini-dump: 2\n");
  EXPECT_NE(result.err.find("Failed to create mini-dump: 2\n"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
}

TEST(CrashHandler, UninstallPutsThePreviousHandlersBack) {
  struct sigaction original {};
  ::sigaction(SIGBUS, nullptr, &original);
  struct sigaction previous {};
  previous.sa_sigaction = &previousHandler;
  previous.sa_flags = SA_SIGINFO;
  sigemptyset(&previous.sa_mask);
  ::sigaction(SIGBUS, &previous, nullptr);

  ASSERT_TRUE(installCrashHandler());
  EXPECT_TRUE(installCrashHandler());  // a second install changes nothing
  struct sigaction current {};
  ::sigaction(SIGBUS, nullptr, &current);
  EXPECT_EQ(current.sa_sigaction, &writeCrashDump);
  uninstallCrashHandler();
  EXPECT_FALSE(isCrashHandlerInstalled());
  ::sigaction(SIGBUS, nullptr, &current);
  EXPECT_EQ(current.sa_sigaction, &previousHandler);
  ::sigaction(SIGSEGV, nullptr, &current);
  EXPECT_NE(current.sa_sigaction, &writeCrashDump);
  uninstallCrashHandler();  // harmless

  ::sigaction(SIGBUS, &original, nullptr);
}

}  // namespace
