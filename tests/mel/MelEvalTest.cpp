// Parsing and evaluation: MEL snippets and what they print.

#include <string>

#include <gtest/gtest.h>

#include "MelFixture.h"

namespace {

// Each row pairs a MEL source with the exact text it must print, and one parameterized test runs
// every row. Googletest builds a new fixture, and so a new interpreter, for each row, so variables
// and globals made by one row can't reach the next. The fixture's run() evaluates the source and
// returns the captured text, leaving the status in last. The tests after the tables go past
// printing: they look at the value an eval returns, at how long top-level variables live, and at a
// large array built in a loop.
struct Case {
  const char* source;
  // Compared exactly. print adds no newline of its own, so a newline here comes from the source
  // text or from printing an array.
  const char* printed;
};

// MelTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class MelEvalTable : public MelTest, public testing::WithParamInterface<Case> {};

TEST_P(MelEvalTable, PrintsExpected) {
  const Case& c = GetParam();
  // run() has to come first, because it fills last for the check below. Both checks are EXPECT, so
  // a wrong row shows its output and its error together. The source is streamed because the
  // generated test name holds only the row's index.
  EXPECT_EQ(run(c.source), c.printed) << c.source;
  EXPECT_TRUE(last.ok) << c.source << "\n" << last.error;
}

// A third shows ten significant digits, and a float with a whole value prints without a decimal
// point. An unknown escape such as \q keeps the letter and loses the backslash. The words true, on
// and yes each count as 1 and their opposites as 0, which gives the sum 3.
const Case kLiterals[] = {
    {"print 1;", "1"},
    {"print 0x1F;", "31"},
    {"print 1.5;", "1.5"},
    {"print .5;", "0.5"},
    {"print 1e3;", "1000"},
    {"print 3.14159;", "3.14159"},
    {"print (1.0 / 3);", "0.3333333333"},
    {"print (2.0 * 0.5);", "1"},
    {"print \"a\\tb\\n\";", "a\tb\n"},
    {"print \"q\\\"\\\\x\\q\";", "q\"\\xq"},
    {"print <<1, 2.5, -3>>;", "1 2.5 -3"},
    {"print (true + on + yes + false + off + no);", "3"},
    {"print /* c */ \"a\"; // rest\nprint \"b\";", "ab"},
};
INSTANTIATE_TEST_SUITE_P(Literals, MelEvalTable, testing::ValuesIn(kLiterals));

// Two ints divide as ints, so 7 / 2 is 3, and % takes the sign of the left side. Int addition
// wraps at the top of the range. Since + groups from the left, "a" + 1 + 2 joins to a12, while 1 +
// 2 + "a" adds first and gives 3a. Between vectors ^ is the cross product and * the dot product: 1
// + 2 + 3 = 6.
const Case kOperators[] = {
    {"print (1 + 2 * 3);", "7"},
    {"print ((1 + 2) * 3);", "9"},
    {"print (7 / 2);", "3"},
    {"print (7 / 2.0);", "3.5"},
    {"print (-7 % 3);", "-1"},
    {"print (-2 * -3);", "6"},
    {"print (2147483647 + 1);", "-2147483648"},
    {"print (1 < 2 && 2 < 1 || 1);", "1"},
    {"print (!0 + 1);", "2"},
    {"print (1 == 1 ? \"y\" : \"n\");", "y"},
    {"print (0 ? 1 : 0 ? 2 : 3);", "3"},
    {"print (\"a\" + 1 + 2);", "a12"},
    {"print (1 + 2 + \"a\");", "3a"},
    {"print (\"x\" + 1.5);", "x1.5"},
    {"print (\"abc\" == \"abc\");", "1"},
    {"print (\"a\" < \"b\");", "1"},
    {"print (<<1, 0, 0>> ^ <<0, 1, 0>>);", "0 0 1"},
    {"print (<<1, 2, 3>> * <<1, 1, 1>>);", "6"},
    {"print (<<1, 2, 3>> * 2);", "2 4 6"},
    {"print (<<1, 2, 3>> - <<1, 1, 1>>);", "0 1 2"},
    {"vector $v = <<1, 2, 3>>; print ($v.y + $v.z);", "5"},
    {"vector $v; $v.x = 4; print $v;", "4 0 0"},
    {"print (int(\"7x\") + 1);", "8"},
    {"print ((int)2.7);", "2"},
    {"print (string(3) + 4);", "34"},
    {"print (float(1) / 4);", "0.25"},
};
INSTANTIATE_TEST_SUITE_P(Operators, MelEvalTable, testing::ValuesIn(kOperators));

// A declared type converts what is assigned: 3.9 becomes 3 and "12abc" becomes 12 in an int.
// Writing past the end of an array grows it and fills the gap, so $a[3] = 7 on an empty array
// gives 0 0 0 7, while reading past the end gives 0. Printing an array puts a newline after each
// element. The increment row prints 1 (the old value), 2, 3, then 2 again.
const Case kVariables[] = {
    {"int $i = 3; { int $i = 5; print $i; } print $i;", "53"},
    {"$x = 5; $x += 2; print $x;", "7"},
    {"$s = \"a\"; $s += \"b\"; print $s;", "ab"},
    {"$f = 1.5; $f *= 2; print $f;", "3"},
    {"int $i = 3.9; print $i;", "3"},
    {"int $i = \"12abc\"; print $i;", "12"},
    {"string $s = 2.50; print $s;", "2.5"},
    {"float $f = 2; print $f;", "2"},
    {"int $a = 1, $b = $a + 1; print ($a + $b);", "3"},
    {"int $i = 1; print ($i++); print $i; print (++$i); print (--$i);", "1232"},
    {"string $a[]; $a[0] = \"x\"; $a[size($a)] = \"y\"; print (size($a)); print $a;", "2x\ny\n"},
    {"int $n[5]; print (size($n));", "5"},
    {"int $a[]; $a[3] = 7; print $a;", "0\n0\n0\n7\n"},
    {"int $a[] = {1}; print ($a[5]);", "0"},
    {"float $f[] = {1, 2.5}; print $f;", "1\n2.5\n"},
    {"string $m[] = {1, \"a\"}; print $m;", "1\na\n"},
    {"$z[2] = \"c\"; print (size($z));", "3"},
    {"int $a[] = {3, 1, 2}; print (sort($a));", "1\n2\n3\n"},
    {"string $a[] = {\"b\", \"a\"}; clear($a); print (size($a));", "0"},
    {"vector $v[] = {<<1, 2, 3>>}; print $v;", "1 2 3\n"},
};
INSTANTIATE_TEST_SUITE_P(Variables, MelEvalTable, testing::ValuesIn(kVariables));

// In the while row odd numbers are skipped and 6 breaks out, which leaves 2 and 4. A do body runs
// once even when its condition is false from the start. A case without break falls into the next,
// so 2 prints two and three. continue in a for loop still runs the step; without it the $k row
// would stay at 2 forever.
const Case kControl[] = {
    {"int $x = 2; if ($x == 1) print \"a\"; else if ($x == 2) print \"b\"; else print \"c\";", "b"},
    {"if (0) { print \"a\"; } else { print \"z\"; }", "z"},
    {"int $i = 0; while (1) { $i++; if ($i > 5) break; if ($i % 2) continue; print $i; }", "24"},
    {"int $i = 5; do { print $i; $i++; } while ($i < 3);", "5"},
    {"for ($i = 0; $i < 3; $i++) print $i;", "012"},
    {"int $i, $j; for ($i = 0, $j = 10; $i < 2; $i++, $j--) print ($i + \":\" + $j + \" \");", "0:10 1:9 "},
    {"for (int $k = 3; $k > 0; $k--) { if ($k == 2) continue; print $k; }", "31"},
    {"string $a[] = {\"x\", \"y\"}; for ($s in $a) print $s;", "xy"},
    {"for (string $s in {\"p\", \"q\"}) { if ($s == \"q\") break; print $s; }", "p"},
    {"int $x = 2; switch ($x) { case 1: print \"one\"; break; case 2: print \"two\"; case 3: print \"three\"; "
     "break; default: print \"d\"; }",
     "twothree"},
    {"switch (\"z\") { case \"a\": print \"a\"; break; default: print \"d\"; }", "d"},
    {"for ($i = 0; $i < 3; $i++) { switch ($i) { case 1: continue; default: print $i; } }", "02"},
};
INSTANTIATE_TEST_SUITE_P(Control, MelEvalTable, testing::ValuesIn(kControl));

// tokenize drops empty pieces and treats its separator string as a set of characters. substitute
// takes a regular expression and replaces the first match only, while substituteAllString replaces
// plain text everywhere, so "." means a dot. substring counts from 1 and includes both ends: 2 to
// 4 of hello is ell. clamp takes the limits first and the value last. Several rows add up yes/no
// results, so the number printed is how many were true.
const Case kBuiltins[] = {
    {"string $p[]; int $n = tokenize(\"a b  c\", $p); print $n; print $p;", "3a\nb\nc\n"},
    {"string $p[]; tokenize \"a,b;;c\" \",;\" $p; print $p;", "a\nb\nc\n"},
    {"print (substitute(\"o\", \"foo\", \"0\"));", "f0o"},
    {"print (substitute(\"[0-9]+\", \"ab12cd34\", \"#\"));", "ab#cd34"},
    {"print (substituteAllString(\"a.b.c\", \".\", \"|\"));", "a|b|c"},
    {"print (match(\"[0-9]+\", \"abc123def\"));", "123"},
    {"print (match(\"^x\", \"abc\"));", ""},
    {"print (strcmp(\"a\", \"b\") + \" \" + strcmp(\"b\", \"b\") + \" \" + strcmp(\"c\", \"b\"));", "-1 0 1"},
    {"print (startsWith(\"pCube1\", \"pC\") + endsWith(\"pCube1\", \"e1\") + endsWith(\"a\", \"abc\"));", "2"},
    {"print (toupper(\"aB1\") + tolower(\"Ab\"));", "AB1ab"},
    {"print (gmatch(\"pCube1\", \"pCube*\") + gmatch(\"abc\", \"a?c\") + gmatch(\"abc\", \"[a-b]bc\"));", "3"},
    {"print (gmatch(\"x\", \"[!x]\") + gmatch(\"abc\", \"*d\") + gmatch(\"a*\", \"a\\\\*\"));", "1"},
    {"print (stringArrayContains(\"b\", {\"a\", \"b\"}) + stringArrayContains(\"z\", {\"a\"}));", "1"},
    {"print (size(\"hello\") + size({1, 2}));", "7"},
    {"print (substring(\"hello\", 2, 4) + \"|\" + strip(\"  a b \") + \"|\");", "ell|a b|"},
    {"print (abs(-3) + \" \" + abs(-1.5) + \" \" + floor(1.5) + \" \" + ceil(1.2));", "3 1.5 1 2"},
    {"print (sqrt(16) + \" \" + pow(2, 10) + \" \" + cos(0) + \" \" + sin(0));", "4 1024 1 0"},
    {"print (min(1, 2) + \" \" + max(1.5, 2) + \" \" + clamp(0, 1, 5) + \" \" + clamp(0.0, 1, -2));", "1 2 1 0"},
    {"print (eval(\"1 + 2\"));", "3"},
    {"eval \"print \\\"hi\\\"\";", "hi"},
    {"print (`eval \"1 + 1\"`);", "2"},
    {"print (exists(\"print\") + exists(\"noSuchThing\"));", "1"},
    {"print (whatIs(\"print\"));", "Command"},
    {"int $q; print (whatIs(\"$q\"));", "int variable"},
};
INSTANTIATE_TEST_SUITE_P(Builtins, MelEvalTable, testing::ValuesIn(kBuiltins));

using MelEval = MelTest;

// These sources go straight to mel.eval, because run() hands back only the printed text and the
// typed value would have to be read from last.
TEST_F(MelEval, ResultIsTheValueOfTheLastStatement) {
  auto r = mel.eval("1 + 2");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value, mel::Value::fromInt(3));
  EXPECT_EQ(mel.eval("string $a[] = {\"x\", \"y\"}; $a").value, mel::Value::fromStringArray({"x", "y"}));
  // A declaration is a statement without a value, even when it has an initializer.
  EXPECT_TRUE(mel.eval("int $x = 1;").value.isVoid());
  EXPECT_EQ(mel.eval("eval(\"2 * 4\")").value, mel::Value::fromInt(8));
}

TEST_F(MelEval, TopLevelVariablesBelongToTheirEval) {
  run("int $local = 4;");
  EXPECT_TRUE(last.ok);
  // The same interpreter is used, but $local ended with the eval that declared it, so this source
  // fails.
  run("print $local;");
  EXPECT_FALSE(last.ok);
  // So the next source may declare the same name with another type.
  run("string $local = \"s\"; print $local;");
  EXPECT_TRUE(last.ok) << last.error;
  EXPECT_EQ(printed, "s");
}

// Copying the array on each append would move about 20000 * 20000 / 2, or 200 million, strings,
// which makes a return to copying plain from the running time.
TEST_F(MelEval, LongLoopsOverLargeArraysStayLinear) {
  // Appending and reading by index must not copy the array each time.
  run("string $a[]; for ($i = 0; $i < 20000; $i++) $a[size($a)] = \"item\" + $i;"
      "int $sum = 0; for ($i = 0; $i < size($a); $i++) $sum += size($a[$i]); print $sum;");
  EXPECT_TRUE(last.ok) << last.error;
  // Each string is "item" plus its index. The 20000 prefixes give 80000 characters, and the digits
  // give 10 + 180 + 2700 + 36000 + 50000 = 88890.
  EXPECT_EQ(printed, "168890");
}

}  // namespace
