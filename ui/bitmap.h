// Bitmap: the pixel model of every image and of the editor canvas.
//
// 32-bit pixels, rows packed (a row is exactly width pixels), top row first; alpha in bits 24-31,
// colour not premultiplied. Decoders (PNG, vector documents) deliver 0xAARRGGBB; the canvas order is
// 0xAARRGGBB on Linux and 0xAABBGGRR on macOS, and the skin loader swaps red and blue where they differ.
// The record does not own its pixels: whoever filled `pixels` says how they are released.
#pragma once

#include <cstdint>

struct Bitmap {
  uint32_t *pixels;
  uint32_t width;
  uint32_t height;
};
