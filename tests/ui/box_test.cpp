// The box painter: styles at 100 % and 200 %, clipping, shrinking, gradients and shadows.
#include <gtest/gtest.h>

#include "tests/ui/canvas_fixtures.h"
#include "ui/box.h"
#include "ui/canvas.h"

namespace {

// Paints boxes on small canvases in memory and checks single pixels, or compares whole canvases
// that two ways of drawing must leave equal. Style and PainterOver build the arguments; a painter
// writes straight into its canvas, so the canvas has to outlive it. Rectangles run left, right,
// top, bottom, with the right and bottom edges outside. The scale and the palette are global
// state, shared with whatever runs in the same process.
const uint32_t black = 0xFF000000, white = 0xFFFFFFFF, red = 0xFFFF0000;

// The clip starts as the whole canvas and the row stride is its width. The result is a value, so a
// test can narrow the clip of one painter and leave another whole.
UIPainter PainterOver(TestCanvas &canvas) {
  return {{0, (int32_t)canvas.bitmap.width, 0, (int32_t)canvas.bitmap.height}, canvas.pixels.data(),
          (int32_t)canvas.bitmap.width};
}

// Gives all four sides the same border and all four corners the same radius, with no insets. The
// flags come last here for their default, but before the two kinds in the struct.
UIBoxStyle Style(int8_t border, int8_t radius, int8_t fillKind, int8_t borderKind, int8_t flags = 0) {
  return {{border, border, border, border}, {0, 0, 0, 0}, {radius, radius, radius, radius}, flags, fillKind,
          borderKind};
}

TEST(Box, PlainStyleIsOneFill) {
  TestCanvas boxed(12, 8), filled(12, 8);
  UIPainter a = PainterOver(boxed), b = PainterOver(filled);
  UIBoxStyle plain = Style(0, 0, UI_PAINT_SOLID, UI_PAINT_NONE);
  // Covers columns 2 to 8 and rows 1 to 5, so (9, 6) is the first pixel diagonally outside.
  UIDrawBox(&a, {2, 9, 1, 6}, &plain, &red, nullptr, 1, nullptr, nullptr);
  UIPainterFill(&b, {2, 9, 1, 6}, UI_PAINT_SOLID, &red, nullptr);
  EXPECT_EQ(boxed.pixels, filled.pixels);
  EXPECT_EQ(boxed.At(2, 1), red);
  EXPECT_EQ(boxed.At(9, 6), black);
}

TEST(Box, RadiiThatPassASideAreShrunkInProportion) {
  TestCanvas eight(10, 10), five(10, 10);
  UIPainter a = PainterOver(eight), b = PainterOver(five);
  // Two radii of 8 need 16 pixels on a side of 10, so they shrink by 10 / 16 to 5, which is the
  // radius of the fitting style.
  UIBoxStyle big = Style(1, 8, UI_PAINT_SOLID, UI_PAINT_SOLID), fitting = Style(1, 5, UI_PAINT_SOLID, UI_PAINT_SOLID);
  UIDrawBox(&a, {0, 10, 0, 10}, &big, &red, &white, 1, nullptr, nullptr);
  UIDrawBox(&b, {0, 10, 0, 10}, &fitting, &red, &white, 1, nullptr, nullptr);
  EXPECT_EQ(eight.pixels, five.pixels);
  EXPECT_EQ(eight.At(0, 0), black);
  EXPECT_EQ(eight.At(5, 5), red);
}

TEST(Box, CornersAreAntiAliasedBetweenFillAndBorder) {
  TestCanvas canvas(16, 16);
  UIPainter painter = PainterOver(canvas);
  UIBoxStyle style = Style(2, 6, UI_PAINT_SOLID, UI_PAINT_SOLID);
  UIDrawBox(&painter, {0, 16, 0, 16}, &style, &red, &white, 1, nullptr, nullptr);
  EXPECT_EQ(canvas.At(0, 0), black);   // outside the corner's circle
  EXPECT_EQ(canvas.At(8, 0), white);   // top band
  EXPECT_EQ(canvas.At(0, 8), white);   // left band
  EXPECT_EQ(canvas.At(8, 8), red);     // interior
  EXPECT_EQ(canvas.At(6, 6), red);     // inside the inner radius of the corner square
  // The pixel's corners lie between 5.0 and 6.4 from the centre at (6, 6), so the radius of 6
  // passes through it.
  uint32_t arc = canvas.At(1, 2);      // on the outer arc: part border, part outside
  EXPECT_NE(arc, white);
  EXPECT_NE(arc, black);
  // Every corner is cut the same way at its outermost pixel and full at its inner one.
  const int corners[4][4] = {{0, 0, 5, 5}, {15, 0, 10, 5}, {0, 15, 5, 10}, {15, 15, 10, 10}};
  for (const auto &c : corners) {
    EXPECT_EQ(canvas.At(c[0], c[1]), black) << c[0] << "," << c[1];
    EXPECT_EQ(canvas.At(c[2], c[3]), red) << c[2] << "," << c[3];
  }
}

TEST(Box, ClippedByThePainterCornersIncluded) {
  TestCanvas full(20, 20), clipped(20, 20);
  UIPainter whole = PainterOver(full), part = PainterOver(clipped);
  // Keeps columns 5 to 19 and rows 0 to 8, which cuts through the upper left corner and drops the
  // lower ones.
  part.clip = {5, 20, 0, 9};
  UIBoxStyle style = Style(1, 4, UI_PAINT_SOLID, UI_PAINT_SOLID);
  UIDrawBox(&whole, {2, 18, 2, 18}, &style, &red, &white, 1, nullptr, nullptr);
  UIDrawBox(&part, {2, 18, 2, 18}, &style, &red, &white, 1, nullptr, nullptr);
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 20; x++) {
      bool inside = UIRectangleContains(part.clip, x, y);
      EXPECT_EQ(clipped.At(x, y), inside ? full.At(x, y) : black) << x << "," << y;
    }
  }
  TestCanvas untouched(20, 20);
  UIPainter outside = PainterOver(untouched);
  // These two boxes touch the canvas edge from outside: one begins at column 20, the other ends
  // before row 0.
  UIDrawBox(&outside, {20, 30, 0, 10}, &style, &red, &white, 1, nullptr, nullptr);
  UIDrawBox(&outside, {0, 10, -10, 0}, &style, &red, &white, 1, nullptr, nullptr);
  EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(400, black));
}

TEST(Box, NegativeInsetsGrowTheBoxAtTheScale) {
  ScaleGuard scale(200);
  TestCanvas canvas(30, 30);
  UIBoxStyle style = {{0, 0, 0, 0}, {-3, 3, -3, 3}, {0, 0, 0, 0}, 0, UI_PAINT_SOLID, UI_PAINT_NONE};
  UIDrawBoxScaled(&canvas.bitmap, {5, 10, 5, 10}, &style, &red, nullptr, nullptr, nullptr);  // 10..20 px, grown by 6
  EXPECT_EQ(canvas.At(4, 4), red);
  EXPECT_EQ(canvas.At(25, 25), red);
  // The box covers 10 - 6 = 4 up to but not including 20 + 6 = 26, so 3 and 26 are just outside.
  EXPECT_EQ(canvas.At(3, 10), black);
  EXPECT_EQ(canvas.At(26, 10), black);
}

TEST(Box, GradientRampsAndTransparentStops) {
  UIGradientSpec spec = {0, 1, 0, 2, 0};
  UIGradientStop stops[2] = {{0xFF000000, 0}, {0xFFFFFFFF, 100}};
  UIGradient gradient;
  UIGradientBuild(&gradient, &spec, 10, 11, stops);
  EXPECT_EQ(gradient.ramp[0], 0xFF000000u);
  EXPECT_EQ(gradient.ramp[255], 0xFFFFFFFFu);
  EXPECT_EQ(gradient.ramp[128] & 0xFF, 128u);  // 128 / 255 of the way, truncated
  // The full ramp is 1 << 24 in fixed point, so each row moves 1677721 along it; the zero for
  // columns keeps a row level.
  EXPECT_EQ(gradient.stepRow, (1 << 24) / 10);
  EXPECT_EQ(gradient.stepColumn, 0);
  EXPECT_TRUE(gradient.opaque);
  spec.flags = 1;  // squared space: the middle is brighter
  UIGradientBuild(&gradient, &spec, 10, 11, stops);
  EXPECT_EQ(gradient.ramp[128] & 0xFF, 180u);  // sqrt(128 / 255) * 255

  // Both stops transparent: not opaque, so it is blended and leaves nothing visible.
  UIGradientStop clear[2] = {{0x00FFFFFF, 0}, {0x00FFFFFF, 100}};
  spec.flags = 0;
  UIGradientBuild(&gradient, &spec, 10, 11, clear);
  EXPECT_FALSE(gradient.opaque);
  TestCanvas canvas(10, 10);
  UIBoxStyle style = Style(0, 0, UI_PAINT_GRADIENT, UI_PAINT_NONE);
  UIDrawBoxScaled(&canvas.bitmap, {0, 10, 0, 10}, &style, &spec, nullptr, clear, nullptr);
  EXPECT_EQ(canvas.pixels, std::vector<uint32_t>(100, black));

  // One transparent stop takes its neighbour's colour: a fade, not a darkening.
  UIGradientStop fade[2] = {{0xFFFFFFFF, 0}, {0x00000000, 100}};
  UIGradientBuild(&gradient, &spec, 10, 11, fade);
  EXPECT_EQ(gradient.ramp[200] & 0x00FFFFFF, 0x00FFFFFFu);
  // About (255 - 200) / 255 of full alpha is left, near 0x37.
  EXPECT_LT(gradient.ramp[200] >> 24, 0x80u);
}

TEST(Box, ShadowProfileAndFallOff) {
  EXPECT_FLOAT_EQ(uiShadowProfile[0], 1.0f);
  EXPECT_FLOAT_EQ(uiShadowProfile[64], 0.569782f);
  EXPECT_FLOAT_EQ(uiShadowProfile[128], 0.105399f);
  EXPECT_FLOAT_EQ(uiShadowProfile[254], 0.000141f);
  EXPECT_FLOAT_EQ(uiShadowProfile[255], 0.0f);

  TestCanvas canvas(40, 40);
  UIBoxStyle shadow = Style(8, 4, UI_PAINT_NONE, UI_PAINT_SOLID, UI_BOX_SHADOW);
  UIDrawBoxScaled(&canvas.bitmap, {0, 40, 0, 40}, &shadow, nullptr, &white, nullptr, nullptr);
  // Across the left band (x 0..7) the shadow fades outwards; the inside stays untouched.
  for (int x = 1; x < 8; x++) EXPECT_LE(canvas.At(x - 1, 20) & 0xFF, canvas.At(x, 20) & 0xFF) << x;
  EXPECT_LT(canvas.At(4, 20) & 0xFF, canvas.At(7, 20) & 0xFF);
  EXPECT_GT(canvas.At(7, 20) & 0xFF, 0xC0u);
  EXPECT_EQ(canvas.At(20, 20), black);
  EXPECT_EQ(canvas.At(20, 39) & 0xFF, canvas.At(0, 20) & 0xFF);  // the bottom band mirrors the left one

  TestCanvas none(20, 20);
  // The border width is the shadow's reach. At 0 nothing is painted, not even the solid red fill.
  UIBoxStyle noBorder = Style(0, 4, UI_PAINT_SOLID, UI_PAINT_SOLID, UI_BOX_SHADOW);
  UIDrawBoxScaled(&none.bitmap, {0, 20, 0, 20}, &noBorder, &red, &white, nullptr, nullptr);
  EXPECT_EQ(none.pixels, std::vector<uint32_t>(400, black));
}

TEST(Box, DefaultPanel) {
  // Palette entries are global and can be changed by other tests, so the defaults are set before
  // colours are compared.
  PaletteSetDefaults();
  TestCanvas canvas(20, 12);
  UIDrawDefaultPanel(&canvas.bitmap, {0, 20, 0, 12});
  EXPECT_EQ(canvas.At(0, 5), uiState.accentColour);
  EXPECT_EQ(canvas.At(19, 11), uiState.accentColour);
  uint32_t top = canvas.At(5, 1), bottom = canvas.At(5, 10);
  EXPECT_EQ(top >> 24, 0xFFu);
  EXPECT_LT(top & 0xFF, bottom & 0xFF);  // the ramp brightens downwards
  EXPECT_EQ(canvas.At(5, 1), canvas.At(15, 1));  // and is level across
}

}  // namespace
