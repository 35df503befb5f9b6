// Canvas primitives: the blend rule, fills, frames, patterns and blits, at 100 % and 200 %.
#include <gtest/gtest.h>

#include "tests/ui/canvas_fixtures.h"
#include "ui/canvas.h"
#include "ui/rectangle.h"

namespace {

// Draws with the canvas primitives on canvases of a few pixels and compares the result as a text
// picture or by single pixels. In a picture a dot is background, a hash is the drawn colour, and a
// plus would be a blend of the two or a stray colour. Coordinates are either pixels or units that
// the global scale turns into pixels, and a ScaleGuard sets that scale for one scope.
const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;

TEST(CanvasBlend, FollowsTheRuleOnEveryAlpha) {
  // The product is divided by 256, not 255: 128 * 255 / 256 is 127.5, cut to 0x7F, and 64 * 255 /
  // 256 is 63.75, cut to 0x3F. Alpha 255 has to be a plain copy, since the same division would
  // turn a full channel over black into 254.
  struct Case {
    const char *name;
    uint32_t destination, colour, expected;
  } cases[] = {
      {"opaque is written as it is", 0xFF123456, 0xFFABCDEF, 0xFFABCDEF},
      {"alpha 0 leaves the pixel", 0xFF123456, 0x00ABCDEF, 0xFF123456},
      {"half of white over black divides by 256", black, 0x80FFFFFF, 0xFF7F7F7F},
      {"low alpha of white over white stays within a channel", white, 0x0AFFFFFF, 0xFFFEFEFE},
      {"result alpha is always 0xFF", 0x00000000, 0x40FF0000, 0xFF3F0000},
  };
  for (const Case &c : cases) {
    uint32_t pixel = c.destination;
    UIBlendPixel(&pixel, c.colour);
    EXPECT_EQ(pixel, c.expected) << c.name;
  }
}

TEST(CanvasBlock, IsClippedToTheCanvas) {
  TestCanvas canvas(8, 2);
  UIDrawBlock(&canvas.bitmap, -5, 0, 10, 1, white);
  UIDrawBlock(&canvas.bitmap, 6, 1, 100, 100, white);
  UIDrawBlock(&canvas.bitmap, 0, 1, 3, 1, 0x00FFFFFF);  // alpha 0 draws nothing
  UIDrawBlock(&canvas.bitmap, INT32_MAX - 1, 0, INT32_MAX, 1, white);
  EXPECT_EQ(canvas.Picture(black, white), "#####...\n......##\n");
}

TEST(CanvasBlock, ScaledFormConvertsEachValue) {
  ScaleGuard scale(200);
  TestCanvas canvas(8, 4);
  UIDrawBlockScaled(&canvas.bitmap, 1, 0, 2, 1, white);
  EXPECT_EQ(canvas.Picture(black, white), "..####..\n..####..\n........\n........\n");
  // This second guard saves 200 as its old value. Guards end in reverse order, so the scale steps
  // back from 150 to 200 and then to what it was before the test.
  ScaleGuard odd(150);
  TestCanvas small(4, 1);
  UIDrawBlockScaled(&small.bitmap, 1, 0, 1, 1, white);  // x 1.5 -> 1, width 1.5 -> 1
  EXPECT_EQ(small.Picture(black, white), ".#..\n");
}

TEST(CanvasRoundedBlock, RoundsCornersAndBecomesAStadium) {
  TestCanvas plain(4, 3), rounded(9, 9), stadium(12, 6);
  UIDrawRoundedBlock(&plain.bitmap, 0, 0, 4, 3, white, 0);
  EXPECT_EQ(plain.Picture(black, white), "####\n####\n####\n");

  UIDrawRoundedBlock(&rounded.bitmap, 0, 0, 9, 9, white, 4);
  EXPECT_EQ(rounded.At(0, 0), black);  // outside the quarter circle
  EXPECT_EQ(rounded.At(8, 8), black);
  EXPECT_EQ(rounded.At(4, 0), white);  // the bands are full
  EXPECT_EQ(rounded.At(0, 4), white);
  // The corners of this pixel lie 2.8 to 4.2 from the centre at (4, 4), so the arc of radius 4
  // crosses it.
  uint32_t edge = rounded.At(1, 1);
  EXPECT_NE(edge, white);  // anti-aliased
  EXPECT_NE(edge, black);

  // A radius larger than half the height is cut to 3: the ends are half discs.
  UIDrawRoundedBlock(&stadium.bitmap, 0, 0, 12, 6, white, 50);
  EXPECT_EQ(stadium.At(0, 0), black);
  EXPECT_EQ(stadium.At(11, 5), black);
  EXPECT_EQ(stadium.At(6, 0), white);
  EXPECT_EQ(stadium.At(1, 3), white);
  EXPECT_NE(stadium.At(0, 3), black);
}

TEST(CanvasFrames, BorderInsideOutlineOutside) {
  ScaleGuard scale(200);
  TestCanvas border(6, 5), outline(8, 6), thick(10, 8);
  // This form takes pixels as they are, so the scale of 200 % does not change the 6 x 5 frame.
  UIDrawBorder(&border.bitmap, 0, 0, 6, 5, white, 1);
  EXPECT_EQ(border.Picture(black, white), "######\n#....#\n#....#\n#....#\n######\n");
  UIDrawOutline(&outline.bitmap, 1, 1, 2, 1, white);  // 4 x 2 pixels at (2, 2)
  EXPECT_EQ(outline.Picture(black, white), "........\n.######.\n.#....#.\n.#....#.\n.######.\n........\n");
  // The position and size are scaled to 2 x 2 pixels at (4, 4), but the thickness of 2 stays in
  // pixels, so the frame runs from 2 to 7.
  UIDrawOutlineThick(&thick.bitmap, 2, 2, 1, 1, white, 2);
  EXPECT_EQ(thick.Picture(black, white),
            "..........\n..........\n..######..\n..######..\n..##..##..\n..##..##..\n..######..\n..######..\n");
  TestCanvas none(4, 4);
  UIDrawBorderScaled(&none.bitmap, 0, 0, 0, 2, white, 1);
  UIDrawOutline(&none.bitmap, 1, 1, 1, 0, white);
  EXPECT_EQ(none.Picture(black, white), "....\n....\n....\n....\n");
}

TEST(CanvasPatterns, ShadowHatchAndDots) {
  PaletteSetDefaults();
  ScaleGuard scale(200);
  uint32_t shadow = UIBlend(black, uiState.palette[PAL_POPUP_SHADOW], uiState.palette[PAL_POPUP_SHADOW] >> 24);
  TestCanvas canvas(20, 20);
  UIDrawShadow(&canvas.bitmap, 0, 0, 5, 5);  // right strip at (10, 6), 6 x 10; bottom strip at (6, 10), 4 x 6
  EXPECT_EQ(canvas.At(10, 6), shadow);
  EXPECT_EQ(canvas.At(15, 15), shadow);
  EXPECT_EQ(canvas.At(10, 5), black);
  EXPECT_EQ(canvas.At(6, 10), shadow);
  EXPECT_EQ(canvas.At(5, 10), black);
  // The bottom strip ends at column 9 and the right strip starts at 10, so the strips do not
  // overlap and no pixel is darkened twice.
  EXPECT_EQ(canvas.At(9, 15), shadow);
  EXPECT_EQ(canvas.At(16, 6), black);

  TestCanvas hatch(12, 12, white);
  UIDrawHatch(&hatch.bitmap, 0, 0, 6, 6);  // inset 2 units: pixels 4..7
  uint32_t line = uiState.palette[PAL_PREVIEW_BACKGROUND_DISABLED];
  // A picture row is 12 characters and a newline, so this skips rows 0 to 3 and takes 4 to 7. The
  // marked pixels are those whose x + y divides by 4.
  EXPECT_EQ(hatch.Picture(white, line).substr(13 * 4, 13 * 4),
            "....#.......\n.......#....\n......#.....\n.....#......\n");

  TestCanvas dots(6, 4);
  // One step away from black, so that the picture can tell the panel's background from canvas
  // pixels that were not painted.
  uiState.palette[PAL_PREVIEW_BACKGROUND_NORMAL] = 0xFF000001;
  UIDrawDitheredPanel(&dots.bitmap, 0, 0, 3, 2);
  uint32_t grid = uiState.palette[PAL_PREVIEW_BACKGROUND_GRID];
  EXPECT_EQ(dots.Picture(0xFF000001, grid), "#.#.#.\n......\n#.#.#.\n......\n");
  uiState.highContrast = 1;
  UIDrawDitheredPanel(&dots.bitmap, 0, 0, 3, 2);
  uiState.highContrast = 0;
  EXPECT_EQ(dots.Picture(0xFF000001, white), "######\n#....#\n#....#\n######\n");
  // Puts back the palette entry changed above, since uiState outlives the test.
  PaletteSetDefaults();
}

// The bitmap points into the pixels vector, so pixels is declared first to be built first, and a
// copy of the struct would still point at the original's pixels.
struct TestImage {
  std::vector<uint32_t> pixels;
  Bitmap bitmap;
  TestImage(uint32_t width, uint32_t height, uint32_t colour)
      : pixels((size_t)width * height, colour), bitmap{pixels.data(), width, height} {}
};

TEST(CanvasBlits, WholeOrNothingAndClipped) {
  TestImage image(3, 2, white);
  TestCanvas whole(5, 3), opaque(5, 3);
  UIDrawBitmap(&whole.bitmap, &image.bitmap, 3, 0, false);  // one pixel too wide: nothing
  UIDrawBitmap(&whole.bitmap, &image.bitmap, -1, 0, false);
  EXPECT_EQ(whole.Picture(black, white), ".....\n.....\n.....\n");
  UIDrawBitmap(&whole.bitmap, &image.bitmap, 2, 1, false);
  EXPECT_EQ(whole.Picture(black, white), ".....\n..###\n..###\n");
  // This form clips instead of refusing: two of three columns and one of two rows are drawn.
  UIDrawBitmapOpaque(&opaque.bitmap, &image.bitmap, 3, 2);
  EXPECT_EQ(opaque.Picture(black, white), ".....\n.....\n...##\n");
}

TEST(CanvasBlits, OpacityAndTint) {
  TestImage image(1, 1, 0xFFFFFFFF);
  TestCanvas alpha(1, 1), tinted(1, 1), transparent(1, 1);
  // The blend then gives 127 * 255 >> 8 = 126, which is 0x7E.
  UIDrawBitmapAlpha(&alpha.bitmap, &image.bitmap, 0, 0, 128);  // alpha 128 * 255 >> 8 = 127
  EXPECT_EQ(alpha.At(0, 0), 0xFF7E7E7Eu);
  UIDrawBitmapTinted(&tinted.bitmap, &image.bitmap, 0, 0, 0xFFFFFFFF);  // 255 * 255 >> 8 = 254: still a blend
  EXPECT_EQ(tinted.At(0, 0), 0xFFFDFDFDu);
  UIDrawBitmapTinted(&transparent.bitmap, &image.bitmap, 0, 0, 0x00FFFFFF);
  EXPECT_EQ(transparent.At(0, 0), black);
}

TEST(CanvasBlits, FramesOfAFilmStrip) {
  // Three frames of 2 x 2 at 100 %, rows coloured by frame.
  TestImage strip(2, 6, 0);
  for (int frame = 0; frame < 3; frame++) {
    for (int i = 0; i < 4; i++) strip.pixels[frame * 4 + i] = 0xFF000000u | 0x10u * (frame + 1);
  }
  // Frame 3 would start at row 3 * 2 = 6, the height of the strip, so it is past the end.
  struct Case {
    const char *name;
    int32_t index, sourceX, sourceY;
    uint32_t expected;  // at canvas (0, 0), black when nothing is drawn
  } cases[] = {
      {"first frame", 0, 0, 0, 0xFF000010}, {"last frame", 2, 0, 0, 0xFF000030},
      {"negative index", -1, 0, 0, black},   {"index past the strip", 3, 0, 0, black},
      {"negative source y", 0, 0, -2, black}, {"source x past the strip", 0, 2, 0, black},
  };
  for (const Case &c : cases) {
    TestCanvas canvas(3, 3);
    UIDrawBitmapFrame(&canvas.bitmap, &strip.bitmap, 0, 0, c.index, 2, c.sourceX, c.sourceY);
    EXPECT_EQ(canvas.At(0, 0), c.expected) << c.name;
    EXPECT_EQ(canvas.At(2, 2), black) << c.name;
  }
  TestCanvas canvas(2, 2);
  UIDrawBitmapFrame(&canvas.bitmap, &strip.bitmap, 1, 0, 0, 2, 0, 0);  // passes the right edge
  EXPECT_EQ(canvas.At(1, 0), black);
}

TEST(CanvasBlits, PartRestoresTheBackgroundUnderARectangle) {
  ScaleGuard scale(200);
  TestImage background(6, 4, 0xFF00FF00);
  TestCanvas canvas(6, 4);
  UIDrawBitmapPart(&canvas.bitmap, &background.bitmap, 1, 0, 1, 1);
  EXPECT_EQ(canvas.Picture(black, 0xFF00FF00), "..##..\n..##..\n......\n......\n");
  UIDrawBitmapPart(&canvas.bitmap, &background.bitmap, -1, 0, 2, 1);  // negative: nothing
  // Column 2 becomes pixel 4 and the width 4 pixels, which ends at 8 on a canvas 6 wide.
  UIDrawBitmapPart(&canvas.bitmap, &background.bitmap, 2, 1, 2, 1);   // past both edges
  EXPECT_EQ(canvas.Picture(black, 0xFF00FF00), "..##..\n..##..\n......\n......\n");
}

TEST(Rectangle, Helpers) {
  // Sides are left, right, top, bottom. The overlap takes the larger left and top and the smaller
  // right and bottom, the bounds the reverse, and UIRectangleAdd sums side by side: 10 + 20 = 30.
  UIRectangle a = {0, 10, 0, 5}, b = {5, 20, -5, 3};
  EXPECT_TRUE(UIRectangleEquals(UIRectangleIntersection(a, b), UIRectangle{5, 10, 0, 3}));
  EXPECT_TRUE(UIRectangleEquals(UIRectangleBounding(a, b), UIRectangle{0, 20, -5, 5}));
  EXPECT_TRUE(UIRectangleEquals(UIRectangleTranslate(a, 1, -1), UIRectangle{1, 11, -1, 4}));
  EXPECT_TRUE(UIRectangleEquals(UIRectangleAdd(a, b), UIRectangle{5, 30, -5, 8}));
  EXPECT_TRUE(UIRectangleContains(a, 0, 0));
  EXPECT_TRUE(UIRectangleContains(a, 9, 4));
  EXPECT_FALSE(UIRectangleContains(a, 10, 4));
  EXPECT_FALSE(UIRectangleContains(a, 9, 5));
}

}  // namespace

namespace {

TEST(CanvasPolygon, FillsWithExactCoverageOnAnOpaqueCanvas) {
  TestCanvas canvas(8, 8);
  // A square over pixels 2..5 with its right edge through the middle of column 5.
  const float square[] = {2, 2, 5.5f, 2, 5.5f, 6, 2, 6};
  UIDrawPolygon(&canvas.bitmap, square, 4, white);
  EXPECT_EQ(canvas.At(2, 2), white);
  EXPECT_EQ(canvas.At(4, 5), white);
  EXPECT_EQ(canvas.At(1, 3), black);
  EXPECT_EQ(canvas.At(6, 3), black);
  uint32_t half = canvas.At(5, 3);
  EXPECT_EQ(half >> 24, 0xFFu);  // the canvas stays opaque
  EXPECT_NEAR((int)(half & 0xFF), 128, 2);

  TestCanvas translucent(4, 4);
  const float all[] = {0, 0, 4, 0, 4, 4, 0, 4};
  UIDrawPolygon(&translucent.bitmap, all, 4, 0x80FFFFFF);
  EXPECT_NEAR((int)(translucent.At(1, 1) & 0xFF), 128, 2);
  TestCanvas untouched(4, 4);
  UIDrawPolygon(&untouched.bitmap, all, 4, 0x00FFFFFF);
  UIDrawPolygon(&untouched.bitmap, all, 2, white);  // a line encloses nothing
  EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(16, black));
}

TEST(CanvasPolygon, PolylineIsOpenWithButtEnds) {
  TestCanvas canvas(10, 6);
  const float line[] = {1, 3, 9, 3, 9, 3.05f};  // the last point is within 0.1 pixel: dropped
  // A width of 2 centred on y = 3 fills rows 2 and 3, from column 1 to 8.
  UIDrawPolyline(&canvas.bitmap, line, 3, white, 2);
  EXPECT_EQ(canvas.At(1, 2), white);
  EXPECT_EQ(canvas.At(8, 3), white);
  EXPECT_EQ(canvas.At(0, 2), black);  // butt end: nothing before the first point
  EXPECT_EQ(canvas.At(9, 2), black);
  EXPECT_EQ(canvas.At(4, 1), black);
  EXPECT_EQ(canvas.At(4, 4), black);
}

}  // namespace
