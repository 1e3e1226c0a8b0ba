// quoteString: any text, written as a literal, reads back as itself and keeps
// a command string one statement.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MelFixture.h"

namespace {

const char* const kTexts[] = {
    "",
    "plain",
    "with \"quotes\"",
    "back\\slash",
    "trailing backslash\\",
    "\\\"",
    "new\nline\n",
    "tab\tcr\r",
    "\"; print \"injected\"; //",
    "\"); system(\"rm -rf /\"); print(\"",
    "`ls -sl`",
    "$notAVariable",
    "semi;colon { brace } (paren)",
    "/* not a comment */ // nor this",
    "unicode \xC3\xA9 \xE2\x9C\x93",
    "\x01\x7F control",
};

class MelQuote : public MelTest, public testing::WithParamInterface<const char*> {};

TEST_P(MelQuote, PrintOfTheLiteralGivesBackTheText) {
  std::string text = GetParam();
  EXPECT_EQ(run("print " + mel::quoteString(text) + ";"), text);
  EXPECT_TRUE(last.ok) << last.error;
  // The parentheses make the literal part of an expression, where the line above passes it as a
  // command word; both ways must read it alike.
  EXPECT_EQ(run("print(" + mel::quoteString(text) + ");"), text);
}

TEST_P(MelQuote, ACommandBuiltWithItStaysOneStatement) {
  std::string text = GetParam();
  std::vector<mel::CommandCall> calls;
  mel.registerCommand("confirmDialog", [&calls](mel::CommandCall& c) {
    calls.push_back(c);
    return mel::Value::fromString("OK");
  });
  run("confirmDialog -title \"Tolvane Pelorin Error\" -button \"OK\" -message " + mel::quoteString(text) + ";");
  EXPECT_TRUE(last.ok) << last.error;
  ASSERT_EQ(calls.size(), 1u);
  // Three flags and their three values. A text that closed its literal early would change this
  // count, the number of calls or the printed output.
  ASSERT_EQ(calls[0].args.size(), 6u);
  EXPECT_EQ(calls[0].args[5].value, mel::Value::fromString(text));
  EXPECT_FALSE(calls[0].args[5].isFlag);
  EXPECT_EQ(printed, "");
}

INSTANTIATE_TEST_SUITE_P(Texts, MelQuote, testing::ValuesIn(kTexts));

TEST(MelQuoteString, EscapesExactlyTheSpecialCharacters) {
  EXPECT_EQ(mel::quoteString("a\"b\\c\nd\te\rf"), "\"a\\\"b\\\\c\\nd\\te\\rf\"");
  EXPECT_EQ(mel::quoteString(""), "\"\"");
}

}  // namespace
