// MyPlugin: the whole record of one synthesizer instance, with the engine's SynthInstance, the
// editor's EditorState, the current patch and the MIDI state, and the list of live instances. This is
// the one header that holds the record; only the layers above the engine and the UI toolkit include it
// (the engine works on the SynthInstance inside, the toolkit on the EditorState).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/instance.h"
#include "runtime/patch_slot.h"
#include "runtime/thread.h"
#include "ui/editor_state.h"

struct PlatformWindow;
struct PatchBrowserState;
struct PatchSource;

// The bank import/export worker; filled in by the bank code.
struct BankWorker {
  Thread thread;
  uint8_t joined;
  uint8_t started;
  void *state;
};

constexpr uint64_t PLUGIN_STATE_MAGIC = 0xcd4e45aee0664b81ull;
constexpr uint64_t PLUGIN_STATE_VERSION = 23;
constexpr int RECENT_PATCH_COUNT = 10;

enum MIDILearnAction : uint8_t {
  MIDI_LEARN_NONE = 0,
  MIDI_LEARN_PRIOR_PATCH = 1,
  MIDI_LEARN_NEXT_PATCH = 2,
};

// The whole instance. The request bytes, the MIDI-learn action and the learned controller are shared
// by the MIDI input and the editor's timer, so they are atomics.
struct MyPlugin {
  SynthInstance synth;
  EditorState editor;
  char *workerMessage;  // owned
  PlatformWindow *window;
  int32_t lastPointerX, lastPointerY;
  BankWorker bankWorker;
  PatchSource *patchSource;  // owned
  std::atomic<uint8_t> cancel;  // set by PluginDestroy; the bank worker polls it
  uint64_t stateMagic;
  uint64_t stateVersion;
  uint16_t patchSlotIndex;  // always 0
  PatchSlot patch;
  SynthStatus status;
  RecentPatch recentPatches[RECENT_PATCH_COUNT];  // newest first
  uint8_t sustain;
  uint8_t sostenuto;
  std::atomic<uint8_t> priorPatchRequest;  // taken by the editor timer with compare-and-swap
  std::atomic<uint8_t> nextPatchRequest;
  uint8_t controllerValues[256];
  std::atomic<uint8_t> midiLearnAction;     // MIDILearnAction
  std::atomic<uint8_t> learnedController;
  PatchBrowserState *patchBrowser;  // owned
};

// Settings the first instance reads, for the whole program.
struct PluginSettings {
  // Controller numbers that step to the previous and next patch; changed by MIDI learn.
  std::atomic<uint8_t> priorPatchController;
  std::atomic<uint8_t> nextPatchController;
};

extern PluginSettings pluginSettings;

// The live instances, in the order they were made (PluginInitialise adds, PluginDestroy removes:
// startup/startup.h).
uint64_t PluginInstanceCount();
MyPlugin *PluginInstanceAt(uint64_t index);
bool PluginInstanceAdd(MyPlugin *plugin);
void PluginInstanceRemove(MyPlugin *plugin);

// One MIDI channel message. Callers hold the host mutex.
void MIDIProcessMessage(MyPlugin *plugin, uint8_t status, uint8_t data1, uint8_t data2);

// A new note, marked as begun under the sostenuto pedal while the pedal is down; null (and nothing
// made) when memory runs out.
SynthNote *SynthNoteCreate(MyPlugin *plugin, uint64_t key, uint64_t identifier, uint64_t channel, float velocity,
                           float pitch);

