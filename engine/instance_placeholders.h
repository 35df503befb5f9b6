// Records that MyPlugin embeds and that later subsystems own: the editor's state, the patch slot,
// the recent patches, the bank worker. Each holds what the engine needs of it today; the subsystem
// that builds it moves its record into its own header and removes it from here.
#pragma once

#include <cstdint>

#include "runtime/buffer.h"
#include "runtime/thread.h"
#include "ui/editor_state.h"

constexpr int PATCH_NAME_SIZE = 100;
constexpr int PATCH_VALUE_COUNT = 4000;

// The current patch: name (at most 99 bytes) and values, of which the first 185 are the parameters.
struct PatchSlot {
  char name[PATCH_NAME_SIZE];
  float values[PATCH_VALUE_COUNT];
};

// One recently used patch, as serialised bytes: name, 185 values, sample reference.
typedef ByteBuffer RecentPatch;

struct PlatformWindow;
struct PatchSource;
struct PatchBrowserState;

// The bank import/export worker; filled in by the bank code.
struct BankWorker {
  Thread thread;
  uint8_t joined;
  uint8_t started;
  void *state;
};
