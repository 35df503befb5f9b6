/*
 * Advances a voice's LFOs and envelopes by one sub-block and adds their values, with those of the
 * played controls, to the parameters they are routed to. Routes are first decoded to source and
 * destination numbers and reduced to a list of live ones, which the run then follows, so decoding
 * has to come first. Route amounts and the envelope and LFO settings come from copies in the
 * modulation state, while LFO sync and wave are read from the parameter array, which is also
 * changed in place.
 */
#include "engine/dsp/modulation.h"

#include "engine/dsp/envelope.h"
#include "engine/dsp/fast_math.h"
#include "engine/dsp/lanes.h"
#include "engine/dsp/lfo.h"
#include "engine/dsp/voice.h"
#include "engine/parameters.h"

namespace ENGINE_NS {

// Route i takes its amount from ROUTE_AMOUNT[i] and its destination from ROUTE_DESTINATION[i].
static const int ROUTE_AMOUNT[ENGINE_ROUTE_COUNT] = {64, 65, 72, 73, 81, 82, 90, 91,
                                                     104, 105, 106, 107, 108, 109, 110, 111};
static const int ROUTE_DESTINATION[ENGINE_ROUTE_COUNT] = {62, 63, 70, 71, 79, 80, 88, 89,
                                                         96, 97, 98, 99, 100, 101, 102, 103};
// Fixed sources of the eight assignment routes: mod envelopes 1 and 2, LFO 1 and 2 (unipolar).
static const int ASSIGNMENT_SOURCE[8] = {2, 2, 3, 3, 0, 0, 1, 1};
// First parameter (attack, decay, release, sustain follow) of each envelope.
static const int ENVELOPE_FIRST[3] = {P_Env1Att, P_Env2Att, P_AmpAtt};

void ModulationDecodeRoutes(const float *parameters, int *sources, int *destinations) {
  for (int i = 0; i < ENGINE_ROUTE_COUNT; i++) {
    // Routes 8 to 15 share sources in pairs: 8 and 9 read P_MtxSrc1, 14 and 15 the parameter three
    // places after it.
    int source = i < 8 ? ASSIGNMENT_SOURCE[i] : ParameterOptionIndex(parameters[P_MtxSrc1 + (i - 8) / 2]);
    int destination = ParameterOptionIndex(parameters[ROUTE_DESTINATION[i]]);
    if (source < 0 || source >= MODULATION_SOURCE_COUNT) source = -1;
    // The range tests come first because the number then indexes parameterTable. A -1 on either
    // side keeps the route off the live list.
    if (destination < 0 || destination >= PARAMETER_COUNT || !parameterTable[destination].modulatable) destination = -1;
    sources[i] = source;
    destinations[i] = destination;
  }
}

void ModulationCopyParameters(ModulationState *modulation, const float *parameters) {
  for (int i = 0; i < ENGINE_ROUTE_COUNT; i++) modulation->routeAmounts[i] = parameters[ROUTE_AMOUNT[i]];
  for (int e = 0; e < 3; e++) {
    // Relies on each envelope's four parameters being consecutive, in the order of the
    // EnvelopeParameters fields.
    const float *p = parameters + ENVELOPE_FIRST[e];
    modulation->envelopeParameters[e] = EnvelopeParameters{p[0], p[1], p[2], p[3]};
  }
  modulation->lfoParameters[0] = LFOParameters{parameters[P_LFO1Rate], parameters[P_LFO1Fade]};
  modulation->lfoParameters[1] = LFOParameters{parameters[P_LFO2Rate], parameters[P_LFO2Fade]};
}

// An LFO step, taken from `kept` when its inputs are bit for bit those of the step kept there. `sync`
// and `shape` are the LFO's Sync and Wave parameters.
static void StepLFO(LFOStepKept *kept, LFOState *lfo, const LFOParameters *parameters, float sync, float shape,
                    float *unipolar, float *bipolar, float frames, float samplesPerBeat, float sampleRate) {
  // Captured before the step, since LFOStep changes *lfo and the kept record must hold the state
  // it started from.
  LFOStepInputs inputs = {*lfo, *parameters, sync, shape, frames, samplesPerBeat, sampleRate};
  static_assert(sizeof inputs % 4 == 0);
  // The LFO's own state is among the inputs, so a match also restores the phase, fade, held value
  // and generator the step would have produced. Comparing bits makes a NaN equal to itself, and +0
  // different from -0.
  if (kept && kept->known && WordsEqual(&kept->inputs, &inputs, sizeof inputs / 4)) {
    *lfo = kept->after;
    *unipolar = kept->unipolar;
    *bipolar = kept->bipolar;
    return;
  }
  LFOStep(lfo, parameters, sync > 0.5f, ParameterOptionIndex(shape), unipolar, bipolar, frames, samplesPerBeat,
          sampleRate);
  if (!kept) return;
  // Only the latest computed step is kept; it replaces the one before.
  kept->inputs = inputs;
  kept->after = *lfo;
  kept->unipolar = *unipolar;
  kept->bipolar = *bipolar;
  kept->known = 1;
}

// `live` needs room for ENGINE_ROUTE_COUNT entries. Routes are listed in ascending order, which is
// the order they are applied in.
int ModulationLiveRoutes(const int *sources, const int *destinations, int *live) {
  int count = 0;
  for (int i = 0; i < ENGINE_ROUTE_COUNT; i++)
    if (sources[i] >= 0 && destinations[i] >= 0) live[count++] = i;
  return count;
}

// Builds the live list on every call, for callers that have not stored one as
// SynthVoiceRoutesDecode does.
float ModulationRun(ModulationState *modulation, bool released, int n, const ModulationInputs *inputs,
                    const int *sources, const int *destinations, bool *modified) {
  int live[ENGINE_ROUTE_COUNT];
  int liveCount = ModulationLiveRoutes(sources, destinations, live);
  return ModulationRunLive(modulation, released, n, inputs, sources, destinations, live, liveCount, modified);
}

// Returns the amplitude envelope's level from before this step. `modified` is set when a route is
// applied but never cleared here, so the caller initialises it.
float ModulationRunLive(ModulationState *modulation, bool released, int n, const ModulationInputs *inputs,
                        const int *sources, const int *destinations, const int *live, int liveCount,
                        bool *modified) {
  float *parameters = inputs->parameters;
  float lfoUni[2], lfoBi[2];
  static const int LFO_SYNC[2] = {P_LFO1Sync, P_LFO2Sync};
  static const int LFO_WAVE[2] = {P_LFO1Wave, P_LFO2Wave};
  // LFOs and envelopes advance even when no route is live, so their positions keep up with time.
  for (int l = 0; l < 2; l++)
    StepLFO(inputs->lfoSteps ? &inputs->lfoSteps[l] : nullptr, &modulation->lfos[l], &modulation->lfoParameters[l],
            parameters[LFO_SYNC[l]], parameters[LFO_WAVE[l]], &lfoUni[l], &lfoBi[l],
            (float)n, inputs->samplesPerBeat, inputs->sampleRate);

  if (released)
    for (int e = 0; e < 3; e++) EnvelopeRelease(&modulation->envelopes[e]);
  // A sample rate of 0 gives a step of no time instead of a division by zero.
  float seconds = inputs->sampleRate > 0.0f ? (float)n / inputs->sampleRate : 0.0f;
  float before[3];
  for (int e = 0; e < 3; e++)
    before[e] = EnvelopeStep(&modulation->envelopes[e], &modulation->envelopeParameters[e], e == AMP_ENVELOPE, seconds).before;

  // Without live routes the sources are read by nothing.
  if (liveCount == 0) return before[AMP_ENVELOPE];
  // The order of these entries is the source numbering that ASSIGNMENT_SOURCE and the decoded
  // routes index. Key pitch is in cents: 0 gives 0.5, 1200 gives 0.625 and 4800 gives 1.
  float source[MODULATION_SOURCE_COUNT] = {
      lfoUni[0],
      lfoUni[1],
      before[MOD_ENVELOPE_1],
      before[MOD_ENVELOPE_2],
      before[AMP_ENVELOPE],
      modulation->expression2 + inputs->modWheel,
      modulation->keyPitch / 9600.0f + 0.5f,
      modulation->velocity,
      1.0f,
      modulation->random,
      lfoBi[0],
      lfoBi[1],
      modulation->expression3 + inputs->channelPressure,
  };

  // Routes to the same destination add up, but each sum is clamped at once, so order matters: from
  // 0.9, adding 0.3 and then -0.3 ends at 0.7, the reverse at 0.9.
  for (int k = 0; k < liveCount; k++) {
    int i = live[k], s = sources[i], d = destinations[i];
    // The stored amount 0 to 1 becomes -1 to 1, with 0.5 as no effect. An amount of 0.75 and a
    // source of 1 raise 0.2 to 0.7.
    float value = parameters[d] + (2.0f * modulation->routeAmounts[i] - 1.0f) * source[s];
    // An infinite source (the key pitch of a Master Octave of 0) times an amount of 0 is NaN, which
    // must never reach a parameter.
    parameters[d] = value == value ? Clamp01(value) : parameters[d];
    *modified = true;
  }
  return before[AMP_ENVELOPE];
}

// Fills the context that SynthVoiceModulate reads, so it has to run before it, and again after a
// route's source or destination changes.
void SynthVoiceRoutesDecode(const float *parameters, RenderBlockContext *context) {
  ModulationDecodeRoutes(parameters, context->routeSources, context->routeDestinations);
  context->liveRouteCount =
      ModulationLiveRoutes(context->routeSources, context->routeDestinations, context->liveRoutes);
}

float SynthVoiceModulate(ModulationState *modulation, bool released, int frames, SynthInstance *instance,
                         const RenderBlockContext *context, bool *modified) {
  // Routes write straight into the instance's renderParameters. The kept LFO steps belong to the
  // render state, so successive calls with identical LFO inputs can share one; without a render
  // state every step is computed.
  ModulationInputs inputs = {instance->renderParameters, instance->modWheel, instance->channelPressure,
                             instance->sampleRate, instance->samplesPerBeat,
                             instance->renderState ? instance->renderState->lfoSteps : nullptr};
  return ModulationRunLive(modulation, released, frames, &inputs, context->routeSources, context->routeDestinations,
                           context->liveRoutes, context->liveRouteCount, modified);
}

// Until this is called again, the voice runs on its earlier route amounts, envelope settings, and
// LFO rates and fades.
void SynthVoiceRefreshCopies(ModulationState *modulation, const float *parameters) {
  ModulationCopyParameters(modulation, parameters);
}

}  // namespace ENGINE_NS
