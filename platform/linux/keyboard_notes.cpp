/*
 * Keeps the notes of the computer keyboard in step with its keys. The instance's note array is
 * itself the record of what is held: a press searches it before creating a note, and a release
 * searches it for the note to end. Each entry point holds the host mutex across both the search
 * and the change.
 */
#include "platform/linux/keyboard_notes.h"

namespace {

// A released note can still be in the array; leaving it out lets the same pitch start again.
bool IsKeyboardNote(const SynthNote *note) { return note->channel == kKeyboardNoteChannel && !note->released; }

SynthNote *FindSounding(SynthInstance *synth, int32_t cents) {
  for (uint64_t i = 0; i < synth->noteCount; i++) {
    SynthNote *note = synth->notes[i];
    // The same widening is used when the note is created, so a negative pitch such as -1200
    // matches its key.
    if (IsKeyboardNote(note) && note->key == static_cast<uint64_t>(static_cast<int64_t>(cents))) return note;
  }
  return nullptr;
}

}  // namespace

void KeyboardNotePress(MyPlugin *ui, pthread_mutex_t *hostMutex, int32_t cents) {
  pthread_mutex_lock(hostMutex);
  if (!FindSounding(&ui->synth, cents)) {
    SynthNoteCreate(ui, static_cast<uint64_t>(static_cast<int64_t>(cents)), NOTE_IDENTIFIER_MIDI,
                    kKeyboardNoteChannel, 0.8f, static_cast<float>(cents));
  }
  pthread_mutex_unlock(hostMutex);
}

void KeyboardNoteRelease(MyPlugin *ui, pthread_mutex_t *hostMutex, int32_t cents) {
  pthread_mutex_lock(hostMutex);
  if (SynthNote *note = FindSounding(&ui->synth, cents)) SynthNoteRelease(&ui->synth, note);
  pthread_mutex_unlock(hostMutex);
}

void KeyboardNotesReleaseAll(MyPlugin *ui, pthread_mutex_t *hostMutex) {
  pthread_mutex_lock(hostMutex);
  for (uint64_t i = 0; i < ui->synth.noteCount; i++) {
    if (IsKeyboardNote(ui->synth.notes[i])) SynthNoteRelease(&ui->synth, ui->synth.notes[i]);
  }
  pthread_mutex_unlock(hostMutex);
}
