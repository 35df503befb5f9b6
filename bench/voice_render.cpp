// Cost of the voice path: one worst-case voice (three sawtooth oscillators, 7 + 7 unison lanes, the
// sampler looping a zone, the 24 dB filter with drive) and 32 of them, in processor cycles per output
// sample at 48 kHz in sub-blocks of 32.
#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <vector>

#include "engine/modulation.h"
#include "engine/voice.h"
#include "engine/voice_params.h"

namespace {

const float kRate = 48000.0f;

std::vector<float> WorstCaseParams() {
  std::vector<float> p(185, 0.0f);
  p[kVPMstOct] = 0.25f;
  p[kVPVelToAmp] = 1.0f;
  for (int i = 0; i < 4; i++) {
    p[kVPOsc1Vol + i] = 0.7f;
    p[kVPOsc1Coar + i] = 0.5f;
    p[kVPFltIn1 + i] = 1.0f;
  }
  for (int i = 0; i < 3; i++) p[kVPOsc1Wave + i] = 3.0f / 65536.0f;  // sawtooth
  for (int i = 0; i < 2; i++) {
    p[kVPOsc1Pan + i] = 0.5f;
    p[kVPOsc1Fine + i] = 0.5f;
    p[kVPOsc1Det + i] = 0.5f;
    p[kVPOsc1Ster + i] = 1.0f;
    p[kVPOsc1Voic + i] = 1.0f;  // seven lanes
  }
  p[kVPSmpKeyTk] = 1.0f;
  p[kVPFltCut] = 0.6f;
  p[kVPFltRes] = 0.5f;
  p[kVPFltDrive] = 0.5f;
  p[kVPFltMode] = 1.0f / 65536.0f;
  p[kVPFlt24dB] = 1.0f;
  p[kVPFltWarm] = 1.0f;
  p[kVPAmpAtt + 3] = 1.0f;
  p[kVPAmpGain] = 0.65f;
  p[kVPLFO1Rate] = p[kVPLFO2Rate] = 0.5f;
  p[kVPEnv1Att + 1] = p[kVPEnv2Att + 1] = 0.4f;
  return p;
}

void RenderVoices(benchmark::State &state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<float> params = WorstCaseParams();
  std::vector<float> frames(48000 + 5);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
  SampleZone zone{};
  zone.rate = 48000;
  zone.loopStart = 1000;
  zone.loopEnd = 48000;
  zone.channels[0] = SampleChannel{frames.data(), 0, static_cast<int32_t>(frames.size())};
  zone.record.minimumPitch = -120000;
  zone.record.maximumPitch = 120000;
  zone.record.minimumVelocity = -2;
  zone.record.maximumVelocity = 2;

  std::vector<SynthVoice> pool(voices);
  for (int v = 0; v < voices; v++) {
    SynthVoice &voice = pool[v];
    voice = SynthVoice{};
    voice.velocity = 0.8f;
    voice.pitch = 100.0f * (v % 24);
    voice.zoneIndex = -1;
    ModulationCopyParams(&voice.modulation, params.data());
    for (int e = 0; e < 3; e++) EnvelopeStart(&voice.modulation.envelopes[e], 0.0f);
  }
  int32_t sources[kModulationRoutes], destinations[kModulationRoutes];
  for (int i = 0; i < kModulationRoutes; i++) sources[i] = destinations[i] = -1;
  sources[0] = 2, destinations[0] = kVPFltCut;  // mod envelope 1 to the cutoff
  sources[4] = 0, destinations[4] = kVPOsc1Pan;
  ModulationInputs inputs{params.data(), 0, 0, kRate, kRate / 2};
  VoiceRenderContext context{params.data(), kRate, FilterModeNumber(params[kVPFltMode], 1.0f), &zone, 1, 0, nullptr};
  float left[32], right[32];
  uint64_t cycles = 0, samples = 0;
  for (auto _ : state) {
    uint64_t start = __rdtsc();
    for (int block = 0; block < 16; block++) {
      for (int j = 0; j < 32; j++) left[j] = right[j] = 0.0f;
      for (SynthVoice &voice : pool) {
        bool modified = false;
        float before = ModulationRun(&voice.modulation, false, 32, &inputs, sources, destinations, &modified);
        SynthVoiceRender(&voice, &context, voice.pitch, before, ModulationAmpLevel(&voice.modulation), left, right,
                         32);
      }
      benchmark::DoNotOptimize(left);
    }
    cycles += __rdtsc() - start;
    samples += 16 * 32;
  }
  state.counters["cycles_per_sample"] = static_cast<double>(cycles) / static_cast<double>(samples);
  // Share of one core at 48 kHz, taking the time stamp counter's rate as the core clock.
  state.counters["samples_per_second"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

BENCHMARK(RenderVoices)->Arg(1)->Arg(32);

}  // namespace
