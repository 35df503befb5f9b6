// Voices: start, pitch and glide, modulation and rendering of one voice.
#pragma once

#include <cstdint>

#include "engine/dsp/render.h"
#include "engine/dsp/oscillator.h"
#include "engine/dsp/sampler.h"
#include "engine/dsp/voice_output.h"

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

// What one voice renders in a sub-block, set up by SynthVoicePrepare and rendered with the other voices
// of its group by SynthVoicesRender: the oscillators that sound, in their order, the sampler and the
// output stage.
struct VoiceJob {
  const OscillatorSetup *oscillators[3];  // kept in the voice
  float *phases[3];         // each oscillator's lane phases, in the voice
  float *picturePhases[3];  // ... and its picture's phase
  int pictureIndex[3];      // the oscillator's number
  uint8_t filtered[3];      // into the filter bus, else the direct bus
  int oscillatorCount;
  float (*pictures)[STATUS_PICTURE_SIZE];  // the status's source pictures while captured, else null
  bool sampler;
  bool samplerFiltered;
  alignas(32) float samplerLeft[ENGINE_SUB_BLOCK];
  alignas(32) float samplerRight[ENGINE_SUB_BLOCK];
  VoiceOutputJob output;
  // The sampler's setup, zone (or null) and position in the voice, rendered with the group's others,
  // and its picture's phase and phase step.
  SamplerSetup samplerSetup;
  const SampleZone *samplerZone;
  float *samplerPosition;
  float *samplerPicturePhase;
  float samplerPictureIncrement;
};

// Sets up the voice's sources, filter and amplifier for the sub-block into `job`. `capture` also writes
// the source pictures of the status.
void SynthVoicePrepare(SynthVoiceState *state, SynthInstance *instance, SynthVoice *voice,
                       const RenderBlockContext *context, float ampLevelBefore, VoiceJob *job, bool capture);

// Renders up to VOICE_OUTPUT_GROUP prepared voices (the lane phases of their oscillators, and their
// samplers' positions, advancing side by side) through their filters and amplifiers, and adds them
// into the two mix buses in their order: the very sums of rendering them one by one.
void SynthVoicesRender(VoiceJob *jobs, int count, int frames, float *left, float *right);

}  // namespace ENGINE_NS
