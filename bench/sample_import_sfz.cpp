// Importing an SFZ instrument of 100 regions: the import script's run over the instrument's text, and
// every zone's WAV read, decoded and written into the library's import file.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_library.h"
#include "runtime/sample_database.h"
#include "instance/sample_import.h"
#include "runtime/settings.h"
#include "runtime/wav_decode.h"

namespace {

constexpr int kRegions = 100;

// An instrument of kRegions regions over short sox tones, beside a library.
struct Instrument {
  BenchLibrary library;
  std::string sfz;

  bool Make() {
    if (!library.Make()) return false;
    const std::string &root = library.root;
    std::filesystem::create_directories(root + "/instrument/Samples");
    for (int i = 0; i < kRegions; i++) {
      std::string wav = root + "/instrument/Samples/note" + std::to_string(i) + ".wav";
      std::string command = "sox -n -r 44100 -c 2 -b 16 -t wavpcm " + wav + " synth 0.1 sine " +
                            std::to_string(110 + 5 * i) + " 2>/dev/null";
      if (system(command.c_str()) != 0) return false;
      sfz += "<region> sample=Samples\\note" + std::to_string(i) + ".wav key=" + std::to_string(10 + i) +
             " lovel=1 hivel=127 volume=-3 loop_start=100 loop_end=4000 // note " + std::to_string(i) + "\n";
    }
    return true;
  }
};

void BM_ImportSFZ100Regions(benchmark::State &state) {
  Instrument instrument;
  if (!instrument.Make()) {
    state.SkipWithError("the instrument could not be made");
    return;
  }
  WideChar *folder = WideStringFromBytes((instrument.library.root + "/instrument/").c_str(), -1);
  WideChar *name = WideStringFromBytes("Bench", -1);
  // Import's script logs each region on standard error; the measurement keeps it quiet.
  fflush(stderr);
  int savedStderr = dup(2);
  FILE *quiet = freopen("/dev/null", "w", stderr);
  for (auto _ : state) {
    uint64_t identifier = 0;
    // A first pass does all the work of an import and replaces the same preview file each time.
    const char *message = SampleDatabaseImport((const uint8_t *)instrument.sfz.data(), instrument.sfz.size(), name,
                                               60, 0, kSampleResourceSample, &identifier, true, true, folder);
    if (message) {
      state.SkipWithError(message);
      break;
    }
  }
  fflush(stderr);
  if (quiet) dup2(savedStderr, 2);
  close(savedStderr);
  free(folder);
  free(name);
  SampleDatabaseFree();
}
BENCHMARK(BM_ImportSFZ100Regions)->Unit(benchmark::kMillisecond);

}  // namespace
