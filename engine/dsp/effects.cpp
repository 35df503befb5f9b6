// The effects chain. The effects pass the signal through unchanged until they are filled in.
#include "engine/dsp/effects.h"

#include <stdlib.h>

namespace ENGINE_NS {

void EffectsPhaser(SynthVoiceState *, SynthInstance *, float *, float *, int) {}
void EffectsEqualiser(SynthVoiceState *, SynthInstance *, float *, float *, int) {}
void EffectsDistortion(SynthVoiceState *, SynthInstance *, float *, float *, int) {}
void EffectsDelay(SynthVoiceState *, SynthInstance *, float *, float *, int) {}
void EffectsReverb(SynthVoiceState *, SynthInstance *, float *, float *, int) {}

static void DelayLineFree(DelayLine *line) {
  free(line->data);
  line->data = nullptr;
  line->length = 0;
  line->position = 0;
}

void EffectsDelayFree(SynthVoiceState *state) {
  for (DelayLine &line : state->delay.lines) DelayLineFree(&line);
}

void EffectsReverbFree(SynthVoiceState *state) {
  for (DelayLine &line : state->reverb.predelay) DelayLineFree(&line);
  for (DelayLine &line : state->reverb.reverb.lines) DelayLineFree(&line);
}

}  // namespace ENGINE_NS
