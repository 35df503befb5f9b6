// Plate reverb after Dattorro's figure-eight tank, with four algorithms (Hall, Room, Church, Atmosphere)
// and a predelay of 2 samples to 16 s in front of it.
//
// Line lengths follow the sample rate (Dattorro's counts at 29761 Hz, scaled), so they are reallocated
// only when the sample rate changes; the predelay lines follow Reverb Predelay. The modulation phase
// counts cycles and wraps at 1, so the modulated all-passes sweep smoothly however long a tail rings.
#pragma once

#include "engine/effects_line.h"
#include "engine/effects_svf.h"

enum ReverbLineIndex {
  kReverbDiffuser1, kReverbDiffuser2, kReverbDiffuser3, kReverbDiffuser4,
  kReverbTankDelayA1, kReverbTankAllPassA, kReverbTankDelayA2,  // 4453, 1800, 3720
  kReverbTankDelayB1, kReverbTankAllPassB, kReverbTankDelayB2,  // 4217, 2656, 3163
  kReverbModulatedA, kReverbModulatedB,                          // 0.2 s each
  kReverbLineCount,
};

struct ReverbCoefficients {
  float decay;
  float inputDiffusion1, decayDiffusion1, inputDiffusion2, decayDiffusion2;
  float bandwidth, damping;      // one-pole coefficients
  float modulationIncrement;     // cycles per sample
  float modulationDepth;         // samples
  float highPassFrequency;       // Hz
};

struct ReverbState {
  EffectsLine line[kReverbLineCount];
  float bandwidthState;
  float damping[2];
  float modulationPhase;  // cycles, [0, 1)
  EffectsSvfState highPass[2], lowPass[2];
  EffectsSvfCoefficients highPassCoefficients, lowPassCoefficients;
  ReverbCoefficients coefficients;
  float tapScale;  // sample rate / 29761
  bool ready;      // every line has the length the sample rate asks for
};

struct ReverbEffect {
  EffectsLine predelay[2];
  ReverbState reverb;
};

// Sets the lines, the output filters and (for algorithms 0 to 3) the algorithm's coefficients. Any other
// algorithm number keeps the previous coefficients. `time` is Reverb Time.
void ReverbSetup(ReverbState *state, int algorithm, float sampleRate, float time);
// One stereo sample in place: the wet pair replaces the input. Call only while state->ready.
void ReverbProcess(ReverbState *state, float *left, float *right);
void ReverbFree(ReverbState *state);

// Predelay, reverb and the wet/dry mix over one sub-block. The effect stays silent (the dry signal passes)
// while its lines cannot be made.
void ReverbEffectProcess(ReverbEffect *effect, const float *params, float sampleRate, float *left, float *right,
                         int frames);
void ReverbEffectFree(ReverbEffect *effect);
