/*
 * Turns paths into edge lists of their stroked outlines, whole or dashed. RasterStrokeSubpath does
 * the work for both entry points: two passes offset the segments to either side, join them at the
 * vertices and add each side to the list, then caps connect the sides of an open subpath.
 * RasterDashPath walks the path by distance, collects one dash at a time in a temporary path and
 * strokes it as an open subpath. Additions to a list happen between RasterEdgeListStart and
 * RasterEdgeListFinish.
 */
#include "ui/raster_stroke.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kRasterHalfPi = 1.5707964f;
constexpr float kRasterPi = 3.1415927f;
constexpr float kRasterTwoPi = 6.2831855f;

RasterPoint Add(RasterPoint a, RasterPoint b) { return {a.x + b.x, a.y + b.y}; }
RasterPoint Sub(RasterPoint a, RasterPoint b) { return {a.x - b.x, a.y - b.y}; }
RasterPoint Scale(RasterPoint a, float s) { return {a.x * s, a.y * s}; }
float Cross(RasterPoint a, RasterPoint b) { return a.x * b.y - a.y * b.x; }
float Length2(RasterPoint a) { return a.x * a.x + a.y * a.y; }
float Angle(RasterPoint a) { return std::atan2(a.y, a.x); }

// The number of arc points of a round join or cap of radius r, less the final one.
int32_t RasterRoundSteps(float r) { return RasterArcStepCount(std::ceil(kRasterHalfPi / std::acos(r / (r + 0.25f)))); }

void RasterStrokeCap(RasterEdgeList *list, int32_t cap, RasterPoint first, RasterPoint last, RasterPoint end,
                     RasterPoint direction, float r) {
  RasterPath chain{};
  RasterPathPush(&chain, first);
  // A butt cap takes neither branch, which leaves the straight line from first to last.
  if (cap == kRasterCapSquare) {
    float length = std::sqrt(Length2(direction));
    RasterPoint e = length > 0.0f ? Scale(direction, r / length) : RasterPoint{0.0f, 0.0f};
    RasterPathPush(&chain, Add(first, e));
    RasterPathPush(&chain, Add(last, e));
  } else if (cap == kRasterCapRound) {
    // The half turn goes down from phi + pi to phi, which passes the outward side. At the end of a
    // line heading along +x, last lies at -pi/2, so the arc runs from pi/2 through 0 to -pi/2.
    float phi = Angle(Sub(last, end));
    RasterStrokeArcPoints(&chain, RasterRoundSteps(r) + 1, end, phi + kRasterPi, phi, r);
  }
  RasterPathPush(&chain, last);
  RasterEdgesAddPolygon(list, chain.points, chain.pointCount, 1, 1);
  RasterPathFree(&chain);
}

}  // namespace

void RasterStrokeArcPoints(RasterPath *side, int32_t count, RasterPoint centre, float start, float end, float radius) {
  // Two points are the least the division by count - 1 below can take.
  if (count < 2) count = 2;
  RasterPoint last{};
  for (int32_t i = 0; i < count; i++) {
    float phi = start + static_cast<float>(i) * (end - start) / static_cast<float>(count - 1);
    RasterPoint point{centre.x + radius * std::cos(phi), centre.y + radius * std::sin(phi)};
    bool interior = i > 0 && i < count - 1;
    if (interior && RasterTruncToInt(point.x - last.x) == 0 && RasterTruncToInt(point.y - last.y) == 0) continue;
    RasterPathPush(side, point);
    // Only emitted points move the reference, so short steps add up: with steps of 0.4 along x,
    // the points at 0.4 and 0.8 are skipped and 1.2 is kept.
    last = point;
  }
}

void RasterStrokeMiterPoint(RasterPath *side, RasterPoint a, RasterPoint b, RasterPoint c, RasterPoint d,
                            RasterPoint vertex, float limit, bool outer) {
  if (Length2(Sub(b, c)) < 0.01f) {
    RasterPathPush(side, c);
    return;
  }
  RasterPoint r = Sub(b, a), s = Sub(d, c);
  float denominator = Cross(r, s);
  // Intersects line AB with line CD. For a = (0, 0), b = (10, 0), c = (12, 2), d = (12, 10) the
  // factor is 96 / 80 = 1.2 and x = (12, 0). A zero denominator gives an infinity or not-a-number
  // here, which the next test sorts out.
  RasterPoint x = Add(a, Scale(r, Cross(Sub(c, a), s) / denominator));
  // Parallel lines have no intersection and count as too far, like a point beyond the limit.
  if (denominator == 0.0f || !std::isfinite(x.x) || !std::isfinite(x.y) || Length2(Sub(x, vertex)) > limit * limit) {
    RasterPathPush(side, b);
    RasterPathPush(side, c);
    return;
  }
  if (outer) {
    RasterPathPush(side, x);
    return;
  }
  // On the inner side x can overshoot short segments. u tells where the line through a and d
  // crosses the line from vertex to x, with 0 at the vertex and 1 at x. A right-angled corner with
  // legs of 10 and offset 1 gives u = 5.5 and keeps x; legs of 1 with offset 2 give 0.75, so a and
  // d replace it.
  float u = Cross(Sub(d, vertex), Sub(d, a)) / Cross(Sub(x, vertex), Sub(d, a));
  if (u >= -1.0f && u <= 1.0f) {
    RasterPathPush(side, a);
    RasterPathPush(side, d);
  } else {
    RasterPathPush(side, x);
  }
}

void RasterStrokeRoundJoin(RasterPath *side, RasterPoint a, RasterPoint b, RasterPoint c, RasterPoint d,
                           RasterPoint vertex, float offset, bool passA) {
  float phi1 = Angle(Sub(b, vertex)), phi2 = Angle(Sub(c, vertex));
  // Makes phi1 - phi2 the clockwise sweep in terms of decreasing angle, from 0 up to a full turn.
  // Below pi, side A is on the outside of the corner; otherwise side B is, and adding the full
  // turn back makes its arc run with increasing angle.
  if (phi1 < phi2) phi2 -= kRasterTwoPi;
  int32_t steps = RasterRoundSteps(offset);
  bool turnsAway = phi1 - phi2 < kRasterPi;
  if (passA && turnsAway) {
    RasterStrokeArcPoints(side, steps + 1, vertex, phi1, phi2, offset);
  } else if (!passA && !turnsAway) {
    RasterStrokeArcPoints(side, steps + 1, vertex, phi1, phi2 + kRasterTwoPi, offset);
  } else {
    // The inner side takes the intersection at any distance, or b and c when the lines are
    // parallel.
    RasterStrokeMiterPoint(side, a, b, c, d, vertex, INFINITY, true);
  }
}

void RasterStrokeSubpath(RasterEdgeList *list, const RasterPoint *p, uint64_t n, uint8_t open,
                         const RasterStrokeOptions *options) {
  if (n < 2) return;
  if (!open && Length2(Sub(p[n - 1], p[0])) < 0.01f) n--;
  if (n < 2) return;
  bool capped = open || n == 2;
  RasterPath offsets{}, side{};
  RasterPoint firstA{}, lastA{}, firstB{}, lastB{};
  for (int pass = 0; pass < 2; pass++) {
    bool passA = pass == 0;
    float offset = passA ? options->offsetA : options->offsetB;
    // Resetting the counts keeps the buffers, so the second pass reuses the first one's memory.
    offsets.pointCount = 0;
    side.pointCount = 0;
    // Offset segment k is segment p(k) -> p(k + 1 mod n) moved along its normal; its start and end
    // are offset points 2k and 2k + 1.
    for (uint64_t k = 0; k < n; k++) {
      RasterPoint a = p[k], b = p[(k + 1) % n], delta = Sub(b, a);
      float length = std::sqrt(Length2(delta));
      // For (0, 0) to (10, 0) with offset 2, f is 0.2 in pass A and -0.2 in pass B, giving normals
      // (0, 2) and (0, -2). A zero-length segment is not moved.
      float f = length > 0.0f ? (passA ? offset : -offset) / length : 0.0f;
      RasterPoint normal{-delta.y * f, delta.x * f};
      // RasterPathLineTo would drop near-duplicates here and break the 2k indexing that the joins
      // rely on.
      RasterPathPush(&offsets, Add(a, normal));
      RasterPathPush(&offsets, Add(b, normal));
    }
    if (offsets.pointCount != 2 * n) break;  // out of memory: no outline
    const RasterPoint *o = offsets.points;
    // A capped subpath has no join at its two ends and leaves the closing segment n - 1 unused: 4
    // points have segments 0 to 2 and joins 0 and 1.
    uint64_t joins = capped ? n - 2 : n;
    if (capped) RasterPathPush(&side, o[0]);
    for (uint64_t k = 0; k < joins; k++) {
      uint64_t next = (k + 1) % n;
      RasterPoint a = o[2 * k], b = o[2 * k + 1], c = o[2 * next], d = o[2 * next + 1];
      RasterPoint vertex = p[next];
      if (options->join == kRasterJoinRound) {
        RasterStrokeRoundJoin(&side, a, b, c, d, vertex, offset, passA);
        continue;
      }
      float turn = Cross(Sub(vertex, p[k]), Sub(p[(k + 2) % n], vertex));
      // Side A lies towards (-dy, dx), so a negative turn bends away from it and leaves it on the
      // outside, where the corner needs filling.
      bool outer = passA ? turn < 0.0f : turn > 0.0f;
      if (outer) {
        // With a limit of 0, an intersection anywhere but on the vertex counts as too far, so b
        // and c form the bevel.
        float limit = options->join == kRasterJoinBevel ? 0.0f : offset + options->miterExtra;
        RasterStrokeMiterPoint(&side, a, b, c, d, vertex, limit, true);
      } else {
        RasterStrokeMiterPoint(&side, a, b, c, d, vertex, INFINITY, false);
      }
    }
    if (capped) RasterPathPush(&side, o[2 * (n - 2) + 1]);
    if (side.pointCount == 0) break;
    RasterEdgesAddPolygon(list, side.points, side.pointCount, passA ? 1 : -1, capped);
    RasterPoint first = side.points[0], last = side.points[side.pointCount - 1];
    (passA ? firstA : firstB) = first;
    (passA ? lastA : lastB) = last;
  }
  bool complete = offsets.pointCount == 2 * n && side.pointCount > 0;
  RasterPathFree(&offsets);
  RasterPathFree(&side);
  if (!capped || !complete) return;
  float r = (options->offsetA + options->offsetB) * 0.5f;
  // Side A forwards, this cap from lastA to lastB, side B backwards and the cap from firstB to
  // firstA form one closed loop. Each direction argument points out of the path.
  RasterStrokeCap(list, options->cap, lastA, lastB, p[n - 1], Sub(p[n - 1], p[n - 2]), r);
  RasterStrokeCap(list, options->cap, firstB, firstA, p[0], Sub(p[0], p[1]), r);
}

RasterEdgeList RasterStrokePath(RasterPath *path, uint8_t open, const RasterStrokeOptions *options) {
  RasterEdgeList list = RasterEdgeListStart();
  if (path->pointCount >= 2) {
    RasterPathEndSubpath(path);
    uint64_t start = 0;
    for (uint64_t k = 0; k < path->endCount; k++) {
      // The clamp keeps a recorded end beyond the point count from reading past the points.
      uint64_t end = path->ends[k] < path->pointCount ? path->ends[k] : path->pointCount;
      if (end <= start) continue;
      RasterStrokeSubpath(&list, path->points + start, end - start, open, options);
      start = end;
    }
  }
  RasterEdgeListFinish(&list);
  return list;
}

namespace {

// A position on the walk of a dashed path: `segment` runs from walk point `segment` to the next one,
// `along` is the distance travelled inside it.
struct RasterDashWalk {
  const RasterPoint *points;
  uint64_t count;  // points of the path
  uint64_t steps;  // points of the walk: the path's, and for a closed path its last point first
  bool open;
  uint64_t segment;
  float along;
};

RasterPoint RasterDashWalkPoint(const RasterDashWalk &walk, uint64_t k) {
  // For a closed path of 4 points the walk visits points 3, 0, 1, 2, 3, so the closing segment
  // comes first.
  return walk.open ? walk.points[k] : walk.points[(k + walk.count - 1) % walk.count];
}

RasterPoint RasterDashWalkHere(const RasterDashWalk &walk) {
  RasterPoint a = RasterDashWalkPoint(walk, walk.segment), b = RasterDashWalkPoint(walk, walk.segment + 1);
  float length = std::sqrt(Length2(Sub(b, a)));
  return length > 0.0f ? Add(a, Scale(Sub(b, a), walk.along / length)) : a;
}

// Moves `distance` along the walk, appending the vertices passed and the end point to `dash` when
// given. False when the path ended first.
bool RasterDashWalkAdvance(RasterDashWalk *walk, float distance, RasterPath *dash) {
  // Negative and not-a-number distances count as 0.
  if (!(distance > 0.0f)) distance = 0.0f;
  while (walk->segment + 1 < walk->steps) {
    RasterPoint a = RasterDashWalkPoint(*walk, walk->segment), b = RasterDashWalkPoint(*walk, walk->segment + 1);
    float remaining = std::sqrt(Length2(Sub(b, a))) - walk->along;
    // The strict test moves on when the distance just reaches the vertex, so zero-length segments
    // cannot stall the walk. With 3 remaining and a distance of 5, the walk enters the next
    // segment with 2 left to go.
    if (distance < remaining) {
      walk->along += distance;
      if (dash) RasterPathLineTo(dash, RasterDashWalkHere(*walk));
      return true;
    }
    distance -= remaining;
    walk->segment++;
    walk->along = 0.0f;
    if (dash) RasterPathLineTo(dash, b);
  }
  return false;
}

}  // namespace

RasterEdgeList RasterDashPath(RasterPath *path, const RasterDash *pattern, uint32_t dashCount, uint8_t open) {
  RasterEdgeList list = RasterEdgeListStart();
  uint64_t n = path->pointCount;
  if (dashCount > 0 && n >= 2) {
    RasterDashWalk walk{path->points, n, open ? n : n + 1, open != 0, 0, 0.0f};
    RasterPath dash{};
    uint32_t index = 0;
    uint64_t cycleSegment = 0;
    // A real position is never negative, so the first cycle cannot look like one that moved
    // nowhere.
    float cycleAlong = -1.0f;
    for (uint32_t dashes = 0; dashes < kRasterMaxDashes; dashes++) {
      if (index == 0) {
        // A whole pattern that moved nowhere (all lengths 0, or too short to change the position)
        // would repeat forever.
        if (walk.segment == cycleSegment && walk.along == cycleAlong) break;
        cycleSegment = walk.segment;
        cycleAlong = walk.along;
      }
      const RasterDash &d = pattern[index];
      dash.pointCount = 0;
      RasterPathPush(&dash, RasterDashWalkHere(walk));
      bool inside = RasterDashWalkAdvance(&walk, d.dashLength, &dash);
      // Comes before the end check so that a cut-off dash is still drawn: dashes of 5 with gaps of
      // 3 on a line of 20 cover 0-5, 8-13 and 16-20. Null options leave the dash blank but the
      // walk still advances. A dash of length 0 holds one point and adds nothing, whatever its
      // cap.
      if (d.options) RasterStrokeSubpath(&list, dash.points, dash.pointCount, 1, d.options);
      if (!inside || !RasterDashWalkAdvance(&walk, d.gapLength, nullptr)) break;
      index = (index + 1) % dashCount;
    }
    RasterPathFree(&dash);
  }
  RasterEdgeListFinish(&list);
  return list;
}
