// Test helpers for the rasterizer: coverage maps through the mask paint, and the exact area of a
// polygon inside each pixel.
#pragma once

#include <cmath>
#include <vector>

#include "ui/raster.h"

// Exact coverage: the signed area of `polygon` clipped to pixel (px, py), i.e. the integral of its
// winding number over the pixel.
inline double RasterTestPixelArea(const std::vector<RasterPoint> &polygon, int px, int py) {
  struct P {
    double x, y;
  };
  std::vector<P> poly;
  for (RasterPoint p : polygon) poly.push_back({p.x, p.y});
  auto clip = [&](auto inside, auto cut) {
    std::vector<P> out;
    for (size_t i = 0; i < poly.size(); i++) {
      P a = poly[i], b = poly[(i + 1) % poly.size()];
      bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cut(a, b));
    }
    poly = out;
  };
  auto cutX = [](double x) {
    return [x](P a, P b) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto cutY = [](double y) {
    return [y](P a, P b) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  clip([&](P p) { return p.x >= px; }, cutX(px));
  clip([&](P p) { return p.x <= px + 1; }, cutX(px + 1));
  clip([&](P p) { return p.y >= py; }, cutY(py));
  clip([&](P p) { return p.y <= py + 1; }, cutY(py + 1));
  double area = 0;
  for (size_t i = 0; i < poly.size(); i++) {
    P a = poly[i], b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area / 2;
}

// A target of f32 coverage cells for the mask paint.
struct RasterTestMask {
  RasterTarget target{};
  RasterTestMask(int width, int height) { RasterTargetCreate(&target, width, height, 0); }
  ~RasterTestMask() { RasterTargetDestroy(&target); }
  float at(int x, int y) const { return static_cast<const float *>(target.pixels)[y * target.width + x]; }
  void fill(RasterEdgeList list, bool evenOdd = false) {
    RasterPaint mask{};
    mask.kind = kRasterPaintMask;
    RasterFill(evenOdd, &target, &list, &mask);
  }
  double total() const {
    double sum = 0;
    for (int y = 0; y < target.height; y++)
      for (int x = 0; x < target.width; x++) sum += at(x, y);
    return sum;
  }
  bool rowsClear() const {
    for (int x = 0; x < target.width; x++)
      if (target.coverage[x] != 0.0f) return false;
    for (int x = 0; x <= target.width; x++)
      if (target.accumulation[x] != 0.0f) return false;
    return true;
  }
};

inline RasterEdgeList RasterTestPolygon(const std::vector<RasterPoint> &points) {
  RasterEdgeList list = RasterEdgeListStart();
  RasterEdgesAddPolygon(&list, points.data(), points.size(), 1, 0);
  RasterEdgeListFinish(&list);
  return list;
}
