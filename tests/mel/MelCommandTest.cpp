// Command invocation: how arguments are classified in command and function
// syntax, backticks, command results and failures, and the command table.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MelFixture.h"

namespace {

using mel::Argument;
using mel::CommandCall;
using mel::Type;
using mel::Value;

// Commands registered from C++ are called from MEL source, and the tests look at what arrived. The
// fixture registers "rec", which stores a copy of every call it gets and returns a value the test
// can choose. A test runs source with run(), checks last for success or the error text, and then
// inspects the stored calls in the order they were made. Other tests register commands of their
// own to try failures, re-entry and changes to the command table. Calls pile up within a test, so
// one that counts them afresh clears the list first.
class MelCommand : public MelTest {
 protected:
  MelCommand() {
    mel.registerCommand("rec", [this](CommandCall& c) {
      calls.push_back(c);
      // Read at the time of each call, so a test can change the answer between runs.
      return result;
    });
  }

  // For tests that expect exactly one call. EXPECT_EQ doesn't stop the test, so an empty static
  // call is returned when nothing was recorded, and the reference stays valid.
  const CommandCall& only() {
    EXPECT_EQ(calls.size(), 1u);
    static CommandCall none;
    return calls.empty() ? none : calls.front();
  }

  std::vector<CommandCall> calls;
  Value result = Value::fromInt(41);
};

// Compares value and flag mark separately, because "-q" can be a flag or plain text with the same
// value. The label tells which argument failed.
void expectArg(const Argument& a, const Value& v, bool flag, const std::string& what) {
  EXPECT_EQ(a.value, v) << what << ": got " << a.value.asString();
  EXPECT_EQ(a.isFlag, flag) << what;
}

TEST_F(MelCommand, CommandSyntaxClassifiesEachArgument) {
  run("string $s = \"var\"; int $x = 2;\n"
      "rec -n \"foo\" transform -5 -1.5 -.5 1e3 0x10 -tx node.attr |g1|pCube1 ns:name* pCube1.vtx[0:5]\n"
      "    ($x + 1) $s `rec` \"-q\" on off -$x 3d 1.5.2;");
  ASSERT_TRUE(last.ok) << last.error;
  // The recorder also serves the backtick inside the argument list. Its call has to finish first
  // to supply an argument, so the outer call is the second entry.
  ASSERT_EQ(calls.size(), 2u);  // the backtick ran first
  const CommandCall& c = calls[1];
  EXPECT_EQ(c.name, "rec");
  EXPECT_FALSE(c.functionSyntax);
  EXPECT_EQ(c.line, 2);
  EXPECT_EQ(c.interpreter, &mel);
  ASSERT_EQ(c.args.size(), 22u);
  expectArg(c.args[0], Value::fromString("-n"), true, "flag");
  EXPECT_EQ(c.args[0].flagName(), "n");
  expectArg(c.args[1], Value::fromString("foo"), false, "quoted");
  expectArg(c.args[2], Value::fromString("transform"), false, "bare word");
  expectArg(c.args[3], Value::fromInt(-5), false, "negative int");
  expectArg(c.args[4], Value::fromFloat(-1.5), false, "negative float");
  expectArg(c.args[5], Value::fromFloat(-0.5), false, "negative fraction");
  expectArg(c.args[6], Value::fromFloat(1000), false, "exponent");
  expectArg(c.args[7], Value::fromInt(16), false, "hex");
  expectArg(c.args[8], Value::fromString("-tx"), true, "second flag");
  expectArg(c.args[9], Value::fromString("node.attr"), false, "plug");
  expectArg(c.args[10], Value::fromString("|g1|pCube1"), false, "path");
  expectArg(c.args[11], Value::fromString("ns:name*"), false, "pattern");
  expectArg(c.args[12], Value::fromString("pCube1.vtx[0:5]"), false, "component");
  expectArg(c.args[13], Value::fromInt(3), false, "expression");
  // The variable $x is 2, so the expression arrives already worked out as 3.
  expectArg(c.args[14], Value::fromString("var"), false, "variable");
  expectArg(c.args[15], Value::fromInt(41), false, "backtick");
  // Quotes make it plain text in command syntax, even though it looks like a flag.
  expectArg(c.args[16], Value::fromString("-q"), false, "quoted flag text");
  expectArg(c.args[17], Value::fromInt(1), false, "on");
  expectArg(c.args[18], Value::fromInt(0), false, "off");
  expectArg(c.args[19], Value::fromInt(-2), false, "negated variable");
  // A minus before a variable negates its value and doesn't start a flag.
  expectArg(c.args[20], Value::fromString("3d"), false, "not a number");
  // Text that only begins like a number stays whole as a string.
  expectArg(c.args[21], Value::fromString("1.5.2"), false, "not a number either");
  // An argument that is no flag has an empty flag name.
  EXPECT_EQ(c.args[1].flagName(), "");
}

// In function syntax the arguments are values, so the text itself decides: a hyphen followed by a
// letter makes a flag, whether it was quoted, held in a variable or joined together. "-5" reads as
// a number and so is none, but it stays a string.
TEST_F(MelCommand, FunctionSyntaxTakesExpressions) {
  run("string $f = \"-sl\";\nrec(\"-n\", \"foo\", 1, 2.5, $f, \"-\" + \"x\", \"-5\");");
  ASSERT_TRUE(last.ok) << last.error;
  const CommandCall& c = only();
  EXPECT_TRUE(c.functionSyntax);
  EXPECT_EQ(c.line, 2);
  ASSERT_EQ(c.args.size(), 7u);
  expectArg(c.args[0], Value::fromString("-n"), true, "flag string");
  expectArg(c.args[1], Value::fromString("foo"), false, "string");
  expectArg(c.args[2], Value::fromInt(1), false, "int");
  expectArg(c.args[3], Value::fromFloat(2.5), false, "float");
  expectArg(c.args[4], Value::fromString("-sl"), true, "flag from a variable");
  expectArg(c.args[5], Value::fromString("-x"), true, "computed flag");
  expectArg(c.args[6], Value::fromString("-5"), false, "number text");
}

// The parenthesis belongs to the first argument and doesn't open a call; read as a function call,
// the source would leave 1.5 with no place to go.
TEST_F(MelCommand, ParenthesisedFirstArgumentStaysCommandSyntax) {
  run("string $n = \"ball\";\nrec ($n + \".tx\") 1.5;");
  ASSERT_TRUE(last.ok) << last.error;
  const CommandCall& c = only();
  EXPECT_FALSE(c.functionSyntax);
  ASSERT_EQ(c.args.size(), 2u);
  expectArg(c.args[0], Value::fromString("ball.tx"), false, "plug");
  expectArg(c.args[1], Value::fromFloat(1.5), false, "value");
}

TEST_F(MelCommand, ResultsFlowIntoExpressions) {
  // The recorder's 41 takes part in the arithmetic: 41 + 1 = 42.
  EXPECT_EQ(run("print (rec(1) + 1);"), "42");
  EXPECT_EQ(run("int $v = `rec -q`; print $v;"), "41");
  result = Value::fromStringArray({"a", "b"});
  EXPECT_EQ(run("string $r[] = `rec`; print (size($r));"), "2");
  EXPECT_EQ(mel.eval("rec -q").value, result);
  // A command without a result joins into a string as empty text.
  result = Value();
  EXPECT_EQ(run("print (\"[\" + `rec` + \"]\");"), "[]");
}

TEST_F(MelCommand, HostCommandStringsParse) {
  mel.registerCommand("objExists", [this](CommandCall& c) {
    calls.push_back(c);
    // Zero means "not found", so the negated condition holds and createNode runs.
    return Value::fromInt(0);
  });
  mel.registerCommand("createNode", [this](CommandCall& c) {
    calls.push_back(c);
    return Value::fromString("TolvanePelorinGlobals");
  });
  run("if (!(`objExists TolvanePelorinGlobals`)){ createNode -n TolvanePelorinGlobals -ss TolvanePelorinGlobals; }");
  ASSERT_TRUE(last.ok) << last.error;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "objExists");
  ASSERT_EQ(calls[1].args.size(), 4u);
  EXPECT_EQ(calls[1].args[0].flagName(), "n");
  EXPECT_EQ(calls[1].args[1].value, Value::fromString("TolvanePelorinGlobals"));
  EXPECT_EQ(calls[1].args[2].flagName(), "ss");

  // only() expects a single call, so the two from above must go.
  calls.clear();
  // C++ removes one layer of escapes and MEL the next: the newline and inner quotes are still
  // escaped when the interpreter reads them.
  run("rec -title \"Tolvane Pelorin Error\" -button \"OK\" -message \"line one\\nline \\\"two\\\"\"");
  ASSERT_TRUE(last.ok) << last.error;
  ASSERT_EQ(only().args.size(), 6u);
  EXPECT_EQ(only().args[1].value.asString(), "Tolvane Pelorin Error");
  EXPECT_EQ(only().args[5].value.asString(), "line one\nline \"two\"");
}

// The closing brace ends the first command and the end of the source ends the second, so neither
// swallows what follows it as arguments.
TEST_F(MelCommand, StatementsWithoutSemicolonsEndAtTheBrace) {
  run("if (1) { rec a b }\nrec c");
  ASSERT_TRUE(last.ok) << last.error;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args.size(), 2u);
  EXPECT_EQ(calls[1].line, 2);
}

TEST_F(MelCommand, CommandErrorsStopTheSourceWithTheirLine) {
  // Throws a CommandError without arguments and a standard exception with one; both must end up as
  // an ordinary MEL error with a line number.
  mel.registerCommand("boom", [](CommandCall& c) -> Value {
    if (c.args.empty()) throw mel::CommandError("No object matches name: x");
    throw std::runtime_error("plain failure");
  });
  run("print 1;\nrec;\nboom;\nrec;");
  EXPECT_FALSE(last.ok);
  EXPECT_EQ(last.error, "line 3: No object matches name: x");
  // The rec before the failure ran, the one after it didn't.
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(errors(), std::vector<std::string>{"line 3: No object matches name: x"});
  run("boom 1;");
  // Line numbers start again with each source.
  EXPECT_EQ(last.error, "line 1: plain failure");
}

TEST_F(MelCommand, CommandsMayReenterTheInterpreterAndChangeTheTable) {
  mel.registerCommand("inner", [](CommandCall& c) {
    // The nested failure stays in the result returned here; the outer source goes on and prints
    // the 0.
    auto r = c.interpreter->eval("print \"inner \"; noSuch;");
    EXPECT_FALSE(r.ok);
    // The command removes its own table entry while it is still running, so the interpreter must
    // keep the function alive until it returns.
    c.interpreter->unregisterCommand("inner");
    return Value::fromInt(r.ok ? 1 : 0);
  });
  EXPECT_EQ(run("print (inner());"), "inner 0");
  EXPECT_FALSE(mel.hasCommand("inner"));
  EXPECT_EQ(errors(), std::vector<std::string>{"line 1: Cannot find procedure \"noSuch\"."});
}

TEST_F(MelCommand, TheCommandTable) {
  EXPECT_TRUE(mel.hasCommand("rec"));
  EXPECT_FALSE(mel.hasCommand("print"));  // interpreter built-ins are not commands
  // Registering a name again replaces the earlier function.
  mel.registerCommand("rec", [](CommandCall&) { return Value::fromString("second"); });
  EXPECT_EQ(run("print `rec`;"), "second");
  mel.registerCommand("abc", [](CommandCall&) { return Value(); });
  // Names come back sorted, not in order of registration.
  EXPECT_EQ(mel.commandNames(), (std::vector<std::string>{"abc", "rec"}));
  EXPECT_EQ(run("print (exists(\"abc\"));"), "1");

  EXPECT_EQ(mel.commandSyntax("rec"), nullptr);
  // Maps each flag to the number of arguments it takes: none for q and query, one for n.
  mel.setCommandSyntax("rec", mel::CommandSyntax{{{"q", 0}, {"query", 0}, {"n", 1}}});
  ASSERT_NE(mel.commandSyntax("rec"), nullptr);
  EXPECT_EQ(mel.commandSyntax("rec")->flagArgCount.at("n"), 1);

  EXPECT_TRUE(mel.unregisterCommand("rec"));
  EXPECT_FALSE(mel.unregisterCommand("rec"));
  // The syntax goes away together with its command.
  EXPECT_EQ(mel.commandSyntax("rec"), nullptr);
  run("rec;");
  EXPECT_EQ(last.error, "line 1: Cannot find procedure \"rec\".");
}

TEST_F(MelCommand, CallInvokesCommandsProcsAndBuiltins) {
  // No source text is parsed here, so the caller marks the flags itself.
  Value v = mel.call("rec", {Argument{Value::fromString("-q"), true}, Argument{Value::fromInt(2), false}});
  EXPECT_EQ(v, Value::fromInt(41));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].functionSyntax);
  EXPECT_EQ(calls[0].args[0].flagName(), "q");

  run("global proc string twice(string $s) { return $s + $s; }");
  EXPECT_EQ(mel.call("twice", {Argument{Value::fromString("ab"), false}}), Value::fromString("abab"));
  EXPECT_EQ(mel.call("toupper", {Argument{Value::fromString("ab"), false}}), Value::fromString("AB"));

  try {
    mel.call("nothingHere", {});
    FAIL() << "expected CommandError";
  } catch (const mel::CommandError& e) {
    // The message has no "line N:" prefix, as there is no source line to name.
    EXPECT_STREQ(e.what(), "Cannot find procedure \"nothingHere\".");
  }
  mel.registerCommand("bad", [](CommandCall&) -> Value { throw mel::CommandError("nope"); });
  EXPECT_THROW(mel.call("bad", {}), mel::CommandError);
  // The procedure takes one string and gets nothing.
  EXPECT_THROW(mel.call("twice", {}), mel::CommandError);  // wrong number of arguments
  EXPECT_TRUE(errors().empty());  // call() leaves reporting to its caller
}

}  // namespace
