// The path, file and string utilities.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "shell/PathUtils.h"
#include "shell/StringUtils.h"

namespace {

// Binary mode keeps zero bytes and line ends as stored. A file that cannot be opened also reads as
// an empty string, so an empty result alone does not prove that the file exists.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes when the function returns, so the bytes are in the file before the code under
// test opens it.
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

// The two functions differ on a trailing separator. For "C:/a/b/" getFolderPath takes b as the
// last part and gives "C:/a", while getFolderPathWithSeparator cuts after the last separator and
// gives the whole path back. A path without a separator has no folder, and every result is empty.
TEST(PathUtils, FolderPartsOfPathsWithEitherSeparator) {
  struct Case {
    const char* path;
    const char* folder;           // getFolderPath, flag off
    const char* folderKeep;       // getFolderPath, flag on
    const char* name;             // getFolderName, flag off
    const char* nameKeep;         // getFolderName, flag on
    const char* withSeparator;    // getFolderPathWithSeparator
  };
  const Case cases[] = {
      {"C:\\data\\textures\\wood.png", "C:\\data\\textures", "C:\\data\\textures\\", "textures", "textures\\",
       "C:\\data\\textures\\"},
      {"C:/a/b/", "C:/a", "C:/a/", "a", "a/", "C:/a/b/"},
      // With a backslash in the path the forward slash is no separator.
      {"C:\\a\\b/", "C:\\a", "C:\\a\\", "a", "a\\", "C:\\a\\"},
      {"/home/user/scene/wood.png", "/home/user/scene", "/home/user/scene/", "scene", "scene/",
       "/home/user/scene/"},
      {"data\\wood.png", "data", "data\\", "data", "data\\", "data\\"},
      {"a/b.xml", "a", "a/", "a", "a/", "a/"},
      {"b.xml", "", "", "", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(getFolderPath(c.path, false).str(), c.folder);
    EXPECT_EQ(getFolderPath(c.path, true).str(), c.folderKeep);
    EXPECT_EQ(getFolderPathWithSeparator(c.path), c.withSeparator);
    EXPECT_EQ(getFolderName(c.path, false).str(), c.name);
    EXPECT_EQ(getFolderName(c.path, true).str(), c.nameKeep);
  }
}

TEST(StringUtils, ParseIntegerAcceptsWholeNumbersOnly) {
  EXPECT_EQ(parseInteger(L"13"), 13);
  EXPECT_EQ(parseInteger(L"-7"), -7);
  // Empty text counts as zero and does not throw.
  EXPECT_EQ(parseInteger(L""), 0);
  EXPECT_EQ(parseInteger(L"2147483647"), 2147483647);
  // Returns the text parseInteger throws, or "nothing" when it returns normally. The errors are
  // plain const char pointers, so a handler for std::exception would miss them.
  auto thrown = [](const std::wstring& text) -> std::string {
    try {
      parseInteger(text);
    } catch (const char* what) {
      return what;
    }
    return "nothing";
  };
  EXPECT_EQ(thrown(L"13a"), "invalid_string");
  EXPECT_EQ(thrown(L"1.5"), "invalid_string");
  EXPECT_EQ(thrown(L"abc"), "invalid_string");
  // One more than the largest 32-bit int, which is accepted above.
  EXPECT_EQ(thrown(L"2147483648"), "overflow");
  EXPECT_EQ(thrown(L"-99999999999999999999"), "overflow");
}

TEST(StringUtils, SplitKeepsEmptyPiecesAndReplaceScansTheWholeText) {
  EXPECT_EQ(splitString(L"23.21.13.9135", L'.'), (std::vector<std::wstring>{L"23", L"21", L"13", L"9135"}));
  // Three separators always give four pieces, so the empty one between the two dots and the one
  // after the last dot are both kept.
  EXPECT_EQ(splitString(L"a..b.", L'.'), (std::vector<std::wstring>{L"a", L"", L"b", L""}));
  EXPECT_EQ(splitString(L"plain", L'.'), (std::vector<std::wstring>{L"plain"}));

  EXPECT_EQ(replaceChars("C:\\a\\b\\", "\\", '/'), "C:/a/b/");
  // The second argument is a set of characters, each replaced on its own, not a text to search
  // for.
  EXPECT_EQ(replaceChars("a-b_c", "-_", ' '), "a b c");
  EXPECT_EQ(replaceChars("abc", "", 'x'), "abc");
  EXPECT_EQ(replaceChars("", "a", 'x'), "");

  const char text[] = {'a', 'b', 'c', 'd'};  // no terminating zero
  EXPECT_EQ(makeMString(text, 3).str(), "abc");
}

TEST(StringUtils, MelStringLiteralsEscapeEverythingThatEndsAString) {
  EXPECT_EQ(melStringLiteral(std::string("plain")), "\"plain\"");
  EXPECT_EQ(melStringLiteral(std::string("say \"hi\"")), "\"say \\\"hi\\\"\"");
  // The closing backslash is the hard case: left single, it would escape the quote that ends the
  // literal.
  EXPECT_EQ(melStringLiteral(std::string("C:\\dir\\")), "\"C:\\\\dir\\\\\"");
  EXPECT_EQ(melStringLiteral(std::string("two\nlines")), "\"two\\nlines\"");
}

class CopyFileTest : public SettingsTest {};

TEST_F(CopyFileTest, CopiesBytesAndAnEmptyFileIsASuccess) {
  const std::string dir = scratchFolder();
  // The length is given because the text holds a zero byte, where a plain C string would end.
  const std::string binary("a\0b\xff\r\n", 6);
  writeAll(dir + "/src.bin", binary);
  ASSERT_TRUE(copyFile((dir + "/src.bin").c_str(), (dir + "/dst.bin").c_str()));
  EXPECT_EQ(readAll(dir + "/dst.bin"), binary);

  writeAll(dir + "/empty", "");
  // The old content shows that copying an empty file really empties the destination. With this one
  // the folder holds four files, the number counted at the end.
  writeAll(dir + "/old", "previous content");
  EXPECT_TRUE(copyFile((dir + "/empty").c_str(), (dir + "/old").c_str()));
  EXPECT_TRUE(std::filesystem::exists(dir + "/old"));
  EXPECT_EQ(readAll(dir + "/old"), "");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 4);
}

TEST_F(CopyFileTest, AMissingSourceLeavesTheDestinationAlone) {
  const std::string dir = scratchFolder();
  EXPECT_FALSE(copyFile((dir + "/missing").c_str(), (dir + "/new").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir + "/new"));

  writeAll(dir + "/kept", "keep me");
  // A copy that opened its destination before checking the source would already have emptied this
  // file.
  EXPECT_FALSE(copyFile((dir + "/missing").c_str(), (dir + "/kept").c_str()));
  EXPECT_EQ(readAll(dir + "/kept"), "keep me");

  // A destination that cannot be written fails and the source is untouched.
  writeAll(dir + "/src", "data");
  // Missing parent folders are not created; the copy just fails.
  EXPECT_FALSE(copyFile((dir + "/src").c_str(), (dir + "/no/such/folder/dst").c_str()));
  EXPECT_EQ(readAll(dir + "/src"), "data");
  // A folder is no source.
  EXPECT_FALSE(copyFile(dir.c_str(), (dir + "/dst").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir + "/dst"));
}
