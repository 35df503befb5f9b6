// The attack-decay-sustain-release envelope shared by the amplifier and both modulation envelopes.
// Times are 16 v^4 seconds of the normalised parameter v; the attack is linear, decay and release
// are quadratic curves. The envelope is stepped once per sub-block.
#pragma once

#include <cstdint>

enum EnvelopeStage : int32_t { kEnvelopeAttack = 0, kEnvelopeDecay = 1, kEnvelopeSustain = 2, kEnvelopeRelease = 3 };

struct EnvelopeState {
  float level;
  float releaseStartLevel;
  float decayProgress;
  float releaseProgress;
  int32_t stage;
};

struct EnvelopeParams {
  float attack;
  float decay;
  float release;
  float sustain;
};

struct EnvelopeLevels {
  float before;
  float after;
};

// The time in seconds that a time parameter's value v stands for.
inline float EnvelopeTime(float v) { return 16.0f * v * v * v * v; }

// Puts a fresh envelope at its start: level 0 in attack, or level 1 in decay when the attack is exactly 0.
void EnvelopeStart(EnvelopeState *state, float attack);

// Enters the release from the current level; an envelope already releasing is left alone.
void EnvelopeRelease(EnvelopeState *state);

// Advances the envelope by `seconds`; `squareSustain` uses sustain² (the amplifier's loudness curve).
EnvelopeLevels EnvelopeStep(EnvelopeState *state, const EnvelopeParams *params, bool squareSustain, float seconds);
