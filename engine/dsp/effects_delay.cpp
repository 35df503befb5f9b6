/*
 * Adds tempo-synced echoes to the stereo buffer from two delay lines with crossed inputs. A block
 * first sizes the lines and designs the filters; then each sample reads its taps and feedback
 * before the new input is written, so distances count from samples already stored. The taps go
 * through the high-pass to the output, while a second, unmodulated read is damped and goes back
 * into the lines.
 */
#include "engine/dsp/effects_delay.h"

#include <math.h>
#include <string.h>

#include "engine/dsp/effects_line.h"
#include "engine/dsp/effects_svf.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

namespace {

// Maps phase 0 to -1, 0.25 to 0 and 0.5 to 1, then falls back towards -1 as the phase nears 1.
inline float DelayTriangle(float phase) { return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase; }

inline float DelayWrap(float phase) { return phase >= 1.0f ? phase - 1.0f : phase; }

// The left tap's share of the delay time; an unknown ratio value plays as 1:1.
float DelayLeftShare(float ratio) {
  if (ratio == 0.5f) return 0.5f;
  if (ratio == 1.0f) return 0.75f;
  return 1.0f;
}

}  // namespace

// The factor just under 16 keeps value 1 on the last step: floor(15.9984) + 1 = 16, or 2 beats.
// Value 0.5 gives step 8, one beat.
float DelayTimeSamples(float timeValue, float samplesPerBeat) {
  return (floorf(timeValue * 15.9984f) + 1.0f) / 8.0f * samplesPerBeat;
}

void DelayProcess(DelayState *state, const float *params, float sampleRate, float samplesPerBeat, float *left,
                  float *right, int frames) {
  float mix = EffectsClamp(params[P_DlyMix], 0.0f, 1.0f);
  if (mix == 0.0f) return;
  float D = DelayTimeSamples(params[P_DlyTime], samplesPerBeat);
  // The taps reach at most D plus 4 ms at full modulation, so 6 ms of extra length keeps them
  // inside the line.
  float span = sampleRate * 0.006f + D;
  // Written so that a NaN span fails too; this must come before the conversion to an integer.
  if (!(D >= 0.0f && span < float(DELAY_LINE_MAX_LENGTH))) return;
  int64_t length = int64_t(span);
  // Room for the longest echo at the slowest tempo the host offers (2 beats at 30 BPM).
  int64_t reserve = int64_t(sampleRate * 4.006f);
  // Both calls run before either result is tested, so one failed line does not keep the other from
  // being sized.
  bool leftReady = DelayLineSetLength(&state->lines[0], length, reserve);
  bool rightReady = DelayLineSetLength(&state->lines[1], length, reserve);
  if (!leftReady || !rightReady) return;

  // The cap of 0.95 keeps the loop gain below one, so echoes die away even at full feedback.
  float feedback = EffectsClamp(params[P_DlyFdbk], 0.0f, 1.0f) * 0.95f;
  float depth = sampleRate * 0.002f * params[P_DlyMod];
  float leftDistance = D * DelayLeftShare(params[P_DlyRatio]);
  EffectsSvfCoefficients damp =
      EffectsSvfDesign(EffectsFilterFrequency(1.0f - params[P_DlyDamp] * 0.5f), sampleRate);
  EffectsSvfCoefficients highPass = EffectsSvfDesign(EffectsFilterFrequency(params[P_DlyHP]), sampleRate);
  float incrementLeft = 0.19f / sampleRate, incrementRight = 0.21f / sampleRate;
  DelayLine *lineL = &state->lines[0], *lineR = &state->lines[1];

  for (int i = 0; i < frames; i++) {
    state->lfoPhase[0] = DelayWrap(state->lfoPhase[0] + incrementLeft);
    state->lfoPhase[1] = DelayWrap(state->lfoPhase[1] + incrementRight);
    float tapL = DelayLineRead(lineL, leftDistance + depth * (1.0f + DelayTriangle(state->lfoPhase[0])));
    float tapR = DelayLineRead(lineR, D + depth * (1.0f + DelayTriangle(state->lfoPhase[1])));
    // Two high-pass steps in series, each with its own state, steepen the cut. They act on the wet
    // signal alone, not on the feedback.
    tapL = EffectsSvfHighPass(highPass, &state->highPass[0][1], EffectsSvfHighPass(highPass, &state->highPass[0][0], tapL));
    tapR = EffectsSvfHighPass(highPass, &state->highPass[1][1], EffectsSvfHighPass(highPass, &state->highPass[1][0], tapR));
    float backL = EffectsSvfLowPass(damp, &state->damping[0], DelayLineRead(lineL, D) * feedback);
    float backR = EffectsSvfLowPass(damp, &state->damping[1], DelayLineRead(lineR, D) * feedback);
    float dryL = left[i], dryR = right[i];
    DelayLineShift(lineL, dryR + backL);
    DelayLineShift(lineR, dryL + backR);
    left[i] = dryL + mix * tapL;
    right[i] = dryR + mix * tapR;
  }
}

void DelaySilence(DelayState *state) {
  // Lines of length 0 are already silent, so repeated calls while the delay is off skip the
  // clearing.
  if (!state->lines[0].length && !state->lines[1].length) return;
  // The line records hold the memory pointers and capacities, which the memset would otherwise
  // lose.
  DelayLine kept[2] = {state->lines[0], state->lines[1]};
  memset(state, 0, sizeof *state);
  for (int i = 0; i < 2; i++) {
    state->lines[i] = kept[i];
    DelayLineSilence(&state->lines[i]);
  }
}

void DelayFree(DelayState *state) {
  if (!state->lines[0].data && !state->lines[1].data) return;
  DelayLineFree(&state->lines[0]);
  DelayLineFree(&state->lines[1]);
  memset(state, 0, sizeof *state);
}

}  // namespace ENGINE_NS
