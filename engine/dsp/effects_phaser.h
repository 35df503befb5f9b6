// Phaser: one to six first-order all-pass stages in series per channel with feedback, swept by a
// triangle LFO; the right channel's base frequency is raised by the stereo amount.
#pragma once

#include "engine/effects_state.h"

namespace ENGINE_NS {

void PhaserProcess(PhaserState *state, const float *params, float sampleRate, float *left, float *right,
                   int frames);
// Clears the all-pass states; the feedback samples and LFO phases carry on.
void PhaserClearStages(PhaserState *state);

}  // namespace ENGINE_NS
