#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cstring>
#include <functional>
#include <vector>

#include "tests/engine/voice_params_fixture.h"

namespace {

const float kRate = 48000.0f;

// Both LFOs, unipolar and bipolar, routed into four parameters, so that every value a step gives
// shows in the parameters.
std::vector<float> RoutedParams() {
  std::vector<float> p = InitialVoiceParams();
  p[79] = OptionValue(40), p[81] = 1.0f;         // LFO 1, unipolar, to Filter Resonance
  p[88] = OptionValue(39), p[90] = 1.0f;         // LFO 2, unipolar, to Filter Cutoff
  p[92] = OptionValue(10), p[96] = OptionValue(21), p[104] = 0.75f;  // LFO 1, bipolar
  p[93] = OptionValue(11), p[98] = OptionValue(10), p[106] = 0.25f;  // LFO 2, bipolar
  p[40] = 0.0f, p[39] = 0.0f, p[21] = 0.5f, p[10] = 0.5f;
  p[P_LFO1Rate] = 0.6f, p[P_LFO2Rate] = 0.45f;
  p[P_LFO1Wave] = OptionValue(3), p[P_LFO2Wave] = OptionValue(7);
  p[P_LFO1Sync] = 0.0f, p[P_LFO2Sync] = 0.0f;
  p[P_LFO1Fade] = 0.3f, p[P_LFO2Fade] = 0.2f;
  return p;
}

struct Step {
  ModulationState modulation;
  std::vector<float> params;
  int frames;
  float sampleRate;
  float samplesPerBeat;
};

Step BaseStep() {
  Step step{{}, RoutedParams(), 32, kRate, kRate / 2};
  ModulationCopyParameters(&step.modulation, step.params.data());
  step.modulation.lfos[0] = LFOState{0.97f, 0.5f, 0.25f, 1234};
  step.modulation.lfos[1] = LFOState{0.99f, 1.0f, 0.75f, 99};
  return step;
}

// One sub-block of modulation; the state and parameters after it.
void RunStep(Step *step, LFOStepKept *kept) {
  int sources[ENGINE_ROUTE_COUNT], destinations[ENGINE_ROUTE_COUNT];
  ModulationDecodeRoutes(step->params.data(), sources, destinations);
  ModulationInputs inputs{step->params.data(), 0, 0, step->sampleRate, step->samplesPerBeat, kept};
  bool modified = false;
  ModulationRun(&step->modulation, false, step->frames, &inputs, sources, destinations, &modified);
}

// A step taken from the kept one must be the step worked out: the cases follow a step whose inputs
// differ from theirs in one thing each, every input of the step in turn.
TEST(Modulation, KeptLFOStepsGiveWhatWorkingThemOutGivesBitForBit) {
  struct Case {
    const char *name;
    std::function<void(Step *)> change;
  } cases[] = {
      {"the same inputs", [](Step *) {}},
      {"phase", [](Step *s) { s->modulation.lfos[0].phase = 0.5f; }},
      {"phase of LFO 2", [](Step *s) { s->modulation.lfos[1].phase = 0.25f; }},
      {"fade level", [](Step *s) { s->modulation.lfos[0].fade = 0.25f; }},
      {"held value", [](Step *s) { s->modulation.lfos[1].held = 0.125f; }},
      {"generator", [](Step *s) { s->modulation.lfos[1].generator = 4321; }},
      {"rate", [](Step *s) { s->modulation.lfoParameters[0].rate = 0.3f; }},
      {"fade time", [](Step *s) { s->modulation.lfoParameters[0].fade = 0.25f; }},
      {"tempo sync", [](Step *s) { s->params[P_LFO1Sync] = 1.0f; }},
      {"shape", [](Step *s) { s->params[P_LFO1Wave] = OptionValue(0); }},
      {"sub-block length", [](Step *s) { s->frames = 7; }},
      {"tempo, synced", [](Step *s) { s->params[P_LFO2Sync] = 1.0f, s->samplesPerBeat = kRate / 3; }},
      {"rate of the host", [](Step *s) { s->sampleRate = 44100.0f; }},
  };
  for (const Case &c : cases) {
    LFOStepKept kept[2] = {};
    Step first = BaseStep();
    RunStep(&first, kept);
    Step withKept = BaseStep(), workedOut = BaseStep();
    c.change(&withKept);
    c.change(&workedOut);
    RunStep(&withKept, kept);
    RunStep(&workedOut, nullptr);
    EXPECT_EQ(memcmp(&withKept.modulation, &workedOut.modulation, sizeof workedOut.modulation), 0) << c.name;
    EXPECT_EQ(memcmp(withKept.params.data(), workedOut.params.data(), workedOut.params.size() * sizeof(float)), 0)
        << c.name;
    // A step that is not the base step must not be taken for it.
    if (strcmp(c.name, "the same inputs") != 0) {
      Step base = BaseStep();
      RunStep(&base, nullptr);
      EXPECT_NE(memcmp(&base.modulation.lfos, &workedOut.modulation.lfos, sizeof base.modulation.lfos) |
                    memcmp(base.params.data(), workedOut.params.data(), base.params.size() * sizeof(float)),
                0)
          << c.name << " changes nothing, so it shows nothing";
    }
  }
}

}  // namespace
