// Anti-aliased polygons and polylines on the canvas, through the path rasterizer (see ui/canvas.h).
#include "ui/canvas.h"
#include "ui/raster.h"

namespace {

// Fills the path's outline (filled polygon, or stroked open polyline of `lineWidth`) onto the canvas,
// which counts as opaque. Nothing is drawn when memory runs out.
void FillOnCanvas(Bitmap *canvas, const float *points, uint32_t count, uint32_t colour, bool stroke,
                  float lineWidth) {
  if (!points || !count || !canvas->width || !canvas->height) return;
  RasterTarget target = {};
  target.pixels = canvas->pixels;
  if (!RasterTargetCreate(&target, (int32_t)canvas->width, (int32_t)canvas->height, 1)) return;
  RasterPath path = {};
  // Points closer than 0.1 pixel to the last kept one are dropped, so no segment has zero length.
  for (uint32_t i = 0; i < count; i++) RasterPathLineTo(&path, {points[2 * i], points[2 * i + 1]});
  RasterEdgeList edges;
  if (stroke) {
    RasterStrokeOptions options = {lineWidth / 2, lineWidth / 2, kRasterJoinBevel, 0, kRasterCapButt};
    edges = RasterStrokePath(&path, 1, &options);
  } else {
    edges = RasterEdgesFromPath(&path);
  }
  RasterPaint paint = {};
  paint.kind = kRasterPaintSolid;
  paint.solid.colour = colour & 0x00FFFFFF;
  paint.solid.opacity = (colour >> 24) / 255.0f;
  RasterFillOpaque(0, &target, &edges, &paint);
  RasterPathFree(&path);
  RasterTargetDestroy(&target);
}

}  // namespace

void UIDrawPolygon(Bitmap *canvas, const float *points, uint32_t count, uint32_t colour) {
  FillOnCanvas(canvas, points, count, colour, false, 0);
}

void UIDrawPolyline(Bitmap *canvas, const float *points, uint32_t count, uint32_t colour, float lineWidth) {
  FillOnCanvas(canvas, points, count, colour, true, lineWidth);
}
