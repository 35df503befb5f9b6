// The curve painters of the editor: a 128-point curve with a faded fill (oscillator, envelope and
// equaliser pictures), its spectrum through a radix-2 FFT whose plan the editor keeps, and the
// preview areas of the UI definition. Positions are design units; what does not fit the canvas on
// the right or at the bottom is not drawn.
#pragma once

#include <cstdint>

#include "ui/editor_state.h"

constexpr int32_t DISPLAY_POINTS = 128;
constexpr int32_t DISPLAY_FFT_MAXIMUM = 128;

struct FFTPlan {
  int32_t n, log2n;
  float twiddles[DISPLAY_FFT_MAXIMUM / 2][2];  // e^(-2 pi i k / n), k < n / 2
  int32_t reversal[DISPLAY_FFT_MAXIMUM];
};

// n a power of two from 4 to 128; false (nothing set) otherwise.
bool FFTInitialise(FFTPlan *plan, int32_t n);
// The transform of a real signal of the plan's length, in place of the complex output.
void FFTTransform(const FFTPlan *plan, const float *signal, float *re, float *im);
// Positive values upwards; `range` is the value at the area's edge (the zero row is the middle, or the
// bottom for a unipolar curve). White in high contrast.
void DisplayDrawCurve(EditorState *editor, int32_t x, int32_t y, int32_t w, int32_t h, float range, float opacity,
                      const float *curve, bool unipolar, bool background, uint32_t colour, bool startAtFirstPoint);
// The log power of the first 32 bins of the signal's FFT (the editor's plan, of 128 points), four
// points each.
void DisplayDrawSpectrum(EditorState *editor, int32_t x, int32_t y, int32_t w, int32_t h, float gain, float opacity,
                         const float *signal, bool background, uint32_t colour);
// One preview area, on its page only, as a curve or (the area's menu) a spectrum.
void DisplayDrawPreview(EditorState *editor, const PreviewConfiguration *area, const float *curve, bool background,
                        float range, float gain, float opacity, float startAtFirstPoint);
