// The ten recent patches, newest first (MyPlugin.recentPatches). Each entry holds the patch's name with
// its zero, its 185 parameters (f32, little-endian) and the engine's sample reference bytes; the
// values from 185 on are not kept. UI thread only.
#pragma once

#include <cstdint>

struct MyPlugin;

constexpr uint64_t RECENT_PATCH_VALUES_SIZE = 740;  // 185 parameters of 4 bytes

// Stores the current patch as entry 0; the others move down one place and entry 9 is dropped. When
// memory for the new entry runs out the list stays as it was.
void PatchPushRecent(MyPlugin *ui);

// Loads recent entry `index` (0 the newest): the current patch is pushed first, so the entry moves to
// `index` + 1. Name, parameters (when all 740 bytes are there) and sample reference go into the slot
// and the engine under the instance mutex; a reference that cannot be read gives the default sample,
// so the patch never lacks one. The patch's source is not changed. False for an empty entry or an
// index outside 0-9.
bool PatchLoadRecent(MyPlugin *ui, int index);
