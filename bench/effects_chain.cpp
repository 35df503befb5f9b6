// Cost of the whole effects chain (every effect on) per sample, rendered in 32-frame sub-blocks.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bench/effects_bench.h"

namespace {

using namespace ENGINE_NS;

void SetAllEffectsOn(float *p) {
  const float initial[] = {
      1, 0.48f, 0.33f, 0.5f, 0.23f, 0.15f, 1, 0.5f,        // delay
      1, 1.0f, 8.0f / 9.0f, 0.5f, 0.41f, 0.2f, 0.56f, 0.2f,  // phaser, six stages
      1, 0.5f, 0.7f, 0.5f, 0.5f, 0.6f, 0.5f, 0.4f,           // equaliser
      1, 0.3f, 0.66f, 1.0f / 65536, 0.3f,                    // reverb (Hall)
      1, 0.6f, 0.5f, 2.0f / 65536,                           // distortion (Soft)
  };
  memcpy(p + P_DlyEnbl, initial, sizeof initial);
}

void BM_EffectsChainPerSample(benchmark::State &state) {
  if (!EffectsBenchVariantRuns(state)) return;
  SynthVoiceState *fx = EffectsBenchState();
  float params[185] = {};
  SetAllEffectsOn(params);
  float left[32], right[32];
  for (int i = 0; i < 32; i++) left[i] = right[i] = 0.3f * sinf(float(i) * 0.2f);
  for (auto _ : state) {
    EffectsProcess(fx, params, 48000.0f, 21333.3f, left, right, 32);
    benchmark::DoNotOptimize(left);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 32);
  EffectsFree(fx);
  free(fx);
}
BENCHMARK(BM_EffectsChainPerSample);

}  // namespace
