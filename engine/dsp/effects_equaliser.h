// Three-band equaliser: a peaking mid band, then a low shelf, then a high shelf, each a biquad from the
// Audio EQ Cookbook with coefficients recomputed every sub-block.
#pragma once

#include "engine/effects_state.h"

namespace ENGINE_NS {

void EqualiserProcess(EqualiserState *state, const float *params, float sampleRate, float *left, float *right,
                      int frames);
// Clears the filter histories; the coefficients are recomputed on the next call anyway.
void EqualiserClear(EqualiserState *state);

}  // namespace ENGINE_NS
