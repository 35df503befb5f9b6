// Records that MyPlugin embeds and that later subsystems own: the editor's state and the bank worker
// (the patch slot and the recent patches are in runtime/patch_slot.h). Each holds what the engine
// needs of it today; the subsystem that builds it moves its record into its own header and removes it
// from here.
#pragma once

#include <cstdint>

#include "runtime/patch_slot.h"
#include "runtime/thread.h"
#include "ui/editor_state.h"

struct PlatformWindow;
struct PatchBrowserState;

// The bank import/export worker; filled in by the bank code.
struct BankWorker {
  Thread thread;
  uint8_t joined;
  uint8_t started;
  void *state;
};
