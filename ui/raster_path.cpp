/*
 * Builds and edits the point lists that outlines are made from. Lines, flattened cubics and arcs
 * go through RasterPathLineTo, which filters near-duplicates and leaves storage to RasterPathPush
 * and RasterGrowArray. RasterPathEndSubpath records the current point count as a boundary, so it
 * has to follow the points of its subpath. The numeric helpers at the end bound float-to-integer
 * conversions and interpolate.
 */
#include "ui/raster_path.h"

#include <cmath>
#include <cstdlib>

bool RasterGrowArray(void **array, uint64_t *capacity, uint64_t needed, uint64_t size) {
  if (needed <= *capacity) return true;
  uint64_t grown = *capacity ? *capacity * 2 : 16;
  if (grown < needed) grown = needed;
  // Keeps the byte count within half the 64-bit range, so neither the product below nor the
  // doubling in the next call can wrap around.
  if (grown > UINT64_MAX / size / 2) return false;
  // The result goes to a separate variable because a failed realloc leaves the old block
  // allocated, and the caller still owns it.
  void *bigger = realloc(*array, grown * size);
  if (!bigger) return false;
  *array = bigger;
  *capacity = grown;
  return true;
}

namespace {

bool RasterPointIsNear(RasterPoint a, RasterPoint b) {
  float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < 0.01f;
}

RasterPoint RasterMidpoint(RasterPoint a, RasterPoint b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

}  // namespace

bool RasterPathPush(RasterPath *path, RasterPoint point) {
  if (!RasterGrowArray(reinterpret_cast<void **>(&path->points), &path->pointCapacity, path->pointCount + 1,
                  sizeof(RasterPoint))) {
    return false;
  }
  path->points[path->pointCount++] = point;
  return true;
}

void RasterPathLineTo(RasterPath *path, RasterPoint point) {
  if (path->pointCount && RasterPointIsNear(path->points[path->pointCount - 1], point)) return;
  RasterPathPush(path, point);
}

RasterPoint RasterVec2Multiply(RasterPoint a, RasterPoint b) { return {a.x * b.x, a.y * b.y}; }

void RasterPathAddPoints(RasterPath *path, const RasterPoint *points, uint64_t count, RasterPoint scale) {
  for (uint64_t i = 0; i < count; i++) RasterPathLineTo(path, RasterVec2Multiply(points[i], scale));
}

void RasterPathCubicTo(RasterPath *path, const RasterPoint *points, uint64_t count, RasterPoint scale) {
  if (count < 4) return;
  RasterPathLineTo(path, RasterVec2Multiply(points[0], scale));
  // Each segment needs points 3k to 3k + 3. Seven points give k = 0 and 1; five or six give only k
  // = 0 and the rest are ignored.
  for (uint64_t k = 0; 3 * k < count - 3; k++) {
    const RasterPoint *p = points + 3 * k;
    RasterFlattenCubic(path, RasterVec2Multiply(p[0], scale), RasterVec2Multiply(p[1], scale),
                       RasterVec2Multiply(p[2], scale), RasterVec2Multiply(p[3], scale), 0);
  }
}

void RasterFlattenCubic(RasterPath *path, RasterPoint p0, RasterPoint p1, RasterPoint p2, RasterPoint p3,
                        int depth) {
  // The depth limit also ends the recursion for points that are not finite: their flatness test
  // never passes, so every piece is dropped at the limit.
  if (depth >= kRasterCubicMaxDepth) return;
  float dx = p3.x - p0.x, dy = p3.y - p0.y;
  // d1 and d2 are the distances of p2 and p1 from the chord, times the chord length, so the test
  // needs no square root: the distances must sum to less than 0.5. For a chord of 10 with both
  // points 0.2 away, (2 + 2)^2 = 16 is below 25 and passes; at 0.3 away, 36 fails. Coinciding end
  // points give 0 < 0, so a loop is split further.
  float d1 = std::fabs(dx * (p3.y - p2.y) + dy * (p2.x - p3.x));
  float d2 = std::fabs(dx * (p3.y - p1.y) + dy * (p1.x - p3.x));
  if ((d1 + d2) * (d1 + d2) < 0.25f * (dx * dx + dy * dy)) {
    RasterPathLineTo(path, p3);
    return;
  }
  RasterPoint p01 = RasterMidpoint(p0, p1), p12 = RasterMidpoint(p1, p2), p23 = RasterMidpoint(p2, p3);
  RasterPoint p012 = RasterMidpoint(p01, p12), p123 = RasterMidpoint(p12, p23);
  RasterPoint middle = RasterMidpoint(p012, p123);
  // The first half must be flattened before the second, since points are appended in path order.
  RasterFlattenCubic(path, p0, p01, p012, middle, depth + 1);
  RasterFlattenCubic(path, middle, p123, p23, p3, depth + 1);
}

int32_t RasterArcStepCount(float steps) {
  if (!(steps >= 1.0f)) return 1;  // also catches not-a-number
  if (steps >= static_cast<float>(kRasterMaxArcSteps)) return kRasterMaxArcSteps;
  return static_cast<int32_t>(steps);
}

void RasterFlattenArc(RasterPath *path, RasterPoint centre, float radius, float startAngle, float endAngle) {
  // For radii below about 0.177 the step exceeds a quarter turn and below 0.125 the arccosine is not
  // defined; for huge radii the step rounds to 0. RasterArcStepCount keeps every case within bounds,
  // and at least the start and end points are emitted.
  float step = std::acos(1.0f - 0.03125f / (radius * radius));
  // The step angle makes neighbouring points about a quarter pixel apart. For radius 10 it is
  // about 0.025, so a quarter turn gives 1.5708 / 0.025, truncated to 62 steps and 63 points.
  int32_t n = RasterArcStepCount(std::fabs(endAngle - startAngle) / step);
  for (int32_t i = 0; i <= n; i++) {
    float angle = startAngle + static_cast<float>(i) * (endAngle - startAngle) / static_cast<float>(n);
    RasterPathLineTo(path, {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
}

void RasterPathEndSubpath(RasterPath *path) {
  // Makes a repeated call harmless. A path without points or ends still records an end of 0, an
  // empty subpath that RasterStrokePath skips.
  if (path->endCount && path->ends[path->endCount - 1] == path->pointCount) return;
  if (!RasterGrowArray(reinterpret_cast<void **>(&path->ends), &path->endCapacity, path->endCount + 1,
                  sizeof(uint64_t))) {
    return;
  }
  path->ends[path->endCount++] = path->pointCount;
}

void RasterPathTranslate(RasterPath *path, float dx, float dy) {
  if (dx == 0.0f && dy == 0.0f) return;
  for (uint64_t i = 0; i < path->pointCount; i++) {
    path->points[i].x += dx;
    path->points[i].y += dy;
  }
}

void RasterPathTransform(RasterPath *path, const float m[6]) {
  for (uint64_t i = 0; i < path->pointCount; i++) {
    RasterPoint p = path->points[i];
    path->points[i] = {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
  }
}

void RasterPathFree(RasterPath *path) {
  free(path->ends);
  free(path->points);
  *path = RasterPath{};
}

int32_t RasterTruncToInt(float value) {
  // Not-a-number is the one value unequal to itself. It and the out-of-range values must be
  // handled before the cast, which is undefined for them.
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;  // 2147483520 is the largest float below 2^31
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t RasterTruncToIntRange(float value, int32_t lo, int32_t hi) {
  int32_t truncated = RasterTruncToInt(value);
  if (truncated < lo) return lo;
  return truncated > hi ? hi : truncated;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Halfway from 0 to 1 this gives sqrt(0.5), about 0.71, where Lerp gives 0.5.
float LerpSquared(float a, float b, float t) { return std::sqrt(a * a + (b * b - a * a) * t); }
