#include "GLFixture.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <mayahost/LegacyDraw.h>
#include <mayahost/Session.h>

#include "mel/Value.h"
#include "NodeTypeFromTable.h"
#include "SanitizerBuild.h"

namespace {

mayahost::Session& session() { return mayahost::Session::current(); }

bool xvfbInstalled() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void GLTest::SetUp() {
  const char* display = std::getenv("DISPLAY");
  hadDisplay_ = display != nullptr;
  if (display) savedDisplay_ = display;
  session().reset();
  session().setMode(MGlobal::kInteractive);
  if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed: no X server to draw on";
  ASSERT_TRUE(startServer()) << "Xvfb did not start";
}

void GLTest::TearDown() {
  session().reset();
  // Closing the display unloads the GL driver: keep it for the leak checker.
  sanitizerbuild::pinLoadedLibraries();
  mayahost::releaseLegacyContexts();
  stopServer();
  if (hadDisplay_)
    setenv("DISPLAY", savedDisplay_.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

bool GLTest::startServer() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  server_ = fork();
  if (server_ < 0) return false;
  if (server_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "128x128x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  while (poll(&wait, 1, 5000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    stopServer();
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void GLTest::stopServer() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  int status = 0;
  waitpid(server_, &status, 0);
  server_ = -1;
}

void GLTest::dropDisplay() {
  sanitizerbuild::pinLoadedLibraries();
  mayahost::releaseLegacyContexts();
  unsetenv("DISPLAY");
}

bool GLTest::registerType(const char* typeName) {
  return registerNodeTypeFromTable(typeName, GL_HOST_PLUGIN, false);
}

std::string GLTest::mel(const std::string& source) {
  mayahost::MelResult result = session().runMel(source);
  EXPECT_TRUE(result.ok) << source << ": " << result.error;
  return result.value.isVoid() ? std::string() : result.value.asString();
}

std::vector<std::string> GLTest::errors() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) out.push_back(e.text);
  return out;
}
