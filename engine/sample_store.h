// The sample store: keeps the patch's sample decoded in the render state. At every render it compares
// the wanted sample identifier with the loaded one, starts the loader thread when they differ, and at a
// later render takes the finished job over and publishes the sample status.
//
// The audio thread never waits, prints or frees sample data here: zones it lets go of are handed to the
// next loader run (SampleLoader.retired), which frees them on its own thread.
#pragma once

#include <cstdint>

#include "engine/sample_loader.h"

enum SampleStatus : int32_t {
  kSampleStatusNone = 0,
  kSampleStatusLoading = 1,
  kSampleStatusError = 2,
  kSampleStatusReady = 3,
};

// One update of `loaded` towards `wanted` (0: no sample). True when the wanted sample is in place (or
// none is wanted), false while it loads. `tookOver` is set when a finished job became the loaded set, so
// that sounding voices choose their zone again.
bool SampleStoreUpdateZones(SampleLoader *loader, SampleZoneSet *loaded, uint64_t wanted, int32_t *status,
                            bool *tookOver);

// Waits for a running loader thread and frees everything the loader holds (the job and retired zones).
// Not for the audio thread.
void SampleLoaderStop(SampleLoader *loader);
