// The arpeggiator and step sequencer: cuts render blocks at step boundaries and gate points and
// starts one voice per step.
#pragma once

#include <cstdint>

#include "engine/dsp/render.h"

namespace ENGINE_NS {

// Renders the block in pieces through SynthRenderBlock, the new-step flag set at each step start.
void ArpeggiatorRender(SynthInstance *instance, SynthVoiceState *state, float *buffer, uint64_t frames);

// Starts the voice of a new step (called by the block renderer when the new-step flag is set).
void ArpeggiatorStep(SynthInstance *instance, SynthVoiceState *state);

}  // namespace ENGINE_NS
