// The sample store: keeps the render state's zone set in step with the patch's sample reference. At
// every render it compares the wanted identifier with the loaded one, hands a job to the loader's
// thread when they differ, and at a later render takes the finished job over and publishes the sample
// status.
//
// The audio thread never starts a thread, waits, prints or frees sample data here: the loader's thread
// is started with the instance (SynthEngineStart, engine/render_step.h), zones the audio thread lets go
// of are handed to the next job (SampleLoader.retired), which frees them on the loader's thread, and the
// loader prints "sample ready" or "sample error" when a job finishes.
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

// The instance's loader, made (and its thread started) when absent; null without memory.
SampleLoader *SampleLoaderEnsure(SynthInstance *instance);

// Stops the loader (joining its thread) and frees it with every zone it holds; the instance's loader
// pointer becomes null. Not for the audio thread.
void SampleLoaderDestroy(SynthInstance *instance);

// Waits for a handed-over job to finish (the loader keeps its result for the next update). Not for the
// audio thread.
void SampleLoaderJoin(SynthInstance *instance);
