/*
 * Checks how polygons turn into pixel coverage. Points become an edge list, which is filled into a
 * small mask or a real target and then read back pixel by pixel. The expected values come from an
 * exact area calculation or from shapes simple enough to work out by hand. Other cases cover
 * overlapping layers under both winding rules, shapes without area, coordinates that are huge,
 * infinite or not numbers, and the opaque form of the fill. A fill uses up its edge list, so the
 * list is built anew for each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/ui/raster_support.h"

namespace {

struct CoverageCase {
  const char *name;
  std::vector<RasterPoint> polygon;
};

// The part of a polygon left of x = 0 counts as if it lay on x = 0: split its edges there and move
// every point left of it onto it.
std::vector<RasterPoint> ProjectLeftOfZero(const std::vector<RasterPoint> &polygon) {
  std::vector<RasterPoint> out;
  for (size_t i = 0; i < polygon.size(); i++) {
    RasterPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    out.push_back({a.x < 0 ? 0 : a.x, a.y});
    // The crossing point goes between the two ends, which keeps the outline in order. From (-6.5,
    // 2) to (5.5, 4) it is y = 2 + 2 * 6.5 / 12, about 3.08. The division is never by zero, since
    // the ends lie on different sides. A point exactly on x = 0 counts as not left; the extra
    // point it may cause repeats it and adds no area.
    if ((a.x < 0) != (b.x < 0)) out.push_back({0, a.y + (b.y - a.y) * (0 - a.x) / (b.x - a.x)});
  }
  return out;
}

TEST(RasterFill, CoverageMatchesExactArea) {
  const CoverageCase cases[] = {
      {"half-offset square", {{0.5f, 0.5f}, {2.5f, 0.5f}, {2.5f, 2.5f}, {0.5f, 2.5f}}},
      {"triangle", {{1.2f, 0.3f}, {14.7f, 6.1f}, {3.4f, 11.8f}}},
      {"diamond", {{8, 1.5f}, {14.5f, 8}, {8, 14.5f}, {1.5f, 8}}},
      {"shallow sliver", {{0.2f, 3.1f}, {15.8f, 4.6f}, {15.8f, 5.0f}, {0.2f, 3.3f}}},
      {"steep sliver", {{4.1f, 0.1f}, {4.6f, 0.1f}, {6.3f, 15.9f}, {5.7f, 15.9f}}},
      {"counter-clockwise pentagon", {{8, 1}, {2, 6}, {4.5f, 14}, {11.5f, 14}, {14, 6}}},
      {"concave arrow", {{1, 1}, {15, 8}, {1, 15}, {6, 8}}},
      {"past right and bottom", {{10.3f, 9.2f}, {22.0f, 11.5f}, {19.0f, 30.0f}}},
      {"past the top", {{3.0f, -7.5f}, {12.5f, 4.25f}, {2.25f, 9.0f}}},
      {"left of the target", {{-6.5f, 2.0f}, {5.5f, 4.0f}, {2.0f, 13.0f}, {-3.0f, 9.5f}}},
  };
  for (const CoverageCase &c : cases) {
    SCOPED_TRACE(c.name);
    RasterTestMask mask(16, 16);
    mask.fill(RasterTestPolygon(c.polygon));
    std::vector<RasterPoint> reference = ProjectLeftOfZero(c.polygon);
    for (int y = 0; y < 16; y++) {
      for (int x = 0; x < 16; x++) {
        // The sign of the area depends on which way the polygon winds, and the cases include both
        // directions.
        double expected = std::fabs(RasterTestPixelArea(reference, x, y));
        // A pixel covered by no more than this must read as empty. Without the line an area of
        // 0.003 would be compared with a mask value of 0 and miss the 2e-4 tolerance.
        if (expected <= 0.0039) expected = 0;
        ASSERT_NEAR(mask.at(x, y), expected, 2e-4) << "pixel " << x << "," << y;
      }
    }
    EXPECT_TRUE(mask.rowsClear());
  }
}

TEST(RasterFill, HalfOffsetSquareUnderBothRules) {
  // One square gives a winding of 1, where both rules agree. Pixel (0, 0) is covered from 0.5 to 1
  // in both directions, so 0.5 * 0.5 = 0.25; (1, 0) is covered over its full width but half its
  // height.
  for (bool evenOdd : {false, true}) {
    RasterTestMask mask(4, 4);
    mask.fill(RasterTestPolygon({{0.5f, 0.5f}, {2.5f, 0.5f}, {2.5f, 2.5f}, {0.5f, 2.5f}}), evenOdd);
    EXPECT_FLOAT_EQ(mask.at(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(mask.at(2, 2), 0.25f);
    EXPECT_FLOAT_EQ(mask.at(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(mask.at(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(mask.at(1, 1), 1.0f);
    EXPECT_EQ(mask.at(3, 3), 0.0f);
  }
}

TEST(RasterFill, ShapeLeftOfTargetCoversColumnZero) {
  RasterTestMask mask(6, 2);
  // The left edge lies outside the target yet still has to open the coverage of each row at column
  // 0. If it were dropped, columns 0 to 2 would have only a closing edge at x = 3.
  mask.fill(RasterTestPolygon({{-5, 0}, {3, 0}, {3, 2}, {-5, 2}}));
  for (int x = 0; x < 6; x++) EXPECT_FLOAT_EQ(mask.at(x, 0), x < 3 ? 1.0f : 0.0f) << x;
}

// Squares stacked `layers` deep with the same winding, and the rules' answers for the overlap.
TEST(RasterFill, WindingSumsUnderEachRule) {
  struct Row {
    int layers;
    float nonZero, evenOdd;
  } rows[] = {{1, 1, 1}, {2, 1, 0}, {3, 1, 1}};
  for (const Row &row : rows) {
    for (bool evenOdd : {false, true}) {
      RasterEdgeList list = RasterEdgeListStart();
      std::vector<RasterPoint> square{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
      // All layers go into one list so that their windings add up within a single fill. Two layers
      // give 2 at pixel (2, 2): non-zero fills it, even-odd leaves it empty.
      for (int i = 0; i < row.layers; i++) RasterEdgesAddPolygon(&list, square.data(), 4, 1, 0);
      RasterTestMask mask(4, 4);
      mask.fill(list, evenOdd);
      EXPECT_FLOAT_EQ(mask.at(2, 2), evenOdd ? row.evenOdd : row.nonZero) << row.layers << " " << evenOdd;
    }
  }
}

TEST(RasterFill, DegenerateInputDrawsNothing) {
  RasterPath path{};
  RasterPathLineTo(&path, {1, 1});
  RasterPathLineTo(&path, {5, 5});
  RasterEdgeList twoPoints = RasterEdgesFromPath(&path);
  EXPECT_EQ(twoPoints.count, 0u);
  // The OR is 0 only if all four bounds are 0.
  EXPECT_EQ(twoPoints.minX | twoPoints.maxX | twoPoints.minY | twoPoints.maxY, 0);
  RasterPathFree(&path);
  RasterTestMask mask(8, 8);
  // The four fills share one mask, so the total at the end covers them all. The first uses the
  // list without edges, which must be accepted and draw nothing.
  mask.fill(twoPoints);
  mask.fill(RasterTestPolygon({{1, 2}, {6, 2}, {3, 2}}));         // horizontal only
  mask.fill(RasterTestPolygon({{20, 20}, {30, 25}, {22, 30}}));   // clamps to an empty area
  mask.fill(RasterTestPolygon({{-9, -9}, {-2, -9}, {-2, -1}}));   // up and left of the target
  EXPECT_EQ(mask.total(), 0.0);
  EXPECT_TRUE(mask.rowsClear());
}

// Pixels are written only inside width x height, however wild the edges: the target sits inside a
// larger buffer (stride wider than the row) whose guard cells must keep their value.
TEST(RasterFill, NothingWritesOutsideTheTarget) {
  const float inf = INFINITY, nan = NAN;
  const std::vector<RasterPoint> shapes[] = {
      {{-1e30f, -1e30f}, {1e30f, -1e29f}, {1e29f, 1e30f}},
      {{-3, -3}, {40, 2}, {5, 50}},
      {{2, 2}, {inf, 3}, {4, 6}},
      {{2, 2}, {nan, 3}, {4, 6}, {1, nan}},
      {{1, 1}, {2147483000.0f, 1.5f}, {3, 5}},
      {{0, 0}, {1e-38f, 1e6f}, {-1e-38f, 2e6f}},
  };
  const int width = 10, height = 7, pad = 3, fullWidth = width + 2 * pad;
  std::vector<uint32_t> buffer(fullWidth * (height + 2 * pad), 0x12345678u);
  for (const auto &shape : shapes) {
    RasterTarget target{};
    ASSERT_TRUE(RasterTargetCreate(&target, width, height, 1));
    // The target's first pixel is 3 rows and 3 cells into the buffer, at 3 * 16 + 3 = 51. The
    // stride is in bytes: 16 cells are 64.
    target.pixels = buffer.data() + pad * fullWidth + pad;
    target.stride = fullWidth * 4;
    RasterPaint paint{};
    paint.kind = kRasterPaintSolid;
    paint.solid = {0x00FF00, 1.0f};
    RasterEdgeList list = RasterTestPolygon(shape);
    RasterFill(0, &target, &list, &paint);
    RasterTargetDestroy(&target);
  }
  // The guard cells are checked once, after all shapes, so a failure tells the cell but not the
  // shape. Cells inside the target are not judged.
  for (int y = 0; y < height + 2 * pad; y++) {
    for (int x = 0; x < fullWidth; x++) {
      bool inside = x >= pad && x < pad + width && y >= pad && y < pad + height;
      if (!inside) {
        ASSERT_EQ(buffer[y * fullWidth + x], 0x12345678u) << x << "," << y;
      }
    }
  }
}

TEST(RasterFill, OpaqueBuildLeavesEveryPaintedPixelOpaque) {
  RasterTarget target{};
  ASSERT_TRUE(RasterTargetCreate(&target, 8, 8, 0));
  RasterPaint paint{};
  paint.kind = kRasterPaintSolid;
  // The paint is half transparent and the triangle's edges cover pixels only in part, so a plain
  // fill would leave alphas below 0xFF.
  paint.solid = {0x336699, 0.5f};
  RasterEdgeList list = RasterTestPolygon({{0.3f, 0.3f}, {7.6f, 1.2f}, {4.1f, 7.7f}});
  RasterFillOpaque(0, &target, &list, &paint);
  const uint32_t *pixels = static_cast<const uint32_t *>(target.pixels);
  int painted = 0;
  for (int i = 0; i < 64; i++) {
    if (pixels[i] == 0) continue;
    painted++;
    EXPECT_EQ(pixels[i] >> 24, 0xFFu) << i;
  }
  // Without this the loop would also pass if nothing were painted. The triangle's area is about 25
  // pixels, well above the limit.
  EXPECT_GT(painted, 10);
  RasterTargetDestroy(&target);
}

}  // namespace
