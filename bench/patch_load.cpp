// How long a patch load keeps the render step waiting. The file is read and checked before the
// instance mutex is taken; only the sample-reference exchange and the copy into the slot and the live
// parameters run under it. BM_PatchLoadLockHeld times that locked step (PatchApplyImage, lock and
// unlock included); BM_PatchLoadFromFile the whole load, for comparison; BM_RenderStepWaitDuringLoads
// the time a render step waits for the instance mutex while files load without pause.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "instance/patch.h"
#include "startup/startup.h"

namespace {

struct BenchInstance {
  MyPlugin *plugin;
  std::string path;
  BenchInstance() {
    // A home of its own, so that no configured initial patch of the user's takes part.
    char home[] = "/tmp/tamsine-bench.XXXXXX";
    if (mkdtemp(home)) setenv("HOME", home, 1);
    plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    PluginInitialise(plugin);
    path = std::string(home) + "/Bench.synthpatch";
    WideChar *wide = WideStringFromBytes(path.c_str(), -1);
    PatchSaveToPath(plugin, wide, false);
    free(wide);
  }
  ~BenchInstance() {
    unlink(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
    PluginDestroy(plugin);
    free(plugin);
  }
  bool Load() {
    WideChar *wide = WideStringFromBytes(path.c_str(), -1);
    bool loaded = PatchLoadFromFile(plugin, FileOpenRead(wide), nullptr, false);
    free(wide);
    return loaded;
  }
};

void BM_PatchLoadLockHeld(benchmark::State &state) {
  BenchInstance bench;
  PatchImage *image = (PatchImage *)calloc(1, sizeof(PatchImage));
  memcpy(image->name, bench.plugin->patch.name, sizeof image->name);
  memcpy(image->values, bench.plugin->patch.values, sizeof image->values);
  const uint8_t reference[9] = {1, 0xD6, 0x0B, 0xF8, 0x9A, 0x39, 0xEE, 0xBD, 0x93};
  for (auto _ : state) {
    MemoryStream stream = {reference, 0, sizeof reference};
    benchmark::DoNotOptimize(PatchApplyImage(bench.plugin, image, &stream));
  }
  free(image);
}
BENCHMARK(BM_PatchLoadLockHeld);

void BM_PatchLoadFromFile(benchmark::State &state) {
  BenchInstance bench;
  for (auto _ : state) benchmark::DoNotOptimize(bench.Load());
}
BENCHMARK(BM_PatchLoadFromFile);

void BM_RenderStepWaitDuringLoads(benchmark::State &state) {
  BenchInstance bench;
  std::atomic<bool> stop{false};
  std::thread loader([&] {
    while (!stop.load()) bench.Load();
  });
  std::vector<double> waits;
  waits.reserve(state.max_iterations);
  pthread_mutex_t *mutex = &bench.plugin->synth.instanceMutex;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pthread_mutex_lock(mutex);
    double waited = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    pthread_mutex_unlock(mutex);
    waits.push_back(waited);
    // About a block's worth of other work between two render steps.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  stop = true;
  loader.join();
  // The longest wait also counts the times the loading thread was preempted while it held the lock,
  // so the 99th percentile is the figure that speaks for the code.
  std::sort(waits.begin(), waits.end());
  double total = 0;
  for (double wait : waits) total += wait;
  state.counters["mean_wait_us"] = waits.empty() ? 0 : total / (double)waits.size();
  state.counters["p99_wait_us"] = waits.empty() ? 0 : waits[waits.size() * 99 / 100];
  state.counters["longest_wait_us"] = waits.empty() ? 0 : waits.back();
}
BENCHMARK(BM_RenderStepWaitDuringLoads)->Iterations(20000)->UseRealTime();

}  // namespace
