/*
 * Expands colour stops into gradient tables and blends single pixels. RasterGradientRamp fills two
 * heap-allocated 256-entry tables, colours and alphas, which the paint holds until RasterPaintFree
 * releases them. RasterSpread brings a gradient position into 0 .. 1. Both blends multiply red and
 * blue together in one 32-bit word and green in another.
 */
#include "ui/raster_paint.h"

#include <cmath>
#include <cstdlib>

#include "ui/raster_path.h"

uint32_t RasterAlphaByte(float alpha) {
  float scaled = alpha * 255.0f;
  // The negated test also catches not-a-number, whose conversion by the cast below would be
  // undefined.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<uint32_t>(scaled);
}

namespace {

float RasterChannel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

}  // namespace

void RasterGradientRamp(RasterPaint *paint, const RasterGradientStop *stops, uint32_t count, uint8_t squared) {
  if (count == 0) return;
  uint32_t *colours = static_cast<uint32_t *>(calloc(256, sizeof(uint32_t)));
  float *alphas = static_cast<float *>(calloc(256, sizeof(float)));
  if (!colours || !alphas) {
    free(colours);
    free(alphas);
    return;
  }
  paint->gradient.colourRamp = colours;
  paint->gradient.alphaRamp = alphas;
  if (count == 1) {
    for (int j = 0; j < 256; j++) {
      colours[j] = stops[0].colour & 0xFFFFFF;
      alphas[j] = RasterChannel(stops[0].colour, 24);
    }
    return;
  }
  for (uint32_t i = 0; i + 1 < count; i++) {
    // The first span starts at 0 and the last ends at 1 whatever their stops say, so both ends of
    // the ramp are filled: stops at 0.1, 0.5 and 0.9 fill entries 0-127 and 128-255.
    float start = i == 0 ? 0.0f : stops[i].position;
    float end = i + 2 == count ? 1.0f : stops[i + 1].position;
    int32_t j0 = RasterTruncToIntRange(start * 256.0f, 0, 256);
    int32_t j1 = RasterTruncToIntRange(end * 256.0f, 0, 256);
    // Two stops at one position give an empty span: a hard colour edge, and no division by zero
    // below.
    if (j0 >= j1) continue;
    uint32_t a = stops[i].colour, b = stops[i + 1].colour;
    for (int32_t j = j0; j < j1; j++) {
      float f = static_cast<float>(j - j0) / static_cast<float>(j1 - j0);
      alphas[j] = Lerp(RasterChannel(a, 24), RasterChannel(b, 24), f);
      uint32_t colour = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        float ca = RasterChannel(a, shift), cb = RasterChannel(b, shift);
        float c = squared ? LerpSquared(ca, cb, f) : Lerp(ca, cb, f);
        colour |= RasterAlphaByte(c) << shift;
      }
      colours[j] = colour;
    }
  }
}

void RasterPaintFree(RasterPaint *paint) {
  // The ramps overlay the fields of other kinds; for an image paint the first free would release
  // the caller's pixels.
  if (paint->kind < kRasterPaintLinear || paint->kind > kRasterPaintSoftAngular) return;
  free(paint->gradient.colourRamp);
  free(paint->gradient.alphaRamp);
  paint->gradient.colourRamp = nullptr;
  paint->gradient.alphaRamp = nullptr;
}

float RasterSpread(int32_t mode, float t) {
  if (mode == kRasterSpreadRepeat) return std::fabs(std::fmod(t, 1.0f));
  if (mode == kRasterSpreadReflect) {
    float r = std::fabs(std::fmod(t, 2.0f));
    return r > 1.0f ? 2.0f - r : r;
  }
  if (t < 0.0f) return 0.0f;
  return t < 1.0f ? t : 1.0f;
}

uint32_t RasterBlendOver(uint32_t p, uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return p;
  uint32_t wp, wc, resultAlpha;
  if ((p >> 24) == 255) {
    wc = a;
    wp = 255 - a;
    resultAlpha = 255;
  } else {
    uint32_t t = (p >> 24) * (255 - a);
    resultAlpha = a + t / 256;  // below 255 and at least a, since the destination alpha is below 255
    wc = a * 256 / resultAlpha;
    // With both alphas 128: t = 128 * 127 = 16256, resultAlpha = 128 + 63 = 191, wc = 32768 / 191
    // = 171 and wp = 16256 / 191 = 85.
    wp = t / resultAlpha;
    // The truncated result alpha makes the exact weights sum past 256 at low alphas (0x0A over
    // 0x0A gives 134 + 128), which would carry one channel into the next.
    if (wc + wp > 256) wp = 256 - wc;
    if (wc == 256) wc = 255;
    if (wp == 256) wp = 255;
  }
  return resultAlpha << 24 | (((p & 0xFF00FF) * wp + (c & 0xFF00FF) * wc) >> 8 & 0xFF00FF) |
         (((p & 0xFF00) * wp + (c & 0xFF00) * wc) >> 8 & 0xFF00);
}

uint32_t RasterBlendOpaque(uint32_t p, uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return p;
  // The weights sum to 255 but the shift divides by 256, so a channel can lose one step: white
  // over white at a = 128 gives 65025 >> 8 = 254.
  return 0xFF000000u + ((((c & 0xFF00FF) * a + (p & 0xFF00FF) * (255 - a)) >> 8) & 0xFF00FF) +
         ((((c & 0xFF00) * a + (p & 0xFF00) * (255 - a)) >> 8) & 0xFF00);
}
