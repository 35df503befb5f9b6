#include "engine/dsp/voice_output.h"

#include "engine/dsp/fast_math.h"
#include "engine/dsp/filter.h"
#include "engine/dsp/lanes.h"

namespace ENGINE_NS {

float VoiceAmpGain(float ampGain, bool velocityToAmp, float velocity) {
  float u = velocityToAmp ? velocity : (velocity > 0.0f ? 0.8f : 0.0f);
  return ampGain * ampGain * 5.4f * u;
}

void VoicePanFactors(float expression1, float *left, float *right) {
  *left = expression1 > 0.0f ? 1.0f - expression1 : 1.0f;
  *right = expression1 < 0.0f ? 1.0f + expression1 : 1.0f;
}

// Drive and warm colouring of a vector of samples: h = x × drive gain held to ±50, e = 2^h,
// t = (e − 1) / (e + 1), then sin(1.3 t) × warm + t × (1 − warm), times the make-up gain.
// - A NaN h is taken as −50: the full exponential gives 0 for NaN, and both give t = −1 exactly
//   (2^−50 is far below half a step of 1), so the exponential needs no test of its range.
// - |t| ≤ 1, so 1.3 t lies within ±π/2: the short forms of FastExp2 and FastSin give exactly their
//   full results there.
// - t is never −0 (e − 1 is +0 where e is 1) nor NaN, so the sine takes the sign of 1.3 t by its bit.
// It comes in two halves, x to t and t to the output, so that a loop can run each over many samples
// (see ShapeGroup). The gains come as vectors of one value (rest = 1 − warm), so that a loop over
// several voices reads them from memory rather than spreading each float over a register again.
template <typename V> static inline V ShapeTanh(V x, V driveGain) {
  V h = MinOf(MaxOf(x * driveGain, Splat<V>(-50.0f)), Splat<V>(50.0f));
  V e = FastExp2CoreAnyFloor(h);
  return (e - 1.0f) / (e + 1.0f);
}
template <typename V> static inline V ShapeColour(V t, V warm, V rest, V makeUp) {
  V u = 1.3f * t;
  return (WithSignOf(FastSinSmallMagnitude(Abs(u)), u) * warm + t * rest) * makeUp;
}
template <typename V> static inline V ShapeVector(V x, V driveGain, V warm, V rest, V makeUp) {
  return ShapeColour(ShapeTanh(x, driveGain), warm, rest, makeUp);
}

// With AVX eight samples at a time; without, four, which keeps the shaper's many values in the
// sixteen registers.
#if defined(__AVX__)
typedef Lanes ShapeLanes;
#else
typedef HalfLanes ShapeLanes;
#endif

// The buses hold 32 samples, so a short sub-block's last group reads the zeros past its end. Both
// halves of the shaper in turn over all the samples, as ShapeGroup.
static void Shape(float *samples, float driveGain, float warm, float makeUp, int n) {
  static_assert(ENGINE_SUB_BLOCK % 8 == 0);
  ShapeLanes driveGains = Splat<ShapeLanes>(driveGain), warms = Splat<ShapeLanes>(warm),
             rests = Splat<ShapeLanes>(1.0f - warm), makeUps = Splat<ShapeLanes>(makeUp);
  for (int j = 0; j < n; j += (int)(sizeof(ShapeLanes) / sizeof(float))) {
    ShapeLanes x;
    __builtin_memcpy(&x, samples + j, sizeof x);
    x = ShapeTanh(x, driveGains);
    __builtin_memcpy(samples + j, &x, sizeof x);
  }
  for (int j = 0; j < n; j += (int)(sizeof(ShapeLanes) / sizeof(float))) {
    ShapeLanes x;
    __builtin_memcpy(&x, samples + j, sizeof x);
    x = ShapeColour(x, warms, rests, makeUps);
    __builtin_memcpy(samples + j, &x, sizeof x);
  }
}

// The shaper's gain before and after, from Filter Drive.
struct DriveGains {
  float drive;
  float makeUp;
};

static DriveGains DriveGainsFor(float drive) {
  float inverse = 1.0f - drive;
  return {1.0f + 20.0f * drive * drive, 3.4f * inverse * inverse * inverse + 0.6f};
}

void VoiceOutputShape(float *samples, float drive, float warmMix, int n) {
  DriveGains gains = DriveGainsFor(drive);
  Shape(samples, gains.drive, warmMix, gains.makeUp, n);
}

static bool AllZeroBits(const float *values, int n) {
  uint32_t bits = 0;
  for (int j = 0; j < n; j++) bits |= __builtin_bit_cast(uint32_t, values[j]);
  return bits == 0;
}

// Whether the filter turns this sub-block's filter bus into +0 throughout, leaving its states at +0:
// so it does when the bus and the states are +0 and the coefficients finite and not negative (as
// the coefficient formulas always give), for every integrator step then adds and multiplies +0s.
static bool FilterGivesZeros(const float *coefficients, float (*filterStates)[2][2], const float *filterLeft,
                             const float *filterRight, int n) {
  for (int i = 0; i < 4; i++) {
    float c = coefficients[i];
    if ((__builtin_bit_cast(uint32_t, c) >> 31) != 0 || !(c <= 3.4028235e38f)) return false;
  }
  return AllZeroBits(&filterStates[0][0][0], 8) && AllZeroBits(filterLeft, n) && AllZeroBits(filterRight, n);
}

// The steps of the amplifier ramp, j / n: for a whole sub-block they are multiples of 1/32, exact.
struct FullRamp {
  alignas(32) float steps[ENGINE_SUB_BLOCK];
  constexpr FullRamp() : steps() {
    for (int j = 0; j < ENGINE_SUB_BLOCK; j++) steps[j] = (float)j / (float)ENGINE_SUB_BLOCK;
  }
};
static constexpr FullRamp kFullRamp;

// What the mix needs of one voice; the gains as vectors of one value each.
struct MixVoice {
  ShapeLanes driveGain, warm, rest, makeUp;
  ShapeLanes gainStart, difference, panLeft, panRight;
  ShapeLanes shaped;  // the shaper of +0, for a silent filter bus
  float *filterLeft, *filterRight;
  const float *directLeft, *directRight;
  bool silent;
};

constexpr int SHAPE_WIDTH = (int)(sizeof(ShapeLanes) / sizeof(float));

// The vectors of one voice's eight samples at j, both channels: all of them are loaded before any is
// stored, so that the compiler, which cannot tell the buses apart, may still interleave their chains
// of dependent steps rather than run one vector's whole chain after the other's.
constexpr int VOICE_VECTORS = 2 * 8 / SHAPE_WIDTH;
struct VoiceVectors {
  ShapeLanes x[VOICE_VECTORS];
};

// step(voice, vectors) in place over the eight samples at j of every filter bus that is not silent.
template <typename Step> LANES_INLINE void EachFilterVoice(const MixVoice *voices, int count, int j, Step step) {
  for (int v = 0; v < count; v++) {
    const MixVoice *voice = &voices[v];
    if (voice->silent) continue;
    float *buses[2] = {voice->filterLeft, voice->filterRight};
    VoiceVectors vectors;
    for (int i = 0; i < VOICE_VECTORS; i++)
      __builtin_memcpy(&vectors.x[i], buses[i % 2] + j + i / 2 * SHAPE_WIDTH, sizeof(ShapeLanes));
    step(voice, &vectors);
    for (int i = 0; i < VOICE_VECTORS; i++)
      __builtin_memcpy(buses[i % 2] + j + i / 2 * SHAPE_WIDTH, &vectors.x[i], sizeof(ShapeLanes));
  }
}

// The colouring of a voice's vectors, as ShapeColour on each. The sine's piece is chosen once for
// them all: where every lane of every vector lies on one side of π/4, only that side's polynomial is
// worked out, else both and each lane takes its own, as FastSinSmallMagnitude does for one vector.
LANES_INLINE void ColourVectors(const MixVoice *voice, VoiceVectors *vectors) {
  const float quarterPi = 0.78539816f;
  ShapeLanes u[VOICE_VECTORS], d[VOICE_VECTORS], s[VOICE_VECTORS];
  decltype(IsLess(u[0], 0.0f)) low[VOICE_VECTORS];
  int lowBits = -1, anyLow = 0;
  for (int i = 0; i < VOICE_VECTORS; i++) {
    u[i] = 1.3f * vectors->x[i];
    d[i] = Abs(u[i]);
    low[i] = IsLess(d[i], quarterPi);
    lowBits &= MaskBits(low[i]);
    anyLow |= MaskBits(low[i]);
  }
  constexpr int every = (1 << SHAPE_WIDTH) - 1;
  if (lowBits == every) {
    for (int i = 0; i < VOICE_VECTORS; i++) s[i] = FastSinPiece(d[i]);
  } else if (anyLow == 0) {
    for (int i = 0; i < VOICE_VECTORS; i++) s[i] = FastSinUpperPiece(d[i]);
  } else {
    for (int i = 0; i < VOICE_VECTORS; i++)
      s[i] = Select(low[i], FastSinPiece(d[i]), FastSinUpperPiece(d[i]));
  }
  for (int i = 0; i < VOICE_VECTORS; i++) {
    ShapeLanes t = vectors->x[i];
    vectors->x[i] = (WithSignOf(s[i], u[i]) * voice->warm + t * voice->rest) * voice->makeUp;
  }
}

// The eight samples at j of every filter bus that is not silent, shaped in place. First the tanh of
// them all, then their colouring: each a shorter chain of dependent steps than the whole shaper, so
// that the processor holds the steps of more samples at once (the chain, not the count of operations,
// is what limits the shaper).
LANES_INLINE void ShapeGroup(const MixVoice *voices, int count, int j) {
  EachFilterVoice(voices, count, j, [](const MixVoice *voice, VoiceVectors *vectors) {
    for (int i = 0; i < VOICE_VECTORS; i++) vectors->x[i] = ShapeTanh(vectors->x[i], voice->driveGain);
  });
  EachFilterVoice(voices, count, j, ColourVectors);
}

// Samples j to j + width of every voice, shaped (ShapeGroup), through the amplifier ramp and the pan
// into the mix: mix += gain × pan × (shaped + direct), gain = start + difference × ramp, voice by voice
// in their order, the mix held in registers between the voices. Only the first `valid` samples are
// stored.
LANES_INLINE void MixSamples(const MixVoice *voices, int count, const float *ramp, float *mixLeft, float *mixRight,
                             int j, int valid) {
  ShapeLanes steps, left, right;
  __builtin_memcpy(&steps, ramp + j, sizeof steps);
  __builtin_memcpy(&left, mixLeft + j, sizeof left);
  __builtin_memcpy(&right, mixRight + j, sizeof right);
  for (int v = 0; v < count; v++) {
    const MixVoice *voice = &voices[v];
    ShapeLanes filterLeft, filterRight, directLeft, directRight;
    if (voice->silent) {
      filterLeft = filterRight = voice->shaped;
    } else {
      __builtin_memcpy(&filterLeft, voice->filterLeft + j, sizeof filterLeft);
      __builtin_memcpy(&filterRight, voice->filterRight + j, sizeof filterRight);
    }
    __builtin_memcpy(&directLeft, voice->directLeft + j, sizeof directLeft);
    __builtin_memcpy(&directRight, voice->directRight + j, sizeof directRight);
    ShapeLanes gain = voice->gainStart + voice->difference * steps;
    left += gain * voice->panLeft * (filterLeft + directLeft);
    right += gain * voice->panRight * (filterRight + directRight);
  }
  if (valid >= SHAPE_WIDTH) {
    __builtin_memcpy(mixLeft + j, &left, sizeof left);
    __builtin_memcpy(mixRight + j, &right, sizeof right);
  } else {
    for (int i = 0; i < valid; i++) {
      mixLeft[j + i] = left[i];
      mixRight[j + i] = right[i];
    }
  }
}

void VoiceOutputMix(VoiceOutputJob *const *jobs, int count, float *mixLeft, float *mixRight, int n) {
  // Places of the group no voice takes filter zeros of their own.
  float spareStates[2][2][2] = {}, spareCoefficients[4] = {};
  alignas(32) float spareBus[2][8] = {};
  FilterVoice filters[FILTER_VOICES];
  MixVoice voices[VOICE_OUTPUT_GROUP];
  bool anyFiltered = false;
  for (int v = 0; v < FILTER_VOICES; v++) filters[v] = {spareStates, spareCoefficients, spareBus[0], spareBus[1]};
  for (int v = 0; v < count; v++) {
    VoiceOutputJob *job = jobs[v];
    const VoiceOutputSetup *setup = &job->setup;
    MixVoice *voice = &voices[v];
    DriveGains gains = DriveGainsFor(setup->drive);
    voice->filterLeft = job->filterLeft;
    voice->filterRight = job->filterRight;
    voice->directLeft = job->directLeft;
    voice->directRight = job->directRight;
    voice->driveGain = Splat<ShapeLanes>(gains.drive);
    voice->warm = Splat<ShapeLanes>(setup->warmMix);
    voice->rest = Splat<ShapeLanes>(1.0f - setup->warmMix);
    voice->makeUp = Splat<ShapeLanes>(gains.makeUp);
    voice->gainStart = Splat<ShapeLanes>(setup->gainStart);
    voice->difference = Splat<ShapeLanes>(setup->gainEnd - setup->gainStart);
    voice->panLeft = Splat<ShapeLanes>(setup->panLeft);
    voice->panRight = Splat<ShapeLanes>(setup->panRight);
    voice->silent = FilterGivesZeros(setup->coefficients, job->filterStates, job->filterLeft, job->filterRight, n);
    // Nothing reaches the filter: every sample of both channels shapes +0 into the same value.
    if (voice->silent)
      voice->shaped = ShapeVector(ShapeLanes{}, voice->driveGain, voice->warm, voice->rest, voice->makeUp);
    anyFiltered |= !voice->silent;
  }
  int mode = jobs[0]->setup.filterMode;
  alignas(32) float partRamp[ENGINE_SUB_BLOCK];
  const float *ramp = kFullRamp.steps;
  if (n != ENGINE_SUB_BLOCK) {
    StoreZeros(partRamp, ENGINE_SUB_BLOCK);
    for (int j = 0; j < n; j++) partRamp[j] = (float)j / (float)n;
    ramp = partRamp;
  }
  FilterGroup group;
  if (anyFiltered) {
    for (int v = 0; v < count; v++) {
      filters[v].states = jobs[v]->filterStates;
      filters[v].coefficients = jobs[v]->setup.coefficients;
    }
    FilterGroupLoad(&group, filters);
  }
  // Groups of eight samples; the filter runs one group ahead of the shaper and the mix, so that the
  // processor works on the shaper's independent values while the filter's chain of dependent steps
  // waits.
  auto filterGroupAt = [&](int j) {
    for (int v = 0; v < count; v++) {
      filters[v].left = jobs[v]->filterLeft + j;
      filters[v].right = jobs[v]->filterRight + j;
    }
    FilterGroupRun(&group, mode, filters, n - j < 8 ? n - j : 8);
  };
  if (anyFiltered) filterGroupAt(0);
  for (int j = 0; j < n; j += 8) {
    if (anyFiltered && j + 8 < n) filterGroupAt(j + 8);
    if (anyFiltered) ShapeGroup(voices, count, j);
    MixSamples(voices, count, ramp, mixLeft, mixRight, j, n - j);
    if (SHAPE_WIDTH < 8 && j + SHAPE_WIDTH < n)
      MixSamples(voices, count, ramp, mixLeft, mixRight, j + SHAPE_WIDTH, n - j - SHAPE_WIDTH);
  }
  if (anyFiltered) FilterGroupStore(&group, filters);
}

}  // namespace ENGINE_NS
