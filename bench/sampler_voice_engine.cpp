// The sampler voice of bench_sampler_voice_fluidsynth without the peer: the same patch, the same
// looping tone (built here as soundfont_write.py builds it) and the same 32 held notes, in voices per
// core (min, median, max). Quick to run alternately with another build, and the program to profile
// the sampler voice with, since nothing else runs in it:
//   taskset -c 3 build/release/bench/bench_sampler_voice_engine --benchmark_filter=avx2
#include <math.h>

#include "bench/voice_bench.h"

namespace {

using namespace voice_bench;

const double kEngineSeconds = 4.0;

// soundfont_write.py's tone: one second at 48 kHz of a few harmonics of 480 Hz, as 16-bit samples
// read back into floats, with the loader's 5 guard frames.
std::vector<float> Tone() {
  std::vector<float> frames;
  for (int i = 0; i < 48000; i++) {
    double t = i / 48000.0, v = 0.0;
    for (int h : {1, 2, 3, 5}) v += sin(2 * M_PI * 480 * h * t) / h;
    frames.push_back((float)(int16_t)lround(12000 * v) / 32768.0f);
  }
  frames.insert(frames.end(), 5, 0.0f);
  return frames;
}

void SamplerVoiceEngine(benchmark::State &state) {
  PinToOneCore();
  std::vector<float> frames = Tone();
  Settings settings = {{"Osc1Vol", 0.0f}, {"Osc2Vol", 0.0f}, {"Osc3Vol", 0.0f},
                       {"SmpVol", 0.7f},  {"SmpKeyTk", 1.0f}, {"DlyEnbl", 0.0f}};
  std::vector<double> voices;
  for (auto _ : state) {
    SampleZone zone = LoopingZone(&frames, kRate, 1000.0f, 48000.0f);
    Instance instance(settings, kVoices, kRate, &zone);
    voices.push_back(VoicesPerCore(&instance, kVoices, kEngineSeconds, kRate));
  }
  ReportSpread(state, "voices", voices);
}

struct Registration {
  Registration() {
    ForEachVariant("SamplerVoiceEngine", kIterations,
                   [](benchmark::State &state, int) { SamplerVoiceEngine(state); });
  }
} registration;

}  // namespace
