// The engine's fixed cost: one render block with no voices (and with the idle shortcut kept off, so
// the whole block renderer runs), per variant built and supported here, at the host's block sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/dispatch.h"
#include "engine/render_step.h"
#include "startup/startup.h"

namespace {

void EngineBlock(benchmark::State &state, int variant) {
  CPUFeaturesDetect();
  if (!EngineVariantForce(variant)) {
    state.SkipWithError("variant not supported here");
    return;
  }
  MyPlugin *plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
  PluginInitialise(plugin);
  SynthInstance *instance = &plugin->synth;
  double tempo = 135;
  SynthRenderClock clock{nullptr, 48000.0, &tempo};
  uint64_t frames = (uint64_t)state.range(0);
  std::vector<float> buffer(frames * 2);
  for (auto _ : state) {
    StatusSet(plugin->status.idle, 0);
    SynthRenderStep(instance, &clock, buffer.data(), frames);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed((int64_t)(state.iterations() * frames));
  PluginDestroy(plugin);
  free(plugin);
  EngineVariantForce(-1);
}

struct Registration {
  Registration() {
    CPUFeaturesDetect();
    for (int variant = 0; variant < EngineVariantCount(); variant++) {
      benchmark::RegisterBenchmark((std::string("EngineBlockNoVoices/") + EngineVariantName(variant)).c_str(),
                                   EngineBlock, variant)
          ->Arg(256)
          ->Arg(2048);
    }
  }
} registration;

}  // namespace
