// Bitmap-font text: measuring and drawing byte strings with the font pack (its layout is described in
// tools/font_pack.cpp). Codes 32 to 127 have glyphs; every other byte, UTF-8 bytes included, is drawn
// and measured as '?'. Text colours carry alpha 0: each glyph's coverage becomes the alpha of the
// canvas blend.
//
// Style 0 is 8 units, style 1 is 9, any other 11; the size used is the first of the pack's sizes at
// least that many pixels at the UI scale, else its largest.
//
// Wrapping breaks after the last blank that fits; a word wider than the line (no blank to break at)
// is cut before the character that overflows, and a single character wider than the line stands alone
// on its line, so measuring and drawing always move on.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"
#include "ui/bitmap.h"
#include "ui/rectangle.h"

enum UITextAlignment : int32_t {
  UI_ALIGN_CENTRE = 0,
  UI_ALIGN_LEFT = 1,
  UI_ALIGN_RIGHT = 2,
  UI_ALIGN_WRAPPED = 3,
};

// One size of the pack: its glyph table (null when no pack is set), line height and text height in pixels.
struct UIFont {
  const uint8_t *glyphTable;
  int32_t lineHeight;
  int32_t textHeight;
};

// Checks a font pack (every row, glyph table and coverage block inside its `size` bytes) and, when it
// is sound, makes it the pack that text is drawn with; it is used in place and must stay mapped.
bool UIFontSetPack(const uint8_t *pack, uint64_t size);
const uint8_t *UIFontGetPack();
// No pack: text measures 0 and draws nothing (before a pack is unmapped).
void UIFontClearPack();

UIFont UIFontSelect(int32_t style);

// Sum of the advances, in units.
int32_t UIMeasureString(const WideChar *text, int32_t style);
// Height in units of the text wrapped to `width` units.
int32_t UIMeasureStringWrapped(const WideChar *text, int32_t width, int32_t style);

// Draws one glyph with its box starting at pen x + x offset, line top + y offset (pixels), clipped to
// the canvas and, if given, to `clip` (in units); returns the advance even when nothing was visible.
int32_t UIDrawGlyph(Bitmap *canvas, const uint8_t *pack, const uint8_t *glyphTable, int32_t penX, int32_t lineTop,
                    uint8_t character, uint32_t colour, const UIRectangle *clip);

// Draws a line (centred, left or right in the box, centred vertically) or a wrapped paragraph from
// the box's top; the box is in units. Nothing for a null text.
void UIDrawString(Bitmap *canvas, const char *text, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t colour, int32_t alignment, int32_t style, const UIRectangle *clip);
void UIDrawStringWide(Bitmap *canvas, const WideChar *text, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t colour, int32_t alignment, int32_t style, const UIRectangle *clip);
