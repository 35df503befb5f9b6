// Fuzzes the sample loader's file parser: sample files also arrive inside banks, so any bytes must parse
// into zones or be refused, never read out of bounds, and every zone must carry its guard frames.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/sample_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  SampleZoneSet set = {};
  bool parsed = SampleFileParse(&set, data, size);
  for (uint64_t i = 0; i < set.count; i++) {
    const SampleZone &zone = set.zones[i];
    if (!zone.channels[0].data) continue;
    if (zone.channels[0].length != (int32_t)zone.loopEnd + 5) abort();
    for (int32_t j = 0; j < zone.channels[0].length; j++) {
      if (!std::isfinite(zone.channels[0].data[j])) abort();
    }
  }
  if (parsed && set.count == 0) abort();
  SampleDataFree(&set);
  return 0;
}
