// The delay's worst 256-frame block while its time and the tempo are swept, against a steady setting.
// Every change of either resizes both lines, so the sweep shows what that costs the audio thread.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "bench/effects_bench.h"

namespace {

using namespace ENGINE_NS;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;

void RunDelay(benchmark::State &state, bool sweep) {
  if (!EffectsBenchVariantRuns(state)) return;
  SynthVoiceState *fx = EffectsBenchState();
  float params[185] = {};
  params[P_DlyEnbl] = 1;
  params[P_DlyMix] = 0.4f;
  params[P_DlyFdbk] = 0.6f;
  params[P_DlyMod] = 0.5f;
  params[P_DlyTime] = 1.0f;
  float left[kBlock], right[kBlock];
  double worst = 0;
  int64_t block = 0;
  for (auto _ : state) {
    float bpm = 120.0f;
    if (sweep) {
      bpm = 30.0f + float(block % 271);  // the host's whole tempo range, a new tempo every block
      params[P_DlyTime] = float(block % 16) / 16.0f + 0.01f;
    }
    for (int i = 0; i < kBlock; i++) left[i] = right[i] = 0.3f * sinf(float(block * kBlock + i) * 0.05f);
    auto start = std::chrono::steady_clock::now();
    for (int at = 0; at < kBlock; at += 32) {
      EffectsProcess(fx, params, kRate, kRate * 60.0f / bpm, left + at, right + at, 32);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, seconds);
    benchmark::DoNotOptimize(left);
    block++;
  }
  state.counters["worst_block_us"] = worst * 1e6;
  state.counters["block_budget_us"] = kBlock / kRate * 1e6;
  state.SetItemsProcessed(state.iterations() * kBlock);
  EffectsFree(fx);
  free(fx);
}

void BM_DelaySteady(benchmark::State &state) { RunDelay(state, false); }
void BM_DelayTimeAndTempoSweep(benchmark::State &state) { RunDelay(state, true); }
BENCHMARK(BM_DelaySteady);
BENCHMARK(BM_DelayTimeAndTempoSweep);

}  // namespace
