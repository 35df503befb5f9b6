/*
 * Runs samples through one or two identical filter stages and overwrites them with the result.
 * FilterModeNumber and FilterCoefficientsCompute turn parameters into the mode and coefficients
 * that FilterProcess takes. FilterProcess picks a Run instantiation once per call, so the sample
 * loop has no mode test. The integrator states in FilterState carry over between calls, separately
 * for each channel.
 */
#include "engine/filter.h"

#include <cmath>

// A mode of 2/65536 gives 1, or 4 when steep is above 0.5; a mode of 0 without steep gives -1,
// which FilterProcess silences.
int32_t FilterModeNumber(float mode, float steep) {
  // The + 3 joins the sum before truncation, so option 0 (value 0) with two stages lands on mode 2.
  return static_cast<int32_t>(mode * 65536.0f - 1.0f + (steep > 0.5f ? 3.0f : 0.0f));
}

FilterCoefficients FilterCoefficientsCompute(float cutoff, float resonance, float keyTrack, float keyPitch,
                                             float sampleRate) {
  // Cutoff 0 to 1 spans 40 Hz to about 21.5 kHz. The last factor makes 1200 cents of key pitch at
  // full tracking raise the cutoff by one octave.
  float hz = 40.0f * std::exp2(9.070121f * (cutoff + keyTrack * keyPitch * 9.1877984e-5f));
  float ratio = sampleRate > 0.0f ? hz / sampleRate : 0.0f;
  // !(>= 0) also catches NaN.
  if (!(ratio >= 0.0f)) ratio = 0.0f;
  // The tangent grows without bound towards half the sample rate, so the ratio stops short of it.
  if (ratio > 0.48f) ratio = 0.48f;
  float g = std::tan(3.14159265f * ratio);
  FilterCoefficients c;
  // Damping falls from 2 to 0.2 as resonance goes from 0 to 1.
  c.k = 2.0f - 1.8f * resonance;
  c.a1 = 1.0f / (1.0f + g * (g + c.k));
  c.a2 = g * c.a1;
  c.a3 = g * g * c.a1;
  return c;
}

enum FilterOutput { kLowPass, kBandPass, kHighPass };

template <FilterOutput Output>
static inline float Stage(float *st, const FilterCoefficients &c, float x) {
  float d = x - st[1];
  float bp = c.a1 * st[0] + c.a2 * d;
  float lp = st[1] + c.a2 * st[0] + c.a3 * d;
  // Each state becomes twice the new output minus its old value, so bp and lp must be computed
  // from the old states first.
  st[0] = 2.0f * bp - st[0];
  st[1] = 2.0f * lp - st[1];
  if constexpr (Output == kLowPass) return lp;
  else if constexpr (Output == kBandPass) return bp;
  else return x - c.k * bp - lp;
}

template <FilterOutput Output, int Stages>
static void Run(float (*st)[2], const FilterCoefficients &c, float *samples, int n) {
  float s0[2] = {st[0][0], st[0][1]};
  float s1[2] = {st[1][0], st[1][1]};
  for (int j = 0; j < n; j++) {
    float y = Stage<Output>(s0, c, samples[j]);
    if constexpr (Stages == 2) y = Stage<Output>(s1, c, y);
    samples[j] = y;
  }
  st[0][0] = s0[0];
  st[0][1] = s0[1];
  st[1][0] = s1[0];
  st[1][1] = s1[1];
}

void FilterProcess(FilterState *state, const FilterCoefficients *c, int channel, int32_t mode, float *samples, int n) {
  float (*st)[2] = state->s[channel];
  switch (mode) {
  case 0: Run<kLowPass, 1>(st, *c, samples, n); return;
  case 1: Run<kBandPass, 1>(st, *c, samples, n); return;
  case 2: Run<kHighPass, 1>(st, *c, samples, n); return;
  case 3: Run<kLowPass, 2>(st, *c, samples, n); return;
  case 4: Run<kBandPass, 2>(st, *c, samples, n); return;
  case 5: Run<kHighPass, 2>(st, *c, samples, n); return;
  // The states are left as they were, so a later valid mode resumes from them.
  default:
    for (int j = 0; j < n; j++) samples[j] = 0.0f;
    return;
  }
}
