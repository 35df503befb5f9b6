// The sample store: keeps the render state's zone set in step with the patch's sample reference.
#pragma once

#include <cstdint>

#include "engine/render_state.h"

struct SynthInstance;

// Brings the loaded sample in line with the wanted one; true when it is in place (or none is
// wanted), false while it is loading. Called once per render and in a loop by the waiting messages.
bool SampleStoreUpdate(SynthInstance *instance);

// The identifier the store wants now: 1 while the import page plays its file, else the patch's.
uint64_t SampleStoreWantedIdentifier(const SynthInstance *instance);

// Frees the zone buffers and the zone array; clears the set.
void SampleDataFree(SampleZoneSet *set);

// Stops the loader (joining its thread) and frees it; the instance's loader pointer becomes null.
void SampleLoaderDestroy(SynthInstance *instance);

// Waits for a started loader thread to end (the loader keeps its result for the next update).
void SampleLoaderJoin(SynthInstance *instance);
