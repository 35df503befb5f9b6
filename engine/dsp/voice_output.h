// The last stage of a voice: the filter bus through the state-variable filter and a tanh-shaped drive
// with optional warm colouring, the direct bus added, then the amplifier gain (ramped linearly over
// the sub-block from the envelope level before it towards the level after) and the per-note pan.
#pragma once

#include <cstdint>

#include "engine/render_state.h"

namespace ENGINE_NS {

struct VoiceOutputSetup {
  const float *coefficients;  // the filter's a1, a2, a3, k
  int filterMode;
  float drive;      // Filter Drive
  float warmMix;    // 0.5 with Filter Warm on, else 0.1
  float gainStart;  // amplifier gain at the first sample
  float gainEnd;    // ... and the value it moves towards by the end of the sub-block
  float panLeft;
  float panRight;
};

// The amplifier gain before the envelope: Amp Gain^2 x 5.4, times the velocity (Velocity to Amp on)
// or 0.8 for any velocity above 0.
float VoiceAmpGain(float ampGain, bool velocityToAmp, float velocity);

// Pan factors from expression 1 (e): the left side falls for e > 0, the right for e < 0.
void VoicePanFactors(float expression1, float *left, float *right);

// One voice's part of a sub-block's output stage: its setup, its filter states
// ([channel][stage][integrator]) and its four buses, each of ENGINE_SUB_BLOCK samples, zero past the
// sub-block's length.
struct VoiceOutputJob {
  VoiceOutputSetup setup;
  float (*filterStates)[2][2];
  alignas(32) float filterLeft[ENGINE_SUB_BLOCK];
  alignas(32) float filterRight[ENGINE_SUB_BLOCK];
  alignas(32) float directLeft[ENGINE_SUB_BLOCK];
  alignas(32) float directRight[ENGINE_SUB_BLOCK];
};

// The drive and warm colouring of n samples (a multiple of eight) in place, with Filter Drive
// `drive` and the warm mix (0.5 with Filter Warm on, else 0.1), as the stage shapes the filter bus.
void VoiceOutputShape(float *samples, float drive, float warmMix, int n);

// How many voices the output stage filters side by side.
constexpr int VOICE_OUTPUT_GROUP = 4;

// Filters and shapes the filter buses of `count` voices (at most VOICE_OUTPUT_GROUP, all of one filter
// mode; the buses change in place) and adds the voices into mixLeft and mixRight, in their order:
// the very sums of adding them one by one. The mix buses hold ENGINE_SUB_BLOCK samples, of which the
// first n change.
void VoiceOutputMix(VoiceOutputJob *const *jobs, int count, float *mixLeft, float *mixRight, int n);

}  // namespace ENGINE_NS
