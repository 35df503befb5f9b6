// Modulation, run once per sub-block for every voice and once more for the effects: two LFOs, the
// two modulation envelopes and the amplifier envelope, thirteen sources and sixteen routes that add
// into the render parameters. The block renderer reaches it through SynthVoiceRoutesDecode,
// SynthVoiceModulate and SynthVoiceRefreshCopies (engine/dsp/voice.h); this is the core they share.
#pragma once

#include <cstdint>

#include "engine/render_state.h"

namespace ENGINE_NS {

constexpr int MODULATION_SOURCE_COUNT = 13;

// What the modulation reads besides its own state.
struct ModulationInputs {
  float *parameters;  // the render parameters, which the routes modify
  float modWheel;
  float channelPressure;
  float sampleRate;
  float samplesPerBeat;
  LFOStepKept *lfoSteps;  // the two LFOs' kept steps, or null to work each step out
};

// Each route's source (0-12) and destination parameter, -1 for none. A destination that is not a
// modulatable parameter counts as none: a route into a switch or a delay length would otherwise, for
// instance, reallocate the delay lines every sub-block.
void ModulationDecodeRoutes(const float *parameters, int *sources, int *destinations);

// Copies route amounts, envelope and LFO parameters from the render parameters into the state.
void ModulationCopyParameters(ModulationState *modulation, const float *parameters);

// One sub-block of n samples: steps the LFOs and envelopes, adds the routes into the parameters
// (setting *modified when one did) and returns the amplifier envelope level before the step.
float ModulationRun(ModulationState *modulation, bool released, int n, const ModulationInputs *inputs,
                    const int *sources, const int *destinations, bool *modified);

}  // namespace ENGINE_NS
