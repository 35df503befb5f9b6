/*
 * Runs a block of stereo audio through the effects in place and tells the caller whether the delay
 * or reverb is on. Both are silenced ahead of the early exit, so bypassing the chain also empties
 * them. Resetting builds on the same silencing calls, and freeing resets first.
 */
#include "engine/dsp/effects.h"

#include "engine/parameters.h"

namespace ENGINE_NS {

bool EffectsProcess(SynthVoiceState *state, const float *params, float sampleRate, float samplesPerBeat,
                    float *left, float *right, int frames) {
  // The negated comparison makes a NaN parameter count as bypassed, whereas the enable tests below
  // treat NaN as off.
  bool bypass = !(params[P_BypassFX] < 0.5f);
  bool delayOn = !bypass && params[P_DlyEnbl] > 0.5f;
  bool reverbOn = !bypass && params[P_RvbEnbl] > 0.5f;
  if (!delayOn) DelaySilence(&state->delay);
  if (!reverbOn) ReverbEffectSilence(&state->reverb);
  if (bypass || !(sampleRate > 0.0f) || frames <= 0) return delayOn || reverbOn;

  if (params[P_PhasEnbl] > 0.5f) PhaserProcess(&state->phaser, params, sampleRate, left, right, frames);
  if (params[P_EQEnbl] > 0.5f) EqualiserProcess(&state->equaliser, params, sampleRate, left, right, frames);
  if (params[P_DistEnbl] > 0.5f) DistortionProcess(params, left, right, frames);
  if (delayOn) DelayProcess(&state->delay, params, sampleRate, samplesPerBeat, left, right, frames);
  if (reverbOn) ReverbEffectProcess(&state->reverb, params, sampleRate, left, right, frames);
  return delayOn || reverbOn;
}

void EffectsReset(SynthVoiceState *state) {
  PhaserClearStages(&state->phaser);
  EqualiserClear(&state->equaliser);
  DelaySilence(&state->delay);
  ReverbEffectSilence(&state->reverb);
}

void EffectsFree(SynthVoiceState *state) {
  EffectsReset(state);
  DelayFree(&state->delay);
  ReverbEffectFree(&state->reverb);
}

}  // namespace ENGINE_NS
