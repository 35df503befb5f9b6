// The envelope generator: attack, decay, sustain and release, stepped by a time in seconds.
#pragma once

#include "engine/dsp/fast_math.h"
#include "engine/render_state.h"

namespace ENGINE_NS {

struct EnvelopeLevels {
  float before;
  float after;
};

// The time in seconds that a time parameter's value v stands for: 16 v^4.
static inline float EnvelopeTime(float v) {
  float squared = v * v;
  return 16.0f * squared * squared;
}

// Puts a fresh envelope at its start: level 0 in attack, or level 1 in decay when the attack is
// exactly 0.
void EnvelopeStart(EnvelopeState *envelope, float attack);

// Enters the release from the current level; an envelope already releasing is left alone.
void EnvelopeRelease(EnvelopeState *envelope);

// Steps the envelope by `seconds`. Times are 16 x parameter^4 seconds; the sustain level is the
// parameter, or its square with `squareSustain`. Defined here so that the modulation, which steps three
// envelopes per voice and sub-block, takes it in line.
inline EnvelopeLevels EnvelopeStep(EnvelopeState *envelope, const EnvelopeParameters *parameters,
                                   bool squareSustain, float seconds) {
  float attack = EnvelopeTime(parameters->attack);
  float decay = EnvelopeTime(parameters->decay);
  float release = EnvelopeTime(parameters->release);
  float sustain = squareSustain ? parameters->sustain * parameters->sustain : parameters->sustain;
  EnvelopeLevels levels = {envelope->level, envelope->level};

  if (envelope->stage == ENVELOPE_RELEASE) {
    // A release time of 0 ends at once (the division gives infinity, clamped to 1).
    float progress = release > 0.0f ? (envelope->releaseProgress * release + seconds) / release : 1.0f;
    envelope->releaseProgress = Clamp01(progress);
    float remaining = 1.0f - envelope->releaseProgress;
    envelope->level = Clamp01(remaining * remaining * envelope->releaseStart);
    levels.after = envelope->level;
    return levels;
  }

  float position;
  if (envelope->stage == ENVELOPE_ATTACK) {
    position = envelope->level * attack;
  } else if (envelope->stage == ENVELOPE_DECAY) {
    position = envelope->decayProgress * decay + attack;
  } else {
    position = attack + decay;
  }
  position += seconds;
  float level;
  if (position < attack) {
    level = position / attack;
    envelope->stage = ENVELOPE_ATTACK;
  } else if (position >= attack + decay) {
    level = sustain;
    envelope->stage = ENVELOPE_SUSTAIN;
  } else {
    float progress = (position - attack) / decay;
    level = sustain + (1.0f - progress) * (1.0f - progress) * (1.0f - sustain);
    envelope->stage = ENVELOPE_DECAY;
    envelope->decayProgress = progress;
  }
  envelope->level = Clamp01(level);
  levels.after = envelope->level;
  return levels;
}

}  // namespace ENGINE_NS
