// Bitmap-font text (see ui/text.h).
#include "ui/text.h"

#include <cstdlib>

#include "ui/canvas.h"
#include "ui/palette.h"

namespace {

// Draws and measures text with glyphs read straight from a borrowed font pack. UIFontSetPack
// checks the whole pack once, and the later reads rely on that and do no bounds checks of their
// own. UIFontSelect picks a size for the current scale; the measuring and drawing calls then walk
// the text with the same advances and the same line breaker, so wrapped heights match what is
// drawn. Layout is done in pixels, and boxes and results are in units.
const uint8_t *fontPack;

enum : uint32_t { ROW_BYTES = 16, GLYPH_BYTES = 24, GLYPH_COUNT = 96, MAXIMUM_SIZES = 64 };
// Bounds a sound pack never comes near; they keep every sum below in 32 bits.
const int32_t maximumGlyphSide = 1024, maximumGlyphOffset = 4096;

// Reads little-endian byte by byte, so the pack needs no alignment: 2C 01 00 00 gives 300.
int32_t ReadI32(const uint8_t *bytes) {
  return (int32_t)((uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24);
}

struct Glyph {
  int32_t xOffset, yOffset, advance, width, height, coverage;
};

// 'A' is 65 - 32 = 33, so its record starts at byte 33 * 24 = 792. Codes without a glyph use the
// record of '?'.
Glyph GlyphRead(const uint8_t *glyphTable, uint8_t character) {
  uint32_t index = character >= 32 && character <= 127 ? character - 32u : '?' - 32u;
  const uint8_t *record = glyphTable + index * GLYPH_BYTES;
  return {ReadI32(record), ReadI32(record + 4), ReadI32(record + 8), ReadI32(record + 12), ReadI32(record + 16),
          ReadI32(record + 20)};
}

// Must map characters exactly as GlyphRead does, or measured and drawn widths would drift apart.
int32_t Advance(const uint8_t *glyphTable, uint8_t character) {
  return ReadI32(glyphTable + (character >= 32 && character <= 127 ? character - 32u : '?' - 32u) * GLYPH_BYTES + 8);
}

// The cast to unsigned keeps bytes above 127 from turning negative where char is signed.
inline uint8_t ByteAt(const char *text, int64_t i) { return (uint8_t)text[i]; }
inline uint8_t ByteAt(const WideChar *text, int64_t i) { return (uint8_t)(text[i] & 0xFF); }

// Stops at the terminator even when end lies beyond it, so INT64_MAX means the rest of the text.
template <typename Cell>
int64_t SumAdvances(const Cell *text, int64_t start, int64_t end, const uint8_t *glyphTable) {
  int64_t sum = 0;
  for (int64_t i = start; i < end && text[i]; i++) sum += Advance(glyphTable, ByteAt(text, i));
  return sum;
}

// The line that starts at `start` when lines may be `limit` pixels wide: the characters [start,
// *lineEnd) are drawn and the next line starts at *next. False when the text ends on this line.
template <typename Cell>
bool NextLineBreak(const Cell *text, int64_t start, int64_t limit, const uint8_t *glyphTable, int64_t *lineEnd,
                   int64_t *next) {
  int64_t sum = 0, lastBlank = -1, i = start;
  for (; text[i]; i++) {
    uint8_t character = ByteAt(text, i);
    sum += Advance(glyphTable, character);
    if (character == ' ') lastBlank = i;
    // The sum already includes this character. With advances of 10 and a limit of 50, "abc defgh"
    // overflows at 'e', so the line is "abc" and the next starts at 'd'. A blank that itself
    // overflows is also a break, so "abcde fgh" keeps all of "abcde".
    if (sum > limit) {
      if (lastBlank >= 0) {
        *lineEnd = lastBlank;
        *next = lastBlank + 1;
      } else {
        *lineEnd = *next = i > start ? i : i + 1;
      }
      return true;
    }
  }
  *lineEnd = *next = i;
  return false;
}

template <typename Cell>
void DrawRun(Bitmap *canvas, const Cell *text, int64_t start, int64_t end, const UIFont &font, int32_t pen,
             int32_t lineTop, uint32_t colour, const UIRectangle *clip) {
  for (int64_t i = start; i < end && text[i]; i++) {
    pen += UIDrawGlyph(canvas, fontPack, font.glyphTable, pen, lineTop, ByteAt(text, i), colour, clip);
  }
}

int64_t Scale(int64_t units) { return units * uiState.scale / 100; }

}  // namespace

// Walks the size rows up to one whose first field is 0, and needs at least one before it. The
// current pack is replaced only after every check has passed, so a rejected pack leaves the old
// one in use.
bool UIFontSetPack(const uint8_t *pack, uint64_t size) {
  if (!pack) return false;
  uint32_t rows = 0;
  for (;; rows++) {
    // Tested before the row is read, so a pack without an end row fails instead of running past
    // its size.
    if (rows > MAXIMUM_SIZES || (uint64_t)(rows + 1) * ROW_BYTES > size) return false;
    const uint8_t *row = pack + rows * ROW_BYTES;
    if (ReadI32(row) == 0) break;
    int32_t table = ReadI32(row + 8);
    if (table < 0 || (uint64_t)table + GLYPH_COUNT * GLYPH_BYTES > size) return false;
    for (uint32_t g = 0; g < GLYPH_COUNT; g++) {
      const uint8_t *record = pack + table + g * GLYPH_BYTES;
      int32_t x = ReadI32(record), y = ReadI32(record + 4), advance = ReadI32(record + 8);
      int32_t width = ReadI32(record + 12), height = ReadI32(record + 16), coverage = ReadI32(record + 20);
      if (x < -maximumGlyphOffset || x > maximumGlyphOffset || y < -maximumGlyphOffset || y > maximumGlyphOffset) {
        return false;
      }
      // Coverage takes one byte per pixel, at an offset from the start of the pack; the 64-bit sum
      // cannot wrap.
      if (advance < 0 || advance > maximumGlyphSide || width < 0 || width > maximumGlyphSide || height < 0 ||
          height > maximumGlyphSide || coverage < 0 || (uint64_t)coverage + (uint64_t)width * height > size) {
        return false;
      }
    }
  }
  if (rows == 0) return false;
  fontPack = pack;
  return true;
}

const uint8_t *UIFontGetPack() { return fontPack; }

void UIFontClearPack() { fontPack = nullptr; }

// Style 0 at scale 150 aims for 12 pixels; with sizes 10 and 14 it takes 14. The look at the
// following row stops the walk on the last real size.
UIFont UIFontSelect(int32_t style) {
  if (!fontPack) return {nullptr, 0, 0};
  int32_t base = style == 0 ? 8 : style == 1 ? 9 : 11;
  int64_t target = (int64_t)base * uiState.scale / 100;
  const uint8_t *row = fontPack;
  while (ReadI32(row) < target && ReadI32(row + ROW_BYTES) != 0) row += ROW_BYTES;
  return {fontPack + ReadI32(row + 8), ReadI32(row + 4), ReadI32(row + 12)};
}

int32_t UIMeasureString(const WideChar *text, int32_t style) {
  UIFont font = UIFontSelect(style);
  if (!text || !font.glyphTable || uiState.scale <= 0) return 0;
  // Converts the pixel sum back to units, rounding down: 45 pixels at scale 150 are 30 units.
  return (int32_t)(SumAdvances(text, 0, INT64_MAX, font.glyphTable) * 100 / uiState.scale);
}

// A null or empty text counts as one line. The total is converted once, so rounding does not add
// up: three lines of 19 pixels at scale 150 give 38 units, where converting each line would give
// 36.
int32_t UIMeasureStringWrapped(const WideChar *text, int32_t width, int32_t style) {
  UIFont font = UIFontSelect(style);
  if (!font.glyphTable || uiState.scale <= 0) return 0;
  int64_t lines = 1;
  if (text) {
    int64_t limit = Scale(width), start = 0, end, next;
    while (NextLineBreak(text, start, limit, font.glyphTable, &end, &next)) {
      lines++;
      start = next;
    }
  }
  return (int32_t)(font.lineHeight * lines * 100 / uiState.scale);
}

int32_t UIDrawGlyph(Bitmap *canvas, const uint8_t *pack, const uint8_t *glyphTable, int32_t penX, int32_t lineTop,
                    uint8_t character, uint32_t colour, const UIRectangle *clip) {
  Glyph glyph = GlyphRead(glyphTable, character);
  int64_t left = (int64_t)penX + glyph.xOffset, top = (int64_t)lineTop + glyph.yOffset;
  int64_t clipLeft = 0, clipTop = 0, clipRight = canvas->width, clipBottom = canvas->height;
  if (clip) {
    int64_t l = Scale(clip->left), t = Scale(clip->top);
    // The clip's size is scaled by itself and added to the scaled corner, so its width in pixels
    // does not depend on where it lies.
    int64_t r = l + Scale((int64_t)clip->right - clip->left), b = t + Scale((int64_t)clip->bottom - clip->top);
    if (l > clipLeft) clipLeft = l;
    if (t > clipTop) clipTop = t;
    if (r < clipRight) clipRight = r;
    if (b < clipBottom) clipBottom = b;
  }
  // Intersects the glyph box with the clip; when they do not meet, the loops below run zero times.
  int64_t x0 = left > clipLeft ? left : clipLeft, y0 = top > clipTop ? top : clipTop;
  int64_t x1 = left + glyph.width < clipRight ? left + glyph.width : clipRight;
  int64_t y1 = top + glyph.height < clipBottom ? top + glyph.height : clipBottom;
  uint32_t rgb = colour & 0x00FFFFFF;
  for (int64_t y = y0; y < y1; y++) {
    // Indexed from the unclipped top and left, so a glyph cut by the clip shows its proper part.
    const uint8_t *coverage = pack + glyph.coverage + (y - top) * glyph.width;
    uint32_t *row = canvas->pixels + y * canvas->width;
    for (int64_t x = x0; x < x1; x++) {
      uint32_t alpha = coverage[x - left];
      if (alpha == 255) row[x] = rgb | 0xFF000000;
      else if (alpha) row[x] = UIBlend(row[x], rgb, alpha);
    }
  }
  return glyph.advance;
}

namespace {

void DrawString(Bitmap *canvas, const char *text, int32_t x, int32_t y, int32_t width, int32_t height,
                uint32_t colour, int32_t alignment, int32_t style, const UIRectangle *clip) {
  UIFont font = UIFontSelect(style);
  if (!text || !font.glyphTable) return;
  int64_t px = Scale(x), py = Scale(y);
  // Kept undivided so that the halves used for centring are rounded only once. A box 100 units
  // wide at x 0 and scale 150, with 60 pixels of text, starts the pen at 15000 / 200 - 30 = 45.
  int64_t widthS = (int64_t)width * uiState.scale, heightS = (int64_t)height * uiState.scale;
  if (alignment == UI_ALIGN_WRAPPED) {
    int64_t start = 0, end, next, line = 0;
    bool more;
    // The body runs before the test because the last line, for which NextLineBreak returns false,
    // still has to be drawn. The box height is not used here; only clip and the canvas limit the
    // paragraph.
    do {
      more = NextLineBreak(text, start, widthS / 100, font.glyphTable, &end, &next);
      DrawRun(canvas, text, start, end, font, (int32_t)px, (int32_t)(py + font.lineHeight * line), colour, clip);
      start = next;
      line++;
    } while (more);
    return;
  }
  int64_t w = SumAdvances(text, 0, INT64_MAX, font.glyphTable);
  if (!text[0]) return;
  int64_t pen = alignment == UI_ALIGN_LEFT ? px : alignment == UI_ALIGN_RIGHT ? px + widthS / 100 - w
                                                                              : px + widthS / 200 - w / 2;
  int64_t lineTop = py + heightS / 200 - font.textHeight / 2;
  DrawRun(canvas, text, 0, INT64_MAX, font, (int32_t)pen, (int32_t)lineTop, colour, clip);
}

}  // namespace

void UIDrawString(Bitmap *canvas, const char *text, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t colour, int32_t alignment, int32_t style, const UIRectangle *clip) {
  DrawString(canvas, text, x, y, width, height, colour, alignment, style, clip);
}

// The narrow copy belongs to this call and is freed after drawing; if the conversion returns null,
// nothing is drawn.
void UIDrawStringWide(Bitmap *canvas, const WideChar *text, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t colour, int32_t alignment, int32_t style, const UIRectangle *clip) {
  if (!text) return;
  char *narrow = WideStringToNarrow(text, -1);
  if (!narrow) return;
  DrawString(canvas, narrow, x, y, width, height, colour, alignment, style, clip);
  free(narrow);
}
