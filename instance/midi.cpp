// The meaning of incoming MIDI channel messages.
#include "instance/plugin.h"

namespace {

// A controller change "presses" when it crosses upwards through 64 or downwards through 32.
bool ControllerPressed(uint8_t controller, uint8_t before, uint8_t value) {
  if (controller == 0) return false;
  // A change from 60 to 70 counts, and so does 40 to 20, but 70 to 40 does not: the gap between
  // the limits keeps small movements from counting.
  return (before <= 63 && value >= 64) || (before >= 32 && value <= 31);
}

// The flag is chosen by member pointer, so the two pedals share this loop. Clearing it keeps a
// later pedal release from letting the same note go twice.
void ReleaseWhere(SynthInstance *instance, uint64_t channel, uint8_t SynthNote::*flag) {
  for (uint64_t i = 0; i < instance->noteCount; i++) {
    SynthNote *note = instance->notes[i];
    if (note->channel == channel && note->*flag) {
      SynthNoteRelease(instance, note);
      note->*flag = 0;
    }
  }
}

// Applies the pedals and the modulation wheel first, then checks whether the change counts as a
// press. A controller can do both: a pedal that is also assigned to patch switching still works as
// a pedal.
void ControlChange(MyPlugin *plugin, uint64_t channel, uint8_t controller, uint8_t value) {
  SynthInstance *instance = &plugin->synth;
  bool down = value >= 64;
  if (controller == 66) {
    plugin->sostenuto = down;
    if (!down) {
      ReleaseWhere(instance, channel, &SynthNote::sostenutoHeld);
      // Notes still sounding lose the mark, so the next press of the pedal can hold them.
      for (uint64_t i = 0; i < instance->noteCount; i++) instance->notes[i]->beganUnderSostenuto = 0;
    }
  } else if (controller == 64) {
    plugin->sustain = down;
    if (!down) ReleaseWhere(instance, channel, &SynthNote::sustained);
  } else if (controller == 1) {
    instance->modWheel = value / 127.0f;
  }

  // Read before the new value is stored at the end, or no crossing would ever be seen.
  uint8_t before = plugin->controllerValues[controller];
  if (ControllerPressed(controller, before, value)) {
    // While a controller is being learned, a press is only recorded and does not also switch
    // patches.
    if (plugin->midiLearnAction.load() != MIDI_LEARN_NONE) {
      plugin->learnedController.store(controller);
    } else if (controller == pluginSettings.priorPatchController.load(std::memory_order_relaxed)) {
      plugin->priorPatchRequest.store(1);
    } else if (controller == pluginSettings.nextPatchController.load(std::memory_order_relaxed)) {
      plugin->nextPatchRequest.store(1);
    }
  }
  plugin->controllerValues[controller] = value;
}

// With a pedal down the note is marked instead of released, and ReleaseWhere lets it go when that
// pedal rises. Sustain comes first; sostenuto holds only notes that began before it was pressed.
void NoteOff(MyPlugin *plugin, uint64_t channel, uint64_t key) {
  SynthInstance *instance = &plugin->synth;
  // Released notes of the key are not looked at: they have nothing left to let go of.
  for (SynthNote *note = SynthNotesHeld(instance, channel, key), *next; note; note = next) {
    // Taken before the note is released, so the walk does not rely on the note's link afterwards.
    next = note->heldNext;
    if (plugin->sustain) {
      note->sustained = 1;
    } else if (plugin->sostenuto && !note->beganUnderSostenuto) {
      note->sostenutoHeld = 1;
    } else {
      SynthNoteRelease(instance, note);
    }
  }
}

// Striking a key again first releases its notes that are still held, including those kept by the
// sustain pedal. Notes held by sostenuto ring on beside the new one.
void NoteOn(MyPlugin *plugin, uint64_t channel, uint64_t key, float velocity) {
  SynthInstance *instance = &plugin->synth;
  for (SynthNote *note = SynthNotesHeld(instance, channel, key), *next; note; note = next) {
    next = note->heldNext;
    if (!note->sostenutoHeld) SynthNoteRelease(instance, note);
  }
  // The pitch is in hundredths of a semitone from key 60: key 69 gives 900, key 48 gives -1200.
  SynthNoteCreate(plugin, key, NOTE_IDENTIFIER_MIDI, channel, velocity, ((float)key - 60.0f) * 100.0f);
}

}  // namespace

// Splits the status byte into kind and channel, so 0x93 is a note-on for channel 3, counted from
// 0. Kinds without a case are ignored.
void MIDIProcessMessage(MyPlugin *plugin, uint8_t status, uint8_t data1, uint8_t data2) {
  SynthInstance *instance = &plugin->synth;
  uint8_t kind = status & 0xf0;
  uint64_t channel = status & 0x0f;
  uint8_t value = data2 & 0x7f;
  float velocity = value / 127.0f;
  uint64_t key = data1 & 0x7f;
  switch (kind) {
    case 0xa0:
      for (uint64_t i = 0; i < instance->noteCount; i++) {
        SynthNote *note = instance->notes[i];
        if (note->key == key && note->channel == channel) note->expressions[2] = velocity;
      }
      break;
    case 0xb0:
      ControlChange(plugin, channel, data1, value);
      break;
    case 0xd0:
      instance->channelPressure = (data1 & 0x7f) / 127.0f;
      break;
    case 0xe0:
      // Joins two 7-bit halves, the low one first. Bytes 0 and 64 make 8192 and give 0; 0 and 0
      // give -1; 127 and 127 make 16383, just under 1.
      instance->pitchBend = ((float)(data1 & 0x7f) + 128.0f * value - 8192.0f) / 8192.0f;
      break;
    case 0x80:
      NoteOff(plugin, channel, key);
      break;
    case 0x90:
      // MIDI allows a note-on with velocity 0 to stand for a note-off, so it must not start a
      // silent note.
      if (value == 0) {
        NoteOff(plugin, channel, key);
      } else {
        NoteOn(plugin, channel, key, velocity);
      }
      break;
    default:
      break;
  }
}

SynthNote *SynthNoteCreate(MyPlugin *plugin, uint64_t key, uint64_t identifier, uint64_t channel, float velocity,
                           float pitch) {
  // Passes on whether the sostenuto pedal is down at this moment, which decides how NoteOff later
  // treats a note begun under it.
  return SynthNoteAppend(&plugin->synth, key, identifier, channel, velocity, pitch, plugin->sostenuto);
}
