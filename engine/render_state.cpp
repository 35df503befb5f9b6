// Allocation of the render state.
#include "engine/render_state.h"

#include <cstdlib>

#include "engine/instance.h"

SynthVoiceState *SynthVoiceStateEnsure(SynthInstance *instance) {
  if (!instance->renderState) {
    // Zero-filling also clears the ...Known flags, so no voice takes a stored setup before one has
    // been worked out.
    SynthVoiceState *state = (SynthVoiceState *)calloc(1, sizeof(SynthVoiceState));
    if (!state) return nullptr;
    state->randomState = 0x12345678;
    instance->renderState = state;
  }
  return instance->renderState;
}
