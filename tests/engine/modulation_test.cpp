#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cstring>
#include <limits>
#include <vector>

#include "tests/engine/voice_params_fixture.h"

namespace {

const float kRate = 48000.0f;

struct RouteCase {
  const char *name;
  int destinationParam;  // where the destination is chosen
  float destination;     // stored value
  int sourceParam;       // matrix source parameter, or -1 for the fixed source of the route
  float source;
  int amountParam;
  float amount;
  int target;  // parameter expected to change, -1 none
  float expected;
};

// A voice's modulation state of `params` as a note starts it, at velocity 0.5.
ModulationState StartedState(const float *params) {
  ModulationState state{};
  ModulationCopyParameters(&state, params);
  for (int e = 0; e < 3; e++) EnvelopeStart(&state.envelopes[e], state.envelopeParameters[e].attack);
  state.velocity = 0.5f;
  return state;
}

TEST(Modulation, RoutesAddTheirSourceScaledByTheAmount) {
  const float constant = OptionValue(8), velocity = OptionValue(7);
  const RouteCase cases[] = {
      {"constant to cutoff, full down", 96, OptionValue(39), 92, constant, 104, 0.0f, 39, 0.0f},
      {"constant to pan, +25 %", 97, OptionValue(21), 92, constant, 105, 0.625f, 21, 0.75f},
      {"velocity to volume", 98, OptionValue(10), 93, velocity, 106, 1.0f, 10, 0.667f + 0.5f},
      {"amount 0.5 adds nothing", 96, OptionValue(39), 92, constant, 104, 0.5f, 39, 1.0f},
      {"unassigned destination", 96, 0.0f, 92, constant, 104, 1.0f, -1, 0},
      {"unused source", 96, OptionValue(40), 92, 0.0f, 104, 1.0f, -1, 0},
      {"source beyond the list", 96, OptionValue(40), 92, OptionValue(13), 104, 1.0f, -1, 0},
      {"destination beyond the table", 96, OptionValue(185), 92, constant, 104, 1.0f, -1, 0},
      // Routing into a switch or a length would make the effects rebuild themselves every sub-block.
      {"destination not modulatable", 96, OptionValue(113), 92, constant, 104, 1.0f, -1, 0},
      {"mod env 1 route (level 1 at attack 0)", 62, OptionValue(40), -1, 0, 64, 1.0f, 40, 1.0f},
  };
  for (const RouteCase &c : cases) {
    std::vector<float> params = InitialVoiceParams();
    params[c.destinationParam] = c.destination;
    if (c.sourceParam >= 0) params[c.sourceParam] = c.source;
    params[c.amountParam] = c.amount;
    std::vector<float> before = params;

    int sources[ENGINE_ROUTE_COUNT], destinations[ENGINE_ROUTE_COUNT];
    ModulationDecodeRoutes(params.data(), sources, destinations);
    ModulationState state = StartedState(params.data());
    ModulationInputs inputs{params.data(), 0.0f, 0.0f, kRate, kRate / 2, nullptr};
    bool modified = false;
    ModulationRun(&state, false, 32, &inputs, sources, destinations, &modified);

    EXPECT_EQ(modified, c.target >= 0 || c.amount == 0.5f) << c.name;
    for (int i = 0; i < 185; i++) {
      if (i == c.target)
        EXPECT_FLOAT_EQ(params[i], std::min(c.expected, 1.0f)) << c.name;
      else
        EXPECT_EQ(params[i], before[i]) << c.name << ": parameter " << i;
    }
  }
}

TEST(Modulation, SourcesOfTheMatrix) {
  std::vector<float> params = InitialVoiceParams();
  struct Case {
    int source;
    float expected;
  } cases[] = {
      {5, 0.3f + 0.25f},             // expression 2 + mod wheel
      {6, 2400.0f / 9600.0f + 0.5f}, // key pitch
      {7, 0.5f},                     // velocity
      {9, 0.125f},                   // the voice's random value
      {12, 0.1f + 0.2f},             // expression 3 + channel pressure
  };
  for (const Case &c : cases) {
    std::vector<float> p = params;
    p[P_MtxSrc1] = OptionValue(c.source);
    p[P_MtxDest1] = OptionValue(40);  // Filter Resonance, 0 in the initial patch
    p[P_MtxAmt1] = 1.0f;
    int sources[ENGINE_ROUTE_COUNT], destinations[ENGINE_ROUTE_COUNT];
    ModulationDecodeRoutes(p.data(), sources, destinations);
    ModulationState state{};
    ModulationCopyParameters(&state, p.data());
    state.expression2 = 0.3f;
    state.expression3 = 0.1f;
    state.keyPitch = 2400.0f;
    state.velocity = 0.5f;
    state.random = 0.125f;
    ModulationInputs inputs{p.data(), 0.25f, 0.2f, kRate, kRate / 2, nullptr};
    bool modified = false;
    ModulationRun(&state, false, 32, &inputs, sources, destinations, &modified);
    EXPECT_FLOAT_EQ(p[40], c.expected) << "source " << c.source;
  }
}

TEST(Modulation, AnInfiniteSourceNeverMakesAParameterNaN) {
  // The key pitch of a Master Octave of 0 is minus infinity; an amount of 0.5 multiplies it by 0.
  for (float amount : {0.5f, 0.0f, 1.0f}) {
    std::vector<float> p = InitialVoiceParams();
    p[P_MtxSrc1] = OptionValue(6);
    p[P_MtxDest1] = OptionValue(P_FltRes);
    p[P_MtxAmt1] = amount;
    int sources[ENGINE_ROUTE_COUNT], destinations[ENGINE_ROUTE_COUNT];
    ModulationDecodeRoutes(p.data(), sources, destinations);
    ModulationState state{};
    ModulationCopyParameters(&state, p.data());
    state.keyPitch = -std::numeric_limits<float>::infinity();
    ModulationInputs inputs{p.data(), 0, 0, kRate, kRate / 2, nullptr};
    bool modified = false;
    ModulationRun(&state, false, 32, &inputs, sources, destinations, &modified);
    EXPECT_GE(p[P_FltRes], 0.0f) << amount;
    EXPECT_LE(p[P_FltRes], 1.0f) << amount;
  }
}

TEST(Modulation, ReleaseEntersEveryEnvelopeAndReturnsTheLevelBefore) {
  std::vector<float> params = InitialVoiceParams();
  ModulationState state{};
  ModulationCopyParameters(&state, params.data());
  for (int e = 0; e < 3; e++) EnvelopeStart(&state.envelopes[e], state.envelopeParameters[e].attack);
  state.envelopes[AMP_ENVELOPE] = EnvelopeState{0.7f, 0, 0, 0, ENVELOPE_SUSTAIN};
  int sources[ENGINE_ROUTE_COUNT], destinations[ENGINE_ROUTE_COUNT];
  for (int i = 0; i < ENGINE_ROUTE_COUNT; i++) sources[i] = destinations[i] = -1;
  ModulationInputs inputs{params.data(), 0, 0, kRate, kRate / 2, nullptr};
  bool modified = false;
  float before = ModulationRun(&state, true, 32, &inputs, sources, destinations, &modified);
  EXPECT_FLOAT_EQ(before, 0.7f);
  for (int e = 0; e < 3; e++) EXPECT_EQ(state.envelopes[e].stage, ENVELOPE_RELEASE);
  EXPECT_FLOAT_EQ(state.envelopes[AMP_ENVELOPE].releaseStart, 0.7f);
  EXPECT_LT(state.envelopes[AMP_ENVELOPE].level, 0.7f);
  EXPECT_FALSE(modified);
}

TEST(Modulation, LiveRoutesGiveWhatTakingEachRouteInTurnGivesBitForBit) {
  // Routes with and without a source or a destination, two into the cutoff whose clamping makes their
  // order matter, and one into a switch. Applying the routes one at a time in their order, each from the
  // same state, must give the very parameters of one run over the live routes; in reverse it must not.
  const float constant = OptionValue(8);
  std::vector<float> params = InitialVoiceParams();
  const std::pair<int, float> settings[] = {
      {62, OptionValue(40)}, {64, 0.9f},                        // mod env 1 into 40
      {92, constant}, {96, OptionValue(39)}, {104, 1.0f},       // constant into the cutoff, up
      {97, OptionValue(113)}, {105, 1.0f},                      // into a switch: none
      {93, 0.0f}, {98, OptionValue(39)}, {106, 1.0f},           // no source
      {94, constant}, {100, OptionValue(39)}, {108, 0.2f},      // constant into the cutoff, down
  };
  for (auto [p, v] : settings) params[p] = v;
  params[39] = 0.7f;
  int sources[ENGINE_ROUTE_COUNT], destinations[ENGINE_ROUTE_COUNT];
  ModulationDecodeRoutes(params.data(), sources, destinations);
  ModulationState start = StartedState(params.data());

  auto run = [&](std::vector<float> *into, const int *live, int count, ModulationState *state) {
    *state = start;
    ModulationInputs inputs{into->data(), 0.0f, 0.0f, kRate, kRate / 2, nullptr};
    bool modified = false;
    return ModulationRunLive(state, false, 32, &inputs, sources, destinations, live, count, &modified);
  };
  int live[ENGINE_ROUTE_COUNT];
  int count = ModulationLiveRoutes(sources, destinations, live);
  ASSERT_EQ(count, 3);
  std::vector<float> together = params, inTurn = params, reversed = params;
  ModulationState stateTogether, stateInTurn;
  float level = run(&together, live, count, &stateTogether);
  std::vector<int> order;
  for (int i = 0; i < ENGINE_ROUTE_COUNT; i++)
    if (sources[i] >= 0 && destinations[i] >= 0) order.push_back(i);
  for (int i : order) EXPECT_EQ(run(&inTurn, &i, 1, &stateInTurn), level);
  for (auto i = order.rbegin(); i != order.rend(); ++i) run(&reversed, &*i, 1, &stateInTurn);
  EXPECT_EQ(std::memcmp(together.data(), inTurn.data(), together.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(&stateTogether, &stateInTurn, sizeof stateTogether), 0);
  EXPECT_NE(together[39], reversed[39]);

  // ModulationRun finds the same routes itself.
  std::vector<float> full = params;
  ModulationState stateFull = start;
  ModulationInputs inputs{full.data(), 0.0f, 0.0f, kRate, kRate / 2, nullptr};
  bool modified = false;
  EXPECT_EQ(ModulationRun(&stateFull, false, 32, &inputs, sources, destinations, &modified), level);
  EXPECT_EQ(std::memcmp(together.data(), full.data(), together.size() * sizeof(float)), 0);
}

}  // namespace
