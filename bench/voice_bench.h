// What the voice benchmarks share: an instance with held notes rendered through the product's render
// step, a looping sampler zone, CPU-time clocks for this thread and for child processes, and pinning
// to one core.
//
// The peers are programs run as child processes (csound, fluidsynth); their CPU time is what wait4
// reports. Run the peer benchmarks by hand, pinned (the children inherit the pinning), e.g.
//   taskset -c 3 build/release/bench/bench_synth_voice_csound
// Each iteration measures Tamsine and then the peer, so the ratios come from the same moment of a
// loaded machine; the counters report them as min, median and max.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/dispatch.h"
#include "engine/instance.h"
#include "engine/parameters.h"
#include "engine/render_state.h"
#include "engine/render_step.h"
#include "instance/plugin.h"

extern char **environ;

namespace voice_bench {

// What every comparison with a peer plays: 32 held notes for 8 seconds at 48 kHz, five times.
const float kRate = 48000.0f;
const int kVoices = 32;
const double kSeconds = 8.0;
const int kIterations = 5;

// Parameter settings as `tamsine-dev render --set IDENT=VALUE` takes them.
typedef std::vector<std::pair<const char *, float>> Settings;

// The value of option k (0-based) of an option parameter.
inline float Option(int k) { return (float)(k + 1) / 65536.0f; }

// The value of a modulation destination naming the parameter `identifier`.
inline float Destination(const char *identifier) {
  return (float)(ParameterFindByIdentifier(identifier) + 1) / 65536.0f;
}

// One render step of `frames` frames, through the product's render step, as a host renders a block.
inline void RenderStep(MyPlugin *plugin, float *out, uint64_t frames, float rate) {
  const double tempo = 135.0;
  SynthRenderClock clock = {nullptr, rate, &tempo};
  SynthRenderStep(&plugin->synth, &clock, out, frames);
}

// An instance at the initial patch plus `settings`, holding `notes` notes from key 36 up. A zone
// given is handed to the render state as the sample loader would.
struct Instance {
  MyPlugin *plugin = nullptr;

  Instance(const Settings &settings, int notes, float rate, SampleZone *zone = nullptr) {
    plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    SynthInstance *synth = &plugin->synth;
    synth->status = &plugin->status;
    for (int i = 0; i < PARAMETER_COUNT; i++) synth->liveParameters[i] = parameterTable[i].initialValue;
    for (auto &[identifier, value] : settings) {
      int parameter = ParameterFindByIdentifier(identifier);
      if (parameter >= 0) synth->liveParameters[parameter] = value;
    }
    float out[2];
    RenderStep(plugin, out, 0, rate);
    if (zone) synth->renderState->sample = SampleZoneSet{zone, 1, 0, 1};
    for (int v = 0; v < notes; v++) SynthNoteCreate(plugin, 36 + v, NOTE_IDENTIFIER_MIDI, 0, 0.8f, (float)(v - 24) * 100.0f);
    synth->noteEventCount = 0;
  }
  Instance(const Instance &) = delete;
  Instance &operator=(const Instance &) = delete;

  ~Instance() {
    SynthInstance *synth = &plugin->synth;
    if (synth->renderState) synth->renderState->sample = SampleZoneSet{};
    SynthDispatchMessage(synth, 'C', false, nullptr);
    for (uint64_t i = 0; i < synth->noteCount; i++) free(synth->notes[i]);
    free(synth->notes);
    free(synth->noteEvents);
    free(plugin);
  }

  // Renders `seconds` of audio in blocks of 256 frames.
  void Render(double seconds, float rate) {
    float out[256 * 2];
    uint64_t total = (uint64_t)(seconds * rate);
    for (uint64_t done = 0; done < total; done += 256) {
      RenderStep(plugin, out, total - done < 256 ? total - done : 256, rate);
      benchmark::DoNotOptimize(out);
    }
  }
};

// A looping zone over mono frames (with the loader's 5 guard frames after them), played at `rate`.
inline SampleZone LoopingZone(std::vector<float> *frames, float rate, float loopStart, float loopEnd) {
  SampleZone zone{};
  float wide[4] = {-120000.0f, 120000.0f, -2.0f, 2.0f};  // every pitch and velocity
  memcpy(zone.record + 16, wide, sizeof wide);
  zone.rate = rate;
  zone.loopStart = loopStart;
  zone.loopEnd = loopEnd;
  zone.channels[0] = SampleChannel{frames->data(), 0, (int32_t)frames->size()};
  return zone;
}

inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Runs a program and returns the CPU time (user and system) it took, or a negative number when it
// could not be run or failed. Its output is discarded.
inline double ChildSeconds(const std::vector<std::string> &arguments) {
  std::vector<char *> argv;
  for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1.0;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  auto seconds = [](const timeval &t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Voices per core of a peer program: `voices` x `seconds` over the CPU time of `full` less that of
// `startup` (the same program playing the same notes for a moment, which costs what starting, loading
// and writing the file cost). Negative when either could not be run.
inline double PeerVoicesPerCore(const std::vector<std::string> &full, const std::vector<std::string> &startup,
                                int voices, double seconds) {
  double fullSeconds = ChildSeconds(full), startupSeconds = ChildSeconds(startup);
  if (fullSeconds < 0 || startupSeconds < 0) return -1.0;
  double net = fullSeconds - startupSeconds;
  return voices * seconds / (net > 1e-3 ? net : 1e-3);
}

// A private temporary folder, removed with what is in it.
struct TemporaryFolder {
  std::string path;
  TemporaryFolder() {
    char name[] = "/tmp/tamsine-bench.XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~TemporaryFolder() {
    if (!path.empty()) ChildSeconds({"rm", "-rf", path});
  }
};

// Pins this process (and the children it starts) to the core it runs on now, unless it is pinned
// already (by taskset).
inline void PinToOneCore() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1) return;
  int core = sched_getcpu();
  CPU_ZERO(&set);
  CPU_SET(core < 0 ? 0 : core, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Min, median and max of the values as counters named PREFIX_min, PREFIX_median, PREFIX_max.
inline void ReportSpread(benchmark::State &state, const char *prefix, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  state.counters[std::string(prefix) + "_min"] = values.front();
  state.counters[std::string(prefix) + "_median"] = median;
  state.counters[std::string(prefix) + "_max"] = values.back();
}

// Voices per core of Tamsine rendering `seconds` of `instance`, by this thread's CPU time.
inline double VoicesPerCore(Instance *instance, int voices, double seconds, float rate) {
  double start = ThreadSeconds();
  instance->Render(seconds, rate);
  return voices * seconds / (ThreadSeconds() - start);
}

// Each iteration measures Tamsine (`ours`), then the peer (`theirs`), both in voices per core, and
// the counters give tamsine, PEER and ratio as min, median and max. A peer that cannot be run
// (a result that is not positive) skips the benchmark.
inline void CompareWithPeer(benchmark::State &state, const char *peer, const std::function<double()> &ours,
                            const std::function<double()> &theirs) {
  std::vector<double> tamsine, other, ratio;
  for (auto _ : state) {
    double a = ours(), b = theirs();
    if (b <= 0) {
      state.SkipWithError((std::string(peer) + " could not be run").c_str());
      return;
    }
    tamsine.push_back(a);
    other.push_back(b);
    ratio.push_back(a / b);
  }
  ReportSpread(state, "tamsine", tamsine);
  ReportSpread(state, peer, other);
  ReportSpread(state, "ratio", ratio);
}

// Registers FUNCTION once per engine variant this processor runs, as NAME/VARIANT, run for a fixed
// number of iterations.
template <typename Function> void ForEachVariant(const char *name, int iterations, Function function) {
  CPUFeaturesDetect();
  for (int variant = 0; variant < EngineVariantCount(); variant++) {
    if (!EngineVariantSupported(variant)) continue;
    std::string full = std::string(name) + "/" + EngineVariantName(variant);
    benchmark::RegisterBenchmark(full.c_str(), [function, variant](benchmark::State &state) {
      EngineVariantForce(variant);
      function(state, variant);
      EngineVariantForce(-1);
    })->Iterations(iterations)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace voice_bench
