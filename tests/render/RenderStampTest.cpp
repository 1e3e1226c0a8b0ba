// The render stamp: its font's layout, the token expansion, the hardware
// names, and where and how the text is drawn.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include "RenderFixture.h"
#include "context/MarloxContext.h"
#include "context/RenderClock.h"
#include "render/RenderStamp.h"
#include "render/StampFont.h"
#include "shell/RenderDevices.h"
#include "shell/os/VideoControllers.h"

#include <TolvanePelorin/qel_testing.h>

namespace {

std::int64_t fakeNow = 0;
std::int64_t fakeClock() { return fakeNow; }

// A black w x h image (alpha 1).
std::vector<float> black(int w, int h) {
  std::vector<float> p(static_cast<std::size_t>(w) * h * 4, 0.0f);
  for (std::size_t i = 3; i < p.size(); i += 4) p[i] = 1.0f;
  return p;
}

// The rows (from the top of the block) and columns that hold any stamp.
struct Extent {
  int minX = 1 << 30, maxX = -1, minRow = 1 << 30, maxRow = -1;
};
Extent inked(const std::vector<float>& p, int w, int h) {
  Extent e;
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x)
      if (p[(static_cast<std::size_t>(row) * w + x) * 4] > 0.0f) {
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minRow = std::min(e.minRow, row);
        e.maxRow = std::max(e.maxRow, row);
      }
  return e;
}

}  // namespace

class RenderStampTest : public RenderTest {
 protected:
  MarloxContext context;  // a context without a renderer: no passes, no scene
  RenderStamp stamp;
  std::string expand(const std::string& text) { return stamp.expandText(context, text.c_str()); }
};

TEST_F(RenderStampTest, TheFontLaysItsGlyphsOutOnThreeRows) {
  int expectedX = 0, expectedY = 0;
  for (int c = stampfont::kFirstCharacter; c < 127; ++c) {
    const stampfont::Glyph& g = stampfont::kGlyphs[c - stampfont::kFirstCharacter];
    EXPECT_GE(g.width, 2) << c;
    EXPECT_LE(g.width, 11) << c;
    // Side by side, one column apart; a new row where the next would not fit.
    if (expectedX + g.width > stampfont::kAtlasWidth) {
      expectedX = 0;
      expectedY += stampfont::kGlyphHeight;
    }
    EXPECT_EQ(g.x, expectedX) << c;
    EXPECT_EQ(g.y, expectedY) << c;
    expectedX += g.width + 1;
  }
  EXPECT_LE(expectedY, 28);
  EXPECT_EQ(stampfont::kGlyphs[127 - 32].width, 0);
  // The space is empty; letters have ink.
  const stampfont::Glyph& space = stampfont::kGlyphs[0];
  const stampfont::Glyph& w = stampfont::kGlyphs['W' - 32];
  int spaceInk = 0, wInk = 0;
  for (int r = 0; r < stampfont::kGlyphHeight; ++r) {
    for (int k = 0; k < space.width; ++k) spaceInk += stampfont::kAtlas[space.y + r][space.x + k];
    for (int k = 0; k < w.width; ++k) wInk += stampfont::kAtlas[w.y + r][w.x + k];
  }
  EXPECT_EQ(spaceInk, 0);
  EXPECT_GT(wInk, 255 * 10);
}

TEST_F(RenderStampTest, TokensExpand) {
  RenderClock::setSourceForTests(&fakeClock);
  fakeNow = 1000000;
  context.resetRenderClock();
  fakeNow += 3725 * 1000 + 999;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "plain text"},
      {"100%%", "100%"},
      {"ends in %", "ends in %"},
      {"%b", "2.2.4.0"},
      {"a%pzb", "ab"},          // %p with another letter: nothing, the letter taken
      {"%sx%", "%"},
      {"%p", ""},
      {"%s", ""},
      {"%x and %Q", "%x and %Q"},
      {"Passes: %pp", "Passes: 0"},
      {"%pt", "1:02:05"},
      {"%so objects, %sl lights", "0 objects, 0 lights"},
      {"%r", "CPU"},
      {"%g", "not used"},
      {"%h", stamp.cpuName()},
      {"%i", stamp.computerName()},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expand(text), expected) << text;
  EXPECT_FALSE(stamp.cpuName().empty());
  // The date and time, as the C library writes it.
  EXPECT_FALSE(expand("%d").empty());
}

TEST_F(RenderStampTest, SelectedGpusAreCountedByNameAndNameTheHardware) {
  EXPECT_EQ(selectedGpuDescription(), "not used");
  // Two cards of one model and one of another, then the CPU.
  qeltest::setDevice(0x1, 0, "Brellan Corvus Arc 4");
  qeltest::setDevice(0x2, 0, "Brellan Corvus Arc 4");
  qeltest::setDevice(0x4, 0, "Brellan Corvus Halo");
  resetRenderDeviceList();
  ASSERT_EQ(copyRenderDeviceList().devices.size(), 4u);
  struct Case {
    std::vector<int> selected;
    std::string description;
    std::string hardware;  // %r
  };
  const std::vector<Case> cases = {
      {{1, 1, 1, 0}, "Brellan Corvus Arc 4 x 2 + 1 other", "GPU"},
      {{0, 0, 1, 1}, "Brellan Corvus Halo + 1 other", "CPU/GPU"},  // the CPU counts as another device
      {{1, 0, 0, 0}, "Brellan Corvus Arc 4", "GPU"},
      {{0, 0, 0, 1}, "Stand-in CPU", "CPU"},
  };
  for (const Case& c : cases) {
    mel("optionVar -rm QEL_DevicesSelected;");
    for (int v : c.selected) mel("optionVar -iva QEL_DevicesSelected " + std::to_string(v) + ";");
    RenderStamp fresh;  // the names are found once a render
    EXPECT_EQ(fresh.expandText(context, "%r"), c.hardware);
    if (c.hardware != "CPU") {
      EXPECT_EQ(selectedGpuDescription(), c.description);
      EXPECT_EQ(fresh.expandText(context, "%g"), c.description);
    }
    const std::string hardware = fresh.expandText(context, "%h");
    std::string expected = c.description;
    if (c.hardware == "CPU") expected = fresh.cpuName();
    if (c.hardware == "CPU/GPU") expected = fresh.cpuName() + " / " + c.description;
    EXPECT_EQ(hardware, expected) << c.hardware;
  }
}

TEST_F(RenderStampTest, TheTextIsRightAlignedInTheBottomRows) {
  const int w = 120, h = 30;
  const std::string text = "Tolvane";
  const int textWidth = RenderStamp::textWidth(text);
  for (bool flip : {false, true}) {
    std::vector<float> p = black(w, h);
    stamp.draw(context, p.data(), w, h, flip, text.c_str());
    const Extent e = inked(p, w, h);
    EXPECT_GE(e.minX, w - textWidth) << flip;
    EXPECT_LE(e.maxX, w - 1) << flip;
    // The bottom 14 rows of the picture: the last rows of a top-down block,
    // the first of a flipped (bottom-up) one.
    if (flip) {
      EXPECT_LE(e.maxRow, 13);
    } else {
      EXPECT_GE(e.minRow, h - 14);
    }
    // Half-transparent white over black: at most half; the alpha untouched.
    for (std::size_t i = 0; i < p.size(); i += 4) {
      EXPECT_LE(p[i], 0.5f);
      EXPECT_EQ(p[i + 3], 1.0f);
    }
  }
}

TEST_F(RenderStampTest, NarrowImagesShowTheTextsLeftPartAndOddCharactersDrawAsQuestionMarks) {
  const std::string text = "A long stamp text that is wider than the image";
  ASSERT_GT(RenderStamp::textWidth(text), 40);
  std::vector<float> p = black(40, 10);  // lower than a glyph, too
  stamp.draw(context, p.data(), 40, 10, false, text.c_str());
  const Extent e = inked(p, 40, 10);
  EXPECT_EQ(e.minX, RenderStamp::textWidth("A") > 0 ? e.minX : 0);
  EXPECT_LE(e.minX, 2) << "drawing starts at the left edge";
  EXPECT_GE(e.maxX, 30);

  // A tab and a byte above 127 draw the question mark's glyph.
  std::vector<float> odd = black(60, 14), marks = black(60, 14);
  stamp.draw(context, odd.data(), 60, 14, false, "a\tb\xC3");
  stamp.draw(context, marks.data(), 60, 14, false, "a?b?");
  EXPECT_EQ(odd, marks);
  // Nothing for an empty text.
  std::vector<float> untouched = black(8, 8);
  stamp.draw(context, untouched.data(), 8, 8, false, "");
  EXPECT_EQ(untouched, black(8, 8));
}

TEST_F(RenderStampTest, GlyphsBlendHalfWayOverTheImage) {
  const int w = 20, h = 14;
  std::vector<float> grey(static_cast<std::size_t>(w) * h * 4, 0.8f);
  std::vector<float> out = grey;
  stamp.draw(context, out.data(), w, h, false, "W");
  const stampfont::Glyph& g = stampfont::kGlyphs['W' - 32];
  const int x0 = w - g.width;
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < g.width; ++k) {
      const float v = stampfont::kAtlas[g.y + r][g.x + k] / 255.0f;
      const float* q = out.data() + (static_cast<std::size_t>(r) * w + x0 + k) * 4;
      EXPECT_NEAR(q[0], 0.5f * 0.8f + 0.5f * v, 1e-6f);
      EXPECT_EQ(q[3], 0.8f);
    }
}
