/*
 * Turns LFOs, envelopes and performance values into offsets on the render parameters.
 * ModulationDecodeRoutes resolves the routes and ModulationCopyParams fills the state with
 * amounts, rates and times; ModulationRun relies on both. It steps the generators, gathers their
 * values into a source table and applies the routes in order, writing into the caller's parameter
 * array.
 */
#include "engine/modulation.h"

#include "engine/fast_math.h"

#include "engine/oscillator.h"
#include "engine/voice_params.h"

// Route i takes its amount from kRouteAmount[i] and its destination from kRouteDestination[i].
static const int kRouteAmount[kModulationRoutes] = {64, 65, 72, 73, 81, 82, 90, 91,
                                                     104, 105, 106, 107, 108, 109, 110, 111};
static const int kRouteDestination[kModulationRoutes] = {62, 63, 70, 71, 79, 80, 88, 89,
                                                         96, 97, 98, 99, 100, 101, 102, 103};
// Fixed sources of the eight assignment routes: mod envelopes 1 and 2, LFO 1 and 2 (unipolar).
static const int kAssignmentSource[8] = {2, 2, 3, 3, 0, 0, 1, 1};
// First parameter (attack, decay, release, sustain follow) of each envelope.
static const int kEnvelopeFirst[3] = {kVPEnv1Att, kVPEnv2Att, kVPAmpAtt};

void ModulationDecodeRoutes(const float *params, const uint8_t *modulatable, int32_t *sources,
                            int32_t *destinations) {
  for (int i = 0; i < kModulationRoutes; i++) {
    // The later eight routes share a source in pairs: routes 8 and 9 read the first source
    // parameter, 14 and 15 the fourth.
    int32_t source = i < 8 ? kAssignmentSource[i] : OptionIndex(params[kVPMtxSrc1 + (i - 8) / 2]);
    int32_t destination = OptionIndex(params[kRouteDestination[i]]);
    if (source < 0 || source >= kModulationSources) source = -1;
    // The range tests come first because they guard the index into modulatable.
    if (destination < 0 || destination >= kParameterCount || !modulatable[destination]) destination = -1;
    sources[i] = source;
    destinations[i] = destination;
  }
}

// ModulationRun takes these values from the state, so a route that alters one of the parameters
// has no effect on them until this runs again.
void ModulationCopyParams(ModulationState *state, const float *params) {
  for (int i = 0; i < kModulationRoutes; i++) state->routeAmounts[i] = params[kRouteAmount[i]];
  for (int e = 0; e < 3; e++) {
    const float *p = params + kEnvelopeFirst[e];
    // Relies on the four parameters lying next to each other in the field order of EnvelopeParams.
    state->envelopeParams[e] = EnvelopeParams{p[0], p[1], p[2], p[3]};
  }
  state->lfoParams[0] = LFOParams{params[kVPLFO1Rate], params[kVPLFO1Fade]};
  state->lfoParams[1] = LFOParams{params[kVPLFO2Rate], params[kVPLFO2Fade]};
}

float ModulationRun(ModulationState *state, bool released, int n, const ModulationInputs *inputs,
                    const int32_t *sources, const int32_t *destinations, bool *modified) {
  float *params = inputs->params;
  float lfoUni[2], lfoBi[2];
  static const int kLFOSync[2] = {kVPLFO1Sync, kVPLFO2Sync};
  static const int kLFOWave[2] = {kVPLFO1Wave, kVPLFO2Wave};
  for (int l = 0; l < 2; l++)
    LFOStep(&state->lfo[l], &state->lfoParams[l], params[kLFOSync[l]] > 0.5f, OptionIndex(params[kLFOWave[l]]),
            &lfoUni[l], &lfoBi[l], static_cast<float>(n), inputs->samplesPerBeat, inputs->sampleRate);

  // Released before stepping, so the release starts within this sub-block; repeating the call in
  // later sub-blocks changes nothing.
  if (released)
    for (int e = 0; e < 3; e++) EnvelopeRelease(&state->envelopes[e]);
  float seconds = inputs->sampleRate > 0.0f ? static_cast<float>(n) / inputs->sampleRate : 0.0f;
  float before[3];
  // Taking the level before the step matches the LFO values, which are also read before they
  // advance. Only the amplifier envelope squares its sustain.
  for (int e = 0; e < 3; e++)
    before[e] = EnvelopeStep(&state->envelopes[e], &state->envelopeParams[e], e == kAmpEnv, seconds).before;

  // The order here is the source numbering that kAssignmentSource and the decoded routes use, so
  // entries cannot be moved alone. A key pitch of 0 cents gives 0.5 and 4800 cents gives 1.
  float source[kModulationSources] = {
      lfoUni[0],
      lfoUni[1],
      before[kModEnv1],
      before[kModEnv2],
      before[kAmpEnv],
      state->expression2 + inputs->modWheel,
      state->keyPitch / 9600.0f + 0.5f,
      state->velocity,
      1.0f,
      state->randomValue,
      lfoBi[0],
      lfoBi[1],
      state->expression3 + inputs->channelPressure,
  };

  for (int i = 0; i < kModulationRoutes; i++) {
    int32_t s = sources[i], d = destinations[i];
    if (s < 0 || d < 0) continue;
    // An amount of 0.5 adds nothing. With amount 0.75 and source 0.4, a parameter at 0.3 becomes
    // 0.5. Clamping after each route makes order matter: from 0.5, adding 0.8 then -0.8 ends at
    // 0.2, the reverse at 0.8.
    params[d] = Clamp01(params[d] + (2.0f * state->routeAmounts[i] - 1.0f) * source[s]);
    *modified = true;
  }
  // Together with ModulationAmpLevel this gives the amplifier level at both ends of the sub-block.
  return before[kAmpEnv];
}
