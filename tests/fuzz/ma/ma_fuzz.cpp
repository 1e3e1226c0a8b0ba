// libFuzzer entry point for the Maya ASCII reader: each input is opened as a
// .ma scene in a fresh batch session of the host stand-in.
//
// A scene file is MEL, so the session is kept from reaching outside the
// scene: no file writes, no plug-in loading, no environment changes, no
// Python. References resolve as in any open (beside the scene or as given,
// .ma files only).
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <maya/MGlobal.h>
#include <mayahost/Session.h>

#include "mel/Interpreter.h"

namespace {

char folder[] = "/tmp/ma_fuzz_XXXXXX";

// The folder goes when the fuzzer ends.
void cleanUp() {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// A private folder, also the working directory, holding the scene file.
std::string setUp() {
  if (!::mkdtemp(folder)) ::abort();
  if (::chdir(folder) != 0) ::abort();
  std::atexit(cleanUp);
  mayahost::Session& s = mayahost::Session::current();
  for (const char* command : {"loadPlugin", "unloadPlugin", "putenv", "python", "system", "evalDeferred"})
    s.interpreter().unregisterCommand(command);
  return std::string(folder) + "/scene.ma";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = setUp();
  mayahost::Session& s = mayahost::Session::current();
  s.reset();
  s.setMode(MGlobal::kBatch);
  s.setFileWritesAllowed(false);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  s.openScene(path);
  s.clearLog();
  return 0;
}
