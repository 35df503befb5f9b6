// The host-side note records and their event list.
#include <cstdlib>
#include <cstring>

#include "engine/instance.h"
#include "engine/tuning.h"

// The event keeps the note pointer itself, not a copy of the note.
void SynthNoteEventPush(SynthInstance *instance, uint64_t kind, SynthNote *note) {
  if (instance->noteEventCount == instance->noteEventCapacity) {
    // The + 4 lets an empty list grow: capacity goes 0, 4, 12, 28.
    uint64_t capacity = instance->noteEventCapacity * 2 + 4;
    void *grown = realloc(instance->noteEvents, capacity * sizeof(SynthNoteEvent));
    if (!grown) return;  // the event is lost; nothing in the engine depends on the list
    // The list is replaced only after realloc succeeds, so a failure leaves the old events and
    // capacity valid.
    instance->noteEvents = (SynthNoteEvent *)grown;
    instance->noteEventCapacity = capacity;
  }
  instance->noteEvents[instance->noteEventCount++] = {kind, note};
}

namespace {

// Puts the note at the head of its key's list, so the newest held note comes first. A key or
// channel out of range leaves held at 0, and HeldUnlink then skips the note.
void HeldLink(SynthInstance *instance, SynthNote *note) {
  if (note->key >= 128 || note->channel >= 16) return;
  SynthNote **first = &instance->heldByKey[note->channel][note->key];
  note->heldNext = *first;
  note->heldPrevious = nullptr;
  if (*first) (*first)->heldPrevious = note;
  *first = note;
  note->held = 1;
}

// The held flag makes a second call do nothing, so a note that was released earlier can be
// unlinked again on removal.
void HeldUnlink(SynthInstance *instance, SynthNote *note) {
  if (!note->held) return;
  if (note->heldPrevious) {
    note->heldPrevious->heldNext = note->heldNext;
  } else {
    // Without a predecessor the note is the head, so the table entry must move on to the next
    // note.
    instance->heldByKey[note->channel][note->key] = note->heldNext;
  }
  if (note->heldNext) note->heldNext->heldPrevious = note->heldPrevious;
  note->heldNext = note->heldPrevious = nullptr;
  note->held = 0;
}

}  // namespace

SynthNote *SynthNotesHeld(SynthInstance *instance, uint64_t channel, uint64_t key) {
  return key < 128 && channel < 16 ? instance->heldByKey[channel][key] : nullptr;
}

void SynthNotesFreeAll(SynthInstance *instance) {
  for (uint64_t i = 0; i < instance->noteCount; i++) SynthNoteFree(instance->notes[i]);
  free(instance->notes);
  instance->notes = nullptr;
  instance->noteCount = instance->noteCapacity = 0;
  // The table still points at the freed notes, because they were not unlinked one by one.
  memset(instance->heldByKey, 0, sizeof instance->heldByKey);
}

// Frees memory only; the caller takes the note out of the array and out of its held list.
void SynthNoteFree(SynthNote *note) {
  if (!note) return;
  free(note->parameterOffsets);
  free(note);
}

SynthNote *SynthNoteAppend(SynthInstance *instance, uint64_t key, uint64_t identifier, uint64_t channel,
                           float velocity, float pitch, uint8_t beganUnderSostenuto) {
  // The array slot is secured before the note exists, so neither allocation failure leaves a
  // partly added note.
  if (instance->noteCount == instance->noteCapacity) {
    uint64_t capacity = instance->noteCapacity * 2 + 16;
    SynthNote **grown = (SynthNote **)realloc(instance->notes, capacity * sizeof(SynthNote *));
    if (!grown) return nullptr;
    instance->notes = grown;
    instance->noteCapacity = capacity;
  }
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
  HeldLink(instance, note);
  SynthNoteEventPush(instance, NOTE_EVENT_CREATED, note);
  return note;
}

// Pushes the event on the first release only; the note stays in the array until a removal call
// takes it out.
void SynthNoteRelease(SynthInstance *instance, SynthNote *note) {
  if (!note->released) SynthNoteEventPush(instance, NOTE_EVENT_RELEASED, note);
  note->released = 1;
  HeldUnlink(instance, note);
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
    // Removal moves the last note into slot i, so the same slot is tested again: removing A from
    // A, B, C gives C, B.
    while (i < instance->noteCount && predicate(instance, instance->notes[i], user)) {
      SynthNote *note = instance->notes[i];
      // A released note (released = 1) adds 256 to the kind.
      SynthNoteEventPush(instance, NOTE_EVENT_REMOVED + 256 * note->released, note);
      HeldUnlink(instance, note);
      SynthNoteFree(note);
      instance->notes[i] = instance->notes[instance->noteCount - 1];
      instance->noteCount--;
    }
  }
}

uint64_t SynthNotesRemoveFinished(SynthInstance *instance, void (*callback)(SynthInstance *, SynthNote *, void *),
                                  void *user) {
  // One pass that keeps the order of the notes that stay, however many go.
  uint64_t kept = 0;
  for (uint64_t i = 0; i < instance->noteCount; i++) {
    SynthNote *note = instance->notes[i];
    if (!note->finished) {
      instance->notes[kept++] = note;
      continue;
    }
    // The callback runs before unlinking and freeing, so it can still read the note; no event is
    // pushed here.
    if (callback) callback(instance, note, user);
    HeldUnlink(instance, note);
    SynthNoteFree(note);
  }
  instance->noteCount = kept;
  return kept;
}
