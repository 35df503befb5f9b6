// Voices. Starting registers the voice; pitch, modulation and rendering are filled in with the
// oscillators, filter, envelopes and LFOs. Until then a voice is silent and dies at its release.
#include "engine/dsp/voice.h"

#include <string.h>

namespace ENGINE_NS {

SynthVoice *SynthVoiceStart(SynthVoiceState *state, SynthInstance *instance, SynthNote *note, bool legato,
                            float pitchOffset, float accent) {
  (void)instance;
  (void)legato;
  if (state->voiceCount == ENGINE_VOICE_LIMIT) SynthVoiceRemove(state, 0);
  SynthVoice *voice = &state->voices[state->voiceCount++];
  memset(voice, 0, sizeof *voice);
  voice->note = note;
  voice->zoneIndex = -1;
  voice->pitchOffset = pitchOffset;
  voice->accent = accent;
  voice->glideStart = note->pitch + pitchOffset;
  note->voiceStarted = 1;
  return voice;
}

void SynthVoiceRemove(SynthVoiceState *state, uint64_t index) {
  if (index >= state->voiceCount) return;
  memmove(&state->voices[index], &state->voices[index + 1],
          (state->voiceCount - index - 1) * sizeof(SynthVoice));
  state->voiceCount--;
}

void SynthVoiceRoutesDecode(const float *parameters, RenderBlockContext *context) {
  (void)parameters;
  for (int i = 0; i < ENGINE_ROUTE_COUNT; i++) {
    context->routeSources[i] = -1;
    context->routeDestinations[i] = -1;
  }
}

int SynthVoiceFilterMode(const float *parameters) {
  (void)parameters;
  return 0;
}

void SynthVoiceUpdatePitch(SynthVoiceState *state, SynthInstance *instance, SynthVoice *voice,
                           const RenderBlockContext *context, bool newest) {
  (void)instance;
  (void)context;
  if (newest) state->lastPitch = voice->pitch;
}

float SynthVoiceModulate(ModulationState *modulation, bool released, int frames, SynthInstance *instance,
                         const RenderBlockContext *context, bool *modified) {
  (void)frames;
  (void)instance;
  (void)context;
  (void)modified;
  // A held voice keeps full level and a released one has ended until the envelopes exist.
  EnvelopeState *amp = &modulation->envelopes[AMP_ENVELOPE];
  float before = amp->level;
  amp->level = released ? 0.0f : 1.0f;
  return before;
}

void SynthVoiceRefreshCopies(ModulationState *modulation, const float *parameters) {
  (void)modulation;
  (void)parameters;
}

void SynthVoiceRender(SynthVoiceState *state, SynthInstance *instance, SynthVoice *voice,
                      const RenderBlockContext *context, float ampLevelBefore, int frames, float *left,
                      float *right, bool capture) {
  (void)state;
  (void)instance;
  (void)voice;
  (void)context;
  (void)ampLevelBefore;
  (void)frames;
  (void)left;
  (void)right;
  (void)capture;
}

}  // namespace ENGINE_NS
