// The last stage of a voice: the filter bus through the state-variable filter and a tanh-shaped drive
// with optional warm colouring, the direct bus added, then the amplifier gain (ramped linearly over
// the sub-block from the envelope level before it towards the level after) and the per-note pan.
#pragma once

#include <cstdint>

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

// Filters and shapes the buses (changed in place; each holds 32 samples, zero past n) and adds the
// voice into mixLeft and mixRight. `filterStates` are the voice's [channel][stage][integrator].
void VoiceOutputMix(const VoiceOutputSetup *setup, float (*filterStates)[2][2], float *filterLeft,
                    float *filterRight, const float *directLeft, const float *directRight, float *mixLeft,
                    float *mixRight, int n);

}  // namespace ENGINE_NS
