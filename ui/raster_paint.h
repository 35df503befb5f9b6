// Paints for RasterFill: nine kinds in one record (the fields of one kind overlay those of the others),
// gradient ramps, spread modes and the two blends of a painted pixel onto 32-bit 0xAARRGGBB pixels.
#pragma once

#include <cstdint>

enum RasterPaintKind : uint32_t {
  kRasterPaintSolid = 1,
  kRasterPaintMask = 2,  // the target's pixels are f32 coverage values
  kRasterPaintCheckerboard = 3,
  kRasterPaintLinear = 4,
  kRasterPaintRadial = 5,
  kRasterPaintAngular = 6,
  kRasterPaintSoftAngular = 7,  // angular with the seam blended over a narrow wedge
  kRasterPaintNoise = 8,
  kRasterPaintImage = 9,
};

enum RasterSpreadMode : int32_t { kRasterSpreadPad = 0, kRasterSpreadRepeat = 1, kRasterSpreadReflect = 2 };

// Colours hold red, green and blue in bits 0-23 with bits 24-31 zero; the alpha comes from the
// paint's own fields and the coverage. A matrix (a, b, c, d, e, f) maps target pixel (x, y) to paint
// coordinates u = a x + b y + c, v = d x + e y + f.
struct RasterPaint {
  uint32_t kind;
  union {
    struct {
      uint32_t colour;
      float opacity;
    } solid;
    struct {
      uint32_t colour1, colour2;
      float alpha1, alpha2;
      int32_t squareSize;
    } checkerboard;
    // Kinds 4 to 7; the paint owns both ramps of 256 entries (RasterPaintFree).
    struct {
      uint32_t *colourRamp;
      float *alphaRamp;
      float matrix[6];
      int32_t spread;  // not used by kind 7
    } gradient;
    struct {
      uint32_t colour;
      float minimum, maximum;
    } noise;
    // The image belongs to the caller.
    struct {
      const uint32_t *pixels;
      int32_t width, height;
      float matrix[6];
    } image;
  };
};

// Colour with its alpha in bits 24-31, at position 0 to 1.
struct RasterGradientStop {
  uint32_t colour;
  float position;
};

// Builds both ramps of a gradient paint from `count` stops: the first stop's colour at entry 0, the
// last's at entry 255, neighbours interpolated between their positions (in squared space when
// `squared`). One stop fills both ramps with its colour; no stop leaves the ramps absent, and so does
// a failed allocation (the fill then draws nothing).
void RasterGradientRamp(RasterPaint *paint, const RasterGradientStop *stops, uint32_t count, uint8_t squared);
void RasterPaintFree(RasterPaint *paint);
float RasterSpread(int32_t mode, float t);

// The blend of the alpha build: "over" a destination with its own alpha. Every channel stays within
// 0 .. 255 (the two weights never sum past 256).
uint32_t RasterBlendOver(uint32_t destination, uint32_t colour);
// The blend of the opaque build: the destination counts as opaque and the result alpha is 0xFF.
uint32_t RasterBlendOpaque(uint32_t destination, uint32_t colour);

// a * 255 truncated into 0 .. 255 (not-a-number gives 0): the integer alpha of a product.
uint32_t RasterAlphaByte(float alpha);
