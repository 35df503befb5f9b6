#include <cstdlib>

#include "ui/vector_render.h"

namespace {

uint32_t VectorColourBits(float r, float g, float b) {
  return RasterAlphaByte(r) << 16 | RasterAlphaByte(g) << 8 | RasterAlphaByte(b);
}

// Stops of five numbers each (red, green, blue, alpha, position), every number followed by one
// separator. False for a stop cut short or when memory runs out.
bool VectorStopsParse(VectorString text, float opacity, RasterGradientStop **stops, uint32_t *count) {
  uint64_t capacity = 0;
  *stops = nullptr;
  *count = 0;
  const char *p = text.text, *end = text.text + text.length;
  while (p < end) {
    float n[5];
    if (!VectorReadNumberList(&p, end, n, 5)) break;
    if (p < end) p++;  // the stop's own separator
    if (!RasterGrowArray(reinterpret_cast<void **>(stops), &capacity, *count + 1, sizeof(RasterGradientStop))) break;
    (*stops)[(*count)++] = {RasterAlphaByte(n[3] * opacity) << 24 | VectorColourBits(n[0], n[1], n[2]), n[4]};
  }
  if (p == end) return true;
  free(*stops);
  *stops = nullptr;
  *count = 0;
  return false;
}

}  // namespace

bool VectorColourParse(const VectorDocument &document, uint32_t section, float rgba[4], bool withAlpha) {
  VectorString value;
  if (!VectorPropertyLookup(document, section, "color", &value)) return false;
  const char *p = value.text;
  return VectorReadNumberList(&p, value.text + value.length, rgba, withAlpha ? 4 : 3);
}

RasterPaint VectorPaintParse(const VectorDocument &document, uint32_t section, float width, float height,
                             const float matrix[6]) {
  RasterPaint paint{};
  VectorString type;
  if (!VectorPropertyLookup(document, section, "type", &type)) return paint;
  float opacity = VectorNumber(document, section, "opacity", 1.0f);
  if (VectorStringEquals(type, "PAINT.SOLID")) {
    float rgba[4];
    if (!VectorColourParse(document, section, rgba, false)) return paint;
    paint.kind = kRasterPaintSolid;
    paint.solid = {VectorColourBits(rgba[0], rgba[1], rgba[2]), opacity};
    return paint;
  }
  uint32_t kind;
  if (VectorStringEquals(type, "PAINT.GRADIENT_LINEAR")) {
    kind = kRasterPaintLinear;
  } else if (VectorStringEquals(type, "PAINT.GRADIENT_RADIAL")) {
    kind = kRasterPaintRadial;
  } else if (VectorStringEquals(type, "PAINT.GRADIENT_ANGULAR")) {
    kind = kRasterPaintSoftAngular;
  } else {
    return paint;
  }
  VectorString stopText{"", 0};
  VectorPropertyLookup(document, section, "gradientStops", &stopText);
  RasterGradientStop *stops;
  uint32_t stopCount;
  if (!VectorStopsParse(stopText, opacity, &stops, &stopCount)) return paint;
  paint.kind = kind;
  RasterGradientRamp(&paint, stops, stopCount, 0);
  free(stops);
  // The gradient transform is given over the node's unit square; G maps node units to gradient
  // space and G . M^-1 canvas pixels to gradient space.
  const char *keys[6] = {"gradientTransform00", "gradientTransform01", "gradientTransform02",
                         "gradientTransform10", "gradientTransform11", "gradientTransform12"};
  float g[6];
  for (int i = 0; i < 6; i++) g[i] = VectorNumber(document, section, keys[i], 0.0f);
  g[0] /= width;
  g[1] /= height;
  g[3] /= width;
  g[4] /= height;
  float inverse[6];
  VectorMatrixInvert(inverse, matrix);
  VectorMatrixMultiply(paint.gradient.matrix, g, inverse);
  if (kind != kRasterPaintLinear) {
    // The unit square becomes -1 .. 1 around its centre.
    float *m = paint.gradient.matrix;
    for (int i = 0; i < 6; i++) m[i] *= 2.0f;
    m[2] -= 1.0f;
    m[5] -= 1.0f;
  }
  paint.gradient.spread = kRasterSpreadPad;
  return paint;
}
