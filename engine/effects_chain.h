// The effects chain after the voice mix: phaser, equaliser, distortion, delay and reverb, always in this
// order, each while its enable parameter is above 0.5 and Bypass FX is below 0.5. A delay or reverb that
// does not run frees its lines, so turning it on again starts from silence.
#pragma once

#include "engine/effects_delay.h"
#include "engine/effects_distortion.h"
#include "engine/effects_equaliser.h"
#include "engine/effects_phaser.h"
#include "engine/effects_reverb.h"

struct EffectsState {
  PhaserState phaser;
  EqualiserState equaliser;
  DelayState delay;
  ReverbEffect reverb;
};

// One sub-block (at most kEffectsMaxFrames) of the stereo mix, in place, with the render parameters as the
// global modulation left them. Returns true when the delay or the reverb ran: their tails keep the engine
// from going idle.
bool EffectsProcess(EffectsState *state, const float *params, float sampleRate, float samplesPerBeat, float *left,
                    float *right, int frames);

// The render-state reset: clears the phaser's all-pass states and the equaliser's histories and frees every
// line. The phaser's feedback samples and LFO phases carry on.
void EffectsReset(EffectsState *state);
