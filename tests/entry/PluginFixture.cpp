/*
 * Runs the plug-in module inside the test process and measures what it leaves behind. SetUp()
 * prepares the environment and a scratch folder, resets the host session, and only then records
 * the thread count and SIGSEGV handler that tests compare with later. Loads go through loadFrom(),
 * which sets the session's mode first, and most queries go through mel(), which turns a script
 * error into a test failure. The session is shared by the whole process, so TearDown() resets it
 * again.
 */
#include "PluginFixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "ScratchFolder.h"
#include "mel/Interpreter.h"

namespace fs = std::filesystem;

void PluginTest::SetUp() {
  // Tests never reach the network.
  ::setenv("QEL_UPDATE_CHECK_URL", "", 1);
  ::unsetenv("QEL_OPENCL_LIBRARY");
  ::unsetenv("MX_SHADER_CACHE_PATH");
  scratch_ = makeScratchFolder("entry_plugin_");
  // An empty path means there is no folder to work in. A fatal failure here also keeps the test
  // body from running.
  ASSERT_FALSE(scratch_.empty());
  ::setenv("XDG_DATA_HOME", scratch_.c_str(), 1);
  session().reset();
  // The host's Python is started before counting threads.
  MGlobal::executePythonCommand("pass");
  // ThreadSanitizer starts a thread of its own at the first thread a
  // program creates: have it there before counting.
  std::thread([] {}).join();
  threadsBefore_ = threadCount();
  segvBefore_ = segvAction();
}

void PluginTest::TearDown() {
  // The session is reset before its data folder is removed. The error_code overload keeps a failed
  // removal from throwing out of the teardown.
  session().reset();
  std::error_code ec;
  fs::remove_all(scratch_, ec);
}

std::string PluginTest::modulePath() { return std::string(ENTRY_MODULE_DIR) + "/plug-ins/TolvanePelorin.so"; }

bool PluginTest::load(MGlobal::MMayaState mode, std::string* error) { return loadFrom(modulePath(), mode, error); }

bool PluginTest::loadFrom(const std::string& path, MGlobal::MMayaState mode, std::string* error) {
  session().setMode(mode);
  return session().loadPlugin(path, error);
}

bool PluginTest::unload() {
  // The deletion is skipped when no such node exists, since a failing script would count as a test
  // failure in mel().
  if (nodeCount("TolvanePelorinGlobals") > 0) mel("delete TolvanePelorinGlobals");
  std::string error;
  bool ok = session().unloadPlugin("TolvanePelorin", false, &error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

mel::Value PluginTest::mel(const std::string& source) {
  mayahost::MelResult r = session().runMel(source);
  EXPECT_TRUE(r.ok) << source << "\n" << r.error;
  return r.value;
}

std::vector<std::string> PluginTest::pluginCommands() {
  return mel("pluginInfo -q -command TolvanePelorin").asStringArray();
}

std::vector<std::string> PluginTest::pluginNodeTypes() {
  return mel("pluginInfo -q -dependNode TolvanePelorin").asStringArray();
}

int PluginTest::nodeCount(const std::string& type) {
  return static_cast<int>(mel("ls -type " + type).asStringArray().size());
}

bool PluginTest::commandExists(const std::string& name) { return session().interpreter().hasCommand(name); }

std::vector<std::string> PluginTest::logErrors() const {
  std::vector<std::string> out;
  for (const auto& e : session().log())
    if (e.kind == mayahost::LogKind::Error) out.push_back(e.text);
  return out;
}

int PluginTest::threadCount() {
  int n = 0;
  // On Linux this folder holds one entry for each thread of the process, so counting entries
  // counts threads.
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

bool PluginTest::rendererLibraryLoaded() {
  const std::string path = std::string(ENTRY_MODULE_DIR) + "/bin/libTolvanePelorin64.so";
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so asking does not load it.
  // A handle obtained this way still adds a reference; without the dlclose() below, the probe
  // itself would keep the library loaded.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

struct sigaction PluginTest::segvAction() {
  struct sigaction current {};
  // With a null new action the call only reads the current one.
  sigaction(SIGSEGV, nullptr, &current);
  return current;
}

bool sameHandler(const struct sigaction& a, const struct sigaction& b) {
  // The two handler fields may share storage, and SA_SIGINFO says which of them is in use. Records
  // that differ in this flag cannot have the same handler, and the flag then picks the field to
  // compare.
  if ((a.sa_flags & SA_SIGINFO) != (b.sa_flags & SA_SIGINFO)) return false;
  return (a.sa_flags & SA_SIGINFO) ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}
