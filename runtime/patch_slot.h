// The records of the current patch that MyPlugin embeds: the patch slot, the recent patches and where
// the current patch came from. The operations on them are in instance/patch.h, instance/patch_recent.h,
// instance/patch_name.h and instance/patch_source.h.
#pragma once

#include <cstdint>

#include "runtime/buffer.h"

constexpr int PATCH_NAME_SIZE = 100;
constexpr int PATCH_VALUE_COUNT = 4000;

// The current patch: name (zero-terminated, at most 99 bytes) and values. values[0..184] are the
// parameters in the order of the parameter table, in [0, 1]; the rest carry no meaning of their own but
// travel with the patch file.
struct PatchSlot {
  char name[PATCH_NAME_SIZE];
  float values[PATCH_VALUE_COUNT];
};

// One recently used patch, serialised: the name with its zero, the 185 parameter values (f32,
// little-endian) and the engine's sample reference bytes. An empty entry has no data.
typedef ByteBuffer RecentPatch;

// Where the current patch came from: a heap block, either the user file's wide path or a factory
// patch's path in the resource pack (instance/patch_source.h).
struct PatchSource;
