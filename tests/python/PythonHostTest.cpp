// The host's embedded Python: maya.cmds forwarding into the command table,
// maya.mel, the Script Editor log, and MGlobal's result forms.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <mayahost/Session.h>

#include "mel/Interpreter.h"
#include "mel/Value.h"

namespace {

using mayahost::LogKind;
using mayahost::Session;

// What the recording command was last called with: each argument as its
// text, values tagged with their type ("2:i", "1.5:f", "a:s"), flags bare.
std::vector<std::string> recorded;

// The tag tells a flag from a string that merely looks like one: cmds.recordArgs('-notAFlag') must
// arrive as "-notAFlag:s", a value, and not as a bare "-notAFlag". Types other than the three
// scalars get "?".
std::string describe(const mel::Argument& a) {
  if (a.isFlag) return a.value.asString();
  switch (a.value.type()) {
    case mel::Type::Int: return a.value.asString() + ":i";
    case mel::Type::Float: return a.value.asString() + ":f";
    case mel::Type::String: return a.value.asString() + ":s";
    default: return a.value.asString() + ":?";
  }
}

// A space goes in only once there is text, so "a:s" and "2:i" give "a:s 2:i", and no arguments
// give an empty string, which is what visible=False expects.
std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : " ") + p;
  return s;
}

// Runs the code in the host's persistent namespace, so names set by one call are there for the
// next. False means that an exception was not caught or the code did not compile.
bool python(const std::string& code) { return bool(MGlobal::executePythonCommand(MString(code))); }

// Returns copies in log order, so the result stays usable after the log is cleared.
std::vector<mayahost::LogEntry> entriesOf(LogKind kind) {
  std::vector<mayahost::LogEntry> out;
  for (const auto& e : Session::current().log())
    if (e.kind == kind) out.push_back(e);
  return out;
}

// Each test gets a reset session with a few probe commands in the interpreter's table. Python
// calls reach them through maya.cmds, and what they were given or give back shows how values cross
// between the two languages.
class PythonHost : public ::testing::Test {
 protected:
  // The reset comes first, so the commands and the empty record belong to the fresh session.
  void SetUp() override {
    Session::current().reset();
    recorded.clear();
    mel::Interpreter& interp = Session::current().interpreter();
    interp.registerCommand("recordArgs", [](mel::CommandCall& call) {
      // Emptied on every call, so the record describes the last call only.
      recorded.clear();
      for (const auto& a : call.args) recorded.push_back(describe(a));
      // Flags count as arguments of their own: recordArgs -title "M" 5 returns 3.
      return mel::Value::fromInt(static_cast<int>(call.args.size()));
    });
    mel::CommandSyntax syntax;
    // The number of values each flag takes, given for long and short names alike. It decides how a
    // Python list is split: three for position makes [1, 2, 3] one use of the flag, one for button
    // makes ['a', 'b'] two uses, and zero for visible turns True into a bare flag.
    syntax.flagArgCount = {{"title", 1}, {"t", 1},    {"button", 1}, {"b", 1},
                           {"position", 3}, {"p", 3}, {"visible", 0}, {"vis", 0}};
    interp.setCommandSyntax("recordArgs", syntax);
    // No syntax: the generic rules apply.
    interp.registerCommand("recordPlain", [](mel::CommandCall& call) {
      recorded.clear();
      for (const auto& a : call.args) recorded.push_back(describe(a));
      return mel::Value();
    });
    interp.registerCommand("failing", [](mel::CommandCall&) -> mel::Value {
      // The text has to come back unchanged as the message of the Python exception.
      throw mel::CommandError("failing: the answer is no");
    });
    // A command that runs Python itself: Python -> command -> Python.
    interp.registerCommand("callPython", [](mel::CommandCall& call) {
      MString result;
      // A failure in the inner Python code is thrown on as a command error, so the outer caller
      // sees it too. at(0) throws if the command is called without an argument.
      if (!MGlobal::executePythonCommand(MString(call.args.at(0).value.asString()), result))
        throw mel::CommandError("callPython: the Python code failed");
      return mel::Value::fromString(result.str());
    });
    // The argument picks the type of the result. No argument or an unknown word gives an empty
    // value, which is how 'void' is made to arrive as None.
    interp.registerCommand("giveBack", [](mel::CommandCall& call) {
      const std::string kind = call.args.empty() ? "" : call.args[0].value.asString();
      if (kind == "int") return mel::Value::fromInt(7);
      if (kind == "float") return mel::Value::fromFloat(0.25);
      if (kind == "string") return mel::Value::fromString("text");
      if (kind == "strings") return mel::Value::fromStringArray({"a", "b"});
      if (kind == "ints") return mel::Value::fromIntArray({1, 2, 3});
      if (kind == "floats") return mel::Value::fromFloatArray({0.5, 1.5});
      if (kind == "vector") return mel::Value::fromVector({1, 2, 3});
      return mel::Value();
    });
  }
  // Takes out what SetUp registered, so the interpreter does not keep commands that write into
  // this file's record.
  void TearDown() override {
    mel::Interpreter& interp = Session::current().interpreter();
    for (const char* name : {"recordArgs", "recordPlain", "failing", "callPython", "giveBack"})
      interp.unregisterCommand(name);
  }
};

TEST_F(PythonHost, CmdsForwardsArgumentsAndFlags) {
  struct Case {
    const char* call;
    const char* expected;
  };
  // The recordPlain cases show the rules without a syntax: a boolean is sent as 1 or 0, except
  // that in query mode, under q=True, a True leaves the flag bare. Positional arguments come
  // before the flags, and lists among them are flattened.
  const Case cases[] = {
      {"cmds.recordArgs('a', 2, 1.5)", "a:s 2:i 1.5:f"},
      {"cmds.recordArgs('-notAFlag')", "-notAFlag:s"},
      {"cmds.recordArgs(['x', 'y'], 'z')", "x:s y:s z:s"},
      {"cmds.recordArgs(title='T')", "-title T:s"},
      {"cmds.recordArgs(t='T', b='one')", "-t T:s -b one:s"},
      {"cmds.recordArgs(button=['a', 'b'])", "-button a:s -button b:s"},
      {"cmds.recordArgs(position=[1, 2, 3])", "-position 1:i 2:i 3:i"},
      {"cmds.recordArgs(position=[(1, 2, 3), (4, 5, 6)])", "-position 1:i 2:i 3:i -position 4:i 5:i 6:i"},
      {"cmds.recordArgs(visible=True)", "-visible"},
      {"cmds.recordArgs(visible=False)", ""},
      {"cmds.recordArgs('w', query=True, title=True)", "w:s -query -title"},
      {"cmds.recordArgs(edit=True, title='New')", "-edit -title New:s"},
      {"cmds.recordPlain(flag=True, other=False)", "-flag 1:i -other 0:i"},
      {"cmds.recordPlain(q=True, name=True)", "-q -name"},
      {"cmds.recordPlain(e=True, name='n', multi=['a', 'b'])", "-e -name n:s -multi a:s -multi b:s"},
  };
  for (const auto& c : cases) {
    // Without this a call that never reached the command could pass on the record of the case
    // before it.
    recorded.clear();
    ASSERT_TRUE(python(std::string("import maya.cmds as cmds\n") + c.call)) << c.call << "\n"
                                                                             << Session::current().logText();
    EXPECT_EQ(joined(recorded), c.expected) << c.call;
  }
}

TEST_F(PythonHost, CmdsConvertsResultsBack) {
  // A failed Python assert is an uncaught exception, so the whole script returns false and the log
  // names the line. The type check on 'int' is needed because 7.0 == 7 in Python. The last check
  // nests Python in a command in Python, and the inner code finds outer because both use the same
  // namespace.
  const char* checks =
      "import maya.cmds as cmds\n"
      "assert cmds.giveBack('int') == 7 and type(cmds.giveBack('int')) is int\n"
      "assert cmds.giveBack('float') == 0.25\n"
      "assert cmds.giveBack('string') == 'text'\n"
      "assert cmds.giveBack('strings') == ['a', 'b']\n"
      "assert cmds.giveBack('ints') == [1, 2, 3]\n"
      "assert cmds.giveBack('floats') == [0.5, 1.5]\n"
      "assert cmds.giveBack('vector') == [1.0, 2.0, 3.0]\n"
      "assert cmds.giveBack('void') is None\n"
      "assert cmds.recordArgs('a', 'b') == 2\n"
      "outer = 'outer'\n"
      "assert cmds.callPython('outer + \\'/inner\\'') == 'outer/inner'\n";
  EXPECT_TRUE(python(checks)) << Session::current().logText();
}

TEST_F(PythonHost, BadArgumentsAndUnknownCommandsRaise) {
  // raises() is false when nothing is thrown, and an exception of another kind passes through it
  // and fails the script. The lambdas delay even the attribute lookup until the try block is
  // entered. 2 ** 40 does not fit a 32-bit integer and must be refused, not truncated.
  const char* checks =
      "import maya.cmds as cmds\n"
      "def raises(kind, f):\n"
      "    try:\n"
      "        f()\n"
      "    except kind:\n"
      "        return True\n"
      "    return False\n"
      "assert raises(TypeError, lambda: cmds.recordArgs(None))\n"
      "assert raises(TypeError, lambda: cmds.recordArgs(title={}))\n"
      "assert raises(OverflowError, lambda: cmds.recordArgs(2 ** 40))\n"
      "assert raises(AttributeError, lambda: cmds.noSuchCommand)\n"
      "assert not hasattr(cmds, 'noSuchCommand')\n"
      "assert 'recordArgs' in dir(cmds)\n";
  EXPECT_TRUE(python(checks)) << Session::current().logText();
  // The arguments are refused before the command is called, so even the valid command recordArgs
  // has recorded nothing.
  EXPECT_TRUE(recorded.empty());
}

TEST_F(PythonHost, CommandErrorsRaiseRuntimeErrorWithTheHostsMessage) {
  // Python deletes the name e when the except block ends, so the message is copied to caught,
  // which the next call reads from the persistent namespace.
  EXPECT_TRUE(python("import maya.cmds as cmds\n"
                     "try:\n"
                     "    cmds.failing()\n"
                     "    caught = None\n"
                     "except RuntimeError as e:\n"
                     "    caught = str(e)\n"))
      << Session::current().logText();
  MString caught;
  ASSERT_TRUE(MGlobal::executePythonCommand("caught", caught));
  EXPECT_EQ(caught.str(), "failing: the answer is no");

  // Leaves only the entries of the uncaught call below, so the count of one error is exact.
  Session::current().clearLog();
  EXPECT_FALSE(python("import maya.cmds as cmds\ncmds.failing()"));
  auto errors = entriesOf(LogKind::Error);
  ASSERT_EQ(errors.size(), 1u) << Session::current().logText();
  // The log entry puts the exception's type before the message, which str(e) does not.
  EXPECT_EQ(errors[0].text, "RuntimeError: failing: the answer is no");
}

TEST_F(PythonHost, MelEvalRunsMelAndReturnsItsValue) {
  // The procedure defined by the first eval is called by the second, so definitions outlive a
  // single eval. An unknown MEL command must surface as RuntimeError, as a failing one does.
  EXPECT_TRUE(python("import maya.mel as mel\n"
                     "mel.eval('global proc int pyTwice(int $x) { return $x * 2; }')\n"
                     "assert mel.eval('pyTwice(21)') == 42\n"
                     "assert mel.eval('recordArgs -title \"M\" 5') == 3\n"
                     "try:\n"
                     "    mel.eval('noSuchMelCommand 1')\n"
                     "    raised = False\n"
                     "except RuntimeError:\n"
                     "    raised = True\n"
                     "assert raised\n"))
      << Session::current().logText();
  // The record is still that of the recordArgs call inside the script, showing that MEL text
  // reaches the same command with the same argument types.
  EXPECT_EQ(joined(recorded), "-title M:s 5:i");
}

TEST_F(PythonHost, UncaughtExceptionReachesTheLogAndFails) {
  // No test defines x before this, so the bare name raises NameError.
  EXPECT_FALSE(python("x"));
  auto errors = entriesOf(LogKind::Error);
  ASSERT_EQ(errors.size(), 1u) << Session::current().logText();
  EXPECT_EQ(errors[0].text, "NameError: name 'x' is not defined");
  // The error entry holds only the final line of the report. The traceback goes to the log as
  // comment lines with a leading "# ", and <maya console> is the file name it shows for code given
  // as a string.
  EXPECT_TRUE(Session::current().logContains("# Traceback (most recent call last):"));
  EXPECT_TRUE(Session::current().logContains("<maya console>"));

  // A syntax error never runs, and is reported the same way.
  Session::current().clearLog();
  EXPECT_FALSE(python("def broken(:\n  pass"));
  errors = entriesOf(LogKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 tests for a prefix. The rest of the message is left open because its
  // wording differs between Python versions.
  EXPECT_EQ(errors[0].text.rfind("SyntaxError:", 0), 0u) << errors[0].text;

  // sys.exit in a script is an error of that script, not the host's exit.
  Session::current().clearLog();
  EXPECT_FALSE(python("import sys\nsys.exit(3)"));
  errors = entriesOf(LogKind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, "SystemExit: 3");
  // The interpreter is still usable after sys.exit was turned into an error.
  EXPECT_TRUE(python("pass"));
}

TEST_F(PythonHost, PrintAndErrorStreamReachTheLog) {
  EXPECT_TRUE(python("import sys\n"
                     "print('hello')\n"
                     "print('two', 'lines\\nsecond')\n"
                     "sys.stderr.write('to stderr\\n')\n"
                     "sys.stdout.write('no line end')\n"));
  std::vector<std::string> lines;
  for (const auto& e : entriesOf(LogKind::Print)) lines.push_back(e.text);
  // Output is cut into one entry per line, whatever the writes were: the second print gives two
  // entries. Text without a line end still comes out when the command finishes, and the error
  // stream is logged as ordinary print output.
  EXPECT_EQ(lines, (std::vector<std::string>{"hello\n", "two lines\n", "second\n", "to stderr\n", "no line end"}));
}

TEST_F(PythonHost, OutputBeforeAnErrorComesFirst) {
  // 'partial' has no line end, so it is still waiting when the exception is raised and has to be
  // flushed before the error is logged.
  EXPECT_FALSE(python("import sys\nsys.stdout.write('partial')\nraise ValueError('bad value')"));
  auto log = Session::current().log();
  // Protects front() and back() from an empty log. The number is a minimum because traceback lines
  // may stand between the two entries.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front().kind, LogKind::Print);
  EXPECT_EQ(log.front().text, "partial");
  EXPECT_EQ(log.back().kind, LogKind::Error);
  EXPECT_EQ(log.back().text, "ValueError: bad value");
}

TEST_F(PythonHost, ResultForms) {
  int i = 0;
  double d = 0;
  MString s;
  MStringArray sa;
  MIntArray ia;
  MDoubleArray da;
  ASSERT_TRUE(MGlobal::executePythonCommand("40 + 2", i));
  EXPECT_EQ(i, 42);
  ASSERT_TRUE(MGlobal::executePythonCommand("1.0 / 4", d));
  EXPECT_DOUBLE_EQ(d, 0.25);
  ASSERT_TRUE(MGlobal::executePythonCommand("'a' + 'b'", s));
  EXPECT_EQ(s.str(), "ab");
  // A mixed list is accepted for a string array, each item turned into text, so the number 3
  // arrives as "3".
  ASSERT_TRUE(MGlobal::executePythonCommand("['x', 'y', 3]", sa));
  ASSERT_EQ(sa.length(), 3u);
  EXPECT_EQ(sa[2].str(), "3");
  ASSERT_TRUE(MGlobal::executePythonCommand("[1, 2, 3]", ia));
  ASSERT_EQ(ia.length(), 3u);
  EXPECT_EQ(ia[2], 3);
  // A tuple serves as well as a list, and the integer 2 is widened to 2.0.
  ASSERT_TRUE(MGlobal::executePythonCommand("(0.5, 2)", da));
  ASSERT_EQ(da.length(), 2u);
  EXPECT_DOUBLE_EQ(da[1], 2.0);
  // Statements run too and give an empty result; the namespace persists.
  s = "unchanged";
  // An assignment has no value, and the result must be overwritten with an empty string, not left
  // at "unchanged".
  ASSERT_TRUE(MGlobal::executePythonCommand("kept = 5", s));
  EXPECT_EQ(s.str(), "");
  EXPECT_EQ(MGlobal::executePythonCommandStringResult("kept * 2").str(), "10");
  MStatus status;
  // The returned string cannot tell a failure from an empty result, so the error is reported
  // through the status argument. The two false values switch off display and undo.
  MGlobal::executePythonCommandStringResult("undefinedName", false, false, &status);
  EXPECT_FALSE(status);
}

// The MEL python command is a built-in: it is there before anything has run
// Python (each test runs in a process of its own).
TEST_F(PythonHost, MelPythonCommandIsThereFromTheStart) {
  EXPECT_TRUE(Session::current().interpreter().hasCommand("python"));
  mayahost::MelResult r = Session::current().runMel("python \"6 * 7\"");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value.asString(), "42");
  // A reset must not lose the built-in, so it is looked up a second time.
  Session::current().reset();
  EXPECT_TRUE(Session::current().interpreter().hasCommand("python"));
}

// getAttr of a numeric compound answers [(x, y, z)], one tuple per element
// for several; single values, matrices and type queries stay as they are.
TEST_F(PythonHost, GetAttrOfACompoundAnswersTuples) {
  ASSERT_TRUE(Session::current().runMel("createNode transform -n t; setAttr t.t 1 2 3;").ok);
  // The matrix stays a flat list of 16 numbers in row order, so the translation, in the fourth
  // row, is at indices 12 to 14. The silent flag does not change the tuple form, while type=True
  // answers with a plain string.
  const char* checks =
      "import maya.cmds as cmds\n"
      "assert cmds.getAttr('t.t') == [(1.0, 2.0, 3.0)], cmds.getAttr('t.t')\n"
      "assert cmds.getAttr('t.scale') == [(1.0, 1.0, 1.0)]\n"
      "assert cmds.getAttr('t.t', silent=True) == [(1.0, 2.0, 3.0)]\n"
      "assert cmds.getAttr('t.tx') == 1.0\n"
      "assert cmds.getAttr('t.t', type=True) == 'double3'\n"
      "m = cmds.getAttr('t.worldMatrix[0]')\n"
      "assert isinstance(m, list) and len(m) == 16 and m[12:15] == [1.0, 2.0, 3.0], m\n";
  EXPECT_TRUE(python(checks)) << Session::current().logText();
}

TEST_F(PythonHost, PluginCommandsAreInTheSameTable) {
  std::string error;
  ASSERT_TRUE(Session::current().loadPlugin(PYTHON_TEST_PLUGIN, &error)) << error;
  MString result;
  // The call must be one expression to have a result, so __import__ replaces the import statement.
  // It returns the top package maya, which is why .cmds follows.
  ASSERT_TRUE(MGlobal::executePythonCommand(
      "__import__('maya.cmds').cmds.pyPluginEcho('a', 'b', name='N', position=[1, 2.5, 3], verbose=True, "
      "tag=['x', 'y'])",
      result))
      << Session::current().logText();
  EXPECT_EQ(result.str(), "name=N;position=1,2.5,3,;verbose;tag=x;tag=y;object=a;object=b;");
  // verbose=False leaves the flag out altogether, so nothing is echoed.
  ASSERT_TRUE(MGlobal::executePythonCommand("__import__('maya.cmds').cmds.pyPluginEcho(verbose=False)", result));
  EXPECT_EQ(result.str(), "");
  EXPECT_TRUE(python("import maya.cmds as cmds\n"
                     "try:\n"
                     "    cmds.pyPluginEcho(fail=True)\n"
                     "    raised = False\n"
                     "except RuntimeError:\n"
                     "    raised = True\n"
                     "assert raised\n"))
      << Session::current().logText();
  // The plugin's message is logged even though the script caught the exception.
  EXPECT_TRUE(Session::current().logContains("pyPluginEcho: failing as asked"));
  EXPECT_TRUE(Session::current().unloadPlugin("PythonTestPlugin", true, &error)) << error;
  // Once the plugin is unloaded its command is gone from maya.cmds too, and the attribute lookup
  // fails.
  EXPECT_FALSE(python("__import__('maya.cmds').cmds.pyPluginEcho()"));
}

TEST_F(PythonHost, IdlePythonRunsWhenTheIdleQueueDrains) {
  ASSERT_TRUE(python("idleRuns = []"));
  // The code holds both kinds of quotes and a backslash, so it would break if it were put into
  // another command string without proper escaping.
  ASSERT_TRUE(MGlobal::executePythonCommandOnIdle("idleRuns.append('it\\'s \"quoted\"')"));
  int n = 0;
  ASSERT_TRUE(MGlobal::executePythonCommand("len(idleRuns)", n));
  // Still 0, because queued code waits for the idle queue and does not run at the call.
  EXPECT_EQ(n, 0);
  Session::current().drainIdle();
  MString value;
  // The conditional gives an empty string when nothing ran, so the comparison below fails with a
  // clear value instead of an IndexError.
  ASSERT_TRUE(MGlobal::executePythonCommand("idleRuns[0] if idleRuns else ''", value))
      << Session::current().logText();
  EXPECT_EQ(value.str(), "it's \"quoted\"");
  // The MEL side: python "expression" gives its value as a string.
  EXPECT_EQ(Session::current().runMel("python \"6 * 7\"").value.asString(), "42");
  EXPECT_FALSE(Session::current().runMel("python \"undefinedName\"").ok);
}

TEST_F(PythonHost, OsEnvironFollowsTheProcessEnvironment) {
  ::setenv("PYHOST_PROBE", "before", 1);
  // Python fills os.environ when os is first imported, so this first check could pass on that copy
  // alone. The changes made after it are what test the host.
  ASSERT_TRUE(python("import os\nassert os.environ['PYHOST_PROBE'] == 'before'"));
  ::setenv("PYHOST_PROBE", "after", 1);
  EXPECT_TRUE(python("assert os.environ['PYHOST_PROBE'] == 'after'")) << Session::current().logText();
  ::unsetenv("PYHOST_PROBE");
  EXPECT_TRUE(python("assert 'PYHOST_PROBE' not in os.environ")) << Session::current().logText();
  // And the other way round.
  ASSERT_TRUE(python("os.environ['PYHOST_PROBE'] = 'from python'"));
  // Read before the unsetenv below, which may invalidate the pointer.
  const char* value = std::getenv("PYHOST_PROBE");
  EXPECT_STREQ(value, "from python");
  ::unsetenv("PYHOST_PROBE");
}

TEST_F(PythonHost, ScriptFoldersAreOnSysPath) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("pyhost-scripts-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "pyHostProbe.py") << "VALUE = 'found'\n";
  Session::current().addScriptFolder(folder.string());
  MString value;
  // A non-fatal check, so the folder is removed even when the import fails.
  EXPECT_TRUE(MGlobal::executePythonCommand("__import__('pyHostProbe').VALUE", value))
      << Session::current().logText();
  EXPECT_EQ(value.str(), "found");
  fs::remove_all(folder);
}

}  // namespace
