// The mayahost program, end to end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the mayahost binary through a shell and checks the text it prints and its exit code. Each
// test writes its MEL script to a temporary file, passes files and -c commands on one command
// line, and reads back a HostRun holding stdout and stderr merged.
struct HostRun {
  std::string out;
  // Stays -1 when the shell can't be started, and is -1 again when the process ends by a signal.
  int code = -1;
};

// The arguments go to the shell as they are, so callers quote paths and commands themselves.
HostRun runHost(const std::string& args) {
  HostRun r;
  std::string cmd = std::string("MAYA_PLUG_IN_PATH='") + MAYA_TEST_PLUGIN_DIR + "' '" + MAYAHOST_BIN + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

fs::path writeScript(const std::string& name, const std::string& text) {
  fs::path p = fs::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
  // The unnamed stream closes at the end of this statement, so the text is on disk before the host
  // opens it.
  std::ofstream(p) << text;
  return p;
}

}  // namespace

TEST(Mayahost, RunsFilesAndCommandsInOneSession) {
  fs::path f = writeScript("ok.mel",
                           "loadPlugin testPlugin;\n"
                           "createNode testNode -n tn;\n"
                           "setAttr tn.input 2;\n"
                           "print (\"out=\" + `getAttr tn.output` + \"\\n\");\n"
                           "evalDeferred \"print \\\"deferred\\\\n\\\"\";\n"
                           "warning \"watch out\";\n");
  HostRun r = runHost("'" + f.string() + "' -c 'testCmd -n 4'");
  EXPECT_EQ(r.code, 0) << r.out;
  // The deferred print is queued before the warning but appears after it, and still ahead of the
  // next -c command's result.
  EXPECT_EQ(r.out, "out=4\n// Warning: watch out //\ndeferred\n// Result: 8 //\n");
  fs::remove(f);
}

TEST(Mayahost, FailuresSetTheExitCodeAndTheSessionGoesOn) {
  fs::path f = writeScript("bad.mel", "print \"first\\n\";\nsetAttr nobody.x 1;\nprint \"never\\n\";\n");
  HostRun r = runHost("-c 'createNode network -n n1' '" + f.string() + "' -c 'print \"after\\n\"' -c 'if (' -c 'ls n1'");
  // One failure is enough for 1, even though the last command succeeds.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("// Error: line 2: No object matches name: nobody.x //"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("never"), std::string::npos);
  EXPECT_NE(r.out.find("after\n"), std::string::npos);
  EXPECT_NE(r.out.find("// Error: line 1: "), std::string::npos);  // the malformed line
  EXPECT_NE(r.out.find("// Result: n1 //"), std::string::npos);
  fs::remove(f);

  EXPECT_EQ(runHost("-bogus").code, 2);
  EXPECT_EQ(runHost("-c 'about -batch'").out, "// Result: 1 //\n");
  EXPECT_EQ(runHost("-interactive -c 'about -batch'").out, "// Result: 0 //\n");
}
