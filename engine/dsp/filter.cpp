#include "engine/dsp/filter.h"

#include <math.h>

namespace ENGINE_NS {

int FilterModeNumber(float mode, float steep) {
  // The 3 joins the sum before truncation, so option 0 (value 0) with two stages lands on mode 2.
  return (int)(mode * 65536.0f - 1.0f + (steep > 0.5f ? 3.0f : 0.0f));
}

void FilterCoefficientsCompute(float *coefficients, float cutoff, float resonance, float keyTrack,
                               float keyPitch, float sampleRate) {
  float hz = 40.0f * exp2f(9.070121f * (cutoff + keyTrack * keyPitch * 9.1877984e-5f));
  float ratio = sampleRate > 0.0f ? hz / sampleRate : 0.0f;
  if (!(ratio >= 0.0f)) ratio = 0.0f;  // also NaN
  if (ratio > 0.48f) ratio = 0.48f;
  float g = tanf(3.14159265f * ratio);
  float k = 2.0f - 1.8f * resonance;
  float a1 = 1.0f / (1.0f + g * (g + k));
  coefficients[FILTER_A1] = a1;
  coefficients[FILTER_A2] = g * a1;
  coefficients[FILTER_A3] = g * g * a1;
  coefficients[FILTER_K] = k;
}

enum FilterOutput { LOW_PASS, BAND_PASS, HIGH_PASS };

// One stage for one sample: a float for one channel, or both channels side by side in a vector.
template <FilterOutput Output, typename T>
static inline T Stage(T *s, float a1, float a2, float a3, float k, T x) {
  T d = x - s[1];
  T bp = a1 * s[0] + a2 * d;
  T lp = s[1] + a2 * s[0] + a3 * d;
  s[0] = 2.0f * bp - s[0];
  s[1] = 2.0f * lp - s[1];
  if constexpr (Output == LOW_PASS) return lp;
  else if constexpr (Output == BAND_PASS) return bp;
  else return x - k * bp - lp;
}

template <FilterOutput Output, int Stages>
static void Run(float (*states)[2], const float *c, float *samples, int n) {
  float a1 = c[FILTER_A1], a2 = c[FILTER_A2], a3 = c[FILTER_A3], k = c[FILTER_K];
  float first[2] = {states[0][0], states[0][1]};
  float second[2] = {states[1][0], states[1][1]};
  for (int j = 0; j < n; j++) {
    float y = Stage<Output>(first, a1, a2, a3, k, samples[j]);
    if constexpr (Stages == 2) y = Stage<Output>(second, a1, a2, a3, k, y);
    samples[j] = y;
  }
  states[0][0] = first[0];
  states[0][1] = first[1];
  states[1][0] = second[0];
  states[1][1] = second[1];
}

// Both channels at once, left in element 0 and right in element 1 of each vector: the same
// arithmetic as two runs of Run, with half the chain of dependent steps per sample.
typedef float Channels __attribute__((vector_size(16)));

template <FilterOutput Output, int Stages>
static void RunStereo(float (*states)[2][2], const float *c, float *left, float *right, int n) {
  float a1 = c[FILTER_A1], a2 = c[FILTER_A2], a3 = c[FILTER_A3], k = c[FILTER_K];
  Channels first[2], second[2];
  for (int i = 0; i < 2; i++) {
    first[i] = Channels{states[0][0][i], states[1][0][i], 0.0f, 0.0f};
    second[i] = Channels{states[0][1][i], states[1][1][i], 0.0f, 0.0f};
  }
  // By groups of eight, each read and written whole where it can be, and turned between channel
  // pairs and runs of one channel in registers: the next stage reads the group whole, and a whole
  // store reaches such a read at once, where single stores would first have to finish.
  const Channels zero = {};
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    Channels l0, l1, r0, r1;
    __builtin_memcpy(&l0, left + j, sizeof l0);
    __builtin_memcpy(&l1, left + j + 4, sizeof l1);
    __builtin_memcpy(&r0, right + j, sizeof r0);
    __builtin_memcpy(&r1, right + j + 4, sizeof r1);
    Channels pairs[4] = {__builtin_shufflevector(l0, r0, 0, 4, 1, 5), __builtin_shufflevector(l0, r0, 2, 6, 3, 7),
                         __builtin_shufflevector(l1, r1, 0, 4, 1, 5), __builtin_shufflevector(l1, r1, 2, 6, 3, 7)};
    Channels y[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i++) {
      Channels x = i % 2 == 0 ? __builtin_shufflevector(pairs[i / 2], zero, 0, 1, 4, 5)
                              : __builtin_shufflevector(pairs[i / 2], zero, 2, 3, 4, 5);
      y[i] = Stage<Output>(first, a1, a2, a3, k, x);
      if constexpr (Stages == 2) y[i] = Stage<Output>(second, a1, a2, a3, k, y[i]);
    }
    Channels low[4], high[4];  // left and right of samples 0-3 and 4-7
#pragma GCC unroll 4
    for (int h = 0; h < 2; h++) {
      Channels a = __builtin_shufflevector(y[4 * h], y[4 * h + 1], 0, 4, 1, 5);      // L0 L1 R0 R1
      Channels b = __builtin_shufflevector(y[4 * h + 2], y[4 * h + 3], 0, 4, 1, 5);  // L2 L3 R2 R3
      low[h] = __builtin_shufflevector(a, b, 0, 1, 4, 5);
      high[h] = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    }
    __builtin_memcpy(left + j, &low[0], sizeof low[0]);
    __builtin_memcpy(left + j + 4, &low[1], sizeof low[1]);
    __builtin_memcpy(right + j, &high[0], sizeof high[0]);
    __builtin_memcpy(right + j + 4, &high[1], sizeof high[1]);
  }
  for (; j < n; j++) {
    Channels y = Stage<Output>(first, a1, a2, a3, k, Channels{left[j], right[j], 0.0f, 0.0f});
    if constexpr (Stages == 2) y = Stage<Output>(second, a1, a2, a3, k, y);
    left[j] = y[0];
    right[j] = y[1];
  }
  for (int i = 0; i < 2; i++) {
    states[0][0][i] = first[i][0];
    states[1][0][i] = first[i][1];
    states[0][1][i] = second[i][0];
    states[1][1][i] = second[i][1];
  }
}

void FilterProcess(float (*states)[2], const float *coefficients, int mode, float *samples, int n) {
  switch (mode) {
  case 0: Run<LOW_PASS, 1>(states, coefficients, samples, n); return;
  case 1: Run<BAND_PASS, 1>(states, coefficients, samples, n); return;
  case 2: Run<HIGH_PASS, 1>(states, coefficients, samples, n); return;
  case 3: Run<LOW_PASS, 2>(states, coefficients, samples, n); return;
  case 4: Run<BAND_PASS, 2>(states, coefficients, samples, n); return;
  case 5: Run<HIGH_PASS, 2>(states, coefficients, samples, n); return;
  default:
    for (int j = 0; j < n; j++) samples[j] = 0.0f;
    return;
  }
}

void FilterProcessStereo(float (*states)[2][2], const float *coefficients, int mode, float *left, float *right,
                         int n) {
  switch (mode) {
  case 0: RunStereo<LOW_PASS, 1>(states, coefficients, left, right, n); return;
  case 1: RunStereo<BAND_PASS, 1>(states, coefficients, left, right, n); return;
  case 2: RunStereo<HIGH_PASS, 1>(states, coefficients, left, right, n); return;
  case 3: RunStereo<LOW_PASS, 2>(states, coefficients, left, right, n); return;
  case 4: RunStereo<BAND_PASS, 2>(states, coefficients, left, right, n); return;
  case 5: RunStereo<HIGH_PASS, 2>(states, coefficients, left, right, n); return;
  default:
    for (int j = 0; j < n; j++) left[j] = right[j] = 0.0f;
    return;
  }
}

}  // namespace ENGINE_NS
