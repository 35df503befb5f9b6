// Voices: start, pitch and glide, modulation and rendering of one voice.
#pragma once

#include <cstdint>

#include "engine/dsp/render.h"

namespace ENGINE_NS {

// Starts a voice for `note` (voice limit and stealing, random values, legato take-over, glide start)
// and marks the note voice-started. Returns the new voice.
SynthVoice *SynthVoiceStart(SynthVoiceState *state, SynthInstance *instance, SynthNote *note, bool legato,
                            float pitchOffset, float accent);

// Removes the voice at `index`; the later voices move down.
void SynthVoiceRemove(SynthVoiceState *state, uint64_t index);

// Decodes the sixteen route sources and destinations from the render parameters.
void SynthVoiceRoutesDecode(const float *parameters, RenderBlockContext *context);

// The filter mode number of the block (-1 and beyond 5: silent).
int SynthVoiceFilterMode(const float *parameters);

// The voice's current pitch with glide for this sub-block, and its key pitch for the modulation;
// `newest` also makes it the render state's last pitch.
void SynthVoiceUpdatePitch(SynthVoiceState *state, SynthInstance *instance, SynthVoice *voice,
                           const RenderBlockContext *context, bool newest);

// Runs one sub-block of modulation: steps the LFOs and envelopes and adds the routes into the render
// parameters (setting *modified). Returns the amplifier envelope's level at the start of the sub-block.
float SynthVoiceModulate(ModulationState *modulation, bool released, int frames, SynthInstance *instance,
                         const RenderBlockContext *context, bool *modified);

// Refreshes the copies of the route amounts, envelope and LFO parameters from the render parameters.
void SynthVoiceRefreshCopies(ModulationState *modulation, const float *parameters);

// Renders the voice's sources, filter and amplifier and adds it into the two mix buses. `capture`
// also writes the source pictures of the status.
void SynthVoiceRender(SynthVoiceState *state, SynthInstance *instance, SynthVoice *voice,
                      const RenderBlockContext *context, float ampLevelBefore, int frames, float *left,
                      float *right, bool capture);

}  // namespace ENGINE_NS
