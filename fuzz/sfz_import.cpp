// Fuzzes the SFZ import: any instrument text runs through the import script and its host functions to
// zones or a refusal, never out of bounds and never outside the instrument's folder. The folder holds one
// small WAV file ("a.wav") and a subfolder, so that paths can find something. The script logs every
// region on standard error and a refusal on standard output: run with -close_fd_mask=3 to keep the
// fuzzer's own output readable.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/hash.h"
#include "instance/sample_import.h"
#include "tests/support/wav_builder.h"

namespace {

char folder[] = "/tmp/tamsine-fuzz-sfz.XXXXXX";

// The folder goes when the program ends, so that replaying the corpus in the test suite leaves nothing.
void RemoveInstrumentFolder() {
  unlink((std::string(folder) + "/a.wav").c_str());
  rmdir((std::string(folder) + "/Samples").c_str());
  rmdir(folder);
}

WideChar *FuzzInstrumentFolder() {
  if (!mkdtemp(folder)) abort();
  atexit(RemoveInstrumentFolder);
  std::string wav = WavRiff(WavFmt(1, 1, 44100, 16) + WavData16(WavRamp16(64)) + WavSmpl(8, 40));
  std::string path = std::string(folder) + "/a.wav";
  FILE *file = fopen(path.c_str(), "wb");
  if (!file || fwrite(wav.data(), 1, wav.size(), file) != wav.size()) abort();
  fclose(file);
  mkdir((std::string(folder) + "/Samples").c_str(), 0775);
  return WideStringFromBytes((std::string(folder) + "/").c_str(), -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static WideChar *folder = FuzzInstrumentFolder();
  static int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  uint64_t hash = kHashFNV1a64Basis;
  const char *message = SampleImportSFZ(data, size, 60, sink, &hash, folder);
  if (message && !message[0]) abort();
  return 0;
}
