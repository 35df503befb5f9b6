/*
 * Advances an envelope level in time, keeping just enough state to find its place on the curve at
 * each step. EnvelopeStart must run first, as it also clears the release progress. EnvelopeStep
 * then derives attack, decay or sustain from the position in seconds, while release is entered
 * only through EnvelopeRelease and lasts until the next start.
 */
#include "engine/envelope.h"

#include "engine/fast_math.h"

void EnvelopeStart(EnvelopeState *state, float attack) {
  *state = EnvelopeState{};
  if (attack == 0.0f) {
    state->level = 1.0f;
    state->stage = kEnvelopeDecay;
  }
}

void EnvelopeRelease(EnvelopeState *state) {
  // A repeated call must not overwrite releaseStartLevel, or the curve would restart from its own
  // falling level.
  if (state->stage == kEnvelopeRelease) return;
  state->stage = kEnvelopeRelease;
  state->releaseStartLevel = state->level;
}

EnvelopeLevels EnvelopeStep(EnvelopeState *state, const EnvelopeParams *params, bool squareSustain, float seconds) {
  float a = EnvelopeTime(params->attack);
  float d = EnvelopeTime(params->decay);
  float r = EnvelopeTime(params->release);
  float s = squareSustain ? params->sustain * params->sustain : params->sustain;
  EnvelopeLevels levels{state->level, state->level};

  if (state->stage == kEnvelopeRelease) {
    // A release time of 0 ends at once instead of dividing by zero.
    float progress = r > 0.0f ? Clamp01((state->releaseProgress * r + seconds) / r) : 1.0f;
    state->releaseProgress = progress;
    state->level = Clamp01((1.0f - progress) * (1.0f - progress) * state->releaseStartLevel);
    levels.after = state->level;
    return levels;
  }

  // Rebuilding the position from level or progress keeps the level from jumping when the attack or
  // decay time changes.
  float position;
  if (state->stage == kEnvelopeAttack)
    position = state->level * a;
  else if (state->stage == kEnvelopeDecay)
    position = state->decayProgress * d + a;
  else
    position = a + d;
  position += seconds;

  float level;
  // With a at 0 this never holds, and with d at 0 the next test takes the rest, so neither
  // division meets a zero.
  if (position < a) {
    level = position / a;
    state->stage = kEnvelopeAttack;
  } else if (position >= a + d) {
    level = s;
    state->stage = kEnvelopeSustain;
  } else {
    float p = (position - a) / d;
    level = s + (1.0f - p) * (1.0f - p) * (1.0f - s);
    state->stage = kEnvelopeDecay;
    state->decayProgress = p;
  }
  state->level = Clamp01(level);
  levels.after = state->level;
  return levels;
}
