// The README's main command, end to end: mayahost runs the demo script,
// which loads the plug-in, shows its render-settings node and what it
// registered, and unloads it.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// The code starts at -1, which no normal exit gives, so a run that never started fails a check for
// 0.
struct HostRun {
  std::string out;
  int code = -1;
};

// Runs mayahost; its standard output, with its error stream too when asked.
HostRun runHost(const std::string& args, bool withErrors = false) {
  HostRun r;
  // The update check is off; the plug-in is found beside the program.
  const std::string command = "env -u MAYA_PLUG_IN_PATH -u MX_DEBUG_OUTPUT QEL_UPDATE_CHECK_URL= '" +
                              std::string(MAYAHOST_BIN) + "' " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  // popen() hands the command to a shell, which is why the program path is in single quotes: a
  // space in it would otherwise split it in two.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  // The output is read to its end first, so the child cannot block on a full pipe while this waits
  // for it. The result is a wait status, not an exit code: an exit code of 3 arrives as 768, and
  // WEXITSTATUS turns it back into 3.
  int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

void expectLine(const std::string& out, const std::string& line) {
  EXPECT_NE(out.find(line + "\n"), std::string::npos) << "missing: " << line << "\n" << out;
}

TEST(MayahostDemo, LoadsShowsAndUnloadsThePlugin) {
  for (const char* mode : {"-batch", "-interactive"}) {
    HostRun r = runHost(std::string(mode) + " '" + ENTRY_DEMO_MEL + "'");
    EXPECT_EQ(r.code, 0) << r.out;
    expectLine(r.out, "Plug-in loaded: 1");
    expectLine(r.out, "Version: 2.2.4.0");
    expectLine(r.out, "Vendor: Brellan");
    expectLine(r.out, "Node types: TolvanePelorinGlobals QELIBL QELSky QELIES QELEnvLight QELRenderPass QELMaterial "
                      "QELBlendMaterial QELVolumeMaterial QELSubsurfaceMaterial QELUberMaterial "
                      "QELTransparentMaterial QELShadowCatcherMaterial QELDisplacement QELFresnel QELChecker "
                      "QELArithmetic QELDot QELBlendValue QELGradient QELLookup QELTexture QELFresnelSchlick "
                      "QELNoise QELPassthrough QELBump QELNormal");
    expectLine(r.out, "Commands: marlox marloxViewport marloxLocation QELAxfDLLDoesNotExist QELImageComparing");
    expectLine(r.out, "Render settings node: TolvanePelorinGlobals");
    expectLine(r.out, "  completionCriteriaIterations: 100");
    expectLine(r.out, "Renderers: marlox (Tolvane Pelorin)");
    expectLine(r.out, "Plug-in loaded after unload: 0");
    EXPECT_EQ(r.out.find("// Error"), std::string::npos) << r.out;
    // The menu line is the one expected difference between the modes: present when interactive,
    // absent in batch.
    const bool menu = r.out.find("Menu Tolvane Pelorin: Render, Render Settings") != std::string::npos;
    EXPECT_EQ(menu, std::string(mode) == "-interactive") << r.out;
  }
}

TEST(MayahostDemo, TheStartUpLineIsPrintedOnce) {
  // The error stream is merged in so that a second copy of the line on either stream is counted.
  // The unload is forced because loading puts the settings node in the scene.
  HostRun r = runHost("-batch -c 'loadPlugin TolvanePelorin' -c 'unloadPlugin -force TolvanePelorin'", true);
  EXPECT_EQ(r.code, 0) << r.out;
  std::size_t count = 0;
  // Each search resumes one character after the last hit, so the loop always moves on and ends at
  // npos.
  for (std::size_t at = r.out.find("Initing plugin"); at != std::string::npos; at = r.out.find("Initing plugin", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << r.out;
}

}  // namespace
