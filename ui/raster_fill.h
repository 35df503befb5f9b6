// Scan conversion of edge lists with exact area coverage per pixel, painted with a RasterPaint.
//
// The fill exists in two builds that differ only in the final blend: RasterFill blends "over" a
// destination with its own alpha (layers that start transparent), RasterFillOpaque treats the
// destination as opaque and always writes alpha 0xFF (the window canvas).
#pragma once

#include <cstdint>

#include "ui/raster_edges.h"
#include "ui/raster_paint.h"

// pixels: u32 per pixel (0xAARRGGBB), or f32 per pixel for the mask paint; stride in bytes. The
// coverage row has `width` cells and the accumulation row `width + 1`; both are all zero before and
// after every fill, so one target serves any number of fills. `borrowed`: the pixels belong to the
// caller (set `pixels`, and `stride` when it differs, after RasterTargetCreate).
struct RasterTarget {
  void *pixels;
  int32_t width, height, stride;
  float *coverage;
  float *accumulation;
  uint8_t borrowed;
};

// Sets the size and stride 4 * width, allocates the zeroed rows and, unless borrowed, zeroed pixels.
// False when an allocation failed or the size is not positive (nothing is left allocated then).
bool RasterTargetCreate(RasterTarget *target, int32_t width, int32_t height, uint8_t borrowed);
void RasterTargetDestroy(RasterTarget *target);

// Fills the edges under the non-zero rule (or even-odd when `evenOdd`) into the target with `paint`.
// Consumes the list: its edge array is freed in every case. Degenerate input draws nothing; nothing
// is ever written outside the target's width x height pixels. Whatever lies left of the target
// covers column 0 as if it lay on it; a segment that runs past the right edge is cut there, so the
// last column gets exactly the part it covers.
void RasterFill(uint8_t evenOdd, RasterTarget *target, RasterEdgeList *list, const RasterPaint *paint);
void RasterFillOpaque(uint8_t evenOdd, RasterTarget *target, RasterEdgeList *list, const RasterPaint *paint);

// The order of edges for the scan: by yTop.
int RasterEdgeCompare(const void *a, const void *b);
void RasterEdgesSort(RasterEdgeList *list);
