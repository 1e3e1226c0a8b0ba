#pragma once
// The render stamp's bitmap font: an atlas of 8-bit coverage (0 transparent
// to 255 full), 256 bytes a row and 64 rows, and the glyph of every
// character from 32 to 127 as its place and width in the atlas. Every glyph
// is kGlyphHeight rows high; the glyphs stand on the rows starting at y = 0,
// 14 and 28, one column apart. Character 127 has width 0. The tables are
// generated at build time from a Debian font (tools/gen_stamp_font.cpp),
// whose licence the generated source carries.

namespace stampfont {

constexpr int kAtlasWidth = 256;
constexpr int kAtlasHeight = 64;
constexpr int kGlyphHeight = 14;
constexpr int kFirstCharacter = 32;
constexpr int kGlyphCount = 96;

struct Glyph {
  unsigned char x;
  unsigned char y;
  unsigned char width;
};

extern const unsigned char kAtlas[kAtlasHeight][kAtlasWidth];
extern const Glyph kGlyphs[kGlyphCount];

}  // namespace stampfont
