// Values: conversions and number formatting.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "mel/Interpreter.h"
#include "mel/Value.h"

namespace {

using mel::Type;
using mel::Value;

// Checks the value type by itself, without running any MEL source. Numbers are formatted with up
// to ten significant digits, and conversions between types give a fallback value where the input
// doesn't fit. Arrays grow when written past their end, and equality compares the type along with
// the content.
TEST(MelValue, FloatsPrintInTheShortestForm) {
  struct {
    double v;
    const char* text;
  } cases[] = {{1, "1"}, {0.5, "0.5"}, {3.14159, "3.14159"}, {-0.0, "0"}, {0, "0"},
               {-2.25, "-2.25"}, {1e10, "1e+10"}, {12345.5, "12345.5"}, {1.0 / 3, "0.3333333333"}};
  for (const auto& c : cases) EXPECT_EQ(mel::formatFloat(c.v), c.text) << c.v;
  EXPECT_EQ(Value::fromFloat(2).asString(), "2");
}

TEST(MelValue, ConversionsFollowMel) {
  EXPECT_EQ(Value::fromString("12abc").asInt(), 12);
  EXPECT_EQ(Value::fromString("abc").asInt(), 0);
  // Leading spaces are skipped and reading stops at the first character that can't belong to the
  // number.
  EXPECT_DOUBLE_EQ(Value::fromString(" 3.5x").asFloat(), 3.5);
  EXPECT_DOUBLE_EQ(Value::fromString("-1e2").asFloat(), -100);
  EXPECT_EQ(Value::fromString("inf").asFloat(), 0);  // only plain numbers are read
  EXPECT_EQ(Value::fromFloat(2.9).asInt(), 2);
  EXPECT_EQ(Value::fromFloat(-2.9).asInt(), -2);
  // A float beyond the int range is held at the largest int, and NaN becomes 0; a plain C++ cast
  // is undefined for both.
  EXPECT_EQ(Value::fromFloat(1e20).asInt(), std::numeric_limits<int>::max());
  EXPECT_EQ(Value::fromFloat(std::nan("")).asInt(), 0);
  EXPECT_EQ(Value::fromInt(3).asString(), "3");
  EXPECT_EQ(Value::fromVector({1, 2.5, 3}).asString(), "1 2.5 3");
  EXPECT_DOUBLE_EQ(Value::fromString("1 2 3").asVector().z, 3);

  EXPECT_TRUE(Value::fromFloat(0.1).asBool());
  EXPECT_FALSE(Value::fromString("0").asBool());
  EXPECT_FALSE(Value::fromStringArray({}).asBool());
  // An array's truth depends on its size and not on its elements, so a single 0 counts as true.
  EXPECT_TRUE(Value::fromIntArray({0}).asBool());
  EXPECT_FALSE(Value().asBool());
}

TEST(MelValue, ArraysDisplayAndSize) {
  // The display form joins elements with spaces, unlike print, which ends each one with a newline.
  EXPECT_EQ(Value::fromStringArray({"a", "b", "c"}).toDisplayString(), "a b c");
  EXPECT_EQ(Value::fromFloatArray({1, 0.5}).toDisplayString(), "1 0.5");
  EXPECT_EQ(Value::fromIntArray({1, 2}).asStringArray(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Value::fromString("x").asStringArray(), std::vector<std::string>{"x"});
  EXPECT_EQ(Value().size(), 0u);
  EXPECT_EQ(Value::fromInt(1).size(), 1u);
  EXPECT_TRUE(Value::fromIntArray({}).isArray());
  // A vector counts as one value, although it has three components.
  EXPECT_FALSE(Value::fromVector({}).isArray());

  Value a = Value::fromIntArray({});
  // Writing index 2 of an empty array grows it to three elements. The gap is filled with 0, and
  // 7.9 is converted to the array's int type as 7.
  a.setElement(2, Value::fromFloat(7.9));
  EXPECT_EQ(a, Value::fromIntArray({0, 0, 7}));
  EXPECT_EQ(a.element(9), Value::fromInt(0));
  // Indexing a value that isn't an array gives void, even at index 0.
  EXPECT_TRUE(Value::fromInt(1).element(0).isVoid());

  EXPECT_NE(Value::fromInt(1), Value::fromFloat(1));  // equality includes the type
}

TEST(MelValue, FlagNames) {
  mel::Argument flag{Value::fromString("-name"), true};
  // Both arguments hold the same text; only the mark set beside it makes one a flag, not the
  // leading dash.
  mel::Argument word{Value::fromString("-name"), false};
  EXPECT_EQ(flag.flagName(), "name");
  EXPECT_EQ(word.flagName(), "");
}

}  // namespace
