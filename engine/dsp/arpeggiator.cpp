// The arpeggiator. Until it is filled in, the block is rendered whole and a step starts nothing.
#include "engine/dsp/arpeggiator.h"

namespace ENGINE_NS {

void ArpeggiatorRender(SynthInstance *instance, SynthVoiceState *state, float *buffer, uint64_t frames) {
  (void)state;
  SynthRenderBlock(instance, buffer, frames, true);
}

void ArpeggiatorStep(SynthInstance *instance, SynthVoiceState *state) {
  (void)instance;
  (void)state;
}

}  // namespace ENGINE_NS
