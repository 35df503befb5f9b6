// The sample store: keeps the render state's zone set in step with the patch's sample reference. At
// every render it compares the wanted identifier with the loaded one, starts the loader thread when they
// differ, and at a later render takes the finished job over and publishes the sample status.
//
// The audio thread never waits, prints or frees sample data here: zones it lets go of are handed to the
// next loader run (SampleLoader.retired), which frees them on its own thread, and the loader thread
// prints "sample ready" or "sample error" when it finishes.
#pragma once

#include <cstdint>

#include "engine/render_state.h"
#include "engine/sample_loader.h"

struct SynthInstance;

// Brings the loaded sample in line with the wanted one; true when it is in place (or none is
// wanted), false while it is loading. Called once per render and in a loop by the waiting messages.
bool SampleStoreUpdate(SynthInstance *instance);

// The identifier the store wants now: 1 while the import page plays its file, else the patch's.
uint64_t SampleStoreWantedIdentifier(const SynthInstance *instance);

// One update of `loaded` towards `wanted` (0: no sample), the part of SampleStoreUpdate that needs no
// instance. `tookOver` is set when a finished job became the loaded set, or the set changed otherwise,
// so that sounding voices choose their zone again. A loader thread that cannot be started counts as a
// failed load.
bool SampleStoreUpdateZones(SampleLoader *loader, SampleZoneSet *loaded, uint64_t wanted, int32_t *status,
                            bool *tookOver);

// Stops the loader (joining its thread) and frees it with every zone it holds; the instance's loader
// pointer becomes null. Not for the audio thread.
void SampleLoaderDestroy(SynthInstance *instance);

// Waits for a started loader thread to end (the loader keeps its result for the next update). Not for
// the audio thread.
void SampleLoaderJoin(SynthInstance *instance);
