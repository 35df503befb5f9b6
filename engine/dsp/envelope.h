// The envelope generator: attack, decay, sustain and release, stepped by a time in seconds.
#pragma once

#include "engine/render_state.h"

namespace ENGINE_NS {

struct EnvelopeLevels {
  float before;
  float after;
};

// Steps the envelope by `seconds`. Times are 16 x parameter^4 seconds; the sustain level is the
// parameter, or its square with `squareSustain`.
EnvelopeLevels EnvelopeStep(EnvelopeState *envelope, const EnvelopeParameters *parameters, bool squareSustain,
                            float seconds);

}  // namespace ENGINE_NS
