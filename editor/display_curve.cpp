// The curve painters: a 128-point curve with a faded fill, a spectrum through a 128-point FFT, and
// the preview areas of the UI definition (editor/display.h).
#include <cmath>
#include <cstdlib>

#include "editor/display.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"

namespace {

float Clamp(float value, float low, float high) {
  if (!(value == value)) return 0.0f;
  return value < low ? low : value > high ? high : value;
}

int32_t ClampIndex(float index) {
  return index < 0.0f ? 0 : index > (float)(DISPLAY_POINTS - 1) ? DISPLAY_POINTS - 1 : (int32_t)index;
}

constexpr int64_t kMaximumRows = 4096;
constexpr int64_t kMaximumColumns = 8192;

// An integer alpha times the fill opacity, truncated.
int16_t Scaled(int64_t alpha, float opacity) {
  float a = (float)alpha * opacity;
  return (int16_t)(a >= 255.0f ? 255 : a <= 0.0f ? 0 : (int32_t)a);
}

// The blend rule: 255 overwrites, 0 leaves the pixel alone.
void Blend(uint32_t *pixel, uint32_t colour, int16_t alpha) {
  if (alpha <= 0) return;
  *pixel = alpha >= 255 ? (0xFF000000u | colour) : UIBlend(*pixel, colour, (uint32_t)alpha);
}

}  // namespace

bool FFTInitialise(FFTPlan *plan, int32_t n) {
  if (n < 4 || n > DISPLAY_FFT_MAXIMUM || (n & (n - 1))) return false;
  plan->n = n;
  plan->log2n = 0;
  while ((1 << plan->log2n) < n) plan->log2n++;
  plan->twiddles[0][0] = 1.0f, plan->twiddles[0][1] = 0.0f;
  float theta = (float)(-2.0 * M_PI / n);
  plan->twiddles[1][0] = cosf(theta), plan->twiddles[1][1] = sinf(theta);
  for (int32_t k = 2; k < n / 2; k++) {
    float re = plan->twiddles[k - 1][0], im = plan->twiddles[k - 1][1];
    plan->twiddles[k][0] = re * plan->twiddles[1][0] - im * plan->twiddles[1][1];
    plan->twiddles[k][1] = re * plan->twiddles[1][1] + im * plan->twiddles[1][0];
  }
  for (int32_t i = 0; i < n; i++) {
    int32_t reversed = 0;
    for (int32_t bit = 0; bit < plan->log2n; bit++) reversed |= ((i >> bit) & 1) << (plan->log2n - 1 - bit);
    plan->reversal[i] = reversed;
  }
  return true;
}

void FFTTransform(const FFTPlan *plan, const float *signal, float *re, float *im) {
  int32_t n = plan->n;
  for (int32_t i = 0; i < n; i++) re[i] = signal[plan->reversal[i]], im[i] = 0.0f;
  for (int32_t half = 1, stage = 0; half < n; half <<= 1, stage++) {
    int32_t shift = plan->log2n - 1 - stage;
    for (int32_t j = 0; j < n; j++) {
      if (j & half) continue;
      const float *wk = plan->twiddles[(j << shift) & (n / 2 - 1)];
      float tr = wk[0] * re[j + half] - wk[1] * im[j + half];
      float ti = wk[0] * im[j + half] + wk[1] * re[j + half];
      float br = re[j], bi = im[j];
      re[j] = br + tr, im[j] = bi + ti;
      re[j + half] = br - tr, im[j + half] = bi - ti;
    }
  }
}

void DisplayDrawCurve(EditorState *editor, int32_t x, int32_t y, int32_t w, int32_t h, float range, float opacity,
                      const float *curve, bool unipolar, bool background, uint32_t colour, bool startAtFirstPoint) {
  Bitmap *canvas = &editor->canvas;
  int64_t scale = uiState.scale;
  uint32_t c = (uiState.highContrast ? 0xFFFFFFu : colour) & 0xFFFFFFu;
  if (background) {
    UIDrawBlock(canvas, (int32_t)(x * scale / 100), (int32_t)(y * scale / 100), (int32_t)(w * scale / 100),
                (int32_t)(h * scale / 100), uiState.palette[PAL_PREVIEW_BACKGROUND_NORMAL]);
  }
  int64_t px = x * scale / 100, py = y * scale / 100, pw = w * scale / 100, ph = h * scale / 100;
  int64_t bottom = py + ph;
  if (x * scale < -99 || y * scale < -99 || px < 0 || py < 0 || px + pw > canvas->width || bottom > canvas->height ||
      pw <= 0 || ph <= 0 || !canvas->pixels) {
    return;
  }
  int64_t half = unipolar ? ph : ph / 2;
  int64_t zero = py + half;
  int64_t hh = h * scale / 200;
  int64_t centre = py + hh;
  // The three bands' alpha by row, the fill opacity applied (rows past the table are not filled).
  int64_t rows = ph < kMaximumRows ? ph : kMaximumRows;
  int16_t topAlpha[kMaximumRows], bottomAlpha[kMaximumRows], curveAlpha[kMaximumRows];
  for (int64_t r = 0; r < rows; r++) {
    int64_t k = py + r;
    topAlpha[r] = half > 0 ? Scaled(85 * (k - py) / half, opacity) : 0;
    bottomAlpha[r] = zero != bottom ? Scaled(85 - 85 * (k - zero) / (bottom - zero), opacity) : 0;
    curveAlpha[r] = half > 0 ? Scaled(160 * llabs(k - zero) / half + 90, opacity) : 0;
  }
  int64_t last = py + rows;  // rows from here on are not filled
  // The curve's row in each column (columns past the table are not drawn).
  int64_t columns = pw < kMaximumColumns ? pw : kMaximumColumns;
  int32_t lines[kMaximumColumns];
  for (int64_t i = 0; i < columns; i++) {
    float t = (float)(i * DISPLAY_POINTS) / (float)pw;
    float f = t - floorf(t);
    int32_t i0 = ClampIndex(floorf(t)), i1 = ClampIndex(ceilf(t));
    float v = Clamp((1.0f - f) * (-curve[i0] / range) - f * (curve[i1] / range), -1.0f, 1.0f);
    int64_t line = centre + (int64_t)(v * (float)hh);
    lines[i] = (int32_t)(line == bottom ? bottom - 1 : line);
  }
  int64_t stride = canvas->width;
  uint32_t *origin = canvas->pixels + px;
  if (uiState.highContrast) {
    for (int64_t i = 0; i < columns; i++) origin[centre * stride + i] = 0xFF808080;
  } else {
    // Each column's bands: the top one down to its upper row, the bottom one from its lower row, the
    // curve's between them (an empty range where a band is absent).
    int32_t topEnd[kMaximumColumns], lowStart[kMaximumColumns], strongStart[kMaximumColumns], strongEnd[kMaximumColumns];
    for (int64_t i = 0; i < columns; i++) {
      int64_t line = lines[i];
      int64_t upper = line < zero ? line : zero, lower = line > zero ? line : zero;
      topEnd[i] = (int32_t)(half > 0 && line >= py ? upper : py - 1);
      lowStart[i] = (int32_t)(zero != bottom && lower <= bottom ? lower : bottom + 1);
      bool strong = line != zero && half > 0;
      strongStart[i] = (int32_t)(strong ? upper : bottom + 1);
      strongEnd[i] = (int32_t)(strong ? lower : py - 1);
    }
    // Over the background just filled every pixel of a row starts alike, so each row's outcome for
    // every set of bands is worked out once; over other pixels each band is blended where it lies.
    uint32_t under = uiState.palette[PAL_PREVIEW_BACKGROUND_NORMAL];
    bool uniform = background && (under >> 24) == 255;
    // Row by row: in each pixel the top, bottom and curve bands in this order.
    for (int64_t k = py; k < last; k++) {
      uint32_t *row = origin + k * stride;
      int16_t top = topAlpha[k - py], low = bottomAlpha[k - py], strong = curveAlpha[k - py];
      int32_t r = (int32_t)k;
      if (uniform) {
        uint32_t outcome[8];
        for (uint32_t bands = 0; bands < 8; bands++) {
          outcome[bands] = under;
          if (bands & 1) Blend(&outcome[bands], c, top);
          if (bands & 2) Blend(&outcome[bands], c, low);
          if (bands & 4) Blend(&outcome[bands], c, strong);
        }
        for (int64_t i = 0; i < columns; i++) {
          uint32_t bands = (uint32_t)(r <= topEnd[i]) | (uint32_t)(r >= lowStart[i]) << 1 |
                           (uint32_t)(r >= strongStart[i] && r <= strongEnd[i]) << 2;
          row[i] = outcome[bands];
        }
        continue;
      }
      for (int64_t i = 0; i < columns; i++) {
        if (r <= topEnd[i]) Blend(row + i, c, top);
        if (r >= lowStart[i]) Blend(row + i, c, low);
        if (r >= strongStart[i] && r <= strongEnd[i]) Blend(row + i, c, strong);
      }
    }
  }
  // The line, from the previous column's row to this one's.
  int64_t previous = zero;
  if (startAtFirstPoint) previous = centre + (int64_t)((float)hh * Clamp(-curve[0] / range, -1.0f, 1.0f));
  for (int64_t i = 0; i < columns; i++) {
    int64_t line = lines[i];
    int64_t from = line < previous ? line : previous, to = line > previous ? line : previous;
    for (int64_t k = from < py ? py : from; k <= to && k < bottom; k++) origin[k * stride + i] = 0xFF000000u | c;
    previous = line;
  }
}

void DisplayDrawSpectrum(EditorState *editor, int32_t x, int32_t y, int32_t w, int32_t h, float gain, float opacity,
                         const float *signal, bool background, uint32_t colour) {
  const FFTPlan *plan = static_cast<const FFTPlan *>(editor->fftPlan);
  if (!plan || plan->n != DISPLAY_POINTS) return;
  float re[DISPLAY_POINTS], im[DISPLAY_POINTS];
  FFTTransform(plan, signal, re, im);
  float values[DISPLAY_POINTS];
  for (int32_t i = 0; i < DISPLAY_POINTS; i++) {
    int32_t bin = i / 4;
    float power = re[bin] * re[bin] + im[bin] * im[bin];
    float value = gain * logf(power) - 1.0f;
    values[i] = value != value ? -0.99f : Clamp(value, -0.99f, 0.99f);
  }
  DisplayDrawCurve(editor, x, y, w, h, 1.0f, opacity, values, true, background, colour, true);
}

void DisplayDrawPreview(EditorState *editor, const PreviewConfiguration *area, const float *curve, bool background,
                        float range, float gain, float opacity, float startAtFirstPoint) {
  if (area->page != editor->currentPage) return;
  uint32_t colour = area->colour ? *area->colour : 0xFF00FF;
  if (area->spectrumMode) {
    DisplayDrawSpectrum(editor, area->x, area->y, area->width, area->height, gain, opacity, curve, background, colour);
  } else {
    DisplayDrawCurve(editor, area->x, area->y, area->width, area->height, range, opacity, curve, false, background,
                     colour, startAtFirstPoint != 0.0f);
  }
}
