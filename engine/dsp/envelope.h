// The envelope generator: attack, decay, sustain and release, stepped by a time in seconds.
#pragma once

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
// parameter, or its square with `squareSustain`.
EnvelopeLevels EnvelopeStep(EnvelopeState *envelope, const EnvelopeParameters *parameters, bool squareSustain,
                            float seconds);

}  // namespace ENGINE_NS
