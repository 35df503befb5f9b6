// The host-side note records and their event list.
#include <cstdlib>
#include <cstring>

#include "engine/instance.h"
#include "engine/tuning.h"

void SynthNoteEventPush(SynthInstance *instance, uint64_t kind, SynthNote *note) {
  if (instance->noteEventCount == instance->noteEventCapacity) {
    uint64_t capacity = instance->noteEventCapacity * 2 + 4;
    void *grown = realloc(instance->noteEvents, capacity * sizeof(SynthNoteEvent));
    if (!grown) return;  // the event is lost; nothing in the engine depends on the list
    instance->noteEvents = (SynthNoteEvent *)grown;
    instance->noteEventCapacity = capacity;
  }
  instance->noteEvents[instance->noteEventCount++] = {kind, note};
}

void SynthNoteFree(SynthNote *note) {
  if (!note) return;
  free(note->parameterOffsets);
  free(note);
}

SynthNote *SynthNoteAppend(SynthInstance *instance, uint64_t key, uint64_t identifier, uint64_t channel,
                           float velocity, float pitch, uint8_t beganUnderSostenuto) {
  SynthNote **grown = (SynthNote **)realloc(instance->notes, (instance->noteCount + 1) * sizeof(SynthNote *));
  if (!grown) return nullptr;
  instance->notes = grown;
  SynthNote *note = (SynthNote *)calloc(1, sizeof(SynthNote));
  if (!note) return nullptr;
  note->key = key;
  note->identifier = identifier;
  note->channel = channel;
  note->velocity = velocity;
  note->pitch = pitch;
  note->beganUnderSostenuto = beganUnderSostenuto;
  note->tuningOffset = MTSClientTuningOffset(instance, note);
  instance->notes[instance->noteCount++] = note;
  SynthNoteEventPush(instance, NOTE_EVENT_CREATED, note);
  return note;
}

void SynthNoteRelease(SynthInstance *instance, SynthNote *note) {
  if (!note->released) SynthNoteEventPush(instance, NOTE_EVENT_RELEASED, note);
  note->released = 1;
}

uint64_t SynthNotesReleaseAll(SynthInstance *instance) {
  for (uint64_t i = 0; i < instance->noteCount; i++) {
    SynthNote *note = instance->notes[i];
    SynthNoteRelease(instance, note);
    note->sustained = 0;
    note->sostenutoHeld = 0;
  }
  return instance->noteCount;
}

void SynthNotesRemoveMatching(SynthInstance *instance, bool (*predicate)(SynthInstance *, SynthNote *, void *),
                              void *user) {
  for (uint64_t i = 0; i < instance->noteCount; i++) {
    while (i < instance->noteCount && predicate(instance, instance->notes[i], user)) {
      SynthNote *note = instance->notes[i];
      SynthNoteEventPush(instance, NOTE_EVENT_REMOVED + 256 * note->released, note);
      SynthNoteFree(note);
      instance->notes[i] = instance->notes[instance->noteCount - 1];
      instance->noteCount--;
    }
  }
}

uint64_t SynthNotesRemoveFinished(SynthInstance *instance, void (*callback)(SynthInstance *, SynthNote *, void *),
                                  void *user) {
  uint64_t i = 0;
  while (i < instance->noteCount) {
    SynthNote *note = instance->notes[i];
    if (!note->finished) {
      i++;
      continue;
    }
    if (callback) callback(instance, note, user);
    SynthNoteFree(note);
    memmove(&instance->notes[i], &instance->notes[i + 1], (instance->noteCount - i - 1) * sizeof(SynthNote *));
    instance->noteCount--;
  }
  return instance->noteCount;
}
