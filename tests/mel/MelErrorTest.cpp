// Errors: what is reported, which line is named, what stops and what goes on.

#include <string>

#include <gtest/gtest.h>

#include "MelFixture.h"

namespace {

using MelError = MelTest;

// Broken MEL source is run, and the tests compare the error text, its line number and whatever was
// printed before the failure. Two tables of source, error and expected output feed one
// parameterised test: the first holds sources that fail while being read, the second sources that
// fail while running. The separate tests below cover what a table row can't show, such as state
// that survives a failure, catching errors, warnings, and input deep enough to exhaust the stack.
struct ErrorCase {
  const char* source;
  const char* error;    // the reported text
  const char* printed;  // what ran before the failure
};

class MelErrorTable : public MelTest, public testing::WithParamInterface<ErrorCase> {};

// A failure must be reported exactly once, in the same words as in the result, and must leave no
// value behind.
TEST_P(MelErrorTable, ReportsAndStops) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(run(c.source), c.printed) << c.source;
  EXPECT_FALSE(last.ok) << c.source;
  EXPECT_EQ(last.error, c.error) << c.source;
  ASSERT_EQ(errors().size(), 1u) << c.source;
  EXPECT_EQ(errors()[0], c.error);
  EXPECT_TRUE(last.value.isVoid());
}

const ErrorCase kSyntax[] = {
    // The whole source is read first: nothing of it runs.
    {"print \"a\";\nprint (1 + );\nprint \"c\";", "line 2: Syntax error", ""},
    {"int $x = 1\nint $y = 2;", "line 2: Syntax error", ""},
    {"print \"a\";\n\nprint \"abc", "line 3: Unterminated string.", ""},
    {"print 1;\n/* open\ncomment", "line 2: Unterminated comment.", ""},
    {"break;", "line 1: Syntax error", ""},
    {"if (1) { print 1;", "line 1: Syntax error", ""},
    {"proc int;", "line 1: Syntax error", ""},
    {"{ proc inner() {} }", "line 1: Syntax error", ""},
    {"$ = 3;", "line 1: Syntax error", ""},
    {"print (1 + 2;", "line 1: Syntax error", ""},
    {"3 = $x;", "line 1: Syntax error", ""},
};
INSTANTIATE_TEST_SUITE_P(Syntax, MelErrorTable, testing::ValuesIn(kSyntax));

// Here the source reads well, so statements before the failing one do run and their output is
// expected. In the last row eval reads its own text first: the line is counted inside that text,
// and its "print 5;" never runs.
const ErrorCase kRuntime[] = {
    {"print \"a\";\nprint $nope;\nprint \"c\";", "line 2: \"$nope\" is an undeclared variable.", "a"},
    {"{ int $j = 1; }\nprint $j;", "line 2: \"$j\" is an undeclared variable.", ""},
    {"print 1;\nnoSuchCmd -x 1;\nprint 2;", "line 2: Cannot find procedure \"noSuchCmd\".", "1"},
    {"print (noSuchFn(1));", "line 1: Cannot find procedure \"noSuchFn\".", ""},
    {"print 1;\n\nerror \"bad thing\";\nprint 2;", "line 3: bad thing", "1"},
    {"print (1 / 0);", "line 1: Divide by zero.", ""},
    {"print (5 % 0);", "line 1: Divide by zero.", ""},
    {"print (\"a\" * 2);", "line 1: Illegal operation \"*\" on data of type string.", ""},
    {"string $a[] = {\"x\"};\nstring $s = $a;", "line 2: Cannot convert data of type string[] to type string.", ""},
    {"int $x; string $x;", "line 1: Invalid redeclaration of variable \"$x\" as a different type.", ""},
    {"int $a[]; $a[-1] = 1;", "line 1: Array index out of bounds.", ""},
    {"int $a[]; $a[2000000000] = 1;", "line 1: Array index out of bounds.", ""},
    {"int $i = 1; print ($i[0]);", "line 1: \"$i\" is not an array.", ""},
    {"print 1 2;", "line 1: Wrong number of arguments on call to print.", ""},
    {"string $s; print (match(\"(\", $s));", "line 1: Invalid regular expression \"(\".", ""},
    {"int $x = 3; for ($s in $x) print $s;", "line 1: The expression after \"in\" must be an array.", ""},
    {"print (size(1, 2));", "line 1: Wrong number of arguments on call to size.", ""},
    {"string $p[]; tokenize(\"a b\", \"x\");", "line 1: Argument 2 of tokenize must be a variable.", ""},
    {"eval \"print 5;\\nprint (\";", "line 2: Syntax error", ""},
};
INSTANTIATE_TEST_SUITE_P(Runtime, MelErrorTable, testing::ValuesIn(kRuntime));

TEST_F(MelError, TheSessionGoesOnAfterAnError) {
  run("print (;");
  EXPECT_FALSE(last.ok);
  run("global int $g = 3;\nerror \"stop\";");
  EXPECT_FALSE(last.ok);
  // Declaring the global again without a value keeps the 3, which was assigned before the error
  // stopped the earlier source.
  run("global int $g; print $g;");
  EXPECT_TRUE(last.ok) << last.error;
  EXPECT_EQ(printed, "3");
}

TEST_F(MelError, CatchReturnsOneAndStillReportsTheError) {
  run("int $r = catch(`error \"inner\"`);\nprint $r; print \" after\";");
  EXPECT_TRUE(last.ok) << last.error;
  EXPECT_EQ(printed, "1 after");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "line 1: inner");

  // Errors add up over several runs, so the log is emptied before they are counted again.
  log.clear();
  // Text that eval can't read is an error at run time for the outer source, so catch can handle
  // it.
  EXPECT_EQ(run("print (catch(eval(\"print (\")));"), "1");
  EXPECT_EQ(errors().size(), 1u);

  log.clear();
  // With no error, catch returns 0 and not the value of the expression.
  EXPECT_EQ(run("print (catch(eval(\"1 + 1\")));"), "0");
  EXPECT_TRUE(errors().empty());

  EXPECT_EQ(run("print (catchQuiet(`error \"quiet\"`));"), "1");
  // catchQuiet returns 1 like catch but leaves nothing in the log.
  EXPECT_TRUE(errors().empty());
}

TEST_F(MelError, WarningReportsAndGoesOn) {
  EXPECT_EQ(run("warning \"careful\"; print \"on\";"), "on");
  EXPECT_TRUE(last.ok);
  ASSERT_EQ(warnings().size(), 1u);
  // Unlike errors, warnings carry no line prefix.
  EXPECT_EQ(warnings()[0], "careful");
  // The flag and its value are consumed as options, and only the text is reported.
  run("warning -showLineNumber true \"flagged\";");
  EXPECT_EQ(warnings().back(), "flagged");
}

TEST_F(MelError, AnErrorInAProcNamesTheLineInTheProcsSource) {
  run("global proc failing()\n{\n  print \"in\";\n  error \"deep\";\n}");
  ASSERT_TRUE(last.ok) << last.error;
  run("print \"x\";\nfailing;");
  EXPECT_EQ(last.error, "line 4: deep");
  EXPECT_EQ(printed, "xin");
}

TEST_F(MelError, PathologicalInputFailsCleanly) {
  // Deep nesting and long chains fail with an error instead of overflowing the stack.
  std::string deep = "print " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";";
  run(deep);
  EXPECT_FALSE(last.ok);
  // Only the beginning is compared, so the message may go on with a reason.
  EXPECT_EQ(last.error.rfind("line 1: Syntax error", 0), 0u) << last.error;

  std::string chain = "print (1";
  // A chain looks flat in the source, but 1+1+1 groups as (1+1)+1, so its tree grows one level
  // deeper with every term.
  for (int i = 0; i < 50000; ++i) chain += "+1";
  run(chain + ");");
  EXPECT_FALSE(last.ok);

  std::string blocks = std::string(5000, '{') + std::string(5000, '}');
  run(blocks);
  EXPECT_FALSE(last.ok);

  // Endless recursion reads without trouble and has to be stopped while running, by the limit on
  // call depth.
  run("global proc forever() { forever; }\nforever;");
  EXPECT_FALSE(last.ok);
  EXPECT_NE(last.error.find("Maximum call depth"), std::string::npos) << last.error;

  // Here the recursion passes through eval, so each round also starts a new read of source text.
  run("global proc again() { eval \"again\"; }\nagain;");
  EXPECT_FALSE(last.ok);

  // Command syntax re-reading is bounded as well.
  std::string backticks;
  // If every level were read twice, 30 levels would already mean 2^30 readings, about a billion.
  for (int i = 0; i < 30; ++i) backticks += "f((`g(";
  run(backticks);
  EXPECT_FALSE(last.ok);

  // After all these failures the same interpreter must still run ordinary source.
  EXPECT_EQ(run("print \"still fine\";"), "still fine");
}

}  // namespace
