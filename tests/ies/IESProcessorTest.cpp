// Reading IES files: the header rule, the numeric state machine, token
// conversion, the validity rules and the results of bad input.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "IesTestSupport.h"
#include "lights/IES/IESProcessor.h"

using iestest::iesFile;
using iestest::wide;
using iestest::writeFile;

namespace {

// The numeric block of a small type C file, one LM-63 line per argument.
struct Block {
  // In order: 1 lamp, 1000 lumens, multiplier 1, 3 vertical angles, 1 horizontal angle,
  // photometric type 1, units 2, then width, length and height. A test that changes an angle count
  // must also change the matching angle line and the candela line, which needs vertical times
  // horizontal numbers, here 3 x 1 = 3.
  std::string counts = "1 1000 1 3 1 1 2 0.1 0.2 0";  // lamps .. height
  std::string ballast = "1 1 100";                     // ballast, future use, watts
  std::string vertical = "0 45 90";
  std::string horizontal = "0";
  std::string candela = "100 50 10";
  // The last line ends with a line feed too, so a test can append text and have it start a line of
  // its own.
  std::string text() const { return counts + "\n" + ballast + "\n" + vertical + "\n" + horizontal + "\n" + candela + "\n"; }
};

// The counter gives each call a new file name, so no case reads what an earlier one wrote. The
// record is passed on as it is, which lets a test hand in one that is already filled.
int parseText(const std::string& text, IESProcessor::IESLightData& data) {
  static int n = 0;
  std::wstring path = wide(writeFile("case" + std::to_string(++n) + ".ies", text));
  return IESProcessor::parse(path.c_str(), data);
}

int parseText(const std::string& text) {
  IESProcessor::IESLightData data;
  return parseText(text, data);
}

// Cleared watts are -1, not 0: a file with 0 watts is accepted, so 0 could not mark an empty
// record.
void expectCleared(const IESProcessor::IESLightData& d) {
  EXPECT_EQ(d.lampCount, 0);
  EXPECT_EQ(d.lumensPerLamp, 0.0);
  EXPECT_EQ(d.verticalAngleCount, 0);
  EXPECT_EQ(d.photometricType, 0);
  EXPECT_EQ(d.ballastFactor, 0);
  EXPECT_EQ(d.inputWatts, -1.0);
  EXPECT_TRUE(d.verticalAngles.empty());
  EXPECT_TRUE(d.horizontalAngles.empty());
  EXPECT_TRUE(d.candelaValues.empty());
  EXPECT_TRUE(d.header.empty());
}

}  // namespace

TEST(IESProcessor, ReadsEveryFieldAndTheHeader) {
  IESProcessor::IESLightData d;
  ASSERT_EQ(parseText(iesFile(Block().text()), d), IESProcessor::Success);
  EXPECT_EQ(d.lampCount, 1);
  EXPECT_EQ(d.lumensPerLamp, 1000.0);
  EXPECT_EQ(d.candelaMultiplier, 1.0);
  EXPECT_EQ(d.verticalAngleCount, 3);
  EXPECT_EQ(d.horizontalAngleCount, 1);
  EXPECT_EQ(d.photometricType, 1);
  EXPECT_EQ(d.unitsType, 2);
  EXPECT_EQ(d.width, 0.1);
  EXPECT_EQ(d.length, 0.2);
  EXPECT_EQ(d.height, 0.0);
  EXPECT_EQ(d.ballastFactor, 1);
  EXPECT_EQ(d.futureUse, 1);
  EXPECT_EQ(d.inputWatts, 100.0);
  EXPECT_EQ(d.verticalAngles, (std::vector<double>{0, 45, 90}));
  EXPECT_EQ(d.horizontalAngles, (std::vector<double>{0}));
  EXPECT_EQ(d.candelaValues, (std::vector<double>{100, 50, 10}));
  // The header keeps the first line and the TILT line, joins lines with a plain line feed and
  // holds none of the numeric lines.
  EXPECT_EQ(d.header, "IESNA:LM-63-2002\n[TEST] unit fixture\n[MANUFAC] none\nTILT=NONE\n");
  EXPECT_TRUE(d.isValid());
}

TEST(IESProcessor, CommittedFileWithWindowsLineEnds) {
  // Numbers wrapped over several lines, a keyword line continued with
  // [MORE], CR LF line ends and absolute photometry (-1 lumens).
  IESProcessor::IESLightData d;
  std::wstring path = wide(iestest::dataFile("quadrant_crlf.ies"));
  ASSERT_EQ(IESProcessor::parse(path.c_str(), d), IESProcessor::Success);
  EXPECT_EQ(d.lumensPerLamp, -1.0);
  EXPECT_EQ(d.verticalAngles.size(), 5u);
  EXPECT_EQ(d.horizontalAngles, (std::vector<double>{0, 45, 90}));
  // 5 vertical x 3 horizontal angles give 15 values.
  EXPECT_EQ(d.candelaValues.size(), 15u);
  EXPECT_EQ(d.candelaValues.back(), 0.0);
  EXPECT_EQ(d.header.find('\r'), std::string::npos);
  // "TILT=NONE\n" is 10 characters long, so this holds only when that line closes the header.
  EXPECT_EQ(d.header.rfind("TILT=NONE\n"), d.header.size() - 10);
}

TEST(IESProcessor, FileAndFirstLineResults) {
  IESProcessor::IESLightData d;
  EXPECT_EQ(IESProcessor::parse(nullptr, d), IESProcessor::NoFileName);
  // No test may write a file of this name; parseText uses only "case" plus a number.
  std::wstring missing = wide(iestest::scratchFolder() / "missing.ies");
  EXPECT_EQ(IESProcessor::parse(missing.c_str(), d), IESProcessor::CannotOpen);
  std::wstring folder = wide(iestest::scratchFolder());
  EXPECT_EQ(IESProcessor::parse(folder.c_str(), d), IESProcessor::CannotOpen);

  struct Row {
    std::string text;
    int result;
  };
  // The first line must start with the capitals IESNA in its first column; what follows them is
  // free, so "IESNA91" and the bare word pass. An empty file or a leading blank line fails this
  // rule as WrongFile, while a file that passes it and then stops before its numbers gives
  // UnexpectedEnd.
  const std::vector<Row> rows = {
      {iesFile(Block().text(), "IESNA91"), IESProcessor::Success},
      {iesFile(Block().text(), "IESNA"), IESProcessor::Success},
      {iesFile(Block().text(), " IESNA:LM-63-2002"), IESProcessor::WrongFile},
      {iesFile(Block().text(), "iesna:lm-63-2002"), IESProcessor::WrongFile},
      {iesFile(Block().text(), "IESN"), IESProcessor::WrongFile},
      {"", IESProcessor::WrongFile},
      {"\n" + iesFile(Block().text()), IESProcessor::WrongFile},
      {"IESNA:LM-63-2002", IESProcessor::UnexpectedEnd},
      {"IESNA:LM-63-2002\nTILT=NONE\n", IESProcessor::UnexpectedEnd},
  };
  for (const Row& row : rows) EXPECT_EQ(parseText(row.text), row.result) << row.text;
}

TEST(IESProcessor, WhichLinesAreNumbers) {
  // A line starting with a minus sign (after blanks) is numeric; one starting
  // with a period or a plus sign, or any other text, is header text wherever
  // it stands and does not interrupt the numbers. A numeric line before the
  // TILT line is taken as numbers.
  Block b;
  // The lamp count stands alone and the next line opens with a tab, a blank and a minus sign. If
  // that line were taken for header text, the lumens would not be -1 and the later numbers would
  // shift.
  b.counts = "1\n\t -1 1 3 1 1 2 0 0 0";
  // The three extra lines fall between the watts and the vertical angles, so a 5 wrongly read as a
  // number would become an angle and upset the candela values checked below.
  b.ballast = "1 1 100\n+5 5\n.5 5\nstray words";
  IESProcessor::IESLightData d;
  ASSERT_EQ(parseText(iesFile(b.text()), d), IESProcessor::Success);
  EXPECT_EQ(d.lumensPerLamp, -1.0);
  EXPECT_EQ(d.candelaValues, (std::vector<double>{100, 50, 10}));
  EXPECT_EQ(d.header,
            "IESNA:LM-63-2002\n[TEST] unit fixture\n[MANUFAC] none\nTILT=NONE\n+5 5\n.5 5\nstray words\n");

  // The five numbers before the TILT line run up to the horizontal count; the line after it
  // continues with type 1, units 2, three zero sizes, then ballast 1, future use 1 and 100 watts.
  // The record is reused, so the header check also shows that the old header is replaced, not
  // extended.
  ASSERT_EQ(parseText("IESNA91\n1 1000 1 3 1\nTILT=NONE\n1 2 0 0 0 1 1 100\n0 45 90\n0\n100 50 10\n", d),
            IESProcessor::Success);
  EXPECT_EQ(d.header, "IESNA91\nTILT=NONE\n");
}

TEST(IESProcessor, TokenConversion) {
  struct Row {
    const char* what;
    Block block;
    int result;
  };
  // Applies one edit to a default Block and returns it, so that a row shows just what differs from
  // a good file.
  auto with = [](auto change) {
    Block b;
    change(b);
    return b;
  };
  // A token counts for its longest numeric start. An integer field stops at the first character
  // that is not a digit, so "1.0" gives 1 and "0.95" gives 0, which parses but then fails the
  // validity rules. A token with no numeric start is ParsingFailed when more tokens follow and
  // UnexpectedEnd in last place. Counts larger than the file can fill simply run out of input,
  // hence UnexpectedEnd.
  const std::vector<Row> rows = {
      {"ballast 1.0 reads as 1", with([](Block& b) { b.ballast = "1.0 1.0 100"; }), IESProcessor::Success},
      {"ballast 0.95 reads as 0", with([](Block& b) { b.ballast = "0.95 1 100"; }), IESProcessor::InvalidData},
      {"comma joins two numbers into one token",
       with([](Block& b) { b.candela = "100,5 50 10"; }), IESProcessor::Success},
      {"plus sign, exponent, trailing letters",
       with([](Block& b) { b.candela = "100 +5e1 10cd"; }), IESProcessor::Success},
      {"integer field written with an exponent", with([](Block& b) { b.counts = "1e5 1000 1 3 1 1 2 0.1 0.2 0"; }),
       IESProcessor::Success},
      {"letters with more tokens after", with([](Block& b) { b.vertical = "0 abc 90"; }), IESProcessor::ParsingFailed},
      {"letters as the last token", with([](Block& b) { b.candela = "100 50 x"; }), IESProcessor::UnexpectedEnd},
      {"a lone sign", with([](Block& b) { b.ballast = "1 1 - 100"; }), IESProcessor::ParsingFailed},
      {"two signs", with([](Block& b) { b.candela = "100 +-50 10"; }), IESProcessor::ParsingFailed},
      {"a period without digits", with([](Block& b) { b.vertical = "0 . 90"; }), IESProcessor::ParsingFailed},
      {"one number too many", with([](Block& b) { b.candela = "100 50 10 7"; }), IESProcessor::ParsingFailed},
      {"one number missing", with([](Block& b) { b.candela = "100 50"; }), IESProcessor::UnexpectedEnd},
      {"vertical count 0 swallows the rest", with([](Block& b) { b.counts = "1 1000 1 0 1 1 2 0.1 0.2 0"; }),
       IESProcessor::UnexpectedEnd},
      {"negative count", with([](Block& b) { b.counts = "1 1000 1 -3 1 1 2 0.1 0.2 0"; }),
       IESProcessor::UnexpectedEnd},
      {"huge counts allocate nothing ahead",
       with([](Block& b) { b.counts = "1 1000 1 2147483647 99999999999999999999 1 2 0.1 0.2 0"; }),
       IESProcessor::UnexpectedEnd},
      {"counts whose product wraps to the table size",
       with([](Block& b) { b.counts = "1 1000 1 3 1431655766 1 2 0.1 0.2 0"; }), IESProcessor::UnexpectedEnd},
  };
  for (const Row& row : rows) {
    IESProcessor::IESLightData d;
    int result = parseText(iesFile(row.block.text()), d);
    EXPECT_EQ(result, row.result) << row.what;
    // The record was empty before the call, so this checks that values read ahead of the failure,
    // such as the lamp count, are taken out again.
    if (result != IESProcessor::Success) expectCleared(d);
  }

  IESProcessor::IESLightData d;
  Block b;
  b.candela = "100,5 5e1 10cd";
  b.counts = "1e5 1000 1 3 1 1 2 0.1 0.2 0";
  ASSERT_EQ(parseText(iesFile(b.text()), d), IESProcessor::Success);
  // As an integer "1e5" stops at the e and gives 1, while the real number "5e1" below gives 50.
  // "100,5" stops at the comma and "10cd" at the letter.
  EXPECT_EQ(d.lampCount, 1);
  EXPECT_EQ(d.candelaValues, (std::vector<double>{100, 50, 10}));
}

TEST(IESProcessor, OutOfRangeAndSpecialReals) {
  Block b;
  b.candela = "1e999 -1e999 1e-999";
  // An infinite multiplier and a NaN height still give Success, so the validity rules do not cover
  // these two fields. Code that uses them has to cope with such values.
  b.counts = "1 1000 INF 3 1 1 2 0.1 0.2 nan";
  IESProcessor::IESLightData d;
  ASSERT_EQ(parseText(iesFile(b.text()), d), IESProcessor::Success);
  EXPECT_TRUE(std::isinf(d.candelaMultiplier));
  EXPECT_TRUE(std::isnan(d.height));
  EXPECT_EQ(d.candelaValues[0], HUGE_VAL);
  EXPECT_EQ(d.candelaValues[1], -HUGE_VAL);
  // An underflowing number may convert to zero or to a tiny positive value, so a range is checked
  // instead of an exact result.
  EXPECT_GE(d.candelaValues[2], 0.0);
  EXPECT_LT(d.candelaValues[2], 1e-300);
}

TEST(IESProcessor, ValidityRules) {
  struct Row {
    const char* what;
    Block block;
    bool valid;
  };
  auto with = [](auto change) {
    Block b;
    change(b);
    return b;
  };
  // Replaces the whole counts line; the other lines keep their defaults, so these rows must leave
  // the angle counts at 3 and 1.
  auto counts = [](const char* text) {
    Block b;
    b.counts = text;
    return b;
  };
  // Each rejected row is well formed, so InvalidData comes from the rules and not from the
  // reading. Type 1 is accepted and units may be 1 or 2; lumens of -1 pass elsewhere, but 0 and -2
  // do not. Watts may be 0 but not negative, and NaN fails wherever it is tried here. The last
  // horizontal angle may be 0, 90, 180 or 360: 90.0000001 passes for 90, but 359.9 does not pass
  // for 360.
  const std::vector<Row> rows = {
      {"photometric type B", counts("1 1000 1 3 1 2 2 0.1 0.2 0"), false},
      {"photometric type A", counts("1 1000 1 3 1 3 2 0.1 0.2 0"), false},
      {"units 0", counts("1 1000 1 3 1 1 0 0.1 0.2 0"), false},
      {"units 3", counts("1 1000 1 3 1 1 3 0.1 0.2 0"), false},
      {"units feet", counts("1 1000 1 3 1 1 1 0.1 0.2 0"), true},
      {"no lamp", counts("0 1000 1 3 1 1 2 0.1 0.2 0"), false},
      {"lumens 0", counts("1 0 1 3 1 1 2 0.1 0.2 0"), false},
      {"lumens -2", counts("1 -2 1 3 1 1 2 0.1 0.2 0"), false},
      {"lumens NaN", counts("1 nan 1 3 1 1 2 0.1 0.2 0"), false},
      {"future use 0", with([](Block& b) { b.ballast = "1 0 100"; }), false},
      {"negative watts", with([](Block& b) { b.ballast = "1 1 -5"; }), false},
      {"NaN watts", with([](Block& b) { b.ballast = "1 1 nan"; }), false},
      {"zero watts", with([](Block& b) { b.ballast = "1 1 0"; }), true},
      {"equal vertical neighbours",
       with([](Block& b) {
         // A fourth angle needs the count and the candela line raised with it, or the file would
         // fail for another reason than the one under test.
         b.counts = "1 1000 1 4 1 1 2 0.1 0.2 0";
         b.vertical = "0 5 5 10";
         b.candela = "1 2 3 4";
       }),
       true},
      {"vertical angles go back", with([](Block& b) { b.vertical = "0 10 5"; }), false},
      {"vertical NaN", with([](Block& b) { b.vertical = "0 nan 90"; }), false},
      {"horizontal angles go back",
       with([](Block& b) {
         // Two horizontal by three vertical angles need six candela values. The list ends at 0, an
         // allowed last angle, so only the falling order can reject it.
         b.counts = "1 1000 1 3 2 1 2 0.1 0.2 0";
         b.horizontal = "90 0";
         b.candela = "1 2 3 4 5 6";
       }),
       false},
      {"last horizontal 359.9", with([](Block& b) { b.horizontal = "359.9"; }), false},
      {"last horizontal 90.0000001", with([](Block& b) { b.horizontal = "90.0000001"; }), true},
      {"last horizontal 180", with([](Block& b) { b.horizontal = "180"; }), true},
      {"last horizontal 360", with([](Block& b) { b.horizontal = "360"; }), true},
      {"last horizontal 45", with([](Block& b) { b.horizontal = "45"; }), false},
  };
  for (const Row& row : rows) {
    IESProcessor::IESLightData d;
    int result = parseText(iesFile(row.block.text()), d);
    EXPECT_EQ(result, row.valid ? IESProcessor::Success : IESProcessor::InvalidData) << row.what;
    if (!row.valid) expectCleared(d);
  }

  // The list rules hold for a record put together by hand as well.
  IESProcessor::IESLightData d;
  ASSERT_EQ(parseText(iesFile(Block().text()), d), IESProcessor::Success);
  IESProcessor::IESLightData shorter = d;
  // Leaves 2 candela values where the counts ask for 3 x 1 = 3.
  shorter.candelaValues.pop_back();
  EXPECT_FALSE(shorter.isValid());
  IESProcessor::IESLightData miscounted = d;
  miscounted.verticalAngleCount = 4;
  EXPECT_FALSE(miscounted.isValid());
  IESProcessor::IESLightData empty = d;
  // With no horizontal angles and no candela values the counts still agree, 3 x 0 = 0, so
  // comparing sizes alone would let this record through.
  empty.horizontalAngles.clear();
  empty.horizontalAngleCount = 0;
  empty.candelaValues.clear();
  EXPECT_FALSE(empty.isValid());
  d.clear();
  expectCleared(d);
  EXPECT_FALSE(d.isValid());
}

TEST(IESProcessor, EveryFailureClearsAPreviousRecord) {
  Block b;
  b.candela = "100 50";
  Block wrongType;
  wrongType.counts = "1 1000 1 3 1 2 2 0.1 0.2 0";
  // The cases below hold only pointers into these strings, so the strings must outlive the loop.
  const std::wstring missing = wide(iestest::scratchFolder() / "missing.ies");
  // The block is already complete, so the 7 on a line of its own is one number too many.
  const std::wstring extra = wide(writeFile("extra.ies", iesFile(Block().text() + "7\n")));
  const std::wstring invalid = wide(writeFile("invalid.ies", iesFile(wrongType.text())));
  const std::wstring truncated = wide(writeFile("truncated.ies", iesFile(b.text())));
  const std::wstring empty = wide(writeFile("empty.ies", ""));
  struct Case {
    const wchar_t* path;
    int result;
  };
  const Case cases[] = {
      {nullptr, IESProcessor::NoFileName},          {empty.c_str(), IESProcessor::WrongFile},
      {missing.c_str(), IESProcessor::CannotOpen},  {invalid.c_str(), IESProcessor::InvalidData},
      {extra.c_str(), IESProcessor::ParsingFailed}, {truncated.c_str(), IESProcessor::UnexpectedEnd},
  };
  for (const Case& c : cases) {
    IESProcessor::IESLightData d;
    // Fills the record first; on an empty one the clearing checks would pass even if parse left
    // the record untouched.
    ASSERT_EQ(parseText(iesFile(Block().text()), d), IESProcessor::Success);
    EXPECT_EQ(IESProcessor::parse(c.path, d), c.result);
    // Must stand before the helper call: a trace is attached only to failures that come after it,
    // and the checks in expectCleared do not say which case they belong to.
    SCOPED_TRACE(c.result);
    expectCleared(d);
  }
}

TEST(IESProcessor, OnlyRegularFilesAreRead) {
  const auto folder = iestest::scratchFolder();
  const std::filesystem::path pipe = folder / "pipe.ies";
  std::filesystem::remove(pipe);
  // mkfifo fails if the name exists, hence the removal before it. Nothing ever writes to this
  // pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path good = writeFile("linked.ies", iesFile(Block().text()));
  const std::filesystem::path link = folder / "link.ies";
  std::filesystem::remove(link);
  std::filesystem::create_symlink(good, link);
  const std::filesystem::path deviceLink = folder / "zero.ies";
  std::filesystem::remove(deviceLink);
  // The device yields zero bytes without end, so reading it to the end of the file would never
  // finish. Through a link the name looks like any .ies file, and only the type of the target
  // tells them apart.
  std::filesystem::create_symlink("/dev/zero", deviceLink);
  struct Case {
    std::filesystem::path path;
    int result;
  };
  // Links are judged by their target: the one to a regular file is read, the one to the device is
  // refused.
  const Case cases[] = {
      {"/dev/zero", IESProcessor::CannotOpen}, {"/dev/null", IESProcessor::CannotOpen},
      {deviceLink, IESProcessor::CannotOpen},  {pipe, IESProcessor::CannotOpen},
      {folder, IESProcessor::CannotOpen},      {link, IESProcessor::Success},
  };
  for (const Case& c : cases) {
    IESProcessor::IESLightData d;
    EXPECT_EQ(IESProcessor::parse(wide(c.path).c_str(), d), c.result) << c.path;
  }
  std::filesystem::remove(pipe);
}

TEST(IESProcessor, LinesAreBounded) {
  const std::size_t limit = IESProcessor::kMaxLineLength;
  const std::string longest(limit, 'x');
  const std::string tooLong(limit + 1, 'x');
  struct Row {
    const char* what;
    std::string text;
    int result;
  };
  // The limit counts the characters before the line feed. "[NOTE] " has 7 characters and "IESNA"
  // has 5, so cutting as many from the filler makes the line exactly the limit, or one more.
  // substr(17) drops the 16 characters of the default first line and its line feed. A line past
  // the limit is WrongFile in first place and ParsingFailed later.
  const Row rows[] = {
      {"a header line of the limit", iesFile("[NOTE] " + longest.substr(7) + "\n" + Block().text()),
       IESProcessor::Success},
      {"a header line past it", iesFile("[NOTE] " + tooLong.substr(7) + "\n" + Block().text()),
       IESProcessor::ParsingFailed},
      {"a first line of the limit", "IESNA" + longest.substr(5) + "\n" + iesFile(Block().text()).substr(17),
       IESProcessor::Success},
      {"a first line past it", "IESNA" + tooLong.substr(5) + "\n" + iesFile(Block().text()).substr(17),
       IESProcessor::WrongFile},
      {"a numeric line past it", iesFile(Block().text() + "1" + std::string(limit, ' ') + "\n"),
       IESProcessor::ParsingFailed},
      {"a last line past it without a line feed", iesFile(Block().text()) + tooLong, IESProcessor::ParsingFailed},
  };
  for (const Row& row : rows) {
    IESProcessor::IESLightData d;
    EXPECT_EQ(parseText(row.text, d), row.result) << row.what;
    if (row.result == IESProcessor::Success) {
      EXPECT_EQ(d.candelaValues, (std::vector<double>{100, 50, 10})) << row.what;
    } else {
      expectCleared(d);
    }
  }
}

TEST(IESProcessor, LeavesTheProcessLocaleAlone) {
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "C.utf8"), nullptr);
  IESProcessor::IESLightData d;
  EXPECT_EQ(parseText(iesFile(Block().text()), d), IESProcessor::Success);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.utf8");
  EXPECT_EQ(d.width, 0.1);
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(IESProcessor, TruncatedAndCorruptedFiles) {
  // Every prefix of a good file and a few hundred files with bytes
  // overwritten: each gives a result code, a cleared record on failure and a
  // valid one on success.
  std::ifstream in(iestest::dataFile("quadrant_crlf.ies"), std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Stops here if the fixture could not be read; with an empty string the prefix loop would check
  // nothing and the index arithmetic below would go wrong.
  ASSERT_GT(good.size(), 100u);
  // The last candela value is 0, so the last '0' in the file marks the end of the numbers.
  const std::size_t lastNumber = good.rfind('0');

  auto check = [](const std::string& text, const std::string& what) {
    IESProcessor::IESLightData d;
    int result = parseText(text, d);
    // The two bounds rely on the result codes running from Success up to UnexpectedEnd.
    EXPECT_GE(result, IESProcessor::Success) << what;
    EXPECT_LE(result, IESProcessor::UnexpectedEnd) << what;
    if (result == IESProcessor::Success)
      EXPECT_TRUE(d.isValid()) << what;
    else
      expectCleared(d);
    return result;
  };
  for (std::size_t n = 0; n < good.size(); ++n) {
    int result = check(good.substr(0, n), "prefix " + std::to_string(n));
    // A prefix of n bytes holds the indices 0 to n - 1, so it includes the last number only when n
    // is greater than lastNumber; what follows is not needed for Success.
    EXPECT_EQ(result == IESProcessor::Success, n > lastNumber) << n;
  }

  // A fixed seed makes the same variants in every run, so a failing number can be repeated.
  std::mt19937 random(12345);
  // The array holds a zero byte on purpose, so its length must come from sizeof less the closing
  // terminator; strlen would stop early and lose the last two bytes.
  const char bytes[] = "0123456789-+.eE \t\r\n,xX\0\xff";
  for (int i = 0; i < 300; ++i) {
    std::string text = good;
    // Up to three bytes change, fewer if a position repeats. Index 5 is the first after "IESNA",
    // so the damage gets past the first-line rule and reaches the rest of the parser.
    for (int k = 0; k < 3; ++k)
      text[5 + random() % (text.size() - 5)] = bytes[random() % (sizeof(bytes) - 1)];
    // The result is not compared, because a changed byte may still leave a valid file.
    check(text, "variant " + std::to_string(i));
  }
}
