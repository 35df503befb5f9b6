// The synthesizer instance: MyPlugin with its engine-facing SynthInstance, the host-side note records
// and their event list, and the instance's life cycle.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "engine/instance_placeholders.h"
#include "engine/parameters.h"
#include "engine/status.h"

struct SynthVoiceState;
struct SampleLoader;

// One held or sounding key as the host sees it; zero-filled on creation.
struct SynthNote {
  uint8_t released;             // let go, or replaced
  uint8_t finished;             // set by the engine when no voice plays it; the host then frees it
  uint8_t voiceStarted;         // set by the engine when it started a voice for it
  uint8_t sustained;            // released while the sustain pedal was down
  uint8_t sostenutoHeld;        // released while the sostenuto pedal held it
  uint8_t beganUnderSostenuto;  // created while the sostenuto pedal was down
  uint64_t key;                 // 0-127
  uint64_t identifier;          // all ones for notes from MIDI
  uint64_t channel;             // 0-15
  float velocity;               // 0 to 1
  float pitch;                  // cents relative to key 60
  float extraPitch;             // cents added by the engine
  float tuningOffset;           // cents from the tuning client
  float expressions[3];         // the third is the polyphonic key pressure
  float *parameterOffsets;      // optional per-note additions to the parameters, owned
};

enum SynthNoteEventKind : uint64_t {
  NOTE_EVENT_CREATED = 1,
  NOTE_EVENT_RELEASED = 2,
  NOTE_EVENT_REMOVED = 3,  // + 256 when the note had been released
};

struct SynthNoteEvent {
  uint64_t kind;
  SynthNote *note;
};

constexpr uint64_t NOTE_IDENTIFIER_MIDI = ~0ull;

// The part of the instance that the engine sees.
struct SynthInstance {
  SynthNote **notes;  // oldest first, owned
  uint64_t noteCount;
  SynthNoteEvent *noteEvents;  // emptied by the render step after every block
  uint64_t noteEventCount;
  uint64_t noteEventCapacity;
  float modWheel;         // controller 1 / 127
  float pitchBend;        // -1 to 8191/8192
  float channelPressure;  // 0 to 1
  float sampleRate;       // set by the render step before each block
  float samplesPerBeat;   // sample rate x 60 / tempo, likewise
  uint8_t reset;          // engine reset request, cleared by the engine
  uint8_t pendingReset;   // moved into reset by the render step under the parameter mutex
  SynthVoiceState *renderState;  // owned by the engine, created on its first block
  SampleLoader *sampleLoader;    // owned by the engine
  SynthStatus *status;
  uint64_t *sampleReference;     // identifier of the patch's sample, or null for none
  pthread_mutex_t instanceMutex;
  float liveParameters[PARAMETER_COUNT];    // written by the editor under the parameter mutex
  float renderParameters[PARAMETER_COUNT];  // the copy the engine reads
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
  uint8_t cancel;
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

// The parameter mutex: one for the program; every editor write of a parameter and the render step's
// copy of the live parameters take it.
extern pthread_mutex_t parameterMutex;

// Sets up a zero-filled MyPlugin in place; main thread, before audio starts.
void PluginInitialise(MyPlugin *plugin);

// Tears the instance down; true when it was the last one.
bool PluginDestroy(MyPlugin *plugin);

// The live instances, in the order they were made.
uint64_t PluginInstanceCount();
MyPlugin *PluginInstanceAt(uint64_t index);

// Asks for an engine reset at the next block.
void PluginRequestReset(SynthInstance *instance);

// One MIDI channel message. Callers hold the host mutex.
void MIDIProcessMessage(MyPlugin *plugin, uint8_t status, uint8_t data1, uint8_t data2);

// Notes. A failed allocation creates nothing and returns null.
SynthNote *SynthNoteCreate(MyPlugin *plugin, uint64_t key, uint64_t identifier, uint64_t channel, float velocity,
                           float pitch);
void SynthNoteRelease(SynthInstance *instance, SynthNote *note);
uint64_t SynthNotesReleaseAll(SynthInstance *instance);
void SynthNotesRemoveMatching(SynthInstance *instance, bool (*predicate)(SynthInstance *, SynthNote *, void *),
                              void *user);
uint64_t SynthNotesRemoveFinished(SynthInstance *instance, void (*callback)(SynthInstance *, SynthNote *, void *),
                                  void *user);
void SynthNoteEventPush(SynthInstance *instance, uint64_t kind, SynthNote *note);
void SynthNoteFree(SynthNote *note);
