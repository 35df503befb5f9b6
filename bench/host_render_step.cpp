// The host's render block beside the engine: what the step itself costs (the parameter copy under the
// parameter mutex, the instance and host mutexes, the clock, the note walk) is the block of no frames
// over 32 held notes; the same 256-frame block as the audio thread renders it is shown beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render_step.h"
#include "host/standalone_host.h"
#include "startup/startup.h"

namespace {

// The program's instance as the start-up leaves it, without devices: 48 kHz, 135 beats per minute.
MyPlugin *Host() {
  static bool started = false;
  if (!started) {
    started = true;
    PluginInitialise(&standalonePlugin);
    pthread_mutex_init(&standaloneHost.mutex, nullptr);
    standaloneHost.tempo = kHostTempoDefault;
    standaloneHost.devices.deviceSampleRate = 48000;
  }
  return &standalonePlugin;
}

void HostRenderStep(benchmark::State &state) {
  MyPlugin *ui = Host();
  uint32_t frames = (uint32_t)state.range(0);
  for (uint8_t key = 40; key < 72; key++) StandaloneHostMIDIMessage(ui, 0x90, key, 100);
  std::vector<float> buffer(2 * 2048);
  for (auto _ : state) {
    AudioRenderBlock(buffer.data(), frames);
    benchmark::DoNotOptimize(buffer.data());
  }
  for (uint8_t key = 40; key < 72; key++) StandaloneHostMIDIMessage(ui, 0x80, key, 0);
  state.counters["notes"] = (double)ui->synth.noteCount;
}

BENCHMARK(HostRenderStep)->Arg(0)->Arg(256);

}  // namespace
