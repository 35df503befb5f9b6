// Filling a page of paths: the 1104 x 696 editor page covered with filled and stroked shapes, in
// the alpha build with a solid and a radial gradient paint, and in the opaque build.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ui/raster.h"

namespace {

constexpr int kPageWidth = 1104, kPageHeight = 696;

// A grid of 24 x 12 rounded shapes: a circle, a filled star and a stroked zigzag per cell.
void RasterBenchPage(RasterTarget *target, const RasterPaint *paint, bool opaque) {
  auto fill = opaque ? RasterFillOpaque : RasterFill;
  RasterStrokeOptions stroke{1.5f, 1.5f, kRasterJoinRound, 0, kRasterCapRound};
  for (int row = 0; row < 12; row++) {
    for (int column = 0; column < 24; column++) {
      float x = 23.0f + column * 46.0f, y = 29.0f + row * 58.0f;
      RasterPath circle{};
      RasterFlattenArc(&circle, {x, y}, 18.5f, 0, 6.2831855f);
      RasterEdgeList edges = RasterEdgesFromPath(&circle);
      fill(0, target, &edges, paint);
      RasterPathFree(&circle);

      RasterPath star{};
      for (int i = 0; i < 10; i++) {
        float radius = i % 2 ? 5.0f : 12.0f, angle = i * 0.62831855f;
        RasterPathLineTo(&star, {x + radius * std::sin(angle), y - radius * std::cos(angle)});
      }
      edges = RasterEdgesFromPath(&star);
      fill(1, target, &edges, paint);
      RasterPathFree(&star);

      RasterPath zigzag{};
      for (int i = 0; i < 6; i++) RasterPathLineTo(&zigzag, {x - 20 + i * 8.0f, y + 22 + (i % 2) * 5.0f});
      edges = RasterStrokePath(&zigzag, 1, &stroke);
      fill(0, target, &edges, paint);
      RasterPathFree(&zigzag);
    }
  }
}

// paint: 0 solid, 1 radial gradient, 2 solid in the opaque build.
void BM_RasterFillPage(benchmark::State &state) {
  bool opaque = state.range(0) == 2;
  RasterTarget target{};
  RasterTargetCreate(&target, kPageWidth, kPageHeight, 0);
  RasterPaint paint{};
  if (state.range(0) == 1) {
    paint.kind = kRasterPaintRadial;
    RasterGradientStop stops[] = {{0xFFFFFFFF, 0}, {0x80203040, 1}};
    RasterGradientRamp(&paint, stops, 2, 0);
    const float matrix[6] = {2.0f / kPageWidth, 0, -1, 0, 2.0f / kPageHeight, -1};
    for (int i = 0; i < 6; i++) paint.gradient.matrix[i] = matrix[i];
  } else {
    paint.kind = kRasterPaintSolid;
    paint.solid = {0x3080C0, 0.75f};
  }
  for (auto _ : state) {
    RasterBenchPage(&target, &paint, opaque);
    benchmark::DoNotOptimize(target.pixels);
  }
  RasterPaintFree(&paint);
  RasterTargetDestroy(&target);
}
BENCHMARK(BM_RasterFillPage)->Arg(0)->Arg(1)->Arg(2)->ArgName("paint")->Unit(benchmark::kMillisecond);

}  // namespace
