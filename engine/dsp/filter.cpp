#include "engine/dsp/filter.h"

#include <math.h>

#include "engine/dsp/lanes.h"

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

// One stage for one sample: a float for one channel, or channels side by side in a vector, with the
// coefficients as floats or as vectors of each channel's own.
template <FilterOutput Output, typename T, typename C>
static inline T Stage(T *s, C a1, C a2, C a3, C k, T x) {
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

// Four rows of four values turned into four columns: element i of result r is element r of row i.
LANES_INLINE void Transpose(HalfLanes *r0, HalfLanes *r1, HalfLanes *r2, HalfLanes *r3) {
  HalfLanes t0 = __builtin_shufflevector(*r0, *r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(*r0, *r1, 2, 6, 3, 7);
  HalfLanes t2 = __builtin_shufflevector(*r2, *r3, 0, 4, 1, 5), t3 = __builtin_shufflevector(*r2, *r3, 2, 6, 3, 7);
  *r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  *r1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  *r2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  *r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Two vectors of four as one of eight.
LANES_INLINE Lanes Joined(HalfLanes low, HalfLanes high) {
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// The group's vectors are put together in registers from whole loads of each voice's coefficients and
// states, and stored whole: single-element stores would keep the filter's first loads of them waiting
// until every store had finished. A voice's states [channel][stage][integrator] are its left and
// right rows of four (stage, integrator); interleaved, they give the pairs of its two elements.
void FilterGroupLoad(FilterGroup *group, const FilterVoice *voices) {
  HalfLanes c[FILTER_VOICES], first[FILTER_VOICES], second[FILTER_VOICES];
  for (int v = 0; v < FILTER_VOICES; v++) {
    HalfLanes left, right;
    __builtin_memcpy(&c[v], voices[v].coefficients, sizeof c[v]);
    __builtin_memcpy(&left, &voices[v].states[0][0][0], sizeof left);
    __builtin_memcpy(&right, &voices[v].states[1][0][0], sizeof right);
    first[v] = __builtin_shufflevector(left, right, 0, 4, 1, 5);   // L00 R00 L01 R01
    second[v] = __builtin_shufflevector(left, right, 2, 6, 3, 7);  // L10 R10 L11 R11
  }
  Transpose(&c[0], &c[1], &c[2], &c[3]);  // c[i]: coefficient i of every voice
  Lanes *coefficients[4] = {&group->a1, &group->a2, &group->a3, &group->k};
  for (int i = 0; i < 4; i++) *coefficients[i] = __builtin_shufflevector(c[i], c[i], 0, 0, 1, 1, 2, 2, 3, 3);
  // Integrator 0 is the first pair of each voice's vector, integrator 1 the second.
  group->first[0] = Joined(__builtin_shufflevector(first[0], first[1], 0, 1, 4, 5),
                           __builtin_shufflevector(first[2], first[3], 0, 1, 4, 5));
  group->first[1] = Joined(__builtin_shufflevector(first[0], first[1], 2, 3, 6, 7),
                           __builtin_shufflevector(first[2], first[3], 2, 3, 6, 7));
  group->second[0] = Joined(__builtin_shufflevector(second[0], second[1], 0, 1, 4, 5),
                            __builtin_shufflevector(second[2], second[3], 0, 1, 4, 5));
  group->second[1] = Joined(__builtin_shufflevector(second[0], second[1], 2, 3, 6, 7),
                            __builtin_shufflevector(second[2], second[3], 2, 3, 6, 7));
}

void FilterGroupStore(const FilterGroup *group, FilterVoice *voices) {
  for (int v = 0; v < FILTER_VOICES; v++) {
    HalfLanes first, second;  // L00 R00 L01 R01 and L10 R10 L11 R11, as in FilterGroupLoad
    for (int i = 0; i < 2; i++) {
      first[2 * i] = group->first[i][2 * v];
      first[2 * i + 1] = group->first[i][2 * v + 1];
      second[2 * i] = group->second[i][2 * v];
      second[2 * i + 1] = group->second[i][2 * v + 1];
    }
    HalfLanes left = __builtin_shufflevector(first, second, 0, 2, 4, 6);
    HalfLanes right = __builtin_shufflevector(first, second, 1, 3, 5, 7);
    __builtin_memcpy(&voices[v].states[0][0][0], &left, sizeof left);
    __builtin_memcpy(&voices[v].states[1][0][0], &right, sizeof right);
  }
}

// The rows of a group of eight samples: rows[h][q][r] for voices 2h and 2h + 1, samples 4q to 4q + 3,
// row r of left, right, left, right; turned, rows[h][q][i] holds sample 4q + i of those four channels.
LANES_INLINE void LoadRows(const FilterVoice *voices, HalfLanes (*rows)[2][4]) {
  for (int h = 0; h < 2; h++) {
    for (int q = 0; q < 2; q++) {
      for (int r = 0; r < 4; r++) {
        const FilterVoice *voice = &voices[2 * h + r / 2];
        __builtin_memcpy(&rows[h][q][r], (r % 2 ? voice->right : voice->left) + 4 * q, sizeof(HalfLanes));
      }
      Transpose(&rows[h][q][0], &rows[h][q][1], &rows[h][q][2], &rows[h][q][3]);
    }
  }
}

LANES_INLINE void StoreRows(HalfLanes (*rows)[2][4], FilterVoice *voices) {
  for (int h = 0; h < 2; h++) {
    for (int q = 0; q < 2; q++) {
      Transpose(&rows[h][q][0], &rows[h][q][1], &rows[h][q][2], &rows[h][q][3]);
      for (int r = 0; r < 4; r++) {
        FilterVoice *voice = &voices[2 * h + r / 2];
        __builtin_memcpy((r % 2 ? voice->right : voice->left) + 4 * q, &rows[h][q][r], sizeof(HalfLanes));
      }
    }
  }
}

#if defined(__AVX__)
// Four voices at once, both channels of voice v in elements 2v and 2v + 1 of each vector: the same
// arithmetic on each element as FilterProcessStereo, with the chains of dependent steps of four
// voices side by side. A group of at most eight samples (the buses are read and written as eight).
template <FilterOutput Output, int Stages>
static void RunVoices(FilterGroup *group, FilterVoice *voices, int n) {
  Lanes a1 = group->a1, a2 = group->a2, a3 = group->a3, k = group->k;
  Lanes first[2] = {group->first[0], group->first[1]}, second[2] = {group->second[0], group->second[1]};
  HalfLanes rows[2][2][4];
  LoadRows(voices, rows);
#pragma GCC unroll 8
  for (int j = 0; j < 8; j++) {
    if (j >= n) break;
    Lanes x = __builtin_shufflevector(rows[0][j / 4][j % 4], rows[1][j / 4][j % 4], 0, 1, 2, 3, 4, 5, 6, 7);
    Lanes y = Stage<Output>(first, a1, a2, a3, k, x);
    if constexpr (Stages == 2) y = Stage<Output>(second, a1, a2, a3, k, y);
    rows[0][j / 4][j % 4] = __builtin_shufflevector(y, y, 0, 1, 2, 3);
    rows[1][j / 4][j % 4] = __builtin_shufflevector(y, y, 4, 5, 6, 7);
  }
  StoreRows(rows, voices);
  group->first[0] = first[0];
  group->first[1] = first[1];
  group->second[0] = second[0];
  group->second[1] = second[1];
}
#else
// Half h of an eight-lane vector of the group (elements 4h to 4h + 3).
LANES_INLINE HalfLanes HalfOf(const Lanes *vector, int h) {
  HalfLanes half;
  __builtin_memcpy(&half, (const float *)vector + 4 * h, sizeof half);
  return half;
}
LANES_INLINE void SetHalfOf(Lanes *vector, int h, HalfLanes half) {
  __builtin_memcpy((float *)vector + 4 * h, &half, sizeof half);
}

// As the eight-lane form above, each element through the very same arithmetic, but as the group's two
// halves (voices 0 and 1, voices 2 and 3) side by side in vectors of four: without AVX the compiler
// builds an eight-lane vector out of two halves one element at a time.
template <FilterOutput Output, int Stages>
static void RunVoices(FilterGroup *group, FilterVoice *voices, int n) {
  HalfLanes a1[2], a2[2], a3[2], k[2], first[2][2], second[2][2];  // [half], [half][integrator]
  for (int h = 0; h < 2; h++) {
    a1[h] = HalfOf(&group->a1, h);
    a2[h] = HalfOf(&group->a2, h);
    a3[h] = HalfOf(&group->a3, h);
    k[h] = HalfOf(&group->k, h);
    for (int i = 0; i < 2; i++) {
      first[h][i] = HalfOf(&group->first[i], h);
      second[h][i] = HalfOf(&group->second[i], h);
    }
  }
  HalfLanes rows[2][2][4];
  LoadRows(voices, rows);
#pragma GCC unroll 8
  for (int j = 0; j < 8; j++) {
    if (j >= n) break;
    for (int h = 0; h < 2; h++) {
      HalfLanes y = Stage<Output>(first[h], a1[h], a2[h], a3[h], k[h], rows[h][j / 4][j % 4]);
      if constexpr (Stages == 2) y = Stage<Output>(second[h], a1[h], a2[h], a3[h], k[h], y);
      rows[h][j / 4][j % 4] = y;
    }
  }
  StoreRows(rows, voices);
  for (int h = 0; h < 2; h++) {
    for (int i = 0; i < 2; i++) {
      SetHalfOf(&group->first[i], h, first[h][i]);
      SetHalfOf(&group->second[i], h, second[h][i]);
    }
  }
}
#endif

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

void FilterGroupRun(FilterGroup *group, int mode, FilterVoice *voices, int n) {
  switch (mode) {
  case 0: RunVoices<LOW_PASS, 1>(group, voices, n); return;
  case 1: RunVoices<BAND_PASS, 1>(group, voices, n); return;
  case 2: RunVoices<HIGH_PASS, 1>(group, voices, n); return;
  case 3: RunVoices<LOW_PASS, 2>(group, voices, n); return;
  case 4: RunVoices<BAND_PASS, 2>(group, voices, n); return;
  case 5: RunVoices<HIGH_PASS, 2>(group, voices, n); return;
  default:
    for (int v = 0; v < FILTER_VOICES; v++) {
      for (int j = 0; j < n; j++) voices[v].left[j] = voices[v].right[j] = 0.0f;
    }
    return;
  }
}

}  // namespace ENGINE_NS
