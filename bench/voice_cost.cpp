// What a voice costs for what its patch uses: oscillators, unison lanes, the sampler, drive. Each
// iteration renders 32 held notes of a case and of the reference voice (two sawtooth oscillators,
// as in bench_synth_voice_csound) for the same time; the counters give the case's cost relative to
// the reference (CPU time over CPU time; min, median, max) and its voices per core, per variant.
//
//   taskset -c 3 build/release/bench/bench_voice_cost
#include "bench/voice_bench.h"

namespace {

using namespace voice_bench;

const double kCostSeconds = 2.0;

float UnisonLanes(int lanes) { return lanes >= 7 ? 1.0f : ((float)lanes - 0.5f) / 6.9993f; }

// Everything off but what a case switches on: no oscillator, no sampler, no effects.
Settings Base() {
  return {{"Osc1Vol", 0.0f}, {"Osc2Vol", 0.0f}, {"Osc3Vol", 0.0f}, {"SmpVol", 0.0f}, {"DlyEnbl", 0.0f},
          {"Osc1Wave", Option(2)}, {"Osc2Wave", Option(2)}, {"Osc3Wave", Option(2)}, {"FltCut", 0.45f},
          {"FltRes", 0.7f}, {"Osc1Ster", 0.7f}};
}

Settings With(Settings settings, const Settings &more) {
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

struct CostCase {
  const char *name;
  Settings settings;
};

std::vector<CostCase> Cases() {
  Settings two = {{"Osc1Vol", 0.7f}, {"Osc2Vol", 0.7f}};
  return {
      {"no_sources", Base()},
      {"one_saw", With(Base(), {{"Osc1Vol", 0.7f}})},
      {"two_saws", With(Base(), two)},
      {"three_saws", With(Base(), {{"Osc1Vol", 0.7f}, {"Osc2Vol", 0.7f}, {"Osc3Vol", 0.7f}})},
      {"one_saw_2_lanes", With(Base(), {{"Osc1Vol", 0.7f}, {"Osc1Voic", UnisonLanes(2)}})},
      {"one_saw_4_lanes", With(Base(), {{"Osc1Vol", 0.7f}, {"Osc1Voic", UnisonLanes(4)}})},
      {"one_saw_7_lanes", With(Base(), {{"Osc1Vol", 0.7f}, {"Osc1Voic", UnisonLanes(7)}})},
      {"two_saws_drive", With(Base(), With(two, {{"FltDrive", 0.5f}}))},
      {"sampler", With(Base(), {{"SmpVol", 0.7f}, {"SmpKeyTk", 1.0f}})},
  };
}

void VoiceCost(benchmark::State &state, const Settings &settings) {
  PinToOneCore();
  std::vector<float> frames(48005);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = (float)(i % 97) / 97.0f - 0.5f;
  SampleZone zone = LoopingZone(&frames, kRate, 1000.0f, 48000.0f);
  Settings reference = With(Base(), {{"Osc1Vol", 0.7f}, {"Osc2Vol", 0.7f}});
  std::vector<double> relative, voices;
  for (auto _ : state) {
    Instance ours(settings, kVoices, kRate, &zone), base(reference, kVoices, kRate, &zone);
    double caseVoices = VoicesPerCore(&ours, kVoices, kCostSeconds, kRate);
    double referenceVoices = VoicesPerCore(&base, kVoices, kCostSeconds, kRate);
    relative.push_back(referenceVoices / caseVoices);
    voices.push_back(caseVoices);
  }
  ReportSpread(state, "cost", relative);
  ReportSpread(state, "voices", voices);
}

struct Registration {
  Registration() {
    for (const CostCase &c : Cases()) {
      Settings settings = c.settings;
      ForEachVariant((std::string("VoiceCost/") + c.name).c_str(), kIterations,
                     [settings](benchmark::State &state, int) { VoiceCost(state, settings); });
    }
  }
} registration;

}  // namespace
