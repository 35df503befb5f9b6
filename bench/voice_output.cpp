// The voice output stage alone (VoiceOutputMix: the filter group, the drive/warm shaper, the amplifier
// ramp and the mix), per compiled variant: four voices of two detuned sawtooth waves through the
// resonant low-pass filter, one sub-block of 32 samples per call, in nanoseconds per voice and
// sample. Without a peer: it shows where a change to this stage moves its cost, with less noise
// than the whole voice gives.
//
//   taskset -c 3 build/release/bench/bench_voice_output
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/cpu_features.h"

#define ENGINE_NS engine_generic
#include "engine/dsp/filter.h"
#include "engine/dsp/voice_output.h"
#undef ENGINE_NS

// Every variant's entry has the same signature over records of one layout.
#define VOICE_OUTPUT_ENTRY(ns)                                                                                 \
  namespace ns {                                                                                               \
  struct VoiceOutputJob;                                                                                       \
  void VoiceOutputMix(VoiceOutputJob *const *jobs, int count, float *mixLeft, float *mixRight, int n);         \
  void VoiceOutputShape(float *samples, float drive, float warmMix, int n);                                    \
  }
#if defined(__x86_64__)
VOICE_OUTPUT_ENTRY(engine_avx512)
VOICE_OUTPUT_ENTRY(engine_avx2)
VOICE_OUTPUT_ENTRY(engine_avx)
VOICE_OUTPUT_ENTRY(engine_sse42)
VOICE_OUTPUT_ENTRY(engine_base)
#endif

namespace {

typedef void (*MixEntry)(void *const *jobs, int count, float *mixLeft, float *mixRight, int n);
typedef void (*ShapeEntry)(float *samples, float drive, float warmMix, int n);

struct Variant {
  const char *name;
  MixEntry entry;
  ShapeEntry shape;
};

std::vector<Variant> Variants() {
  std::vector<Variant> all;
#if defined(__x86_64__)
  all.push_back({"avx512", (MixEntry)(void *)&engine_avx512::VoiceOutputMix, &engine_avx512::VoiceOutputShape});
  all.push_back({"avx2", (MixEntry)(void *)&engine_avx2::VoiceOutputMix, &engine_avx2::VoiceOutputShape});
  all.push_back({"avx", (MixEntry)(void *)&engine_avx::VoiceOutputMix, &engine_avx::VoiceOutputShape});
  all.push_back({"sse4.2", (MixEntry)(void *)&engine_sse42::VoiceOutputMix, &engine_sse42::VoiceOutputShape});
  all.push_back({"x86-64", (MixEntry)(void *)&engine_base::VoiceOutputMix, &engine_base::VoiceOutputShape});
#endif
  all.push_back({"generic", (MixEntry)(void *)&engine_generic::VoiceOutputMix, &engine_generic::VoiceOutputShape});
  return all;
}

constexpr int kVoices = 4, kLength = 1 << 14;

// drive: Filter Drive; mode: the filter's mode number.
void MixVoices(benchmark::State &state, MixEntry entry, float drive, int mode) {
  using namespace engine_generic;
  // Each voice's filter bus: two saws a little apart, as the synth voice plays them.
  std::vector<float> source[kVoices][2];
  for (int v = 0; v < kVoices; v++) {
    double phase[2] = {0.1 * v, 0.37 * v}, step = (110.0 + 55.0 * v) / 48000.0;
    for (int c = 0; c < 2; c++) source[v][c].resize(kLength);
    for (int j = 0; j < kLength; j++) {
      for (int c = 0; c < 2; c++) {
        phase[c] += step * (c == 0 ? 1.0 : 1.004);
        phase[c] -= (int)phase[c];
      }
      float sum = (float)(0.7 * (2.0 * phase[0] - 1.0) + 0.7 * (2.0 * phase[1] - 1.0));
      source[v][0][j] = 0.703f * sum;
      source[v][1][j] = 0.693f * sum;
    }
  }
  float coefficients[4];
  FilterCoefficientsCompute(coefficients, 0.45f, 0.7f, 0.0f, 0.0f, 48000.0f);
  static VoiceOutputJob jobs[kVoices];
  float states[kVoices][2][2][2] = {};
  VoiceOutputJob *list[kVoices];
  for (int v = 0; v < kVoices; v++) {
    jobs[v] = {};
    jobs[v].setup = VoiceOutputSetup{coefficients, mode, drive, 0.1f, 0.5f, 0.52f, 1.0f, 1.0f};
    jobs[v].filterStates = states[v];
    for (int j = 0; j < ENGINE_SUB_BLOCK; j++) jobs[v].directLeft[j] = jobs[v].directRight[j] = 0.0f;
    list[v] = &jobs[v];
  }
  alignas(32) float mixLeft[ENGINE_SUB_BLOCK], mixRight[ENGINE_SUB_BLOCK];
  int at = 0;
  // The engine's own floating-point mode, as around every render.
  uint32_t saved = EngineFloatModeEnter();
  for (auto _ : state) {
    for (int v = 0; v < kVoices; v++) {
      for (int j = 0; j < ENGINE_SUB_BLOCK; j++) {
        jobs[v].filterLeft[j] = source[v][0][at + j];
        jobs[v].filterRight[j] = source[v][1][at + j];
      }
    }
    for (int j = 0; j < ENGINE_SUB_BLOCK; j++) mixLeft[j] = mixRight[j] = 0.0f;
    entry((void *const *)list, kVoices, mixLeft, mixRight, ENGINE_SUB_BLOCK);
    benchmark::DoNotOptimize(mixLeft);
    benchmark::DoNotOptimize(mixRight);
    at = (at + ENGINE_SUB_BLOCK) % kLength;
  }
  EngineFloatModeLeave(saved);
  state.counters["ns_per_voice_sample"] = benchmark::Counter(
      (double)state.iterations() * kVoices * ENGINE_SUB_BLOCK,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The shaper alone over a sub-block of the same sawtooth sums, in place, again and again.
void ShapeSamples(benchmark::State &state, ShapeEntry shape) {
  alignas(32) float source[ENGINE_SUB_BLOCK], samples[ENGINE_SUB_BLOCK];
  for (int j = 0; j < ENGINE_SUB_BLOCK; j++) source[j] = 1.4f * (2.0f * (float)j / ENGINE_SUB_BLOCK - 1.0f);
  uint32_t saved = EngineFloatModeEnter();
  for (auto _ : state) {
    for (int j = 0; j < ENGINE_SUB_BLOCK; j++) samples[j] = source[j];
    shape(samples, 0.0f, 0.1f, ENGINE_SUB_BLOCK);
    benchmark::DoNotOptimize(samples);
  }
  EngineFloatModeLeave(saved);
  state.counters["ns_per_sample"] = benchmark::Counter((double)state.iterations() * ENGINE_SUB_BLOCK,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

int Register() {
  CPUFeaturesDetect();
  std::vector<Variant> variants = Variants();
  for (const Variant &variant : variants) {
    int number = EngineVariantFind(variant.name);
    if (number < 0 || !EngineVariantSupported(number)) continue;
    struct Case {
      const char *name;
      float drive;
      int mode;
    };
    ShapeEntry shape = variant.shape;
    benchmark::RegisterBenchmark((std::string("VoiceOutputShape/") + variant.name).c_str(),
                                 [shape](benchmark::State &state) { ShapeSamples(state, shape); })
        ->MinTime(0.3);
    for (Case c : {Case{"lowpass12", 0.0f, 0}, Case{"lowpass24_drive", 0.4f, 3}}) {
      std::string name = std::string("VoiceOutputMix/") + c.name + "/" + variant.name;
      MixEntry entry = variant.entry;
      benchmark::RegisterBenchmark(name.c_str(), [entry, c](benchmark::State &state) {
        MixVoices(state, entry, c.drive, c.mode);
      })->MinTime(0.3);
    }
  }
  return 0;
}

int registered = Register();

}  // namespace
