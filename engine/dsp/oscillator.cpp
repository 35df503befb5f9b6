#include "engine/dsp/oscillator.h"

#include <math.h>

#include "engine/dsp/fast_math.h"
#include "engine/dsp/lanes.h"
#include "engine/dsp/phase_steps.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

float OscillatorBaseArgument(const float *params, float sampleRate) {
  return 1046.5023f * params[P_MstOct] / sampleRate;
}

float OscillatorBaseLog2(const float *params, float sampleRate) {
  return log2f(OscillatorBaseArgument(params, sampleRate));
}

float OscillatorLog2Frequency(int oscillator, const float *params, float cents, float sampleRate) {
  return OscillatorLog2FrequencyFromBase(oscillator, params, cents, OscillatorBaseLog2(params, sampleRate));
}

float OscillatorLog2FrequencyFromBase(int oscillator, const float *params, float cents, float base) {
  float coarse = 6.0f * params[P_Osc1Coar + oscillator] + base;
  if (oscillator == 2) return coarse - 3.0f + cents / 1200.0f;
  return coarse - 3.0416667f + params[P_Osc1Fine + oscillator] / 12.0f + cents / 1200.0f;
}

float SamplerLog2Frequency(const float *params, float cents, float sampleRate) {
  return SamplerLog2FrequencyFromBase(params, cents, OscillatorBaseLog2(params, sampleRate));
}

float SamplerLog2FrequencyFromBase(const float *params, float cents, float base) {
  float log2Frequency = 6.0f * params[P_SmpCoar] + base - 3.0f;
  if (params[P_SmpKeyTk] > 0.5f) log2Frequency += cents / 1200.0f;
  return log2Frequency;
}

static void SetupFrequency(OscillatorSetup *setup, float log2Frequency) {
  // Far above any audible pitch; keeps the lane phase arithmetic inside the range of 32-bit integers.
  float f = FastExp2(log2Frequency);
  f = f > 65536.0f ? 65536.0f : f;
  setup->frequency = f;
  setup->lowFrequency = !(f >= 0.001f);
}

// Everything but the frequency and what follows from it (SetupSteps).
static void SetupLanes(OscillatorSetup *setup, int oscillator, const float *params) {
  float volume = params[P_Osc1Vol + oscillator];
  setup->disabled = volume == 0.0f;
  setup->waveform = ParameterOptionIndex(params[P_Osc1Wave + oscillator]);
  setup->sign = 1.0f;
  float v2 = volume * volume;

  if (oscillator == 2) {
    setup->unisonCount = 1;
    setup->gainLeft[0] = v2 * SinePolynomial(0.25f + 0.5f / 4.0f);
    setup->gainRight[0] = v2 * SinePolynomial(0.5f / 4.0f);
    return;
  }

  if (params[P_Osc1Inv + oscillator] > 0.5f) setup->sign = -1.0f;
  int count = static_cast<int>(FastFloor(params[P_Osc1Voic + oscillator] * 6.9993f)) + 1;
  count = count < 1 ? 1 : (count > 7 ? 7 : count);
  setup->unisonCount = count;
  float detune = params[P_Osc1Det + oscillator];
  setup->detune = detune * detune;
  setup->phaseOffset = params[P_Osc1Phas + oscillator];
  float gain = v2 / sqrtf((float)count);
  float pan = params[P_Osc1Pan + oscillator];
  float spread = params[P_Osc1Ster + oscillator];
  for (int i = 0; i < count; i++) {
    float offset = (i == 0 && (count & 1)) ? 0.0f : ((i & 1) ? -0.5f : 0.5f);
    float p = Clamp01(pan + offset * spread);
    setup->gainLeft[i] = gain * SinePolynomial(0.25f + p / 4.0f);
    setup->gainRight[i] = gain * SinePolynomial(p / 4.0f);
  }
}

static_assert(sizeof(OscillatorSetup) <= ENGINE_OSCILLATOR_SETUP_BYTES);

void OscillatorSetupInputs(float *inputs, int oscillator, float log2Frequency, const float *params) {
  for (int i = 0; i < ENGINE_OSCILLATOR_SETUP_INPUTS; i++) inputs[i] = 0.0f;
  inputs[0] = log2Frequency;
  inputs[1] = params[P_Osc1Vol + oscillator];
  inputs[2] = params[P_Osc1Wave + oscillator];
  if (oscillator == 2) return;
  const int others[] = {P_Osc1Inv, P_Osc1Voic, P_Osc1Det, P_Osc1Phas, P_Osc1Pan, P_Osc1Ster};
  for (int i = 0; i < 6; i++) inputs[3 + i] = params[others[i] + oscillator];
}

static Lanes LaneIncrements(const OscillatorSetup *setup) {
  Lanes increment;
  for (int i = 0; i < ENGINE_UNISON_LANES; i++)
    increment[i] = setup->frequency * (1.0f + UnisonDetuneTable[i] * setup->detune);
  return increment;
}

// The lane increments and what follows from them, from the frequency, detune and phase offset.
static void SetupSteps(OscillatorSetup *setup) {
  Lanes increment = LaneIncrements(setup);
  StoreLanes(setup->increments, increment);
  StoreLanes(setup->inverseSquares, 1.0f / (6.0f * increment * increment));
  // Lane 3 has the largest upward detune; the phase offset is a fraction of a cycle.
  float widest = setup->frequency * (1.0f + UnisonDetuneTable[3] * setup->detune);
  setup->narrow = widest < 0.5f && setup->phaseOffset >= 0.0f && setup->phaseOffset <= 1.0f;
}

void OscillatorSetupCompute(OscillatorSetup *setup, int oscillator, float log2Frequency, const float *params) {
  // Field by field, the rest below: a whole-record initialiser would be a string instruction.
  StoreZeros(setup->gainLeft, ENGINE_UNISON_LANES);
  StoreZeros(setup->gainRight, ENGINE_UNISON_LANES);
  setup->detune = 0.0f;
  setup->phaseOffset = 0.0f;
  SetupFrequency(setup, log2Frequency);
  SetupLanes(setup, oscillator, params);
  SetupSteps(setup);
}

void OscillatorSetupRetune(OscillatorSetup *setup, float log2Frequency) {
  SetupFrequency(setup, log2Frequency);
  SetupSteps(setup);
}

// The band-limited sawtooth: second difference of q(y) = y³ − y over three points one sample apart;
// invF2 is 1 / (6 f²), so the sixths of (q0 / 6 − q1 / 3 + q2 / 6) / f² need no division in the loop.
// Reduced: x comes from FracFromAbove already. While narrow that lies in [0, 1) and is not -0, where
// FracFromAbove gives x itself, so it is not worked out again.
template <bool Narrow, bool Reduced = false, typename V> LANES_INLINE V PolySaw(V x, V f, V invF2) {
  V x0 = Narrow && Reduced ? x : FracFromAbove<Narrow>(x);
  V y0 = 2.0f * x0 - 1.0f;
  V y1 = 2.0f * FracFromBelow<Narrow>(x0 - f) - 1.0f;
  V y2 = 2.0f * FracFromBelow<Narrow>(x0 - 2.0f * f) - 1.0f;
  V q0 = y0 * y0 * y0 - y0;
  V q1 = y1 * y1 * y1 - y1;
  V q2 = y2 * y2 * y2 - y2;
  return (q0 - 2.0f * q1 + q2) * invF2;
}

template <int Waveform, bool Plain, bool Narrow, typename V>
LANES_INLINE V WaveSample(V x, V f, V invF2, float s) {
  if constexpr (Waveform == WAVE_SINE) {
    return -1.2f * s * SinePolynomial(x);
  } else if constexpr (Waveform == WAVE_TRIANGLE) {
    return -1.4f * s * Select(IsLess(x, 0.5f), 4.0f * x - 1.0f, 3.0f - 4.0f * x);
  } else if constexpr (Waveform == WAVE_SAWTOOTH) {
    if constexpr (Plain) return s * (1.5f * x - 0.75f);
    else return 0.2f * s * PolySaw<Narrow, true>(x, f, invF2);
  } else {
    constexpr float width = Waveform == WAVE_PULSE_50 ? 0.5f : (Waveform == WAVE_PULSE_25 ? 0.25f : 0.125f);
    constexpr float plainGain = Waveform == WAVE_PULSE_50 ? 1.5f : (Waveform == WAVE_PULSE_25 ? 1.425f : 1.35f);
    constexpr float gain = Waveform == WAVE_PULSE_50 ? 0.2f : (Waveform == WAVE_PULSE_25 ? 0.19f : 0.18f);
    // floor(u + w) − floor(u) − w with x = frac(u): 1 − w from x ≥ 1 − w on, else −w.
    if constexpr (Plain) return plainGain * s * (Select(IsGreaterEqual(x, 1.0f - width), Splat<V>(1.0f), V{}) - width);
    else return gain * s * (PolySaw<Narrow, true>(x, f, invF2) - PolySaw<Narrow>(x + width, f, invF2));
  }
}

// The lane phases of K oscillators advanced side by side, sample by sample, each row and lane 0
// written down before its sample: the chains of dependent steps of the oscillators overlap. The
// places written to are held in locals, which no store can change. Without AVX the phases are held
// as two halves, which the compiler keeps in registers, where it would keep an array of 32-byte
// vectors in memory.
#if defined(__AVX__)
typedef Lanes PhasePart;
#else
typedef HalfLanes PhasePart;
#endif
constexpr int PHASE_PARTS = (int)(sizeof(Lanes) / sizeof(PhasePart));
constexpr int PART_WIDTH = (int)(sizeof(PhasePart) / sizeof(float));

// Element 0, as an element of a 16-byte vector: reading one of an array of 32-byte vectors would keep
// the array in memory.
LANES_INLINE float FirstLane(HalfLanes v) { return v[0]; }
#if defined(__AVX__)
LANES_INLINE float FirstLane(Lanes v) { return FirstLane(__builtin_shufflevector(v, v, 0, 1, 2, 3)); }
#endif

LANES_INLINE PhasePart LoadPart(const float *p) {
  PhasePart v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

LANES_INLINE void StorePart(float *p, PhasePart v) { __builtin_memcpy(p, &v, sizeof v); }

// The phase rows turned lane by lane: columns[lane][j] is rows[j][lane], for the rows of n samples
// rounded up to a whole vector, turned by blocks of vectors in registers.
static void RowsToColumns(const OscillatorPhaseRows *rows, int n, float (*columns)[ENGINE_SUB_BLOCK]) {
#if defined(__AVX__)
  for (int j = 0; j < n; j += 8) {
    Lanes r[8], t[8], u[8];
    for (int k = 0; k < 8; k++) r[k] = LoadLanes(rows->rows[j + k]);
    for (int k = 0; k < 8; k += 2) {
      t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
      t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int k = 0; k < 8; k += 4) {
      u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
      u[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
      u[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int lane = 0; lane < 4; lane++) {
      StoreLanes(columns[lane] + j, __builtin_shufflevector(u[lane], u[lane + 4], 0, 1, 2, 3, 8, 9, 10, 11));
      StoreLanes(columns[lane + 4] + j, __builtin_shufflevector(u[lane], u[lane + 4], 4, 5, 6, 7, 12, 13, 14, 15));
    }
  }
#else
  for (int j = 0; j < n; j += 4) {
    for (int half = 0; half < 8; half += 4) {
      HalfLanes r[4], t[4];
      for (int k = 0; k < 4; k++) __builtin_memcpy(&r[k], rows->rows[j + k] + half, sizeof r[k]);
      t[0] = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
      t[1] = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
      t[2] = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
      t[3] = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
      StorePart(columns[half] + j, __builtin_shufflevector(t[0], t[2], 0, 1, 4, 5));
      StorePart(columns[half + 1] + j, __builtin_shufflevector(t[0], t[2], 2, 3, 6, 7));
      StorePart(columns[half + 2] + j, __builtin_shufflevector(t[1], t[3], 0, 1, 4, 5));
      StorePart(columns[half + 3] + j, __builtin_shufflevector(t[1], t[3], 2, 3, 6, 7));
    }
  }
#endif
}

// Rows: whether the whole rows are written, or only lane 0 and the phases the sub-block starts from.
template <bool Narrow, int K, bool Rows>
static void AdvanceRows(const OscillatorSetup **setups, float **phases, OscillatorPhaseRows **rows, int n) {
  PhasePart increment[K][PHASE_PARTS], phase[K][PHASE_PARTS];
  float *row[K], *first[K];
  for (int c = 0; c < K; c++) {
    for (int q = 0; q < PHASE_PARTS; q++) {
      increment[c][q] = LoadPart(setups[c]->increments + q * PART_WIDTH);
      phase[c][q] = LoadPart(phases[c] + q * PART_WIDTH);
    }
    row[c] = &rows[c]->rows[0][0];
    first[c] = rows[c]->first;
    for (int q = 0; q < PHASE_PARTS; q++) StorePart(rows[c]->start + q * PART_WIDTH, phase[c][q]);
    rows[c]->hasRows = Rows;
  }
  for (int j = 0; j < n; j++) {
#pragma GCC unroll 8
    for (int c = 0; c < K; c++) {
      if constexpr (Rows) {
        for (int q = 0; q < PHASE_PARTS; q++) StorePart(row[c] + 8 * j + q * PART_WIDTH, phase[c][q]);
      }
      first[c][j] = FirstLane(phase[c][0]);
      for (int q = 0; q < PHASE_PARTS; q++) phase[c][q] = StepPhase<Narrow>(phase[c][q] + increment[c][q]);
    }
  }
  // The rest of the last group of eight repeats the phases the sub-block ends with.
  for (int j = n; j % 8 != 0; j++) {
    for (int c = 0; c < K; c++) {
      if constexpr (Rows) {
        for (int q = 0; q < PHASE_PARTS; q++) StorePart(row[c] + 8 * j + q * PART_WIDTH, phase[c][q]);
      }
      first[c][j] = FirstLane(phase[c][0]);
    }
  }
  for (int c = 0; c < K; c++) {
    for (int q = 0; q < PHASE_PARTS; q++) StorePart(phases[c] + q * PART_WIDTH, phase[c][q]);
  }
}

// How many oscillators advance side by side (at most 8): without AVX each phase takes two of the
// sixteen registers, and four chains (their increments read from memory) measured fastest.
#if defined(__AVX__)
constexpr int ADVANCE_CHAINS = 8;
#else
constexpr int ADVANCE_CHAINS = 4;
#endif

bool OscillatorAdvancesTogether(const OscillatorSetup *setup) {
  return setup->narrow && setup->waveform >= WAVE_SINE && setup->waveform <= WAVE_PULSE_12;
}

template <bool Rows>
static void AdvanceInBatches(const OscillatorSetup **setups, float **phases, OscillatorPhaseRows **rows, int count,
                             int n) {
  for (int c = 0; c < count;) {
    int left = count - c;
    int k = left >= ADVANCE_CHAINS ? ADVANCE_CHAINS : (ADVANCE_CHAINS > 4 && left >= 4 ? 4 : left);
    switch (k) {
    case 8: AdvanceRows<true, 8, Rows>(setups + c, phases + c, rows + c, n); break;
    case 4: AdvanceRows<true, 4, Rows>(setups + c, phases + c, rows + c, n); break;
    case 3: AdvanceRows<true, 3, Rows>(setups + c, phases + c, rows + c, n); break;
    case 2: AdvanceRows<true, 2, Rows>(setups + c, phases + c, rows + c, n); break;
    default: AdvanceRows<true, 1, Rows>(setups + c, phases + c, rows + c, n); break;
    }
    c += k;
  }
}

// One-lane oscillators need only lane 0 of their rows (the whole rows only where a sum comes out zero,
// see RenderLanes), so they advance apart from the others, without storing them.
void OscillatorAdvance(const OscillatorSetup **setups, float **phases, OscillatorPhaseRows **rows, int count,
                       int n) {
  const OscillatorSetup *setupsOf[2][OSCILLATOR_ADVANCE_MOST];
  float *phasesOf[2][OSCILLATOR_ADVANCE_MOST];
  OscillatorPhaseRows *rowsOf[2][OSCILLATOR_ADVANCE_MOST];
  int counts[2] = {0, 0};
  for (int c = 0; c < count && c < OSCILLATOR_ADVANCE_MOST; c++) {
    int kind = setups[c]->unisonCount > 1;
    setupsOf[kind][counts[kind]] = setups[c];
    phasesOf[kind][counts[kind]] = phases[c];
    rowsOf[kind][counts[kind]++] = rows[c];
  }
  AdvanceInBatches<false>(setupsOf[0], phasesOf[0], rowsOf[0], counts[0], n);
  AdvanceInBatches<true>(setupsOf[1], phasesOf[1], rowsOf[1], counts[1], n);
}

// The values of each sounding lane as vectors, set once per sub-block.
template <typename V> struct LaneConstants {
  V increment[ENGINE_UNISON_LANES - 1], invF2[ENGINE_UNISON_LANES - 1];
  V gainLeft[ENGINE_UNISON_LANES - 1], gainRight[ENGINE_UNISON_LANES - 1];
};

// One lane's waveform over a vector of samples from row j, times its two gains.
template <int Waveform, bool Plain, bool Narrow, bool Shifted, typename V>
LANES_INLINE void LaneProducts(const float (*columns)[ENGINE_SUB_BLOCK], int j, int lane,
                               const LaneConstants<V> *constants, float offset, float s, V *left, V *right) {
  V x = Shifted ? FracFromAbove<Narrow>(LoadPart(columns[lane] + j) + offset) : LoadPart(columns[lane] + j);
  V value = WaveSample<Waveform, Plain, Narrow>(x, constants->increment[lane], constants->invF2[lane], s);
  *left = constants->gainLeft[lane] * value;
  *right = constants->gainRight[lane] * value;
}

// The products of lane `first`, plus those of lane `second` where that one sounds.
template <int Waveform, bool Plain, bool Narrow, bool Shifted, typename V>
LANES_INLINE void LanePair(const float (*columns)[ENGINE_SUB_BLOCK], int j, int first, int second, int count,
                           const LaneConstants<V> *constants, float offset, float s, V *left, V *right) {
  LaneProducts<Waveform, Plain, Narrow, Shifted>(columns, j, first, constants, offset, s, left, right);
  if (second >= count) return;
  V secondLeft, secondRight;
  LaneProducts<Waveform, Plain, Narrow, Shifted>(columns, j, second, constants, offset, s, &secondLeft, &secondRight);
  *left = *left + secondLeft;
  *right = *right + secondRight;
}

// Writes the sums of samples j to j + m (m = the rest of n, at most a vector) where a sum came out
// zero, or the vector is the last and not whole: the zero sums worked out again over all eight lanes
// (see RenderLanes). Apart from the loop, so that the sums stay in registers there.
template <int Waveform, bool Plain, bool Narrow>
LANES_INLINE void FinishPart(const OscillatorSetup *setup, OscillatorPhaseRows *rows, int n, int j, PhasePart sumLeft,
                             PhasePart sumRight, float *left, float *right) {
  int m = n - j < PART_WIDTH ? n - j : PART_WIDTH;
  alignas(32) float sumsLeft[PART_WIDTH], sumsRight[PART_WIDTH];
  StorePart(sumsLeft, sumLeft);
  StorePart(sumsRight, sumRight);
  if (AnyLane(IsEqual(sumLeft, 0.0f) | IsEqual(sumRight, 0.0f))) {
    if (!rows->hasRows) {
      // The whole rows, advanced again from the phases the sub-block started from.
      float phase[ENGINE_UNISON_LANES], *phaseList[1] = {phase};
      StoreLanes(phase, LoadLanes(rows->start));
      AdvanceRows<Narrow, 1, true>(&setup, phaseList, &rows, n);
    }
    Lanes allIncrements = LoadLanes(setup->increments);
    Lanes allInvF2 = Plain ? Lanes{} : LoadLanes(setup->inverseSquares);
    for (int k = 0; k < m; k++) {
      if (sumsLeft[k] != 0.0f && sumsRight[k] != 0.0f) continue;
      Lanes row = LoadLanes(rows->rows[j + k]);
      Lanes value =
          WaveSample<Waveform, Plain, Narrow>(FracFromAbove<Narrow>(row + setup->phaseOffset), allIncrements, allInvF2,
                                              setup->sign);
      sumsLeft[k] = SumLanes(LoadLanes(setup->gainLeft) * value);
      sumsRight[k] = SumLanes(LoadLanes(setup->gainRight) * value);
    }
  }
  for (int k = 0; k < m; k++) {
    left[j + k] = sumsLeft[k];
    right[j + k] = sumsRight[k];
  }
}

// The waveform runs a vector of samples at a time from the phase rows (the lanes past the unison
// count keep running there, so that a later change of the count finds them where the full
// computation would), worked out only for the lanes that sound, one lane over the samples per vector.
// That gives the lane sums of the eight-lane computation bit for bit, except for the sign of a sum
// that comes out zero; those few samples are worked out again in full, so the result is always
// exactly that of summing all eight lanes. With AVX a vector holds eight samples, without four
// (PhasePart), which the compiler keeps in registers.
// Single is the usual one-lane case, where the sum is the one product (adding -0s changes nothing).
// Shifted: the phase offset is not 0. At 0 the waveform's phase is the lane phase itself: while
// narrow a lane phase lies in [0, 1) and is never -0, and there FracFromAbove(x + 0) is x.
template <int Waveform, bool Plain, bool Narrow, bool Single, bool Shifted>
static void RenderLanes(const OscillatorSetup *setup, OscillatorPhaseRows *rows, float *left, float *right, int n) {
  typedef PhasePart V;
  float offset = setup->phaseOffset;
  float s = setup->sign;
  int count = setup->unisonCount < 1 ? 1 : (setup->unisonCount > 7 ? 7 : setup->unisonCount);
  LaneConstants<V> constants;
  alignas(32) float columns[Single ? 1 : ENGINE_UNISON_LANES][ENGINE_SUB_BLOCK];
  if constexpr (!Single) {
    RowsToColumns(rows, n, columns);
    for (int i = 0; i < count; i++) {
      constants.increment[i] = Splat<V>(setup->increments[i]);
      constants.invF2[i] = Splat<V>(Plain ? 0.0f : setup->inverseSquares[i]);
      constants.gainLeft[i] = Splat<V>(setup->gainLeft[i]);
      constants.gainRight[i] = Splat<V>(setup->gainRight[i]);
    }
  }
  // Held in locals, which the stores into left and right cannot change.
  V increment = Splat<V>(setup->increments[0]), invF2 = Splat<V>(Plain ? 0.0f : setup->inverseSquares[0]);
  float gainLeft = setup->gainLeft[0], gainRight = setup->gainRight[0];
  for (int j = 0; j < n; j += PART_WIDTH) {
    V sumLeft, sumRight;
    if constexpr (Single) {
      V x = Shifted ? FracFromAbove<Narrow>(LoadPart(rows->first + j) + offset) : LoadPart(rows->first + j);
      V value = WaveSample<Waveform, Plain, Narrow>(x, increment, invF2, s);
      sumLeft = gainLeft * value;
      sumRight = gainRight * value;
    } else {
      // The lane sum of SumLanes, ((p0 + p4) + (p2 + p6)) + ((p1 + p5) + (p3 + p7)), taken across
      // vectors of products (element k is the sum for sample k), each sum as soon as its two terms are
      // known, so that no product waits in memory. A lane left out stands for -0, which leaves any sum
      // as it is, so its addition is left out too; the full sum differs only in the sign of a sum of
      // zeros (below).
      V aLeft, aRight, bLeft, bRight, left, right;
      LanePair<Waveform, Plain, Narrow, Shifted>(columns, j, 0, 4, count, &constants, offset, s, &aLeft, &aRight);
      if (count > 2) {
        LanePair<Waveform, Plain, Narrow, Shifted>(columns, j, 2, 6, count, &constants, offset, s, &left, &right);
        aLeft = aLeft + left, aRight = aRight + right;
      }
      LanePair<Waveform, Plain, Narrow, Shifted>(columns, j, 1, 5, count, &constants, offset, s, &bLeft, &bRight);
      if (count > 3) {
        LanePair<Waveform, Plain, Narrow, Shifted>(columns, j, 3, 7, count, &constants, offset, s, &left, &right);
        bLeft = bLeft + left, bRight = bRight + right;
      }
      sumLeft = aLeft + bLeft;
      sumRight = aRight + bRight;
    }
    if (j + PART_WIDTH <= n && !AnyLane(IsEqual(sumLeft, 0.0f) | IsEqual(sumRight, 0.0f))) {
      StorePart(left + j, sumLeft);
      StorePart(right + j, sumRight);
    } else {
      FinishPart<Waveform, Plain, Narrow>(setup, rows, n, j, sumLeft, sumRight, left, right);
    }
  }
}

template <int Waveform, bool Plain>
static void RenderLanesFor(const OscillatorSetup *setup, OscillatorPhaseRows *rows, float *left, float *right, int n) {
  bool narrow = setup->narrow;
  bool single = setup->unisonCount <= 1;
  bool shifted = setup->phaseOffset != 0.0f;
  if (narrow && single && shifted) RenderLanes<Waveform, Plain, true, true, true>(setup, rows, left, right, n);
  else if (narrow && single) RenderLanes<Waveform, Plain, true, true, false>(setup, rows, left, right, n);
  else if (narrow && shifted) RenderLanes<Waveform, Plain, true, false, true>(setup, rows, left, right, n);
  else if (narrow) RenderLanes<Waveform, Plain, true, false, false>(setup, rows, left, right, n);
  else if (single) RenderLanes<Waveform, Plain, false, true, true>(setup, rows, left, right, n);
  else RenderLanes<Waveform, Plain, false, false, true>(setup, rows, left, right, n);
}

void OscillatorRenderRows(const OscillatorSetup *setup, OscillatorPhaseRows *rows, float *left, float *right, int n) {
  bool plain = setup->lowFrequency;
  switch (setup->waveform) {
  case WAVE_SINE: RenderLanesFor<WAVE_SINE, true>(setup, rows, left, right, n); return;
  case WAVE_TRIANGLE: RenderLanesFor<WAVE_TRIANGLE, true>(setup, rows, left, right, n); return;
  case WAVE_SAWTOOTH:
    plain ? RenderLanesFor<WAVE_SAWTOOTH, true>(setup, rows, left, right, n)
          : RenderLanesFor<WAVE_SAWTOOTH, false>(setup, rows, left, right, n);
    return;
  case WAVE_PULSE_50:
    plain ? RenderLanesFor<WAVE_PULSE_50, true>(setup, rows, left, right, n)
          : RenderLanesFor<WAVE_PULSE_50, false>(setup, rows, left, right, n);
    return;
  case WAVE_PULSE_25:
    plain ? RenderLanesFor<WAVE_PULSE_25, true>(setup, rows, left, right, n)
          : RenderLanesFor<WAVE_PULSE_25, false>(setup, rows, left, right, n);
    return;
  case WAVE_PULSE_12:
    plain ? RenderLanesFor<WAVE_PULSE_12, true>(setup, rows, left, right, n)
          : RenderLanesFor<WAVE_PULSE_12, false>(setup, rows, left, right, n);
    return;
  default:
    for (int j = 0; j < n; j++) left[j] = right[j] = 0.0f;
    return;
  }
}

void OscillatorRender(const OscillatorSetup *setup, float *phases, float *left, float *right, int n) {
  if (setup->waveform >= WAVE_SINE && setup->waveform <= WAVE_PULSE_12) {
    OscillatorPhaseRows rows;
    OscillatorPhaseRows *rowList[1] = {&rows};
    bool whole = setup->unisonCount > 1;
    if (setup->narrow) {
      whole ? AdvanceRows<true, 1, true>(&setup, &phases, rowList, n)
            : AdvanceRows<true, 1, false>(&setup, &phases, rowList, n);
    } else {
      whole ? AdvanceRows<false, 1, true>(&setup, &phases, rowList, n)
            : AdvanceRows<false, 1, false>(&setup, &phases, rowList, n);
    }
    OscillatorRenderRows(setup, &rows, left, right, n);
    return;
  }
  // An unknown waveform is silent; its phases still run, as for any enabled oscillator.
  Lanes increment = LaneIncrements(setup), phase;
  for (int i = 0; i < ENGINE_UNISON_LANES; i++) phase[i] = phases[i];
  for (int j = 0; j < n; j++) {
    left[j] = 0.0f;
    right[j] = 0.0f;
    phase = Frac(phase + increment);
  }
  for (int i = 0; i < ENGINE_UNISON_LANES; i++) phases[i] = phase[i];
}

}  // namespace ENGINE_NS
