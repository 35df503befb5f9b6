/*
 * Turns a filter parameter into hertz, and a corner frequency into the coefficients EffectsSvfStep
 * applies per sample.
 */
#include "engine/dsp/effects_svf.h"

#include <math.h>

#include "engine/dsp/effects_line.h"

namespace ENGINE_NS {

float EffectsFilterFrequency(float value) { return 40.0f * exp2f(9.070121f * value); }

EffectsSvfCoefficients EffectsSvfDesign(float frequency, float sampleRate) {
  // At the 0.48 limit g is about 15.9; at 0.5 tanf would reach its pole.
  float ratio = EffectsClamp(frequency / sampleRate, 0.0f, 0.48f);
  float g = tanf(3.14159265f * ratio);
  EffectsSvfCoefficients c;
  c.a1 = 1.0f / (1.0f + g * (g + 2.0f));
  c.a2 = g * c.a1;
  c.a3 = g * g * c.a1;
  return c;
}

}  // namespace ENGINE_NS
