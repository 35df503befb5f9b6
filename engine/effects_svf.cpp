/*
 * Computes state-variable filter gains from a cut-off frequency.
 */
#include "engine/effects_svf.h"

#include <algorithm>
#include <cmath>

EffectsSvfCoefficients EffectsSvfDesign(float frequency, float sampleRate) {
  // The cap stays below 0.5, where the tangent diverges.
  float ratio = std::clamp(frequency / sampleRate, 0.0f, 0.48f);
  float g = tanf(3.14159265f * ratio);
  EffectsSvfCoefficients c;
  c.a1 = 1.0f / (1.0f + g * (g + 2.0f));
  c.a2 = g * c.a1;
  c.a3 = g * g * c.a1;
  return c;
}
