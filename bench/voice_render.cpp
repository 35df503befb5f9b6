// Cost of the voice path through the engine's own render entry, per compiled variant: one and 32
// worst-case voices (three sawtooth oscillators, 7 + 7 unison lanes, the sampler looping a zone, the
// 24 dB filter with drive), without and with every effect. Reports processor cycles per output sample
// and the share of one core that rendering at 48 kHz takes.
#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/dispatch.h"
#include "engine/parameters.h"
#include "engine/render_state.h"
#include "engine/render_step.h"
#include "instance/plugin.h"

namespace {

const float kRate = 48000.0f;
const int kBlock = 256;

void SetWorstCase(float *p) {
  for (int i = 0; i < PARAMETER_COUNT; i++) p[i] = parameterTable[i].initialValue;
  for (int i = 0; i < 4; i++) {
    p[P_Osc1Vol + i] = 0.5f;
    p[P_FltIn1 + i] = 1.0f;
  }
  for (int i = 0; i < 3; i++) p[P_Osc1Wave + i] = 3.0f / 65536.0f;  // sawtooth
  for (int i = 0; i < 2; i++) {
    p[P_Osc1Ster + i] = 1.0f;
    p[P_Osc1Voic + i] = 1.0f;  // seven lanes
  }
  p[P_SmpKeyTk] = 1.0f;
  p[P_FltCut] = 0.6f;
  p[P_FltRes] = 0.5f;
  p[P_FltDrive] = 0.5f;
  p[P_Flt24dB] = 1.0f;
  p[P_MaxPoly] = 33.0f / 65536.0f;  // 32 voices
  // Some routes, so that the modulation restores the parameters for every voice.
  p[P_Env1Dest1] = (P_FltCut + 1) / 65536.0f;
  p[P_Env1Amt1] = 0.8f;
  p[P_LFO1Dest1] = (P_Osc1Pan + 1) / 65536.0f;
  p[P_LFO1Amt1] = 0.7f;
}

struct Engine {
  MyPlugin *plugin;
  std::vector<float> frames;
  SampleZone zone{};

  Engine(int voices, bool effects) {
    plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    SynthInstance *synth = &plugin->synth;
    synth->status = &plugin->status;
    synth->sampleRate = kRate;
    synth->samplesPerBeat = kRate * 60.0f / 135.0f;
    SetWorstCase(synth->renderParameters);
    if (effects) {
      for (int p : {P_PhasEnbl, P_EQEnbl, P_DistEnbl, P_DlyEnbl, P_RvbEnbl}) synth->renderParameters[p] = 1.0f;
    } else {
      for (int p : {P_PhasEnbl, P_EQEnbl, P_DistEnbl, P_DlyEnbl, P_RvbEnbl}) synth->renderParameters[p] = 0.0f;
    }
    std::memcpy(synth->liveParameters, synth->renderParameters, sizeof synth->liveParameters);

    // A looping mono zone for the sampler, handed to the render state as the loader would.
    std::vector<float> buffer(48000 + 5);
    for (size_t i = 0; i < buffer.size(); i++) buffer[i] = (float)(i % 97) / 97.0f - 0.5f;
    frames = buffer;
    float wide[4] = {-120000.0f, 120000.0f, -2.0f, 2.0f};
    std::memcpy(zone.record + 16, wide, sizeof wide);
    zone.rate = kRate;
    zone.loopStart = 1000;
    zone.loopEnd = 48000;
    zone.channels[0] = SampleChannel{frames.data(), 0, (int32_t)frames.size()};
    float out[kBlock * 2];
    SynthDispatchRender(synth, out, 0);
    synth->renderState->sample = SampleZoneSet{&zone, 1, 0, 1};

    for (int v = 0; v < voices; v++) SynthNoteCreate(plugin, 36 + v, NOTE_IDENTIFIER_MIDI, 0, 0.8f, (v - 24) * 100.0f);
    synth->noteEventCount = 0;
  }

  ~Engine() {
    SynthInstance *synth = &plugin->synth;
    synth->renderState->sample = SampleZoneSet{};
    SynthDispatchMessage(synth, SYNTH_MESSAGE_RENDER_STATE_FREE, false, nullptr);
    for (uint64_t i = 0; i < synth->noteCount; i++) free(synth->notes[i]);
    free(synth->notes);
    free(synth->noteEvents);
    free(plugin);
  }
};

void RenderEngine(benchmark::State &state) {
  int variant = (int)state.range(0);
  int voices = (int)state.range(1);
  bool effects = state.range(2) != 0;
  if (!EngineVariantSupported(variant)) {
    state.SkipWithError("variant not supported by this processor");
    return;
  }
  EngineVariantForce(variant);
  Engine engine(voices, effects);
  float out[kBlock * 2];
  uint64_t cycles = 0, samples = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    uint64_t startCycles = __rdtsc();
    SynthRenderStep(&engine.plugin->synth, nullptr, out, kBlock);
    cycles += __rdtsc() - startCycles;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    samples += kBlock;
    benchmark::DoNotOptimize(out);
  }
  EngineVariantForce(-1);
  state.SetLabel(EngineVariantName(variant));
  state.counters["cycles_per_sample"] = (double)cycles / (double)samples;
  state.counters["core_percent_at_48k"] = 100.0 * seconds * kRate / (double)samples;
}

void AllVariants(benchmark::internal::Benchmark *b) {
  CPUFeaturesDetect();
  for (int v = 0; v < EngineVariantCount(); v++) {
    b->Args({v, 1, 0});
    b->Args({v, 32, 0});
    b->Args({v, 32, 1});
  }
  b->ArgNames({"variant", "voices", "effects"});
}

BENCHMARK(RenderEngine)->Apply(AllVariants);

}  // namespace
