/*
 * Filters the stereo buffer in place through three biquads in series. Every block turns the
 * parameters into an angular frequency and gain per band, designs the coefficients from them, and
 * then runs the left and right channels in turn. The channels share coefficients but have separate
 * histories, which carry over between blocks so that the filters continue without a break.
 */
#include "engine/dsp/effects_equaliser.h"

#include <math.h>

#include "engine/dsp/effects_line.h"
#include "engine/dsp/effects_svf.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

namespace {

struct Band {
  float omega;  // radians per sample
  float gain;   // A, the square root of the band's linear gain
};

Band EqualiserBand(float frequencyValue, float gainValue, float sampleRate) {
  float ratio = EffectsClamp(EffectsFilterFrequency(frequencyValue) / sampleRate, 0.0f, 0.48f);
  return {6.28318531f * ratio, powf(10.0f, gainValue - 0.5f)};
}

// Dividing by a0 here spares the per-sample step from having to apply it.
void EqualiserSet(EqualiserStage *s, float b0, float b1, float b2, float a0, float a1, float a2) {
  s->b0 = b0 / a0;
  s->b1 = b1 / a0;
  s->b2 = b2 / a0;
  s->a1 = a1 / a0;
  s->a2 = a2 / a0;
}

// The small constant keeps alpha above zero when the width is 0. With A = 1 the numerator equals
// the denominator, so the band passes its input unchanged.
void EqualiserDesignPeak(EqualiserStage *s, Band band, float width) {
  float alpha = sinf(band.omega) * (0.9998f * width + 0.00010001659f);
  float c = cosf(band.omega);
  float A = band.gain;
  EqualiserSet(s, 1.0f + alpha * A, -2.0f * c, 1.0f - alpha * A, 1.0f + alpha / A, -2.0f * c, 1.0f - alpha / A);
}

// The cookbook shelves with 2·sqrt(A)·alpha taken as 2·sqrt(A)·sin(omega).
void EqualiserDesignLowShelf(EqualiserStage *s, Band band) {
  float A = band.gain, c = cosf(band.omega), t = 2.0f * sqrtf(A) * sinf(band.omega);
  EqualiserSet(s, A * ((A + 1.0f) - (A - 1.0f) * c + t), 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c),
               A * ((A + 1.0f) - (A - 1.0f) * c - t), (A + 1.0f) + (A - 1.0f) * c + t,
               -2.0f * ((A - 1.0f) + (A + 1.0f) * c), (A + 1.0f) + (A - 1.0f) * c - t);
}

// Mirrors the low shelf: the cosine changes sign throughout, and b1 and a1 are negated as well.
void EqualiserDesignHighShelf(EqualiserStage *s, Band band) {
  float A = band.gain, c = cosf(band.omega), t = 2.0f * sqrtf(A) * sinf(band.omega);
  EqualiserSet(s, A * ((A + 1.0f) + (A - 1.0f) * c + t), -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c),
               A * ((A + 1.0f) + (A - 1.0f) * c - t), (A + 1.0f) - (A - 1.0f) * c + t,
               2.0f * ((A - 1.0f) - (A + 1.0f) * c), (A + 1.0f) - (A - 1.0f) * c - t);
}

// Computes the output from the last two inputs and outputs of the channel. The older history
// values must be overwritten first, or both slots would end up holding the same sample.
inline float EqualiserStep(EqualiserStage *s, int ch, float x) {
  float y = s->b0 * x + s->b1 * s->x1[ch] + s->b2 * s->x2[ch] - s->a1 * s->y1[ch] - s->a2 * s->y2[ch];
  s->x2[ch] = s->x1[ch];
  s->x1[ch] = x;
  s->y2[ch] = s->y1[ch];
  s->y1[ch] = y;
  return y;
}

// Must run after the three designs of the block, since it reads their coefficients from the state.
void EqualiserRun(EqualiserState *state, int ch, float *samples, int frames) {
  for (int i = 0; i < frames; i++) {
    float y = EqualiserStep(&state->mid, ch, samples[i]);
    y = EqualiserStep(&state->low, ch, y);
    samples[i] = EqualiserStep(&state->high, ch, y);
  }
}

}  // namespace

void EqualiserProcess(EqualiserState *state, const float *params, float sampleRate, float *left, float *right,
                      int frames) {
  EqualiserDesignPeak(&state->mid, EqualiserBand(params[P_EQMidFrq], params[P_EQMidGn], sampleRate),
                      params[P_EQMidWdh]);
  EqualiserDesignLowShelf(&state->low, EqualiserBand(params[P_EQLowFrq], params[P_EQLowGn], sampleRate));
  EqualiserDesignHighShelf(&state->high,
                           EqualiserBand(params[P_EQHiFrq], params[P_EQHiGn], sampleRate));
  EqualiserRun(state, 0, left, frames);
  EqualiserRun(state, 1, right, frames);
}

void EqualiserClear(EqualiserState *state) {
  EqualiserStage *stages[] = {&state->mid, &state->low, &state->high};
  for (EqualiserStage *s : stages) {
    for (int ch = 0; ch < 2; ch++) s->x1[ch] = s->x2[ch] = s->y1[ch] = s->y2[ch] = 0.0f;
  }
}

}  // namespace ENGINE_NS
