// The synthesizer instance as the engine sees it: SynthInstance, the host-side note records and their
// event list, and the program's parameter mutex. The whole instance record, MyPlugin, which embeds a
// SynthInstance, is instance/plugin.h; nothing in the engine sees it.
#pragma once

#include <pthread.h>

#include <cstdint>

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
  SynthNote *heldNext;          // the instance's held notes of the same channel and key (heldByKey)
  SynthNote *heldPrevious;
  uint8_t held;                 // linked there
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
  uint64_t noteCapacity;
  // The notes of each MIDI channel and key that are not released yet, newest first, so that a note
  // message looks at the few notes it concerns and not at every released note still sounding.
  SynthNote *heldByKey[16][128];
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
  uint8_t pendingPanic;   // likewise: the render step also ends every note, so their voices go
  SynthVoiceState *renderState;  // owned by the engine, made with the instance (SynthEngineStart)
  SampleLoader *sampleLoader;    // owned by the engine, likewise, with its thread
  SynthStatus *status;
  uint64_t *sampleReference;     // identifier of the patch's sample, or null for none
  pthread_mutex_t instanceMutex;
  float liveParameters[PARAMETER_COUNT];    // written by the editor under the parameter mutex
  float renderParameters[PARAMETER_COUNT];  // the copy the engine reads
};

// The parameter mutex: one for the program (created with the first instance); every editor write of a
// parameter and the render step's copy of the live parameters take it, and it is never held together
// with another lock.
extern pthread_mutex_t parameterMutex;

// Asks for an engine reset at the next block.
void PluginRequestReset(SynthInstance *instance);
// Asks for the panic: at the next block every note ends at once (its voices go without a release)
// and the engine resets, so the block is silent.
void PluginRequestPanic(SynthInstance *instance);

// Notes. A failed allocation creates nothing and returns null (SynthNoteCreate, which reads the
// instance's pedals, is instance/plugin.h).
void SynthNoteRelease(SynthInstance *instance, SynthNote *note);
uint64_t SynthNotesReleaseAll(SynthInstance *instance);
void SynthNotesRemoveMatching(SynthInstance *instance, bool (*predicate)(SynthInstance *, SynthNote *, void *),
                              void *user);
uint64_t SynthNotesRemoveFinished(SynthInstance *instance, void (*callback)(SynthInstance *, SynthNote *, void *),
                                  void *user);
void SynthNoteEventPush(SynthInstance *instance, uint64_t kind, SynthNote *note);
void SynthNoteFree(SynthNote *note);
// The first of the notes held on this MIDI channel and key (follow heldNext); null for none or for a
// channel or key outside MIDI's range.
SynthNote *SynthNotesHeld(SynthInstance *instance, uint64_t channel, uint64_t key);
// Frees every note and empties the list.
void SynthNotesFreeAll(SynthInstance *instance);
// Appends a zero-filled note with these values to the note list and its created event. Callers that
// know the instance's sostenuto pedal use SynthNoteCreate.
SynthNote *SynthNoteAppend(SynthInstance *instance, uint64_t key, uint64_t identifier, uint64_t channel,
                           float velocity, float pitch, uint8_t beganUnderSostenuto);
