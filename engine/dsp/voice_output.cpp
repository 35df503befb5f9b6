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
template <typename V> static inline V ShapeVector(V x, float driveGain, float warm, float makeUp) {
  V h = MinOf(MaxOf(x * driveGain, Splat<V>(-50.0f)), Splat<V>(50.0f));
  V e = FastExp2Core(h);
  V t = (e - 1.0f) / (e + 1.0f);
  V u = 1.3f * t;
  return (WithSignOf(FastSinSmallMagnitude(Abs(u)), u) * warm + t * (1.0f - warm)) * makeUp;
}

// With AVX eight samples at a time; without, four, which keeps the shaper's many values in the
// sixteen registers.
#if defined(__AVX__)
typedef Lanes ShapeLanes;
#else
typedef HalfLanes ShapeLanes;
#endif

// The buses hold 32 samples, so a short sub-block's last group reads the zeros past its end.
static void Shape(float *samples, float driveGain, float warm, float makeUp, int n) {
  static_assert(ENGINE_SUB_BLOCK % 8 == 0);
  for (int j = 0; j < n; j += (int)(sizeof(ShapeLanes) / sizeof(float))) {
    ShapeLanes x;
    __builtin_memcpy(&x, samples + j, sizeof x);
    x = ShapeVector(x, driveGain, warm, makeUp);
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

// The buses through the amplifier ramp and the pan into the mix; ramp[j] is j / n. The values are held
// in locals and the pointers marked unaliased, so that the compiler runs the loop on vectors.
static void AddToMix(const VoiceOutputSetup *setup, const float *__restrict ramp, const float *__restrict filterLeft,
                     const float *__restrict filterRight, const float *__restrict directLeft,
                     const float *__restrict directRight, float *__restrict mixLeft, float *__restrict mixRight,
                     int n) {
  float gainStart = setup->gainStart, panLeft = setup->panLeft, panRight = setup->panRight;
  float difference = setup->gainEnd - gainStart;
  for (int j = 0; j < n; j++) {
    float gain = gainStart + difference * ramp[j];
    mixLeft[j] += gain * panLeft * (filterLeft[j] + directLeft[j]);
    mixRight[j] += gain * panRight * (filterRight[j] + directRight[j]);
  }
}

void VoiceOutputMix(VoiceOutputJob *const *jobs, int count, float *mixLeft, float *mixRight, int n) {
  // Places of the group no voice takes filter zeros of their own.
  float spareStates[2][2][2] = {}, spareCoefficients[4] = {};
  alignas(32) float spareBus[2][8] = {};
  FilterVoice voices[FILTER_VOICES];
  bool silent[VOICE_OUTPUT_GROUP], anyFiltered = false;
  for (int v = 0; v < FILTER_VOICES; v++) voices[v] = {spareStates, spareCoefficients, spareBus[0], spareBus[1]};
  for (int v = 0; v < count; v++) {
    VoiceOutputJob *job = jobs[v];
    silent[v] = FilterGivesZeros(job->setup.coefficients, job->filterStates, job->filterLeft, job->filterRight, n);
    anyFiltered |= !silent[v];
  }
  int mode = jobs[0]->setup.filterMode;
  // The amplifier ramp's steps, the same for every voice.
  alignas(32) float ramp[ENGINE_SUB_BLOCK];
  for (int j = 0; j < n; j++) ramp[j] = (float)j / (float)n;
  // Eight samples at a time, so that the processor shapes one group while it filters the next.
  FilterGroup group;
  if (anyFiltered) {
    for (int v = 0; v < count; v++) {
      voices[v].states = jobs[v]->filterStates;
      voices[v].coefficients = jobs[v]->setup.coefficients;
    }
    FilterGroupLoad(&group, voices);
  }
  for (int j = 0; j < n && anyFiltered; j += 8) {
    for (int v = 0; v < count; v++) {
      voices[v].left = jobs[v]->filterLeft + j;
      voices[v].right = jobs[v]->filterRight + j;
    }
    FilterGroupRun(&group, mode, voices, n - j < 8 ? n - j : 8);
    for (int v = 0; v < count; v++) {
      if (silent[v]) continue;
      VoiceOutputJob *job = jobs[v];
      DriveGains gains = DriveGainsFor(job->setup.drive);
      Shape(job->filterLeft + j, gains.drive, job->setup.warmMix, gains.makeUp, 8);
      Shape(job->filterRight + j, gains.drive, job->setup.warmMix, gains.makeUp, 8);
    }
  }
  if (anyFiltered) FilterGroupStore(&group, voices);
  for (int v = 0; v < count; v++) {
    VoiceOutputJob *job = jobs[v];
    if (silent[v]) {
      // Nothing reaches the filter: every sample of both channels shapes +0 into the same value.
      DriveGains gains = DriveGainsFor(job->setup.drive);
      float shaped = ShapeVector(ShapeLanes{}, gains.drive, job->setup.warmMix, gains.makeUp)[0];
      for (int j = 0; j < n; j++) job->filterLeft[j] = job->filterRight[j] = shaped;
    }
    AddToMix(&job->setup, ramp, job->filterLeft, job->filterRight, job->directLeft, job->directRight, mixLeft, mixRight,
             n);
  }
}

}  // namespace ENGINE_NS
