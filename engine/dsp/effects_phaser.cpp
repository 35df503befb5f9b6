/*
 * Sweeps a chain of all-pass stages over each channel and adds the result to the dry signal, in
 * place. The parameters are turned into one setup shared by both channels, which differ in base
 * frequency and keep their own stages, feedback sample and LFO phase.
 */
#include "engine/dsp/effects_phaser.h"

#include <math.h>
#include <string.h>

#include "engine/dsp/effects_line.h"
#include "engine/dsp/effects_svf.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

namespace {

struct PhaserSetup {
  int stages;
  float feedbackGain;
  float depth;
  float increment;
  float mix;
};

inline float PhaserTriangle(float phase) { return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase; }

void PhaserChannelProcess(PhaserChannel *ch, const PhaserSetup &setup, float base, float *samples, int frames) {
  for (int i = 0; i < frames; i++) {
    // The sweep is centred on the base frequency, which is expressed as a fraction of half the
    // sample rate.
    float w = PhaserTriangle(ch->phase) * setup.depth + base;
    float a = (1.0f - w) / (1.0f + w);
    float x = samples[i];
    // The feedback is the last stage's output from the previous sample, which avoids a loop
    // without delay.
    float u = ch->feedback * setup.feedbackGain + x;
    for (int s = 0; s < setup.stages; s++) {
      float y = ch->stages[s] - a * u;
      ch->stages[s] = u + a * y;
      u = y;
    }
    ch->feedback = u;
    samples[i] = x + setup.mix * u;
    float phase = ch->phase + setup.increment;
    ch->phase = phase - floorf(phase);
  }
}

}  // namespace

void PhaserProcess(PhaserState *state, const float *params, float sampleRate, float *left, float *right,
                   int frames) {
  PhaserSetup setup;
  // Value 0 gives 1 stage, 0.5 gives 3 and 1 gives 6. The clamps guard the stage array against
  // values outside 0 to 1.
  setup.stages = int(floorf(params[P_PhasStep] * 5.9994f)) + 1;
  if (setup.stages < 1) setup.stages = 1;
  if (setup.stages > 6) setup.stages = 6;
  // Value 0.5 means no feedback; the ends give -0.9 and 0.9.
  setup.feedbackGain = params[P_PhasFeed] * 1.8f - 0.9f;
  float base = (200.0f + 2000.0f * params[P_PhasBase]) / (sampleRate * 0.5f);
  float baseRight = base * (1.0f + 0.5f * params[P_PhasSter]);
  setup.depth = params[P_PhasGain] * base;
  setup.increment = 2.0f * params[P_PhasRate] / sampleRate;
  setup.mix = params[P_PhasMix];
  PhaserChannelProcess(&state->channel[0], setup, base, left, frames);
  PhaserChannelProcess(&state->channel[1], setup, baseRight, right, frames);
}

void PhaserClearStages(PhaserState *state) {
  for (PhaserChannel &ch : state->channel) memset(ch.stages, 0, sizeof ch.stages);
}

}  // namespace ENGINE_NS
