/*
 * Turns voice parameters into pitch and gains, then renders one oscillator's stereo samples. The
 * log2 frequency functions work in octaves, so pitch offsets simply add up; OscillatorSetupCompute
 * turns the result into a linear frequency and per-lane gains, and OscillatorRender reads that
 * setup for a whole run of samples. The caller owns the phases, which carry the waveform from one
 * run to the next. The waveform is chosen once per call through templates, which keeps that choice
 * out of the sample loop.
 */
#include "engine/oscillator.h"

#include <cmath>

#include "engine/fast_math.h"
#include "engine/lanes.h"
#include "engine/voice_params.h"

// Lane 0 has no offset, so a single voice plays at its exact pitch. At full detune lane 1 runs
// 1.063 times as fast, about one semitone up.
const float UnisonDetuneTable[kUnisonLanes] = {
    0.0f, 0.0628843903541565f, -0.06216537952423096f, 0.110023133456707f, -0.10745242238044739f,
    0.019523559138178825f, -0.01991220936179161f, 0.0f,
};

// Option k is stored as (k + 1) / 65536, so 3 / 65536 gives 2, the sawtooth.
int32_t OptionIndex(float value) { return static_cast<int32_t>(value * 65536.0f - 1.0f); }

// log2 of the frequency of key 60 in cycles per sample, with the Master Octave factor.
static float BaseLog2(const float *params, float sampleRate) {
  // With the default octave factor of 0.25 the product is 261.63 Hz, the pitch of key 60.
  return std::log2(1046.5023f * params[kVPMstOct] / sampleRate);
}

float OscillatorLog2Frequency(int oscillator, const float *params, float cents, float sampleRate) {
  float coarse = 6.0f * params[kVPOsc1Coar + oscillator] + BaseLog2(params, sampleRate);
  // Oscillator 3 has no fine pitch parameter, so it must return before the indexed read below.
  if (oscillator == 2) return coarse - 3.0f + cents / 1200.0f;
  // The constant is 3 + 1/24: it cancels coarse 0.5 (three octaves) and fine 0.5 (half a
  // semitone), so fine pitch spans ±50 cents.
  return coarse - 3.0416667f + params[kVPOsc1Fine + oscillator] / 12.0f + cents / 1200.0f;
}

float SamplerLog2Frequency(const float *params, float cents, float sampleRate) {
  float log2Frequency = 6.0f * params[kVPSmpCoar] + BaseLog2(params, sampleRate) - 3.0f;
  if (params[kVPSmpKeyTk] > 0.5f) log2Frequency += cents / 1200.0f;
  return log2Frequency;
}

void OscillatorSetupCompute(OscillatorSetup *setup, int oscillator, float log2Frequency, const float *params) {
  *setup = OscillatorSetup{};
  // Far above any audible pitch; keeps the lane phase arithmetic inside the range of 32-bit integers.
  float f = FastExp2(log2Frequency);
  f = f > 65536.0f ? 65536.0f : f;
  float volume = params[kVPOsc1Vol + oscillator];
  setup->frequency = f;
  // The negated test also catches NaN. Plain waveforms avoid dividing by f², which would blow up
  // near zero.
  setup->lowFrequency = !(f >= 0.001f);
  setup->disabled = volume == 0.0f;
  setup->waveform = OptionIndex(params[kVPOsc1Wave + oscillator]);
  setup->sign = 1.0f;
  float v2 = volume * volume;

  if (oscillator == 2) {
    setup->unisonCount = 1;
    setup->gainLeft[0] = v2 * SinePolynomial(0.25f + 0.5f / 4.0f);
    setup->gainRight[0] = v2 * SinePolynomial(0.5f / 4.0f);
    return;
  }

  if (params[kVPOsc1Inv + oscillator] > 0.5f) setup->sign = -1.0f;
  // For steps k / 7 the factor just under 7 gives k voices: 3/7 gives 2.9997, floor 2, count 3.
  // Both 0 and 1/7 give one voice.
  int count = static_cast<int>(FastFloor(params[kVPOsc1Voic + oscillator] * 6.9993f)) + 1;
  count = count < 1 ? 1 : (count > 7 ? 7 : count);
  setup->unisonCount = count;
  float detune = params[kVPOsc1Det + oscillator];
  setup->detune = detune * detune;
  setup->phaseOffset = params[kVPOsc1Phas + oscillator];
  // Detuned lanes add roughly by power, so four lanes each play at half gain.
  float gain = v2 / std::sqrt(static_cast<float>(count));
  float pan = params[kVPOsc1Pan + oscillator];
  float spread = params[kVPOsc1Ster + oscillator];
  for (int i = 0; i < count; i++) {
    // Odd and even lanes go to opposite sides; an odd count keeps lane 0 in the middle, so three
    // lanes get 0, −0.5, +0.5.
    float offset = (i == 0 && (count & 1)) ? 0.0f : ((i & 1) ? -0.5f : 0.5f);
    float p = Clamp01(pan + offset * spread);
    setup->gainLeft[i] = gain * SinePolynomial(0.25f + p / 4.0f);
    setup->gainRight[i] = gain * SinePolynomial(p / 4.0f);
  }
}

// x − floor(x) of each lane; the frequency limit keeps every lane argument far below 2^31.
static inline Lanes Frac(Lanes x) { return x - FloorSmall(x); }

// The band-limited sawtooth: second difference of q(y) = y³ − y over three points one sample apart;
// invF2 is 1 / (6 f²), so the sixths of (q0 / 6 − q1 / 3 + q2 / 6) / f² need no division in the loop.
static inline Lanes PolySaw(Lanes x, Lanes f, Lanes invF2) {
  Lanes y0 = 2.0f * Frac(x) - 1.0f;
  // Away from the wrap the result below equals 4 · y1, so the sawtooth's 0.2 gain gives about
  // ±0.8, close to the plain ±0.75.
  Lanes y1 = 2.0f * Frac(x - f) - 1.0f;
  Lanes y2 = 2.0f * Frac(x - 2.0f * f) - 1.0f;
  Lanes q0 = y0 * y0 * y0 - y0;
  Lanes q1 = y1 * y1 * y1 - y1;
  Lanes q2 = y2 * y2 * y2 - y2;
  return (q0 - 2.0f * q1 + q2) * invF2;
}

template <int Waveform, bool Plain>
static inline Lanes WaveSample(Lanes x, Lanes f, Lanes invF2, float s) {
  if constexpr (Waveform == kWaveSine) {
    return -1.2f * s * SinePolynomial(x);
  } else if constexpr (Waveform == kWaveTriangle) {
    return -1.4f * s * Select(x < 0.5f, 4.0f * x - 1.0f, 3.0f - 4.0f * x);
  } else if constexpr (Waveform == kWaveSawtooth) {
    if constexpr (Plain) return s * (1.5f * x - 0.75f);
    else return 0.2f * s * PolySaw(x, f, invF2);
  } else {
    // A 12.5% pulse in plain form swings between 1.18 and −0.17, which averages to zero over a
    // cycle.
    constexpr float width = Waveform == kWavePulse50 ? 0.5f : (Waveform == kWavePulse25 ? 0.25f : 0.125f);
    constexpr float plainGain = Waveform == kWavePulse50 ? 1.5f : (Waveform == kWavePulse25 ? 1.425f : 1.35f);
    constexpr float gain = Waveform == kWavePulse50 ? 0.2f : (Waveform == kWavePulse25 ? 0.19f : 0.18f);
    // floor(u + w) − floor(u) − w with x = frac(u): 1 − w from x ≥ 1 − w on, else −w.
    if constexpr (Plain) return plainGain * s * (Select(x >= 1.0f - width, Lanes{} + 1.0f, Lanes{}) - width);
    else return gain * s * (PolySaw(x, f, invF2) - PolySaw(x + width, f, invF2));
  }
}

static Lanes LaneIncrements(const OscillatorSetup *setup) {
  Lanes increment;
  for (int i = 0; i < kUnisonLanes; i++)
    increment[i] = setup->frequency * (1.0f + UnisonDetuneTable[i] * setup->detune);
  return increment;
}

template <int Waveform, bool Plain>
static void RenderLanes(const OscillatorSetup *setup, float *phases, float *left, float *right, int n) {
  Lanes increment = LaneIncrements(setup);
  Lanes invF2 = Plain ? Lanes{} : 1.0f / (6.0f * increment * increment);
  Lanes gainLeft, gainRight, phase;
  for (int i = 0; i < kUnisonLanes; i++) {
    gainLeft[i] = setup->gainLeft[i];
    gainRight[i] = setup->gainRight[i];
    phase[i] = phases[i];
  }
  float offset = setup->phaseOffset;
  float s = setup->sign;
  for (int j = 0; j < n; j++) {
    // The offset is added at reading time and never stored in the phase, so a changed offset does
    // not accumulate.
    Lanes value = WaveSample<Waveform, Plain>(Frac(phase + offset), increment, invF2, s);
    left[j] = SumLanes(gainLeft * value);
    right[j] = SumLanes(gainRight * value);
    phase = Frac(phase + increment);
  }
  for (int i = 0; i < kUnisonLanes; i++) phases[i] = phase[i];
}

// Sine and triangle have no jumps, so they use the plain form at every frequency. The disabled
// flag is not tested here; the caller has to skip such an oscillator.
void OscillatorRender(const OscillatorSetup *setup, float *phases, float *left, float *right, int n) {
  bool plain = setup->lowFrequency;
  switch (setup->waveform) {
  case kWaveSine: RenderLanes<kWaveSine, true>(setup, phases, left, right, n); return;
  case kWaveTriangle: RenderLanes<kWaveTriangle, true>(setup, phases, left, right, n); return;
  case kWaveSawtooth:
    plain ? RenderLanes<kWaveSawtooth, true>(setup, phases, left, right, n)
          : RenderLanes<kWaveSawtooth, false>(setup, phases, left, right, n);
    return;
  case kWavePulse50:
    plain ? RenderLanes<kWavePulse50, true>(setup, phases, left, right, n)
          : RenderLanes<kWavePulse50, false>(setup, phases, left, right, n);
    return;
  case kWavePulse25:
    plain ? RenderLanes<kWavePulse25, true>(setup, phases, left, right, n)
          : RenderLanes<kWavePulse25, false>(setup, phases, left, right, n);
    return;
  case kWavePulse12:
    plain ? RenderLanes<kWavePulse12, true>(setup, phases, left, right, n)
          : RenderLanes<kWavePulse12, false>(setup, phases, left, right, n);
    return;
  default:
    // An unknown waveform is silent; its phases still run, as for any enabled oscillator.
    Lanes increment = LaneIncrements(setup), phase;
    for (int i = 0; i < kUnisonLanes; i++) phase[i] = phases[i];
    for (int j = 0; j < n; j++) {
      left[j] = 0.0f;
      right[j] = 0.0f;
      phase = Frac(phase + increment);
    }
    for (int i = 0; i < kUnisonLanes; i++) phases[i] = phase[i];
    return;
  }
}
