// Paths for the rasterizer: points in target pixels grouped into subpaths, built from lines, cubic
// Bezier chains and circular arcs. Every appended point is dropped when it lies within 0.1 pixel of
// the previous one, so flattened curves never hand the edge builders zero-length segments. When an
// array cannot grow, the point (or subpath end) is dropped and the path stays valid.
#pragma once

#include <cstdint>

struct RasterPoint {
  float x, y;
};

// Subpath k holds the points from ends[k-1] (0 for the first) up to ends[k], exclusive. Points after
// the last end form the open subpath. Both arrays grow by doubling and belong to the path; a zeroed
// record is an empty path.
struct RasterPath {
  uint64_t *ends;
  uint64_t endCount, endCapacity;
  RasterPoint *points;
  uint64_t pointCount, pointCapacity;
};

// Cubic flattening stops subdividing at this depth, so one segment yields at most 256 points.
constexpr int kRasterCubicMaxDepth = 9;
// Upper bound on the points of one arc, join or cap: arcs of huge radius would otherwise ask for
// millions of points (or, once the step angle rounds to 0, an unbounded number).
constexpr int32_t kRasterMaxArcSteps = 4096;

// Grows `*array` (of `*capacity` elements of `size` bytes) to hold at least `needed` elements, by
// doubling or to `needed` when that is larger; false when it cannot grow (the array is unchanged).
bool RasterGrowArray(void **array, uint64_t *capacity, uint64_t needed, uint64_t size);
// Appends a point as it is; false when the array cannot grow (the path is left unchanged).
bool RasterPathPush(RasterPath *path, RasterPoint point);
// Appends the point unless its squared distance to the last point is below 0.01.
void RasterPathLineTo(RasterPath *path, RasterPoint point);
// Appends each point multiplied componentwise by `scale`, each with the LineTo test.
void RasterPathAddPoints(RasterPath *path, const RasterPoint *points, uint64_t count, RasterPoint scale);
// A chain of cubic segments sharing end points (0-3, 3-6, ...), scaled; fewer than 4 points add nothing.
void RasterPathCubicTo(RasterPath *path, const RasterPoint *points, uint64_t count, RasterPoint scale);
// Adaptive subdivision until the control points lie within half a pixel of the chord; appends p3 of
// every finished piece. Pieces still too curved at kRasterCubicMaxDepth are dropped.
void RasterFlattenCubic(RasterPath *path, RasterPoint p0, RasterPoint p1, RasterPoint p2, RasterPoint p3,
                        int depth);
// Points of a circular arc from `startAngle` to `endAngle` (radians, either direction), both ends
// included, spaced so that the chord stays within 1/32 pixel of the arc.
void RasterFlattenArc(RasterPath *path, RasterPoint centre, float radius, float startAngle, float endAngle);
// Closes off the current subpath (records the point count) unless it is already recorded.
void RasterPathEndSubpath(RasterPath *path);
void RasterPathTranslate(RasterPath *path, float dx, float dy);
// matrix = (a, b, c, d, e, f): (x, y) becomes (a*x + b*y + c, d*x + e*y + f).
void RasterPathTransform(RasterPath *path, const float matrix[6]);
void RasterPathFree(RasterPath *path);

// The number of steps of an arc asked for as `steps` (possibly fractional, huge or not a number):
// within 1 .. kRasterMaxArcSteps.
int32_t RasterArcStepCount(float steps);
// Truncates toward zero into the i32 range (not-a-number gives 0), or into lo .. hi. Every float
// coordinate that becomes an integer passes through one of these.
int32_t RasterTruncToInt(float value);
int32_t RasterTruncToIntRange(float value, int32_t lo, int32_t hi);
float Lerp(float a, float b, float t);
// The square root of a^2 + (b^2 - a^2) t: interpolation in squared space.
float LerpSquared(float a, float b, float t);
RasterPoint RasterVec2Multiply(RasterPoint a, RasterPoint b);
