// Tempo-synced stereo delay: 1/8 to 16/8 beats, ping-pong ratios 1:1, 2:1 and 3:4 (the left tap's share of
// the delay time), damped feedback, a high-passed wet signal and a slow modulation of the tap positions.
//
// The left line is fed with the right input and the right line with the left input, each with its own
// damped feedback, so an echo comes back on the other side. The lines are sized from the delay time,
// the tempo and the sample rate and start again from silence when that length changes; their memory
// is reserved for the longest echo at the slowest tempo the host offers, so such a change only clears.
#pragma once

#include "engine/effects_state.h"

namespace ENGINE_NS {

// Echo distance in samples for the Delay Time value: (step + 1) / 8 beats.
float DelayTimeSamples(float timeValue, float samplesPerBeat);

// Processes one sub-block in place. While Delay Mix is exactly 0 nothing happens and the lines keep their
// contents. While the lines cannot be given the length the settings ask for (the allocation failed, or the
// tempo or sample rate is unusable) the delay stays silent and the dry signal passes unchanged.
void DelayProcess(DelayState *state, const float *params, float sampleRate, float samplesPerBeat, float *left,
                  float *right, int frames);
// Clears both lines, the filters and the LFOs, so the delay starts again from silence; the lines keep
// their memory (nothing is freed on the audio thread).
void DelaySilence(DelayState *state);
// The same, and frees the lines' memory.
void DelayFree(DelayState *state);

}  // namespace ENGINE_NS
