/*
 * Paints the inside of an edge list row by row, with coverage computed from areas rather than
 * samples. RasterFillWith clips and cuts the edges to the visible bounds, sorts them by top and
 * walks the rows with a set of active edges. For each row RasterEdgeContribute adds signed areas
 * to the target's two scratch rows, whose running sum RasterCoverage turns into the coverage used
 * for painting. Fills on one target share those scratch rows, so they have to be zero again after
 * each row. The order prepare, split, sort is fixed, and pointers into the edge array are taken
 * only after it.
 */
#include "ui/raster_fill.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Just under 1/255, the smallest step of an 8-bit alpha; pixels covered no more than this are left
// alone.
constexpr float kRasterCoverageThreshold = 0.0039f;
constexpr float kRasterTwoPi = 6.2831855f;
constexpr float kRasterPi = 3.1415927f;

// Half-open pixel ranges: maxX and maxY are the first column and row outside.
struct RasterBounds {
  int32_t minX, maxX, minY, maxY;
};

// Drops edges that cannot be scanned (a list built by hand may hold them) and edges that cannot
// reach a visible pixel (wholly above, below or right of the bounds; those left of them still count),
// and reserves room for the left split to double the list.
bool RasterEdgesPrepare(RasterEdgeList *list, const RasterBounds &b) {
  uint64_t kept = 0;
  for (uint64_t i = 0; i < list->count; i++) {
    const RasterEdge &e = list->edges[i];
    if (!std::isfinite(e.xTop) || !std::isfinite(e.xBottom) || !std::isfinite(e.yTop) ||
        !std::isfinite(e.yBottom) || !std::isfinite(e.dxdy) || !(e.yTop < e.yBottom)) {
      continue;
    }
    if (e.yBottom <= static_cast<float>(b.minY) || e.yTop >= static_cast<float>(b.maxY)) continue;
    // Edges left of the bounds stay because coverage builds up from left to right; dropping one
    // would unbalance the winding of the whole row.
    if (e.xTop >= static_cast<float>(b.maxX) && e.xBottom >= static_cast<float>(b.maxX)) continue;
    list->edges[kept++] = e;
  }
  list->count = kept;
  // With this room the split can append without moving the array, so its pointer into the list
  // stays valid.
  return RasterGrowArray(reinterpret_cast<void **>(&list->edges), &list->capacity, 2 * list->count,
                         sizeof(RasterEdge));
}

RasterEdge RasterEdgeVertical(float x, float yTop, float yBottom, int32_t winding) {
  return {x, yTop, x, yBottom, 0.0f, INFINITY, winding};
}

// Every edge that crosses x = left is cut where it crosses: the part left of the line becomes a
// vertical edge on it, so that whatever lies left of the visible area still covers column `left`.
void RasterEdgesSplitLeft(RasterEdgeList *list, float left) {
  // The count is fixed before anything is appended: the new vertical parts already lie on the line
  // and need no cut.
  uint64_t count = list->count;
  for (uint64_t i = 0; i < count; i++) {
    RasterEdge *e = &list->edges[i];
    bool topLeft = e->xTop < left, bottomLeft = e->xBottom < left;
    // Edges wholly left of the line are not cut here; RasterEdgeContribute moves them onto L.
    if (topLeft == bottomLeft) continue;
    // With left = 0, an edge from (-2, 0) to (2, 4) has dxdy 1 and crosses at y = 2: it becomes a
    // vertical at x = 0 from 0 to 2 plus the rest from (0, 2) to (2, 4). The two clamps below keep
    // rounding from pushing the cut outside the edge.
    float yc = e->yTop + (left - e->xTop) / e->dxdy;
    if (!(yc > e->yTop)) yc = e->yTop;
    if (!(yc < e->yBottom)) yc = e->yBottom;
    RasterEdge right = *e, vertical;
    if (topLeft) {
      vertical = RasterEdgeVertical(left, e->yTop, yc, e->winding);
      right.xTop = left;
      right.yTop = yc;
    } else {
      vertical = RasterEdgeVertical(left, yc, e->yBottom, e->winding);
      right.xBottom = left;
      right.yBottom = yc;
    }
    bool rightEmpty = !(right.yTop < right.yBottom), verticalEmpty = !(vertical.yTop < vertical.yBottom);
    if (rightEmpty) {
      *e = RasterEdgeVertical(left, e->yTop, e->yBottom, e->winding);
    } else if (!verticalEmpty) {
      *e = right;
      list->edges[list->count++] = vertical;  // room was reserved by RasterEdgesPrepare
    }
  }
}

// Adds the area to the right of one edge inside row y to the coverage row C and the accumulation
// row S, within columns L .. R - 1 (and S up to R).
void RasterEdgeContribute(const RasterEdge &e, float y, float L, float R, float *C, float *S) {
  // Only the part of the edge inside this row counts; an edge that merely touches the row has no
  // height and adds nothing.
  float sy = e.yTop > y ? e.yTop : y;
  float ey = e.yBottom < y + 1.0f ? e.yBottom : y + 1.0f;
  if (!(sy < ey)) return;
  float xa = e.xTop + (sy - e.yTop) * e.dxdy, xb = e.xTop + (ey - e.yTop) * e.dxdy;
  float left, right, top, bottom, s;
  if (xa <= xb) {
    left = xa, right = xb, top = sy, bottom = ey, s = e.dydx;
  } else {
    // Mirrored within the row, so the segment runs down and to the right; the area to its right
    // inside the row is unchanged.
    left = xb, right = xa, top = 2.0f * y + 1.0f - ey, bottom = 2.0f * y + 1.0f - sy, s = -e.dydx;
  }
  if (right < L) {
    left = right = L;
  } else if (left < L) {
    // The height lost with the part left of L comes off the top. A vertical edge, whose s is
    // infinite, cannot get here, because its left equals its right.
    top += (L - left) * s;
    left = L;
  }
  // Only the part left of R is visible; it ends at the right border of the last column.
  if (right >= R && left < R) {
    bottom -= (right - R) * s;
    right = R;
  }
  if (!(right >= L) || !(left < R) || !(top < bottom)) return;  // also skips anything not a number
  float w = static_cast<float>(e.winding);
  float h = bottom - top;
  int32_t lo = static_cast<int32_t>(L), hi = static_cast<int32_t>(R) - 1;
  // A segment cut at R has floor(right) = R, one column too far; the clamp to hi puts it into the
  // last visible column.
  int32_t i = RasterTruncToIntRange(std::floor(left), lo, hi);
  int32_t j = RasterTruncToIntRange(std::floor(right), i, hi);
  float fi = static_cast<float>(i), fj = static_cast<float>(j);
  if (i == j) {
    // Mean distance to the column's right border times height: from x 2.25 to 2.75 over a full row
    // gives (0.75 + 0.25) * 0.5 = 0.5. S[i + 1] then passes the full height to all columns further
    // right. Vertical edges end here, so the infinite s is never used below.
    C[i] += ((fi + 1.0f - left) + (fi + 1.0f - right)) * 0.5f * h * w;
    S[i + 1] += h * w;
    return;
  }
  // Across several columns the first gets a triangle, the middle ones the segment's height at
  // their centre, and the last the full height less a triangle. From x 0.5 to 2.5 over a full row,
  // s = 0.5 and dy = 0.25, so the columns get 0.0625, 0.5 and 0.9375, and S[3] gets 1.
  float g = fi + 1.0f - left;
  float dy = s * g;
  C[i] += g * dy * 0.5f * w;
  for (int32_t k = i + 1; k < j; k++) C[k] += (dy + s * static_cast<float>(k - i - 1) + s * 0.5f) * w;
  float yj = top + (fj - left) * s;
  C[j] += (h - (right - fj) * (bottom - yj) * 0.5f) * w;
  S[j + 1] += h * w;
}

// The sign is dropped, so both outline directions fill alike. Even-odd folds the value with period
// 2: 1.25 becomes 0.75, and 2 becomes 0.
float RasterCoverage(float value, bool evenOdd) {
  float magnitude = std::fabs(value);
  if (!evenOdd) return magnitude < 1.0f ? magnitude : 1.0f;
  float r = std::fmod(magnitude, 2.0f);
  return r > 1.0f ? 2.0f - r : r;
}

// The index can reach 255, so each ramp has to hold 256 entries.
uint32_t RasterRampIndex(float t, float scale) {
  return static_cast<uint32_t>(RasterTruncToIntRange(t * scale, 0, 255));
}

// The colour (alpha in bits 24-31, 0 for nothing) that `paint` gives a pixel of coverage a at paint
// coordinates (u, v); kinds 2 and 9 are handled by the caller.
uint32_t RasterPaintColour(const RasterPaint &paint, float a, float u, float v, int32_t x, int32_t y,
                           const RasterBounds &bounds) {
  switch (paint.kind) {
    case kRasterPaintSolid:
      // The alpha is joined by OR, so the paint's colour needs its top eight bits clear; the other
      // paints below rely on the same.
      return RasterAlphaByte(a * paint.solid.opacity) << 24 | paint.solid.colour;
    case kRasterPaintCheckerboard: {
      int32_t q = paint.checkerboard.squareSize;
      // Squares are counted from the corner of the visible bounds, not of the target. With squares
      // of 8, the pixel 9 right and 3 down gives 1 + 0, which is odd and takes the second colour.
      bool odd = ((x - bounds.minX) / q + (y - bounds.minY) / q) & 1;
      return odd ? RasterAlphaByte(a * paint.checkerboard.alpha2) << 24 | paint.checkerboard.colour2
                 : RasterAlphaByte(a * paint.checkerboard.alpha1) << 24 | paint.checkerboard.colour1;
    }
    case kRasterPaintLinear:
    case kRasterPaintRadial:
    case kRasterPaintAngular:
    case kRasterPaintSoftAngular: {
      uint32_t index;
      int32_t spread = paint.gradient.spread;
      if (paint.kind == kRasterPaintLinear) {
        // The scale is about 255.99, so t = 1 still gives index 255 and the 256 entries get nearly
        // equal shares; the scale of 255 below reaches the last entry only at t = 1.
        index = RasterRampIndex(RasterSpread(spread, u), 0.99996096f * 256.0f);
      } else if (paint.kind == kRasterPaintRadial) {
        index = RasterRampIndex(RasterSpread(spread, std::sqrt(u * u + v * v)), 255.0f);
      } else if (paint.kind == kRasterPaintAngular) {
        index = RasterRampIndex(RasterSpread(spread, std::atan2(v, u) / kRasterTwoPi + 0.5f), 255.0f);
      } else {
        // The seam lies along the positive u axis; the ramp runs back to its start over a wedge
        // before it that narrows away from the centre.
        float rho = std::sqrt(u * u + v * v);
        float phi = std::atan2(v, u);
        phi = phi >= 0.0f ? phi - kRasterPi : phi + kRasterPi;
        float t = phi / kRasterTwoPi + 0.5f;
        // At rho = 0.002, k is 0.5: s reaches 1 at t = 2/3, is back at 0.5 for t = 5/6 and at 0
        // for t = 1, where it meets the start of the ramp. The added 0.001 keeps the divisor above
        // zero at the centre.
        float k = 0.0015f / (rho + 0.001f);
        float s = (1.0f + k) * t;
        if (s >= 1.0f) s = 1.0f - (s - 1.0f) / k;
        index = RasterRampIndex(s, 255.0f);
      }
      return RasterAlphaByte(a * paint.gradient.alphaRamp[index]) << 24 | paint.gradient.colourRamp[index];
    }
    case kRasterPaintNoise: {
      float sum = u + v;
      uint32_t h;
      // The bits of u + v are the only input of the hash, so equal sums give equal noise and a
      // repeated fill gives the same pattern.
      memcpy(&h, &sum, sizeof h);
      h *= 1025;
      h ^= h >> 6;
      h *= 9;
      h ^= h >> 11;
      h *= 32769;
      // These bits form a float from 1 up to but not including 2. Halved, it puts the level in the
      // upper half of the range: 0.2 and 0.6 give values from 0.4 to just below 0.6.
      uint32_t bits = (h & 0x7FFFFF) | 0x3F800000;
      float n;
      memcpy(&n, &bits, sizeof n);
      float level = paint.noise.minimum + (paint.noise.maximum - paint.noise.minimum) * 0.5f * n;
      return RasterAlphaByte(a * level) << 24 | paint.noise.colour;
    }
    default:
      return 0;
  }
}

// Bilinear sample of the image paint at (u, v) in image units (0 .. 1 across the image).
uint32_t RasterImageSample(const RasterPaint &paint, float u, float v) {
  int32_t width = paint.image.width, height = paint.image.height;
  float sx = u * static_cast<float>(width), sy = v * static_cast<float>(height);
  // A sample at sx = 1.5 mixes columns 1 and 2 equally. At the last column or row the neighbour is
  // the pixel itself, so nothing is read past the image.
  int32_t x0 = RasterTruncToIntRange(sx, 0, width - 1), y0 = RasterTruncToIntRange(sy, 0, height - 1);
  int32_t x1 = x0 + 1 < width ? x0 + 1 : width - 1, y1 = y0 + 1 < height ? y0 + 1 : height - 1;
  float fx = sx - std::floor(sx), fy = sy - std::floor(sy);
  const uint32_t *p = paint.image.pixels;
  uint32_t p00 = p[static_cast<int64_t>(y0) * width + x0], p10 = p[static_cast<int64_t>(y0) * width + x1];
  uint32_t p01 = p[static_cast<int64_t>(y1) * width + x0], p11 = p[static_cast<int64_t>(y1) * width + x1];
  uint32_t result = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    auto channel = [shift](uint32_t pixel) { return static_cast<float>((pixel >> shift) & 0xFF) / 255.0f; };
    float top = (1.0f - fx) * channel(p00) + fx * channel(p10);
    float bottom = (1.0f - fx) * channel(p01) + fx * channel(p11);
    result |= RasterAlphaByte(top * (1.0f - fy) + bottom * fy) << shift;
  }
  return result;
}

// Checked once before the scan, so the per-pixel code can use ramps, image pixels and sizes
// without testing them.
bool RasterPaintUsable(const RasterPaint &paint) {
  switch (paint.kind) {
    case kRasterPaintSolid:
    case kRasterPaintMask:
    case kRasterPaintCheckerboard:
    case kRasterPaintNoise:
      return true;
    case kRasterPaintLinear:
    case kRasterPaintRadial:
    case kRasterPaintAngular:
    case kRasterPaintSoftAngular:
      return paint.gradient.colourRamp && paint.gradient.alphaRamp;
    case kRasterPaintImage:
      return paint.image.pixels && paint.image.width > 0 && paint.image.height > 0;
    default:
      return false;
  }
}

using RasterBlendFunction = uint32_t (*)(uint32_t, uint32_t);

template <RasterBlendFunction Blend>
void RasterFillWith(uint8_t evenOdd, RasterTarget *target, RasterEdgeList *list, const RasterPaint *given) {
  // Working on a copy lets the square size be raised to 1, which avoids a division by zero,
  // without changing the caller's paint.
  RasterPaint paint = *given;
  if (paint.kind == kRasterPaintCheckerboard && paint.checkerboard.squareSize < 1) paint.checkerboard.squareSize = 1;
  RasterBounds b{list->minX < 0 ? 0 : list->minX, list->maxX > target->width ? target->width : list->maxX,
                 list->minY < 0 ? 0 : list->minY, list->maxY > target->height ? target->height : list->maxY};
  const RasterEdge **active = nullptr;
  // RasterEdgesPrepare stands last because it rewrites the list; the earlier tests settle whether
  // there is anything to draw and supply valid bounds.
  if (list->count == 0 || !RasterPaintUsable(paint) || !target->pixels || !target->coverage ||
      !target->accumulation || b.minX >= b.maxX || b.minY >= b.maxY || !RasterEdgesPrepare(list, b)) {
    RasterEdgeListFree(list);
    return;
  }
  float L = static_cast<float>(b.minX), R = static_cast<float>(b.maxX);
  RasterEdgesSplitLeft(list, L);
  // Sorting has to follow the split, which appends edges and moves tops down.
  RasterEdgesSort(list);
  // Each edge enters the active set once, so one slot per edge is enough. At least one slot is
  // requested because malloc(0) may return null, which would look like a failure.
  active = static_cast<const RasterEdge **>(malloc((list->count ? list->count : 1) * sizeof(RasterEdge *)));
  if (!active) {
    RasterEdgeListFree(list);
    return;
  }
  float *C = target->coverage, *S = target->accumulation;
  const float *m = paint.kind == kRasterPaintImage ? paint.image.matrix
                   : paint.kind >= kRasterPaintLinear && paint.kind <= kRasterPaintSoftAngular ? paint.gradient.matrix
                                                                                                : nullptr;
  uint64_t next = 0, activeCount = 0;
  for (int32_t y = b.minY; y < b.maxY; y++) {
    float fy = static_cast<float>(y);
    for (uint64_t k = 0; k < activeCount;) {
      if (active[k]->yBottom < fy) {
        // The last entry fills the gap and is tested next, so k stays put. The order of active
        // edges is free, since their contributions are simply added.
        active[k] = active[--activeCount];
      } else {
        k++;
      }
    }
    while (next < list->count && list->edges[next].yTop < fy + 1.0f) active[activeCount++] = &list->edges[next++];
    // Skipping the row is fine only because nothing has been added to the scratch rows yet.
    if (activeCount == 0) continue;
    for (uint64_t k = 0; k < activeCount; k++) RasterEdgeContribute(*active[k], fy, L, R, C, S);
    float u = 0.0f, v = 0.0f, du = 1.0f, dv = 0.0f;
    if (m) {
      // The matrix is applied once at the row's first column; after that each step in x adds just
      // its first column, m[0] and m[3].
      u = m[0] * L + m[1] * fy + m[2];
      v = m[3] * L + m[4] * fy + m[5];
      du = m[0];
      dv = m[3];
    } else if (paint.kind != kRasterPaintNoise) {
      du = 0.0f;
    }
    uint8_t *row = static_cast<uint8_t *>(target->pixels) + static_cast<int64_t>(y) * target->stride;
    float sum = 0.0f;
    for (int32_t x = b.minX; x < b.maxX; x++, u += du, v += dv) {
      // For a full-height shape from x 1.5 to 3 with windings +1 and -1, C[1] = 0.5, S[2] = 1,
      // C[3] = -1 and S[4] = -1, so columns 1 to 4 come out as 0.5, 1, 0 and 0.
      sum += S[x];
      float coverage = RasterCoverage(C[x] + sum, evenOdd);
      // Both cells are cleared before any continue, so skipped pixels leave no remains for the
      // next row.
      C[x] = 0.0f;
      S[x] = 0.0f;
      if (!(coverage > kRasterCoverageThreshold)) continue;
      if (paint.kind == kRasterPaintMask) {
        float *cell = reinterpret_cast<float *>(row) + x;
        // The mask keeps the larger coverage, so overlapping fills do not add up.
        if (coverage > *cell) *cell = coverage;
        continue;
      }
      uint32_t colour = paint.kind == kRasterPaintImage ? RasterImageSample(paint, u, v)
                                                        : RasterPaintColour(paint, coverage, u, v, x, y, b);
      if ((colour >> 24) == 0) continue;
      uint32_t *pixel = reinterpret_cast<uint32_t *>(row) + x;
      *pixel = Blend(*pixel, colour);
    }
    // Edges in the last column add to this cell, which the loop over x does not reach.
    S[b.maxX] = 0.0f;
  }
  free(active);
  RasterEdgeListFree(list);
}

}  // namespace

int RasterEdgeCompare(const void *a, const void *b) {
  float ya = static_cast<const RasterEdge *>(a)->yTop, yb = static_cast<const RasterEdge *>(b)->yTop;
  // A consistent order needs tops that are numbers; RasterFillWith sorts only after
  // RasterEdgesPrepare has dropped the others.
  return ya < yb ? -1 : ya > yb ? 1 : 0;
}

void RasterEdgesSort(RasterEdgeList *list) {
  if (list->count > 1) qsort(list->edges, list->count, sizeof(RasterEdge), RasterEdgeCompare);
}

bool RasterTargetCreate(RasterTarget *target, int32_t width, int32_t height, uint8_t borrowed) {
  target->width = width;
  target->height = height;
  // Widths whose byte stride would overflow an int32_t get stride 0 here and are refused below.
  target->stride = width > 0 && width <= INT32_MAX / 4 ? 4 * width : 0;
  target->borrowed = borrowed;
  target->coverage = nullptr;
  target->accumulation = nullptr;
  // Set before the first return, so a failed target that owns its pixels holds only null pointers
  // and can still be destroyed.
  if (!borrowed) target->pixels = nullptr;
  if (width <= 0 || height <= 0 || width > INT32_MAX / 4) return false;
  target->coverage = static_cast<float *>(calloc(static_cast<size_t>(width), sizeof(float)));
  // The extra cell takes what edges in the last column pass on to the right.
  target->accumulation = static_cast<float *>(calloc(static_cast<size_t>(width) + 1, sizeof(float)));
  if (!borrowed) target->pixels = calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 4);
  if (!target->coverage || !target->accumulation || (!borrowed && !target->pixels)) {
    RasterTargetDestroy(target);
    return false;
  }
  return true;
}

// The freed pointers are nulled, so a second call does nothing; borrowed pixels are neither freed
// nor forgotten.
void RasterTargetDestroy(RasterTarget *target) {
  free(target->coverage);
  free(target->accumulation);
  if (!target->borrowed) free(target->pixels);
  target->coverage = nullptr;
  target->accumulation = nullptr;
  if (!target->borrowed) target->pixels = nullptr;
}

// Mask paint never reaches the blend, so for it both builds give the same result.
void RasterFill(uint8_t evenOdd, RasterTarget *target, RasterEdgeList *list, const RasterPaint *paint) {
  RasterFillWith<RasterBlendOver>(evenOdd, target, list, paint);
}

void RasterFillOpaque(uint8_t evenOdd, RasterTarget *target, RasterEdgeList *list, const RasterPaint *paint) {
  RasterFillWith<RasterBlendOpaque>(evenOdd, target, list, paint);
}
