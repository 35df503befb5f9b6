// Edge lists: the non-horizontal segments of closed outlines, oriented top to bottom with a winding,
// and the integer bounds of all of them. Fills and strokes both end as an edge list for RasterFill.
#pragma once

#include <cstdint>

#include "ui/raster_path.h"

// yTop < yBottom always; dxdy = (xBottom - xTop) / (yBottom - yTop), dydx = 1 / dxdy (infinite for
// a vertical edge); winding is +1 or -1 times the builder's winding.
struct RasterEdge {
  float xTop, yTop, xBottom, yBottom;
  float dxdy, dydx;
  int32_t winding;
};

// The list owns its edge array. Bounds start at minX = minY = INT32_MAX, maxX = maxY = 0 while edges
// are added (RasterEdgeListStart); a list without edges has all-zero bounds.
struct RasterEdgeList {
  RasterEdge *edges;
  uint64_t count, capacity;
  int32_t minX, maxX, minY, maxY;
};

// An empty list ready for edges to be added.
RasterEdgeList RasterEdgeListStart();
// Zeroes the bounds of a list that received no edge.
void RasterEdgeListFinish(RasterEdgeList *list);
// Appends one edge and widens the bounds; false when the array cannot grow.
bool RasterEdgeListAdd(RasterEdgeList *list, const RasterEdge &edge);
void RasterEdgeListFree(RasterEdgeList *list);

// The edges of the chain of `count` points: segment i runs from point i to point (i + 1) mod count,
// the closing one left out when `open`. Horizontal segments and segments with coordinates that are
// not finite add nothing.
void RasterEdgesAddPolygon(RasterEdgeList *list, const RasterPoint *points, uint64_t count, int32_t winding,
                           uint8_t open);
// Closes off the open subpath and adds every subpath as a closed polygon of winding 1; a path of
// fewer than 3 points gives an empty list.
RasterEdgeList RasterEdgesFromPath(RasterPath *path);
