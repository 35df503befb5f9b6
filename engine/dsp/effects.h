// The effects chain after the voice mix: phaser, equaliser, distortion, delay and reverb, always in this
// order, each while its enable parameter is above 0.5 and Bypass FX is below 0.5. A delay or reverb that
// does not run silences its lines (keeping their memory), so turning it on again starts from silence.
#pragma once

#include "engine/dsp/effects_delay.h"
#include "engine/dsp/effects_distortion.h"
#include "engine/dsp/effects_equaliser.h"
#include "engine/dsp/effects_phaser.h"
#include "engine/dsp/effects_reverb.h"
#include "engine/render_state.h"

namespace ENGINE_NS {

// One sub-block (at most ENGINE_SUB_BLOCK frames) of the stereo mix, in place, with the render parameters
// as the global modulation left them. Returns true when the delay or the reverb is on (enabled and not
// bypassed): their tails keep the engine from going idle.
bool EffectsProcess(SynthVoiceState *state, const float *params, float sampleRate, float samplesPerBeat,
                    float *left, float *right, int frames);

// The render-state reset: clears the phaser's all-pass states and the equaliser's histories and
// silences the delay, predelay and reverb lines, so they start again from silence; nothing is freed, so
// the audio thread may reset. The phaser's feedback samples and LFO phases carry on.
void EffectsReset(SynthVoiceState *state);
// The reset, and frees the lines' memory; for freeing the render state.
void EffectsFree(SynthVoiceState *state);

}  // namespace ENGINE_NS
