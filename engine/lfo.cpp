/*
 * Produces one LFO value per step, then moves the phase on for the next. LFOStep reads the shape
 * at the current phase, derives the advance from tempo or rate, updates the fade and wraps the
 * phase. A wrap also draws a new held value, which only the sample-and-hold shape reads.
 */
#include "engine/lfo.h"

#include <cmath>

#include "engine/fast_math.h"

const float LFOSyncTable[27] = {
    32.0f, 24.0f, 64.0f / 3.0f, 16.0f,       12.0f, 32.0f / 3.0f, 8.0f,         6.0f,  16.0f / 3.0f,
    4.0f,  3.0f,  8.0f / 3.0f,  2.0f,        1.5f,  4.0f / 3.0f,  1.0f,         0.75f, 2.0f / 3.0f,
    0.5f,  0.375f, 1.0f / 3.0f, 0.25f,       0.1875f, 1.0f / 6.0f, 0.125f,      0.09375f, 1.0f / 12.0f,
};

float EngineRandomDraw(int32_t *state) {
  // Unsigned arithmetic: the generator relies on wrap-around.
  uint32_t next = static_cast<uint32_t>(*state) * 1103515245u + 12345u;
  *state = static_cast<int32_t>(next);
  // The result lies in [0, 1): from a state of 0 the first draw is 12345 / 65536, about 0.188.
  return static_cast<float>(next & 0xFFFFu) / 65536.0f;
}

static float ShapeValue(const LFOState *state, int32_t shape) {
  float phase = state->phase;
  switch (shape) {
  case kLFOTriangle: return phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
  case kLFORampUp: return phase;
  case kLFORampDown: return 1.0f - phase;
  case kLFOSine: return 0.5f + 0.5f * SinePolynomial(phase);
  case kLFOPulse25: return phase < 0.25f ? 1.0f : 0.0f;
  case kLFOPulse50: return phase < 0.5f ? 1.0f : 0.0f;
  case kLFOPulse75: return phase < 0.75f ? 1.0f : 0.0f;
  case kLFOSampleAndHold: return state->heldValue;
  default: return 0.0f;
  }
}

void LFOStep(LFOState *state, const LFOParams *params, bool sync, int32_t shape, float *unipolar, float *bipolar,
             float frames, float samplesPerBeat, float sampleRate) {
  float e = ShapeValue(state, shape);

  // Phase advance per step; a cycle of no length (rate 0, or no tempo yet) holds the phase.
  float increment = 0.0f;
  if (sync) {
    // A rate of 0.5 gives 13.49, so index 13 and a cycle of 1.5 beats; at 24000 samples per beat
    // that is 36000 samples.
    int index = static_cast<int>(FastFloor(params->rate * 26.9973f));
    index = index < 0 ? 0 : (index > 26 ? 26 : index);
    float cycle = samplesPerBeat * LFOSyncTable[index];
    if (cycle > 0.0f) increment = frames / cycle;
  } else if (sampleRate > 0.0f) {
    float r = params->rate;
    // A rate of 0.5 gives 6.25 Hz.
    increment = frames * (100.0f * r * r * r * r) / sampleRate;
  }
  if (!std::isfinite(increment)) increment = 0.0f;

  float fade = 16.0f * params->fadeIn * params->fadeIn * params->fadeIn * params->fadeIn * sampleRate;
  // A fade shorter than one sample, including 0, jumps to full level, which also avoids dividing
  // by zero.
  if (fade >= 1.0f) {
    state->fadeLevel = Clamp01(state->fadeLevel + frames / fade);
  } else {
    state->fadeLevel = 1.0f;
  }

  float phase = state->phase + increment;
  if (phase >= 1.0f) {
    // A long step may cover several cycles, so all whole ones are dropped; the held value is still
    // drawn only once.
    phase -= FastFloor(phase);
    state->heldValue = EngineRandomDraw(&state->generator);
  }
  state->phase = phase;

  *unipolar = state->fadeLevel * e;
  *bipolar = (2.0f * e - 1.0f) * state->fadeLevel;
}
