// The import page's first pass over a 50 MB WAV file (stereo 16-bit, about 4.7 minutes at 44.1 kHz):
// reading the whole file with its size checks, decoding, normalising and writing it into the library
// as the page does before the engine plays it (target: at most 1 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_library.h"
#include "instance/sample_import.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"
#include "runtime/wav_decode.h"

namespace {

// The WAV file, made with sox beside a library.
struct LongWav {
  BenchLibrary library;
  std::string wav;

  bool Make() {
    if (!library.Make()) return false;
    const std::string &root = library.root;
    wav = root + "/long.wav";
    // 50 MB of data: 13,107,200 frames of 4 bytes.
    std::string command = "sox -n -r 44100 -c 2 -b 16 -t wavpcm " + wav + " synth 13107200s pinknoise vol 0.5 2>/dev/null";
    return system(command.c_str()) == 0;
  }
};

void BM_ImportWAV50MBFirstPass(benchmark::State &state) {
  LongWav file;
  if (!file.Make()) {
    state.SkipWithError("the WAV file could not be made");
    return;
  }
  WideChar *path = WideStringFromBytes(file.wav.c_str(), -1);
  WideChar *name = WideStringFromBytes("Long", -1);
  for (auto _ : state) {
    uint64_t identifier = 0;
    SampleImportFile(nullptr, path, name, 60, 0, kSampleResourceSample, &identifier, true);
    if (identifier != 1) {
      state.SkipWithError("the first pass was refused");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)std::filesystem::file_size(file.wav));
  free(path);
  free(name);
  SampleDatabaseFree();
}
BENCHMARK(BM_ImportWAV50MBFirstPass)->Unit(benchmark::kMillisecond);

}  // namespace
