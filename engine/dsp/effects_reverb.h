// Plate reverb after Dattorro's figure-eight tank, with four algorithms (Hall, Room, Church, Atmosphere)
// and a predelay of 2 samples to 16 s in front of it.
//
// Line lengths follow the sample rate (Dattorro's counts at 29761 Hz, scaled), so they are reallocated
// only when the sample rate changes; the predelay lines follow Reverb Predelay. The modulation phase
// counts cycles and wraps at 1, so the modulated all-passes sweep smoothly however long a tail rings.
#pragma once

#include "engine/effects_state.h"

namespace ENGINE_NS {

// Sets the lines, the output filters and (for algorithms 0 to 3) the algorithm's coefficients. Any other
// algorithm number keeps the previous coefficients. `time` is Reverb Time.
void ReverbSetup(ReverbState *state, int algorithm, float sampleRate, float time);
// One stereo sample in place: the wet pair replaces the input. Call only while state->ready.
void ReverbProcess(ReverbState *state, float *left, float *right);
// Clears the tank (lines, filters, modulation) and keeps the coefficients and the lines' memory.
void ReverbSilence(ReverbState *state);
void ReverbFree(ReverbState *state);

// Predelay, reverb and the wet/dry mix over one sub-block. The effect stays silent (the dry signal passes)
// while its lines cannot be made.
void ReverbEffectProcess(ReverbEffectState *effect, const float *params, float sampleRate, float *left, float *right,
                         int frames);
// Silences the predelay and the tank, so the reverb starts again from silence; nothing is freed.
void ReverbEffectSilence(ReverbEffectState *effect);
void ReverbEffectFree(ReverbEffectState *effect);

}  // namespace ENGINE_NS
