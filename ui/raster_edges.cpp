/*
 * Turns point chains and paths into lists of straight edges for the scan conversion.
 * RasterEdgesFromPath opens a list and hands its subpaths to RasterEdgesAddPolygon, which orients
 * segments downwards before RasterEdgeListAdd stores them and widens the bounds.
 * RasterEdgeListStart has to come before the first edge and RasterEdgeListFinish after the last,
 * since the starting minimums are no real coordinates.
 */
#include "ui/raster_edges.h"

#include <cmath>
#include <cstdlib>

RasterEdgeList RasterEdgeListStart() {
  RasterEdgeList list{};
  list.minX = list.minY = INT32_MAX;
  return list;
}

void RasterEdgeListFinish(RasterEdgeList *list) {
  if (list->count == 0) list->minX = list->maxX = list->minY = list->maxY = 0;
}

bool RasterEdgeListAdd(RasterEdgeList *list, const RasterEdge &edge) {
  if (!RasterGrowArray(reinterpret_cast<void **>(&list->edges), &list->capacity, list->count + 1,
                       sizeof(RasterEdge))) {
    return false;
  }
  list->edges[list->count++] = edge;
  int32_t left = RasterTruncToInt(edge.xTop), right = RasterTruncToInt(edge.xBottom);
  // maxX and maxY are exclusive ends, hence the + 1 before truncation: an edge from y 1.5 to 3.25
  // gives minY 1 and maxY 4.
  int32_t leftEnd = RasterTruncToInt(edge.xTop + 1.0f), rightEnd = RasterTruncToInt(edge.xBottom + 1.0f);
  if (left < list->minX) list->minX = left;
  if (right < list->minX) list->minX = right;
  int32_t top = RasterTruncToInt(edge.yTop), bottomEnd = RasterTruncToInt(edge.yBottom + 1.0f);
  if (top < list->minY) list->minY = top;
  if (leftEnd > list->maxX) list->maxX = leftEnd;
  if (rightEnd > list->maxX) list->maxX = rightEnd;
  if (bottomEnd > list->maxY) list->maxY = bottomEnd;
  return true;
}

void RasterEdgeListFree(RasterEdgeList *list) {
  free(list->edges);
  list->edges = nullptr;
  list->count = list->capacity = 0;
}

void RasterEdgesAddPolygon(RasterEdgeList *list, const RasterPoint *points, uint64_t count, int32_t winding,
                           uint8_t open) {
  if (count < 2) return;
  uint64_t segments = open ? count - 1 : count;
  for (uint64_t i = 0; i < segments; i++) {
    RasterPoint a = points[i], b = points[(i + 1) % count];
    if (a.y == b.y) continue;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    RasterEdge edge;
    // Swapping the ends of an upward segment keeps yTop < yBottom; the negated winding preserves
    // its direction, so the two sides of a closed outline cancel to the right of it.
    bool down = b.y > a.y;
    RasterPoint top = down ? a : b, bottom = down ? b : a;
    edge.xTop = top.x;
    edge.yTop = top.y;
    edge.xBottom = bottom.x;
    edge.yBottom = bottom.y;
    edge.dxdy = (bottom.x - top.x) / (bottom.y - top.y);
    edge.dydx = 1.0f / edge.dxdy;
    edge.winding = down ? winding : -winding;
    // Far-apart finite points can still overflow the slope; such an edge cannot be scanned.
    if (!std::isfinite(edge.dxdy)) continue;
    // A slope too steep for its inverse is a vertical edge at any size a target can have.
    if (std::fabs(edge.dxdy) < 1e-30f) {
      edge.dxdy = 0.0f;
      edge.xBottom = edge.xTop;
      edge.dydx = INFINITY;
    }
    RasterEdgeListAdd(list, edge);
  }
}

RasterEdgeList RasterEdgesFromPath(RasterPath *path) {
  RasterEdgeList list = RasterEdgeListStart();
  if (path->pointCount >= 3) {
    RasterPathEndSubpath(path);
    uint64_t start = 0;
    for (uint64_t k = 0; k < path->endCount; k++) {
      // With ends 4, 4, 7 the polygons are points 0 to 3 and 4 to 6: the repeated end adds nothing
      // and leaves start where it was.
      uint64_t end = path->ends[k];
      if (end > path->pointCount) end = path->pointCount;
      if (end > start) RasterEdgesAddPolygon(&list, path->points + start, end - start, 1, 0);
      if (end > start) start = end;
    }
  }
  RasterEdgeListFinish(&list);
  return list;
}
