#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/raster_support.h"

namespace {

RasterPath PathOf(const std::vector<RasterPoint> &points) {
  RasterPath path{};
  for (RasterPoint p : points) RasterPathLineTo(&path, p);
  return path;
}

double StrokedArea(std::vector<RasterPoint> points, bool open, RasterStrokeOptions options) {
  RasterPath path = PathOf(points);
  RasterTestMask mask(40, 40);
  mask.fill(RasterStrokePath(&path, open, &options));
  RasterPathFree(&path);
  EXPECT_TRUE(mask.rowsClear());
  return mask.total();
}

// Covered areas of strokes on shapes well inside the target: width 2 for the straight and pointed
// shapes, width 8 for the round ones (thinner ones drop their arc points as closer than a pixel).
TEST(RasterStroke, OutlineAreas) {
  const float pi = 3.14159265f;
  const std::vector<RasterPoint> line{{5, 10}, {15, 10}};
  const std::vector<RasterPoint> corner{{5, 5}, {15, 5}, {15, 15}};
  const std::vector<RasterPoint> square{{5, 5}, {15, 5}, {15, 15}, {5, 15}};
  const std::vector<RasterPoint> longLine{{10, 20}, {30, 20}};
  const std::vector<RasterPoint> wideCorner{{5, 5}, {25, 5}, {25, 25}};
  // Half a circle of radius 4 as the cap draws it: 5 chords of 36 degrees.
  const double capPolygon = 5 * 8 * std::sin(pi / 5);
  struct Row {
    const char *name;
    std::vector<RasterPoint> points;
    bool open;
    RasterStrokeOptions options;
    double area, tolerance;
  } rows[] = {
      {"butt caps", line, true, {1, 1, kRasterJoinMiter, 4, kRasterCapButt}, 20, 1e-3},
      {"square caps", line, true, {1, 1, kRasterJoinMiter, 4, kRasterCapSquare}, 24, 1e-3},
      {"round caps", longLine, true, {4, 4, kRasterJoinMiter, 4, kRasterCapRound}, 160 + 2 * capPolygon, 0.01},
      {"one-sided line", line, true, {0, 2, kRasterJoinMiter, 4, kRasterCapButt}, 20, 1e-3},
      {"miter corner kept by the extra", corner, true, {1, 1, kRasterJoinMiter, 1, kRasterCapButt}, 40, 1e-3},
      {"miter corner beyond the limit bevels", corner, true, {1, 1, kRasterJoinMiter, 0, kRasterCapButt}, 39.5, 1e-3},
      {"bevel corner", corner, true, {1, 1, kRasterJoinBevel, 4, kRasterCapButt}, 39.5, 1e-3},
      // Between the bevel (312) and the true quarter circle (304 + 4 pi).
      {"round corner", wideCorner, true, {4, 4, kRasterJoinRound, 4, kRasterCapButt}, 304 + 4 * pi - 0.3, 0.3},
      {"closed ring, miter", square, false, {1, 1, kRasterJoinMiter, 4, kRasterCapButt}, 80, 1e-3},
      {"closed ring, bevel", square, false, {1, 1, kRasterJoinBevel, 0, kRasterCapButt}, 78, 1e-3},
      {"closed ring, round", {{8, 8}, {28, 8}, {28, 28}, {8, 28}}, false, {4, 4, kRasterJoinRound, 0, kRasterCapButt},
       28 * 28 - 12 * 12 - 4 * (16 - 4 * pi) - 4 * 0.3, 4 * 0.3},
      // Clockwise on screen the normal side lies inside.
      {"closed ring on the normal side only", square, false, {0, 2, kRasterJoinMiter, 4, kRasterCapButt}, 100 - 36, 1e-3},
      {"closed ring on the other side only", square, false, {2, 0, kRasterJoinMiter, 4, kRasterCapButt}, 196 - 100, 1e-3},
      {"closed ring repeating its first point", {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5.05f, 5}}, false,
       {1, 1, kRasterJoinMiter, 4, kRasterCapButt}, 80, 1e-3},
      {"closed two points get caps", line, false, {1, 1, kRasterJoinMiter, 4, kRasterCapSquare}, 24, 1e-3},
  };
  for (const Row &row : rows) {
    EXPECT_NEAR(StrokedArea(row.points, row.open, row.options), row.area, row.tolerance) << row.name;
  }
}

TEST(RasterStroke, TooFewPointsGiveNoEdges) {
  RasterStrokeOptions options{1, 1, kRasterJoinMiter, 0, kRasterCapRound};
  RasterPath path = PathOf({{3, 3}});
  RasterEdgeList list = RasterStrokePath(&path, 1, &options);
  EXPECT_EQ(list.count, 0u);
  RasterPathFree(&path);
}

TEST(RasterStroke, RoundJoinOfOffsetTenHasNinePoints) {
  // The path (-20, 0) -> (0, 0) -> (0, -20) turns up; side A (offset 10) is its outer side.
  RasterPath side{};
  RasterStrokeRoundJoin(&side, {-20, 10}, {0, 10}, {10, 0}, {10, -20}, {0, 0}, 10, true);
  EXPECT_EQ(side.pointCount, 9u);
  EXPECT_NEAR(side.points[0].x, 0, 1e-4);
  EXPECT_NEAR(side.points[0].y, 10, 1e-4);
  EXPECT_NEAR(side.points[8].x, 10, 1e-4);
  EXPECT_NEAR(side.points[8].y, 0, 1e-4);
  RasterPathFree(&side);
}

double DashedArea(std::vector<RasterPoint> points, bool open, std::vector<RasterDash> dashes) {
  RasterPath path = PathOf(points);
  RasterTestMask mask(40, 40);
  mask.fill(RasterDashPath(&path, dashes.data(), dashes.size(), open));
  RasterPathFree(&path);
  return mask.total();
}

TEST(RasterStroke, Dashes) {
  RasterStrokeOptions thin{1, 1, kRasterJoinMiter, 4, kRasterCapButt};
  RasterStrokeOptions thick{2, 2, kRasterJoinMiter, 4, kRasterCapButt};
  const std::vector<RasterPoint> line{{2, 10}, {22, 10}};
  struct Row {
    const char *name;
    std::vector<RasterPoint> points;
    bool open;
    std::vector<RasterDash> dashes;
    double area;
  } rows[] = {
      // Dashes over 0-4, 6-10, 12-16 and 18-20 (cut by the end), 2 wide.
      {"even pattern", line, true, {{4, 2, &thin}}, 2 * 14},
      // 3 of thin, gap 1, 2 of thick, gap 1: 0-3 thin, 4-6 thick, 7-10 thin, 11-13 thick, ...
      {"two records alternate", line, true, {{3, 1, &thin}, {2, 1, &thick}}, 2 * (3 + 3 + 3) + 4 * (2 + 2 + 2)},
      {"no gap is one long stroke", line, true, {{5, 0, &thin}}, 40},
      {"closed square", {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, false, {{10, 10, &thin}}, 2 * 20},
  };
  for (const Row &row : rows) EXPECT_NEAR(DashedArea(row.points, row.open, row.dashes), row.area, 0.01) << row.name;
}

// A closed path is walked from its last point: the first dash lies on the closing side.
TEST(RasterStroke, DashedClosedPathStartsOnItsClosingSide) {
  RasterStrokeOptions thin{1, 1, kRasterJoinMiter, 4, kRasterCapButt};
  RasterPath path = PathOf({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
  RasterDash dash{5, 15, &thin};
  RasterTestMask mask(20, 20);
  mask.fill(RasterDashPath(&path, &dash, 1, 0));
  RasterPathFree(&path);
  EXPECT_FLOAT_EQ(mask.at(4, 12), 1.0f);   // lower half of the left side
  EXPECT_EQ(mask.at(4, 7), 0.0f);          // upper half: gap
  EXPECT_EQ(mask.at(7, 4), 0.0f);          // the first side from the first point: gap
  EXPECT_FLOAT_EQ(mask.at(15, 7), 1.0f);   // upper half of the right side
}

// Patterns that cannot move along the path end the walk instead of looping.
TEST(RasterStroke, DashPatternsThatCannotAdvanceEnd) {
  RasterStrokeOptions thin{1, 1, kRasterJoinMiter, 4, kRasterCapButt};
  const std::vector<RasterPoint> line{{2, 10}, {2000, 10}};
  EXPECT_EQ(DashedArea(line, true, {{0, 0, &thin}}), 0.0);
  EXPECT_EQ(DashedArea(line, true, {{-3, -1, &thin}, {0, 0, &thin}}), 0.0);
  EXPECT_EQ(DashedArea(line, true, {{NAN, NAN, &thin}}), 0.0);
  EXPECT_EQ(DashedArea(line, true, {}), 0.0);
  // Dashes of a thousandth of a pixel draw nothing and end after a bounded walk.
  EXPECT_EQ(DashedArea({{2, 10}, {1e30f, 10}}, true, {{0.001f, 0.001f, &thin}}), 0.0);
}

TEST(RasterPath, CubicFlattening) {
  RasterPath path{};
  RasterFlattenCubic(&path, {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0);
  ASSERT_EQ(path.pointCount, 1u);  // control points on the chord: the end point alone
  EXPECT_EQ(path.points[0].x, 3.0f);
  RasterPathFree(&path);

  // A quarter circle of radius 100: every point stays close to the circle, at most 256 of them.
  const float k = 55.228475f;
  RasterPoint chain[] = {{100, 0}, {100, k}, {k, 100}, {0, 100}};
  RasterPathCubicTo(&path, chain, 4, {1, 1});
  EXPECT_GT(path.pointCount, 8u);
  EXPECT_LE(path.pointCount, 257u);
  for (uint64_t i = 0; i < path.pointCount; i++) {
    EXPECT_NEAR(std::hypot(path.points[i].x, path.points[i].y), 100, 0.1) << i;
  }
  RasterPathFree(&path);

  RasterFlattenCubic(&path, {0, 0}, {NAN, 1}, {INFINITY, 2}, {3, -INFINITY}, 0);
  EXPECT_EQ(path.pointCount, 0u);
  RasterPathFree(&path);
}

TEST(RasterPath, ArcsEndForEveryRadius) {
  struct Row {
    float radius;
    uint64_t minPoints, maxPoints;
  } rows[] = {
      {10, 20, 200}, {0.15f, 1, 2}, {0.05f, 1, 2}, {0, 1, 1}, {1e9f, 2, kRasterMaxArcSteps + 1}, {NAN, 1, 2},
  };
  for (const Row &row : rows) {
    RasterPath path{};
    RasterFlattenArc(&path, {0, 0}, row.radius, 0, 3.1415927f);
    EXPECT_GE(path.pointCount, row.minPoints) << row.radius;
    EXPECT_LE(path.pointCount, row.maxPoints) << row.radius;
    RasterPathFree(&path);
  }
}

TEST(RasterPath, PointsAndSubpaths) {
  RasterPath path{};
  RasterPathLineTo(&path, {1, 1});
  RasterPathLineTo(&path, {1.05f, 1.05f});  // within 0.1: dropped
  RasterPathLineTo(&path, {4, 1});
  RasterPathEndSubpath(&path);
  RasterPathEndSubpath(&path);  // already recorded
  RasterPoint more[] = {{1, 2}, {2, 3}};
  RasterPathAddPoints(&path, more, 2, {2, 2});
  ASSERT_EQ(path.pointCount, 4u);
  ASSERT_EQ(path.endCount, 1u);
  EXPECT_EQ(path.ends[0], 2u);
  EXPECT_EQ(path.points[3].y, 6.0f);
  const float m[6] = {0, 1, 10, 1, 0, 20};
  RasterPathTransform(&path, m);
  EXPECT_EQ(path.points[3].x, 16.0f);
  EXPECT_EQ(path.points[3].y, 24.0f);
  RasterPathTranslate(&path, -1, 1);
  EXPECT_EQ(path.points[0].x, 10.0f);
  EXPECT_EQ(path.points[0].y, 22.0f);
  RasterPathFree(&path);
  EXPECT_EQ(path.points, nullptr);
}

}  // namespace
