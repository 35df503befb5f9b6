// Outlines of paths: every subpath is offset on both sides, with miter, bevel or round joins and
// butt, square or round caps, and handed over as an edge list ready for RasterFill (non-zero rule).
#pragma once

#include <cstdint>

#include "ui/raster_edges.h"
#include "ui/raster_path.h"

enum RasterJoin : int32_t { kRasterJoinMiter = 0, kRasterJoinBevel = 1, kRasterJoinRound = 2 };
enum RasterCap : int32_t { kRasterCapButt = 0, kRasterCapSquare = 1, kRasterCapRound = 2 };

// offsetA is the half-width on the side of the normal (-dy, dx), offsetB on the other side; a centred
// stroke of width w has both w / 2. A miter join turns into a bevel when its point lies further than
// offset + miterExtra from the vertex.
struct RasterStrokeOptions {
  float offsetB, offsetA;
  int32_t join;
  float miterExtra;
  int32_t cap;
};

struct RasterDash {
  float dashLength, gapLength;
  const RasterStrokeOptions *options;
};

// The outline of every subpath (the open one closed off first); fewer than 2 points give an empty
// list. `open`: the subpaths are open polylines with caps, else closed rings.
RasterEdgeList RasterStrokePath(RasterPath *path, uint8_t open, const RasterStrokeOptions *options);
// Adds the outline of one subpath of `count` points. A closed subpath whose last point repeats the
// first drops it; a closed subpath of 2 points is stroked as an open one.
void RasterStrokeSubpath(RasterEdgeList *list, const RasterPoint *points, uint64_t count, uint8_t open,
                         const RasterStrokeOptions *options);
// Strokes the path's points as one subpath cut into dashes: each dash record in turn (then the first
// again) strokes its length with its own options and skips its gap. A closed path is walked from its
// last point through the first. A pattern that cannot advance along the path ends the walk, and so
// does the kRasterMaxDashes-th dash (a path far longer than any target, or a pattern far finer than a
// pixel, would otherwise take without bound).
constexpr uint32_t kRasterMaxDashes = 1 << 16;
RasterEdgeList RasterDashPath(RasterPath *path, const RasterDash *dashes, uint32_t dashCount, uint8_t open);

// The points of the join between offset segments A->B and C->D at vertex V (see the module source).
void RasterStrokeMiterPoint(RasterPath *side, RasterPoint a, RasterPoint b, RasterPoint c, RasterPoint d,
                            RasterPoint vertex, float limit, bool outer);
void RasterStrokeRoundJoin(RasterPath *side, RasterPoint a, RasterPoint b, RasterPoint c, RasterPoint d,
                           RasterPoint vertex, float offset, bool passA);
// `count` (at least 2) points of the arc from `start` to `end` about `centre`; interior points that
// lie less than a pixel (per coordinate) from the last emitted one are skipped.
void RasterStrokeArcPoints(RasterPath *side, int32_t count, RasterPoint centre, float start, float end, float radius);
