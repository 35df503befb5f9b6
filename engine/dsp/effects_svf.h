// The state-variable filter the delay and the reverb use on their wet signal: the voice filter's
// trapezoidal form with damping k = 2 (no resonance), one stage per state record.
#pragma once

#include "engine/effects_state.h"

namespace ENGINE_NS {

// 40 Hz to 21.5 kHz, the scale of every filter-frequency parameter.
float EffectsFilterFrequency(float value);

// Coefficients for a corner at `frequency` Hz; the frequency is limited to 0.48 of the sample rate.
EffectsSvfCoefficients EffectsSvfDesign(float frequency, float sampleRate);

// One step of the filter; returns the low-pass output and leaves the band-pass output in *bandPass.
inline float EffectsSvfStep(const EffectsSvfCoefficients &c, EffectsSvfState *s, float x, float *bandPass) {
  float d = x - s->s2;
  float bp = c.a1 * s->s1 + c.a2 * d;
  float lp = s->s2 + c.a2 * s->s1 + c.a3 * d;
  s->s1 = 2.0f * bp - s->s1;
  s->s2 = 2.0f * lp - s->s2;
  *bandPass = bp;
  return lp;
}

inline float EffectsSvfLowPass(const EffectsSvfCoefficients &c, EffectsSvfState *s, float x) {
  float bp;
  return EffectsSvfStep(c, s, x, &bp);
}

inline float EffectsSvfHighPass(const EffectsSvfCoefficients &c, EffectsSvfState *s, float x) {
  float bp;
  float lp = EffectsSvfStep(c, s, x, &bp);
  return x - 2.0f * bp - lp;
}

}  // namespace ENGINE_NS
