/*
 * Reads a value from the LFO's current phase, then advances the phase, so a step's output does not
 * show its own advance, though it does use the newly raised fade level. The held random value is
 * redrawn whenever the phase wraps, whatever the shape.
 */
#include "engine/dsp/lfo.h"

#include <math.h>

#include "engine/dsp/envelope.h"
#include "engine/dsp/fast_math.h"
#include "engine/dsp/render.h"

namespace ENGINE_NS {

static float ShapeValue(const LFOState *lfo, int32_t shape) {
  float phase = lfo->phase;
  switch (shape) {
  case LFO_TRIANGLE: return phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
  case LFO_RAMP_UP: return phase;
  case LFO_RAMP_DOWN: return 1.0f - phase;
  case LFO_SINE: return 0.5f + 0.5f * SinePolynomial(phase);
  case LFO_PULSE_25: return phase < 0.25f ? 1.0f : 0.0f;
  case LFO_PULSE_50: return phase < 0.5f ? 1.0f : 0.0f;
  case LFO_PULSE_75: return phase < 0.75f ? 1.0f : 0.0f;
  case LFO_SAMPLE_AND_HOLD: return lfo->held;
  default: return 0.0f;
  }
}

void LFOStep(LFOState *lfo, const LFOParameters *parameters, bool sync, int32_t shape, float *unipolar,
             float *bipolar, float frames, float samplesPerBeat, float sampleRate) {
  float e = ShapeValue(lfo, shape);

  // Phase advance of this step; a cycle of no length (rate 0, or no tempo) holds the phase.
  float increment = 0.0f;
  if (sync) {
    // Rate 0.5 gives 13.49, so index 13 and a cycle of 1.5 beats; rate 1 gives index 26.
    int index = (int)FastFloor(parameters->rate * 26.9973f);
    index = index < 0 ? 0 : (index > 26 ? 26 : index);
    float cycle = samplesPerBeat * LFOSyncTable[index];
    if (cycle > 0.0f) increment = frames / cycle;
  } else if (sampleRate > 0.0f) {
    float r = parameters->rate;
    // Rate 0.5 is 6.25 Hz: 32 frames at 48000 advance the phase by about 0.0042.
    increment = frames * (100.0f * r * r * r * r) / sampleRate;
  }
  // An infinite or NaN increment would otherwise stay in the phase for good.
  if (!__builtin_isfinite(increment)) increment = 0.0f;

  float fade = EnvelopeTime(parameters->fade) * sampleRate;
  // Fades shorter than one sample jump to full level, which also avoids dividing by zero.
  lfo->fade = fade >= 1.0f ? Clamp01(lfo->fade + frames / fade) : 1.0f;

  float phase = lfo->phase + increment;
  if (phase >= 1.0f) {
    // Drops all whole cycles at once, with one random draw however many passed.
    phase -= FastFloor(phase);
    lfo->held = SynthRandom(&lfo->generator);
  }
  lfo->phase = phase;

  *unipolar = lfo->fade * e;
  *bipolar = (2.0f * e - 1.0f) * lfo->fade;
}

}  // namespace ENGINE_NS
