// Low-frequency oscillators: eight shapes, a fade-in, a free rate (0 to 100 Hz, 100 v^4) or a cycle
// locked to the tempo. Stepped once per sub-block by the number of samples it covers.
#pragma once

#include <cstdint>

#include "engine/render_state.h"

namespace ENGINE_NS {

enum LFOShape : int32_t {
  LFO_TRIANGLE = 0,
  LFO_RAMP_UP = 1,
  LFO_RAMP_DOWN = 2,
  LFO_SINE = 3,
  LFO_PULSE_25 = 4,
  LFO_PULSE_50 = 5,
  LFO_PULSE_75 = 6,
  LFO_SAMPLE_AND_HOLD = 7,
};

// Cycle lengths in beats by tempo-sync index 0 (8/1) to 26 (1/32T).
static constexpr float LFOSyncTable[27] = {
    32.0f, 24.0f, 64.0f / 3.0f, 16.0f, 12.0f, 32.0f / 3.0f, 8.0f, 6.0f, 16.0f / 3.0f,
    4.0f, 3.0f, 8.0f / 3.0f, 2.0f, 1.5f, 4.0f / 3.0f, 1.0f, 0.75f, 2.0f / 3.0f,
    0.5f, 0.375f, 1.0f / 3.0f, 0.25f, 0.1875f, 1.0f / 6.0f, 0.125f, 0.09375f, 1.0f / 12.0f,
};

// Advances by `frames` samples; writes the value before the step as 0..1 and as -1..1, both faded in.
void LFOStep(LFOState *lfo, const LFOParameters *parameters, bool sync, int32_t shape, float *unipolar,
             float *bipolar, float frames, float samplesPerBeat, float sampleRate);

}  // namespace ENGINE_NS
