// The effects chain: phaser, equaliser, distortion, delay and reverb, each on the sub-block's left
// and right arrays in place, with the render parameters after the global modulation.
#pragma once

#include "engine/dsp/render.h"

namespace ENGINE_NS {

void EffectsPhaser(SynthVoiceState *state, SynthInstance *instance, float *left, float *right, int frames);
void EffectsEqualiser(SynthVoiceState *state, SynthInstance *instance, float *left, float *right, int frames);
void EffectsDistortion(SynthVoiceState *state, SynthInstance *instance, float *left, float *right, int frames);
void EffectsDelay(SynthVoiceState *state, SynthInstance *instance, float *left, float *right, int frames);
void EffectsReverb(SynthVoiceState *state, SynthInstance *instance, float *left, float *right, int frames);

// Free the delay's two lines, and the reverb's predelay and reverb lines; lengths become 0.
void EffectsDelayFree(SynthVoiceState *state);
void EffectsReverbFree(SynthVoiceState *state);

}  // namespace ENGINE_NS
