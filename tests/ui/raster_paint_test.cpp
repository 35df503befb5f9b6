/*
 * Checks how paints become pixel values. The blend and spread functions and the gradient ramps are
 * tested directly; the other tests set up a paint, fill a small target through RasterFill and read
 * its words as 0xAARRGGBB. The shapes there run along pixel borders, so coverage is full and the
 * words show the paint alone. Expected values include the rounding of the arithmetic, such as 0x7F
 * or 0xFE where exact mixing would give a little more, so a change in rounding shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/raster_support.h"

namespace {

TEST(RasterBlend, OverAndOpaqueCases) {
  // Colours are not premultiplied. Grey 0x80 at half alpha over transparent black stays grey in
  // the over form, while the opaque form mixes it with the black to 0x40 and sets alpha to 0xFF. A
  // colour of alpha 0 changes nothing in either form, not even the alpha. In the last row the
  // alphas add up to 10 + 10 * 245 / 255 = 19.6, stored as 0x13.
  struct Row {
    const char *name;
    uint32_t destination, colour, over, opaque;
  } rows[] = {
      {"opaque colour is stored", 0xFF102030, 0xFFABCDEF, 0xFFABCDEF, 0xFFABCDEF},
      {"transparent colour leaves the pixel", 0x80102030, 0x00ABCDEF, 0x80102030, 0x80102030},
      {"half onto transparent black", 0x00000000, 0x80808080, 0x807F7F7F, 0xFF404040},
      {"half onto opaque white", 0xFFFFFFFF, 0x80000000, 0xFF7E7E7E, 0xFF7E7E7E},
      {"low alphas of white do not carry", 0x0AFFFFFF, 0x0AFFFFFF, 0x13FFFFFF, 0xFFFEFEFE},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RasterBlendOver(row.destination, row.colour), row.over);
    EXPECT_EQ(RasterBlendOpaque(row.destination, row.colour), row.opaque);
  }
}

// White over white at every pair of alphas: each channel must stay near 0xFF; a carry from one
// channel into the next shows as a small value.
TEST(RasterBlend, OverNeverOverflowsAChannel) {
  // Colour alphas 0 and 255 and destination alpha 255 stay out of the loop; the table above has a
  // case of each.
  for (uint32_t a = 1; a < 255; a++) {
    for (uint32_t d = 0; d < 255; d++) {
      uint32_t result = RasterBlendOver(d << 24 | 0xFFFFFF, a << 24 | 0xFFFFFF);
      // 0xFC leaves 3 steps for rounding. The alpha, checked next, may not fall below that of the
      // colour laid on top, which a wrapped sum would do.
      for (int shift = 0; shift < 24; shift += 8) ASSERT_GE((result >> shift) & 0xFF, 0xFCu) << a << " " << d;
      ASSERT_GE(result >> 24, a);
    }
  }
}

TEST(RasterPaint, SpreadModes) {
  // Pad clamps to 0 and 1. Repeat keeps the fraction without its sign, so 1.25 and -0.25 both give
  // 0.25. Reflect runs back after 1 and forward again after 2: 1.25 gives 0.75 and 2.25 gives
  // 0.25.
  struct Row {
    int32_t mode;
    float t, expected;
  } rows[] = {
      {kRasterSpreadPad, -0.5f, 0.0f},     {kRasterSpreadPad, 0.25f, 0.25f},   {kRasterSpreadPad, 3.0f, 1.0f},
      {kRasterSpreadRepeat, 1.25f, 0.25f}, {kRasterSpreadRepeat, -0.25f, 0.25f}, {kRasterSpreadReflect, 1.25f, 0.75f},
      {kRasterSpreadReflect, -0.5f, 0.5f}, {kRasterSpreadReflect, 2.25f, 0.25f},
  };
  for (const Row &row : rows) EXPECT_FLOAT_EQ(RasterSpread(row.mode, row.t), row.expected) << row.mode << " " << row.t;
}

TEST(RasterPaint, RampKeepsEndColoursOutsideStopPositions) {
  // The 256 entries span the stretch from the first stop to the last, not 0 to 1: entry i lies i /
  // 256 of the way from 0.3 to 0.7. Entry 128 is halfway, where 255 / 2 is cut to 0x7F in both red
  // and blue. Alpha is kept out of the colour words, in a ramp of its own.
  RasterGradientStop stops[] = {{0xFF0000FF, 0.3f}, {0x80FF0000, 0.7f}};
  RasterPaint paint{};
  paint.kind = kRasterPaintLinear;
  RasterGradientRamp(&paint, stops, 2, 0);
  ASSERT_NE(paint.gradient.colourRamp, nullptr);
  EXPECT_EQ(paint.gradient.colourRamp[0], 0x0000FFu);
  EXPECT_FLOAT_EQ(paint.gradient.alphaRamp[0], 1.0f);
  EXPECT_EQ(paint.gradient.colourRamp[255], 0xFE0000u);  // 255/256 of the way to the second stop
  EXPECT_EQ(paint.gradient.colourRamp[128], 0x7F007Fu);
  EXPECT_NEAR(paint.gradient.alphaRamp[255], 0.5f + 0.5f / 256, 0.01f);
  RasterPaintFree(&paint);
  EXPECT_EQ(paint.gradient.colourRamp, nullptr);

  // The freed paint is used again for a single stop, which must fill the whole ramp with one
  // colour and one alpha.
  RasterGradientStop one[] = {{0x40123456, 0.5f}};
  RasterGradientRamp(&paint, one, 1, 0);
  EXPECT_EQ(paint.gradient.colourRamp[0], 0x123456u);
  EXPECT_EQ(paint.gradient.colourRamp[255], 0x123456u);
  EXPECT_FLOAT_EQ(paint.gradient.alphaRamp[100], 0x40 / 255.0f);
  RasterPaintFree(&paint);
}

// A gradient whose ramp colour is its own index, painted over one pixel at (0, 0), tells which
// entry a paint coordinate selects.
uint32_t RampIndexAt(uint32_t kind, float u, float v) {
  RasterPaint paint{};
  paint.kind = kind;
  // The ramps come from malloc because RasterPaintFree releases them at the end.
  paint.gradient.colourRamp = static_cast<uint32_t *>(malloc(256 * sizeof(uint32_t)));
  paint.gradient.alphaRamp = static_cast<float *>(malloc(256 * sizeof(float)));
  for (int i = 0; i < 256; i++) {
    paint.gradient.colourRamp[i] = i;
    paint.gradient.alphaRamp[i] = 1.0f;
  }
  // With the x and y factors at 0 only the offsets remain, so the paint coordinate is (u, v)
  // wherever in the pixel it is sampled.
  float matrix[6] = {0, 0, u, 0, 0, v};
  memcpy(paint.gradient.matrix, matrix, sizeof matrix);
  RasterTarget target{};
  RasterTargetCreate(&target, 1, 1, 0);
  RasterEdgeList list = RasterTestPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  RasterFill(0, &target, &list, &paint);
  // Full coverage and an alpha of 1 store the ramp colour unmixed, so the low 24 bits are the
  // index itself.
  uint32_t pixel = *static_cast<uint32_t *>(target.pixels);
  RasterTargetDestroy(&target);
  RasterPaintFree(&paint);
  EXPECT_EQ(pixel >> 24, 0xFFu);
  return pixel & 0xFFFFFF;
}

TEST(RasterPaint, GradientKindsPickRampEntries) {
  // A position t picks entry t * 255, rounded down: 0.5 gives 127. Radial uses the distance from
  // the centre, so (0.3, 0.4) is 0.5 as well. Angular starts at the negative u axis and is three
  // quarters round at the positive v axis: 191. Soft angular has its seam on the positive u axis;
  // just before it a plain angle would give 254, but the colours already run back towards the
  // start, hence 13.
  struct Row {
    const char *name;
    uint32_t kind;
    float u, v;
    uint32_t index;
  } rows[] = {
      {"linear at 1", kRasterPaintLinear, 1.0f, 0, 255},
      {"linear at 0.5", kRasterPaintLinear, 0.5f, 0, 127},
      {"linear before the start", kRasterPaintLinear, -3.0f, 0, 0},
      {"radial at the centre", kRasterPaintRadial, 0, 0, 0},
      {"radial halfway", kRasterPaintRadial, 0.3f, 0.4f, 127},
      {"radial outside", kRasterPaintRadial, 3.0f, 4.0f, 255},
      {"angular on the negative u axis", kRasterPaintAngular, -1.0f, -1e-7f, 0},
      {"angular on the positive v axis", kRasterPaintAngular, 0, 1.0f, 191},
      {"soft angular just past the seam", kRasterPaintSoftAngular, 1.0f, 0.01f, 0},
      {"soft angular opposite the seam", kRasterPaintSoftAngular, -1.0f, 0.0f, 127},
      {"soft angular running back before the seam", kRasterPaintSoftAngular, 1.0f, -0.0005f, 13},
  };
  for (const Row &row : rows) EXPECT_EQ(RampIndexAt(row.kind, row.u, row.v), row.index) << row.name;
}

TEST(RasterPaint, CheckerboardImageAndNoise) {
  RasterTarget target{};
  ASSERT_TRUE(RasterTargetCreate(&target, 4, 4, 0));
  const uint32_t *pixels = static_cast<const uint32_t *>(target.pixels);
  RasterPaint checker{};
  checker.kind = kRasterPaintCheckerboard;
  // Cells are 2 pixels wide and high. Pixel (2, 2) is one cell on in both directions, so it has
  // the first colour again.
  checker.checkerboard = {0x0000FF, 0x00FF00, 1.0f, 1.0f, 2};
  RasterEdgeList list = RasterTestPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  RasterFill(0, &target, &list, &checker);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  EXPECT_EQ(pixels[1], 0xFF0000FFu);
  EXPECT_EQ(pixels[2], 0xFF00FF00u);
  EXPECT_EQ(pixels[2 * 4 + 2], 0xFF0000FFu);

  // A 2 x 1 image sampled at u = x / 4, so at image x = 0, 0.5, 1 and 1.5.
  const uint32_t image[] = {0xFF000000, 0x80FFFFFF};
  RasterPaint picture{};
  picture.kind = kRasterPaintImage;
  picture.image.pixels = image;
  picture.image.width = 2;
  picture.image.height = 1;
  float matrix[6] = {0.25f, 0, 0, 0, 0, 0};
  memcpy(picture.image.matrix, matrix, sizeof matrix);
  // The 64 bytes are the 16 pixels. Clearing them makes the half-transparent image pixels blend
  // onto transparent black instead of the checkerboard.
  memset(target.pixels, 0, 64);
  list = RasterTestPolygon({{0, 0}, {4, 0}, {4, 1}, {0, 1}});
  RasterFill(0, &target, &list, &picture);
  EXPECT_EQ(pixels[0], 0xFF000000u);               // the first image pixel
  EXPECT_EQ(pixels[1] >> 24, (0xFF + 0x80) / 2u);  // midway between both
  EXPECT_EQ(pixels[2], 0x80FEFEFEu);               // the second one, over transparent black
  EXPECT_EQ(pixels[3], 0x80FEFEFEu);               // past the last column: clamped

  RasterPaint noise{};
  noise.kind = kRasterPaintNoise;
  noise.noise = {0xFFFFFF, 0.2f, 0.6f};
  memset(target.pixels, 0, 64);
  list = RasterTestPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  RasterFill(0, &target, &list, &noise);
  // The noise values are not predicted, only their range: for 0.2 and 0.6 the alpha runs from 0.4
  // up to 0.6.
  for (int i = 0; i < 16; i++) {
    uint32_t alpha = pixels[i] >> 24;
    EXPECT_GE(alpha, RasterAlphaByte(0.2f + 0.2f)) << i;  // minimum + (maximum - minimum) * 0.5 * n, 1 <= n < 2
    EXPECT_LE(alpha, RasterAlphaByte(0.6f)) << i;
  }
  RasterTargetDestroy(&target);
}

TEST(RasterPaint, GradientWithoutRampsDrawsNothing) {
  RasterTarget target{};
  ASSERT_TRUE(RasterTargetCreate(&target, 4, 4, 0));
  // The zeroed paint leaves both ramp pointers null, so the fill has to stop before it looks up an
  // entry, yet still release the edge list it was given.
  RasterPaint paint{};
  paint.kind = kRasterPaintRadial;
  RasterEdgeList list = RasterTestPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  RasterFill(0, &target, &list, &paint);
  EXPECT_EQ(list.edges, nullptr);  // consumed all the same
  for (int i = 0; i < 16; i++) EXPECT_EQ(static_cast<uint32_t *>(target.pixels)[i], 0u);
  RasterTargetDestroy(&target);
}

}  // namespace
