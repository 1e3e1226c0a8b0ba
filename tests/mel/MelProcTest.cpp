// Procs and globals, within one source and across evals; script auto-loading
// and source.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "MelFixture.h"

namespace {

using mel::Value;

using MelProc = MelTest;

// Feeds several sources in turn to one interpreter and checks what outlives each of them. Global
// procs and global variables carry over to later evals, while local procs can be reached only from
// the source that defined them. The order of the run() calls within a test therefore matters,
// since later steps build on names made earlier. The script tests add a temporary folder, from
// which procs are found by file name or loaded with source.
TEST_F(MelProc, GlobalProcsPersistAndTakeBothCallSyntaxes) {
  run("global proc string[] pair(string $a, int $b) { return {$a, string($b)}; }");
  ASSERT_TRUE(last.ok) << last.error;
  EXPECT_TRUE(mel.hasProcedure("pair"));
  EXPECT_EQ(run("string $r[] = pair(\"x\", 2); print $r;"), "x\n2\n");
  EXPECT_EQ(mel.eval("pair x 3;").value, Value::fromStringArray({"x", "3"}));
  // The quoted "4.7" is converted to the int parameter, which drops the fraction, and string($b)
  // then turns 4 back into text.
  EXPECT_EQ(mel.eval("pair \"y\" \"4.7\"").value, Value::fromStringArray({"y", "4"}));
  run("pair x;");
  EXPECT_EQ(last.error, "line 1: Wrong number of arguments on call to pair.");
}

TEST_F(MelProc, ProcsAreKnownThroughoutTheirSource) {
  // The call stands on the line before the definition, so the procs of a source must be registered
  // before its first statement runs.
  EXPECT_EQ(run("later;\nproc later() { print \"ok\"; }"), "ok");
  EXPECT_TRUE(last.ok) << last.error;
}

TEST_F(MelProc, LocalProcsStayInTheirSource) {
  run("proc helper() { print \"h\"; }\nglobal proc usesHelper() { helper; }");
  ASSERT_TRUE(last.ok) << last.error;
  EXPECT_FALSE(mel.hasProcedure("helper"));
  // A global proc keeps its link to the local procs of its own source, even when a later eval that
  // can't name helper calls it.
  EXPECT_EQ(run("usesHelper;"), "h");
  EXPECT_TRUE(last.ok) << last.error;
  run("helper;");
  EXPECT_EQ(last.error, "line 1: Cannot find procedure \"helper\".");
}

TEST_F(MelProc, ReturnsAndParameters) {
  EXPECT_EQ(run("global proc int fact(int $n) { if ($n <= 1) return 1; return $n * fact($n - 1); }\n"
                "print (fact(10));"),
            "3628800");
  // 5 arrives as a float, so the division gives 2.5, and the int return type cuts that to 2.
  EXPECT_EQ(run("proc int half(float $f) { return $f / 2; } print (half(5));"), "2");
  // A proc that ends without a return gives the empty value of its declared type, here an empty
  // string.
  EXPECT_EQ(run("proc string nothing() { } print (\"[\" + nothing() + \"]\");"), "[]");
  EXPECT_EQ(run("proc early() { print \"a\"; return; print \"b\"; } early;"), "a");
  // The return leaves both loops at once while $i is still 0, so the result is 7 and the -1 is
  // never reached.
  EXPECT_EQ(run("proc int loop() { for ($i = 0; $i < 10; $i++) { while (1) { return $i + 7; } } return -1; }"
                "print (loop());"),
            "7");
}

TEST_F(MelProc, ArraysArePassedByReference) {
  // add is called once in function form and once in command form. Both work on the caller's array,
  // hence two z entries.
  EXPECT_EQ(run("proc add(string $a[]) { $a[size($a)] = \"z\"; }\n"
                "string $l[] = {\"a\"}; add($l); add $l; print $l;"),
            "a\nz\nz\n");
  // Scalars are copies.
  EXPECT_EQ(run("proc bump(int $i) { $i++; } int $k = 1; bump($k); print $k;"), "1");
}

TEST_F(MelProc, ProcsDoNotSeeTheCallersVariables) {
  run("proc peek() { print $x; }\nint $x = 1;\npeek;");
  EXPECT_EQ(last.error, "line 1: \"$x\" is an undeclared variable.");
}

TEST_F(MelProc, GlobalsAreSharedAcrossEvalsAndProcs) {
  run("global int $gCount = 5;");
  ASSERT_TRUE(last.ok) << last.error;
  // The proc must declare the global itself to reach it. Two calls take the count from 5 to 7, and
  // the checks below rely on that 7.
  run("global proc bump() { global int $gCount; $gCount++; }\nbump; bump;");
  ASSERT_TRUE(last.ok) << last.error;
  Value v;
  ASSERT_TRUE(mel.getGlobal("gCount", v));
  EXPECT_EQ(v, Value::fromInt(7));
  // A procedure sees a global only where it declares it; code outside every
  // procedure sees the globals, as the host's command line does.
  run("proc peekCount() { print $gCount; }\npeekCount;");
  EXPECT_FALSE(last.ok);
  EXPECT_EQ(run("print $gCount;"), "7");
  // Its initial value is given when it is created, not on later declarations.
  EXPECT_EQ(run("global int $gCount = 0; print $gCount;"), "7");
  run("global string $gCount;");
  EXPECT_EQ(last.error, "line 1: Invalid redeclaration of variable \"$gCount\" as a different type.");

  // The host may create a global before any script has declared it; the script's later declaration
  // then finds the value.
  mel.setGlobal("gName", Value::fromString("n"));
  EXPECT_EQ(run("global string $gName; print $gName;"), "n");
  mel.setGlobal("gCount", Value::fromFloat(9.5));  // converted to the declared int
  ASSERT_TRUE(mel.getGlobal("gCount", v));
  EXPECT_EQ(v, Value::fromInt(9));
  EXPECT_EQ(run("global string $gList[]; $gList[size($gList)] = \"a\"; $gList[size($gList)] = \"b\";"), "");
  ASSERT_TRUE(mel.getGlobal("gList", v));
  EXPECT_EQ(v, Value::fromStringArray({"a", "b"}));
  EXPECT_FALSE(mel.getGlobal("neverDeclared", v));
}

TEST_F(MelProc, ResetStateForgetsProcsAndGlobalsButKeepsCommands) {
  // Commands come from the host and not from a script, so a reset must leave them registered.
  mel.registerCommand("keep", [](mel::CommandCall&) { return Value::fromInt(1); });
  run("global proc gone() {} global int $gone = 1;");
  mel.resetState();
  EXPECT_FALSE(mel.hasProcedure("gone"));
  Value v;
  EXPECT_FALSE(mel.getGlobal("gone", v));
  EXPECT_TRUE(mel.hasCommand("keep"));
  EXPECT_EQ(run("print (`keep`);"), "1");
}

TEST_F(MelProc, AProcMayRedefineItselfWhileRunning) {
  // The first call replaces its own definition and then goes on to print "old", so the running
  // body has to stay alive after it is replaced. The second call finds the new body.
  run("global proc selfish() { eval \"global proc selfish() { print \\\"new\\\"; }\"; print \"old\"; }\n"
      "selfish; selfish;");
  EXPECT_TRUE(last.ok) << last.error;
  EXPECT_EQ(printed, "oldnew");
}

class MelScripts : public MelTest {
 protected:
  // A folder of this test's own (mkdtemp), never shared with a test that
  // runs beside it in another process.
  MelScripts() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mel_scripts_XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs the string's
    // writable buffer, and pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data())) dir = pattern;
  }
  ~MelScripts() override {
    // With an error code remove_all reports a failed removal instead of throwing a filesystem
    // error, which must not leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the path is returned.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  std::filesystem::path dir;
};

TEST_F(MelScripts, UnknownProcsAreLoadedFromTheScriptPath) {
  write("autoProc.mel", "global proc autoProc(string $s) { print (\"auto \" + $s); }");
  write("noProcInside.mel", "print \"sourced \";");
  write("selfCalling.mel", "selfCalling;");
  // The folder that doesn't exist comes first, to show that the search goes on to the next entry.
  mel.setScriptPath({(dir / "missing").string(), dir.string()});
  EXPECT_EQ(mel.scriptPath().size(), 2u);
  // The proc counts as existing before anything has called it, because a script of that name is on
  // the path.
  EXPECT_EQ(run("print (exists(\"autoProc\"));"), "1");
  EXPECT_EQ(run("autoProc x;"), "auto x");
  EXPECT_TRUE(mel.hasProcedure("autoProc"));
  EXPECT_EQ(run("print (whatIs(\"autoProc\"));"), "Mel procedure found in: " + (dir / "autoProc.mel").string());

  // The file is found and its top-level code runs, but it defines no proc of that name, so the
  // call still fails.
  EXPECT_EQ(run("noProcInside;"), "sourced ");
  EXPECT_EQ(last.error, "line 1: Cannot find procedure \"noProcInside\".");
  // The script calls the very name it is being loaded for. This has to end in an error and not in
  // loading the file again without end.
  run("selfCalling;");
  EXPECT_FALSE(last.ok);
  EXPECT_NE(last.error.find("selfCalling"), std::string::npos) << last.error;
}

TEST_F(MelScripts, SourceRunsFilesAndReportsTheirLines) {
  std::string good = write("good.mel", "global proc fromFile() { print \"ff\"; }\nprint \"loaded \";");
  std::string bad = write("bad.mel", "print \"one\";\n\nprint (;");
  // fromFile is unknown until source has run, so the call must be looked up when it is reached,
  // not when the text is parsed.
  EXPECT_EQ(run("source \"" + good + "\"; fromFile;"), "loaded ff");
  mel.setScriptPath({dir.string()});
  // The bare name works without the .mel ending and is found through the script path.
  EXPECT_EQ(run("source good;"), "loaded ");
  EXPECT_TRUE(last.ok) << last.error;

  auto r = mel.sourceFile(bad);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "line 3: Syntax error");
  r = mel.sourceFile((dir / "absent.mel").string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Cannot open file"), std::string::npos);
  run("source \"absent.mel\";");
  EXPECT_EQ(last.error, "line 1: Cannot find file \"absent.mel\" for source statement.");
}

}  // namespace
