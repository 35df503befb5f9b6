// Fuzzes the rasterizer with arbitrary points, stroke options and dashes: every fill must stay inside
// its target and leave the target's rows zeroed. Finite values are folded into +-1000, so that runs
// explore the geometry rather than the (bounded, but slow) point counts of astronomic radii; values
// that are not finite pass through.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/raster.h"

namespace {

struct FuzzReader {
  const uint8_t *data;
  size_t size;
  float Float() {
    float value = 0;
    if (size >= sizeof value) {
      memcpy(&value, data, sizeof value);
      if (std::isfinite(value)) value = std::fmod(value, 1000.0f);
      data += sizeof value;
      size -= sizeof value;
    }
    return value;
  }
  uint8_t Byte() {
    if (!size) return 0;
    size--;
    return *data++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzReader in{data, size};
  uint8_t mode = in.Byte();
  RasterStrokeOptions options{in.Float(), in.Float(), in.Byte() % 4, in.Float(), in.Byte() % 4};
  RasterDash dashes[2] = {{in.Float(), in.Float(), &options}, {in.Float(), in.Float(), &options}};
  RasterPath path{};
  while (in.size >= 9) {
    uint8_t op = in.Byte();
    RasterPoint p{in.Float(), in.Float()};
    if (op % 5 == 0) {
      RasterPathEndSubpath(&path);
    } else if (op % 5 == 1) {
      RasterFlattenArc(&path, p, in.Float(), in.Float(), in.Float());
    } else if (op % 5 == 2 && path.pointCount) {
      RasterPoint last = path.points[path.pointCount - 1];
      RasterFlattenCubic(&path, last, p, {in.Float(), in.Float()}, {in.Float(), in.Float()}, 0);
    } else {
      RasterPathLineTo(&path, p);
    }
  }
  RasterEdgeList edges;
  if (mode % 3 == 0) {
    edges = RasterEdgesFromPath(&path);
  } else if (mode % 3 == 1) {
    edges = RasterStrokePath(&path, mode & 8, &options);
  } else {
    edges = RasterDashPath(&path, dashes, 1 + (mode >> 7), mode & 8);
  }
  RasterTarget target{};
  if (RasterTargetCreate(&target, 23, 17, 0)) {
    RasterPaint paint{};
    paint.kind = kRasterPaintSolid;
    paint.solid = {0x808080, 0.5f};
    RasterFill(mode & 16, &target, &edges, &paint);
    for (int x = 0; x < target.width; x++) {
      if (target.coverage[x] != 0 || target.accumulation[x] != 0) abort();
    }
    RasterTargetDestroy(&target);
  }
  RasterEdgeListFree(&edges);
  RasterPathFree(&path);
  return 0;
}
