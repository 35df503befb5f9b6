// Per-voice modulation, run once per sub-block: two LFOs, the two modulation envelopes and the
// amplifier envelope, thirteen sources and sixteen routes that add into the render parameters. The
// same record, run once more after the voices, modulates the effects.
#pragma once

#include <cstdint>

#include "engine/envelope.h"
#include "engine/lfo.h"

constexpr int kModulationRoutes = 16;
constexpr int kModulationSources = 13;
constexpr int kParameterCount = 185;

enum ModulationEnvelope { kModEnv1 = 0, kModEnv2 = 1, kAmpEnv = 2 };

struct ModulationState {
  LFOState lfo[2];
  EnvelopeState envelopes[3];  // mod envelope 1, mod envelope 2, amplifier
  float routeAmounts[kModulationRoutes];
  EnvelopeParams envelopeParams[3];
  LFOParams lfoParams[2];
  float randomValue;
  float expression2;
  float expression3;
  float keyPitch;  // cents: current pitch + 2400 + 1200 log2(Master Octave)
  float velocity;
};

// What the modulation reads besides its own state.
struct ModulationInputs {
  float *params;  // the render parameters, which the routes modify
  float modWheel;
  float channelPressure;
  float sampleRate;
  float samplesPerBeat;
};

// Per block: each route's source (0-12) and destination parameter, −1 for none. A destination that
// is not a modulatable parameter counts as none: routing into a switch or a length would, for
// example, reallocate delay lines every sub-block. `modulatable` has one byte per parameter.
void ModulationDecodeRoutes(const float *params, const uint8_t *modulatable, int32_t *sources,
                            int32_t *destinations);

// Copies route amounts, envelope and LFO parameters from the render parameters into the state.
void ModulationCopyParams(ModulationState *state, const float *params);

// One sub-block of n samples: steps the LFOs and envelopes, adds the routes into the parameters
// (setting *modified when one did) and returns the amplifier envelope level before the step.
float ModulationRun(ModulationState *state, bool released, int n, const ModulationInputs *inputs,
                    const int32_t *sources, const int32_t *destinations, bool *modified);

// The amplifier envelope's level after the last step.
inline float ModulationAmpLevel(const ModulationState *state) { return state->envelopes[kAmpEnv].level; }
