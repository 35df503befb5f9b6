// Bitmap-font text with the font pack the build renders: its metrics, size choice, measuring,
// wrapping, clipping, and refusing a damaged pack.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/ui/canvas_fixtures.h"
#include "ui/canvas.h"
#include "ui/text.h"

namespace {

// If the file cannot be opened the result is an empty vector. UIFontSetPack refuses that, so the
// suite's set-up fails.
std::vector<uint8_t> ReadFontPack() {
  std::ifstream file(TAMSINE_BINARY_DIR "/generated/staging/font.pack", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Copies the four bytes instead of casting the pointer, so `at` need not be aligned. The value is
// read in the byte order of the host.
int32_t I32(const std::vector<uint8_t> &pack, size_t at) {
  int32_t v;
  memcpy(&v, &pack[at], 4);
  return v;
}

// Widens byte by byte without decoding, so a two-byte UTF-8 sequence becomes two characters. The
// closing 0 is the terminator that the text functions need.
std::vector<WideChar> Wide(const char *text) {
  std::vector<WideChar> out;
  for (const char *c = text; *c; c++) out.push_back(WideCharFromByte(*c));
  out.push_back(0);
  return out;
}

class Text : public testing::Test {
 protected:
  // The font code keeps using this buffer instead of a copy (UIFontGetPack returns its address),
  // so it must stay alive and unchanged while it is the current pack.
  static std::vector<uint8_t> pack;
  static void SetUpTestSuite() {
    pack = ReadFontPack();
    ASSERT_TRUE(UIFontSetPack(pack.data(), pack.size()));
  }
  // Glyph records are 24 bytes each and start at character 32, with the advance at byte 8. For 'A'
  // (65) that is 33 * 24 + 8 = 800 bytes into the table. The result is in pixels of the font
  // chosen for the current scale. `c` must be 32 or above, or the offset falls before the table.
  int32_t Advance(int32_t style, char c) {
    UIFont font = UIFontSelect(style);
    return I32(pack, font.glyphTable - pack.data() + ((uint8_t)c - 32) * 24 + 8);
  }
  int32_t Measure(const char *text, int32_t style = 2) { return UIMeasureString(Wide(text).data(), style); }
};
std::vector<uint8_t> Text::pack;

TEST_F(Text, PackHoldsTheSeventeenSizes) {
  const int32_t sizes[] = {8, 9, 10, 11, 12, 13, 15, 17, 18, 20, 21, 22, 24, 26, 28, 30, 32};
  for (size_t i = 0; i < 17; i++) {
    // A row has four 32-bit fields: pixel size, line height, offset of the glyph table and text
    // height. The first table starts after 17 rows and one closing row, 18 * 16 = 288, and each
    // table takes 96 glyphs * 24 = 2304 bytes.
    EXPECT_EQ(I32(pack, i * 16), sizes[i]);
    EXPECT_EQ(I32(pack, i * 16 + 8), 288 + (int32_t)i * 2304);
    if (i) {
      // The offset i * 16 - 12 is the line height of the row before, (i - 1) * 16 + 4, which is
      // why the first row is skipped.
      EXPECT_GT(I32(pack, i * 16 + 4), I32(pack, i * 16 - 12));  // line heights grow
    }
  }
  // A row with pixel size 0 ends the list.
  EXPECT_EQ(I32(pack, 17 * 16), 0);
  struct Metrics {
    size_t row;
    int32_t line, text;
  } metrics[] = {{0, 13, 14}, {1, 15, 17}, {16, 54, 55}};
  for (const Metrics &m : metrics) {
    EXPECT_EQ(I32(pack, m.row * 16 + 4), m.line);
    EXPECT_EQ(I32(pack, m.row * 16 + 12), m.text);
  }
}

TEST_F(Text, ChoosesTheSizeForStyleAndScale) {
  // Not every product has its own size: 8 at 200 % would be 16, which the pack lacks, and 17 is
  // used. 11 at 300 % would be 33, past the largest size, and 32 is used. Style 7 gets the same
  // size as style 2.
  struct Case {
    int32_t scale, style, pixelSize;
  } cases[] = {{100, 0, 8},  {100, 1, 9},  {100, 2, 11}, {100, 7, 11}, {150, 0, 12}, {200, 0, 17},
               {200, 1, 18}, {200, 2, 22}, {300, 0, 24}, {300, 1, 28}, {300, 2, 32}, {400, 0, 32}};
  for (const Case &c : cases) {
    ScaleGuard scale(c.scale);
    UIFont font = UIFontSelect(c.style);
    // The row is identified by its glyph table offset, which differs for each size. The search has
    // no bound of its own and ends because the selected font points at one of the tables in this
    // pack.
    size_t row = 0;
    while (I32(pack, row * 16 + 8) != font.glyphTable - pack.data()) row++;
    EXPECT_EQ(I32(pack, row * 16), c.pixelSize) << c.scale << "% style " << c.style;
    EXPECT_EQ(font.lineHeight, I32(pack, row * 16 + 4));
    EXPECT_EQ(font.textHeight, I32(pack, row * 16 + 12));
  }
}

TEST_F(Text, MeasuresInUnitsAndDrawsOtherBytesAsQuestionMarks) {
  EXPECT_EQ(Measure(""), 0);
  EXPECT_EQ(Measure("Ab"), Advance(2, 'A') + Advance(2, 'b'));
  EXPECT_EQ(Measure("\xC3\xA9"), 2 * Advance(2, '?'));  // both bytes of a UTF-8 sequence
  EXPECT_EQ(Measure("a\tb"), Advance(2, 'a') + Advance(2, '?') + Advance(2, 'b'));
  // 127 has a glyph record of its own.
  UIFont font = UIFontSelect(2);
  EXPECT_NE(memcmp(font.glyphTable + (127 - 32) * 24, font.glyphTable + ('?' - 32) * 24, 24), 0);
  ScaleGuard scale(200);
  // The guard is already in force, so both advances come from the larger font. Measuring returns
  // units, pixels * 100 / scale, and divides once after adding up, so rounding does not build up
  // per character.
  EXPECT_EQ(Measure("Ab"), (Advance(2, 'A') + Advance(2, 'b')) * 100 / 200);
}

TEST_F(Text, WrapsOnlyAtBlanksAndAlwaysMovesOn) {
  UIFont font = UIFontSelect(2);
  int32_t word = Measure("word");
  // With a width of word + 2 one word fits but a blank and a second word do not, hence three
  // lines. The unbroken text is cut after every fourth letter. Even width 0 must end, with a fixed
  // count of lines. At scale 100 units equal pixels, so the height is a multiple of the font's
  // line height.
  struct Case {
    const char *name, *text;
    int32_t width, lines;
  } cases[] = {
      {"empty text is one line", "", 10, 1},
      {"fits on one line", "word word", 1000, 1},
      {"breaks at each blank", "word word word", word + 2, 3},
      {"a word wider than the line is cut, not stalled", "wordwordword", word, 3},
      {"a line narrower than any character", "abc", 0, 4},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(UIMeasureStringWrapped(Wide(c.text).data(), c.width, 2), font.lineHeight * c.lines) << c.name;
  }
}

// Columns of a canvas that hold ink, as a string of '#' and '.'.
std::string InkColumns(const TestCanvas &canvas) {
  std::string out;
  for (uint32_t x = 0; x < canvas.bitmap.width; x++) {
    bool ink = false;
    // 0xFF000000 is the opaque black of a canvas nobody has drawn on, so any other value counts as
    // ink, however faint.
    for (uint32_t y = 0; y < canvas.bitmap.height; y++) ink |= canvas.At(x, y) != 0xFF000000;
    out += ink ? '#' : '.';
  }
  return out;
}

std::vector<bool> InkRows(const TestCanvas &canvas) {
  std::vector<bool> rows;
  for (uint32_t y = 0; y < canvas.bitmap.height; y++) {
    bool ink = false;
    for (uint32_t x = 0; x < canvas.bitmap.width; x++) ink |= canvas.At(x, y) != 0xFF000000;
    rows.push_back(ink);
  }
  return rows;
}

TEST_F(Text, WrappedParagraphDrawsLinesFromTheTopWithoutTheBreakingBlank) {
  UIFont font = UIFontSelect(2);
  int32_t word = Measure("ab");
  TestCanvas wrapped(200, 3 * font.lineHeight), single(200, 3 * font.lineHeight);
  // A width of word + 1 has no room for the blank and the second "ab", which forces the break. The
  // box is only 10 high, yet both lines must appear in full: wrapped text starts at the top and is
  // not cut at the bottom of the box.
  UIDrawString(&wrapped.bitmap, "ab ab", 0, 0, word + 1, 10, 0xFFFFFF, UI_ALIGN_WRAPPED, 2, nullptr);
  UIDrawString(&single.bitmap, "ab", 0, 0, word + 1, 10, 0xFFFFFF, UI_ALIGN_WRAPPED, 2, nullptr);
  std::vector<bool> rows = InkRows(wrapped);
  // Line two is line one moved down by the line height: the blank was not drawn at its start.
  for (int32_t y = 0; y < font.lineHeight; y++) {
    EXPECT_EQ(rows[y], InkRows(single)[y]);
    for (int32_t x = 0; x < 200; x++) ASSERT_EQ(wrapped.At(x, y + font.lineHeight), single.At(x, y));
  }
  EXPECT_EQ(InkColumns(wrapped), InkColumns(single));
}

TEST_F(Text, CentredTextWiderThanItsBoxIsClippedNotDropped) {
  TestCanvas canvas(40, 20), clipped(40, 20);
  // The text is far wider than its 4-unit box, so centring puts its start left of the canvas.
  // Without a clip rectangle the box does not limit the ink, which reaches both edges.
  UIDrawString(&canvas.bitmap, "WWWWWWWWWW", 10, 0, 4, 20, 0xFFFFFF, UI_ALIGN_CENTRE, 2, nullptr);
  // Starts left of the box and of the canvas; the glyph cut by the canvas edge still shows.
  EXPECT_EQ(InkColumns(canvas)[0], '#');
  EXPECT_EQ(InkColumns(canvas)[39], '#');
  // The order is left, right, top, bottom, with the right edge exclusive: columns 10 to 13 show
  // ink, so the expected string is 10 + 4 + 26 = 40 characters.
  UIRectangle clip = {10, 14, 0, 20};
  UIDrawString(&clipped.bitmap, "WWWWWWWWWW", 10, 0, 4, 20, 0xFFFFFF, UI_ALIGN_CENTRE, 2, &clip);
  EXPECT_EQ(InkColumns(clipped), std::string(10, '.') + "####" + std::string(26, '.'));
}

TEST_F(Text, AlignsAndCentresVertically) {
  UIFont font = UIFontSelect(2);
  int32_t width = Measure("Hi");
  TestCanvas left(60, 40), right(60, 40);
  UIDrawString(&left.bitmap, "Hi", 0, 0, 60, 40, 0xFFFFFF, UI_ALIGN_LEFT, 2, nullptr);
  UIDrawString(&right.bitmap, "Hi", 0, 0, 60, 40, 0xFFFFFF, UI_ALIGN_RIGHT, 2, nullptr);
  std::string l = InkColumns(left), r = InkColumns(right);
  // Both alignments draw the same glyphs, so the first `width` columns of one must equal the last
  // `width` columns of the other.
  EXPECT_EQ(l.substr(0, width), r.substr(60 - width));
  // Capitals sit inside the text-height band centred in the box.
  std::vector<bool> rows = InkRows(left);
  // The middle of the 40-high box is 20, and the band reaches half the text height above it.
  int32_t top = 20 - font.textHeight / 2;
  for (int32_t y = 0; y < 40; y++) {
    if (rows[y]) {
      EXPECT_TRUE(y >= top && y < top + font.textHeight) << y;
    }
  }
  // Text colours carry alpha 0; full coverage still writes an opaque pixel.
  ScaleGuard scale(300);
  // At 300 % style 2 uses the 32-pixel size, whose strokes are broad enough to cover whole pixels.
  // One pixel of 0xFFFFFFFF is enough to prove the point.
  TestCanvas large(100, 60);
  UIDrawString(&large.bitmap, "H", 0, 0, 30, 20, 0xFFFFFF, UI_ALIGN_LEFT, 2, nullptr);
  bool opaqueWhite = false;
  for (uint32_t p : large.pixels) opaqueWhite |= p == 0xFFFFFFFF;
  EXPECT_TRUE(opaqueWhite);
}

TEST_F(Text, WideTextDrawsAsItsNarrowBytes) {
  TestCanvas narrow(80, 20), wide(80, 20);
  UIDrawString(&narrow.bitmap, "caf\xC3\xA9", 0, 0, 80, 20, 0xFFFFFF, UI_ALIGN_LEFT, 1, nullptr);
  UIDrawStringWide(&wide.bitmap, Wide("caf\xC3\xA9").data(), 0, 0, 80, 20, 0xFFFFFF, UI_ALIGN_LEFT, 1, nullptr);
  EXPECT_EQ(narrow.pixels, wide.pixels);
  // Null text must leave the canvas as it was, so the earlier comparison still has to hold.
  UIDrawString(&narrow.bitmap, nullptr, 0, 0, 80, 20, 0xFFFFFF, UI_ALIGN_LEFT, 1, nullptr);
  UIDrawStringWide(&narrow.bitmap, nullptr, 0, 0, 80, 20, 0xFFFFFF, UI_ALIGN_LEFT, 1, nullptr);
  EXPECT_EQ(narrow.pixels, wide.pixels);
}

TEST_F(Text, RefusesADamagedPack) {
  auto put = [](std::vector<uint8_t> &p, size_t at, int32_t v) { memcpy(&p[at], &v, 4); };
  // The patched cases each break one field of a good pack. Offset 8 is the glyph table offset in
  // the first row; 288 + 33 * 24 is the record of 'A' in the first table, with its width at 12 and
  // its coverage offset at 20. Sixteen zero bytes are a closing row with no size before it, and
  // 100 bytes end inside the seventh row.
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"no sizes", std::vector<uint8_t>(16, 0)},
      {"cut inside the rows", std::vector<uint8_t>(pack.begin(), pack.begin() + 100)},
      {"cut inside the coverage", std::vector<uint8_t>(pack.begin(), pack.end() - 1)},
      {"glyph table past the end", [&] { auto p = pack; put(p, 8, (int32_t)p.size()); return p; }()},
      {"coverage offset negative", [&] { auto p = pack; put(p, 288 + 33 * 24 + 20, -5); return p; }()},
      {"glyph wider than any", [&] { auto p = pack; put(p, 288 + 33 * 24 + 12, 100000); return p; }()},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(UIFontSetPack(c.bytes.data(), c.bytes.size())) << c.name;
  }
  EXPECT_EQ(UIFontGetPack(), pack.data());  // the pack in use stays

  // Without a pack, text measures nothing and draws nothing.
  UIFontClearPack();
  TestCanvas canvas(20, 20);
  UIDrawString(&canvas.bitmap, "Hi", 0, 0, 20, 20, 0xFFFFFF, UI_ALIGN_LEFT, 2, nullptr);
  EXPECT_EQ(Measure("Hi"), 0);
  EXPECT_EQ(canvas.pixels, std::vector<uint32_t>(400, 0xFF000000));
  // The suite installs the pack only once, so it has to be put back for tests that run after this
  // one.
  ASSERT_TRUE(UIFontSetPack(pack.data(), pack.size()));
}

}  // namespace
