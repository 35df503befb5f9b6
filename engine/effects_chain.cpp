/*
 * Runs one stereo sub-block through the enabled effects in place, so each stage hears what the one
 * before it wrote. Freeing the delay and reverb lines comes before the early exit, so bypass
 * releases them too.
 */
#include "engine/effects_chain.h"

#include <cmath>

#include "engine/effects_parameters.h"

// Equal steps of value give equal frequency ratios: 0.5 lands on about 927 Hz.
float EffectsFilterFrequency(float value) { return 40.0f * exp2f(9.070121f * value); }

bool EffectsProcess(EffectsState *state, const float *params, float sampleRate, float samplesPerBeat, float *left,
                    float *right, int frames) {
  // The negated comparison makes a NaN count as bypassed.
  bool bypass = !(params[kFxBypass] < 0.5f);
  bool delayOn = !bypass && params[kFxDelayEnable] > 0.5f;
  bool reverbOn = !bypass && params[kFxReverbEnable] > 0.5f;
  if (!delayOn) DelayFree(&state->delay);
  if (!reverbOn) ReverbEffectFree(&state->reverb);
  // An unusable rate or frame count leaves the audio untouched but still reports an enabled tail.
  if (bypass || !(sampleRate > 0.0f) || frames <= 0) return delayOn || reverbOn;

  if (params[kFxPhaserEnable] > 0.5f) PhaserProcess(&state->phaser, params, sampleRate, left, right, frames);
  if (params[kFxEqEnable] > 0.5f) EqualiserProcess(&state->equaliser, params, sampleRate, left, right, frames);
  if (params[kFxDistortionEnable] > 0.5f) DistortionProcess(params, left, right, frames);
  if (delayOn) DelayProcess(&state->delay, params, sampleRate, samplesPerBeat, left, right, frames);
  if (reverbOn) ReverbEffectProcess(&state->reverb, params, sampleRate, left, right, frames);
  return delayOn || reverbOn;
}

void EffectsReset(EffectsState *state) {
  PhaserClearStages(&state->phaser);
  EqualiserClear(&state->equaliser);
  DelayFree(&state->delay);
  ReverbEffectFree(&state->reverb);
}
