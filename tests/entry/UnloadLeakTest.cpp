// Unload gives back what load took: mayahost loads and unloads the module
// twice under LeakSanitizer, which must find nothing left that no pointer
// reaches (memory kept only by the statics of an unmapped library shows up
// so). The memory after many cycles is measured in bench/entry.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

namespace {

struct HostRun {
  std::string err;
  int code = -1;
};

// Runs mayahost with the environment settings given, keeping its error stream.
HostRun runHost(const std::string& environment, const std::string& args) {
  HostRun r;
  const std::string command = "env -u MAYA_PLUG_IN_PATH QEL_UPDATE_CHECK_URL= " + environment + " '" +
                              std::string(MAYAHOST_BIN) + "' " + args + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.err.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(UnloadLeaks, TwoCyclesLeaveNothingUnreachable) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "LeakSanitizer does not run beside ThreadSanitizer";
#endif
  const std::filesystem::path scratch = makeScratchFolder("entry_unload_");
  ASSERT_FALSE(scratch.empty());
  // The host's embedded Python is never finalised: what it and the libraries
  // it loads (OpenSSL, for the update check's HTTPS) hold at exit is theirs.
  const std::filesystem::path suppressions = scratch / "lsan.supp";
  std::ofstream(suppressions) << "leak:libpython3\nleak:libcrypto\nleak:libssl\n";
  std::string environment = "XDG_DATA_HOME='" + scratch.string() + "' LSAN_OPTIONS=exitcode=23:suppressions='" +
                            suppressions.string() + "'";
#if !defined(__SANITIZE_ADDRESS__)
  // A plain build: the leak checker comes in front of the program. (An
  // AddressSanitizer build has it built in.)
  ASSERT_TRUE(std::ifstream(ENTRY_LSAN_RUNTIME).good())
      << "LeakSanitizer's runtime " << ENTRY_LSAN_RUNTIME << " is missing: run tools/setup";
  environment += " LD_PRELOAD='" ENTRY_LSAN_RUNTIME "'";
#endif
  const std::string cycle = "-c 'loadPlugin TolvanePelorin' -c 'unloadPlugin -force TolvanePelorin' ";
  const HostRun r = runHost(environment, "-batch " + cycle + cycle);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

}  // namespace
