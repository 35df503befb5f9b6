// Fuzzes the WAV decoder: any bytes must decode or be refused with a message, never read out of bounds.
// The first byte chooses sample or wavetable and whether skip, end and loop start are given.
#include <fcntl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/wav_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (size < 1) return 0;
  uint8_t choice = data[0];
  int64_t skip = choice & 2 ? (choice >> 4) * 3 : -1;
  int64_t end = choice & 4 ? 5 + (choice >> 3) * 7 : -1;
  int64_t loop = choice & 8 ? (choice >> 5) : -1;
  uint64_t hash = 0;
  const char *message = SampleDecodeWAV(data + 1, size - 1, choice & 16, choice & 1 ? kSampleResourceWavetable : 1,
                                        60, sink, choice & 32 ? 0.5f : 1.0f, &hash, skip, end, loop);
  if (message && !message[0]) abort();
  return 0;
}
