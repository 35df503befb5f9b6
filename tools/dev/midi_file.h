// Standard MIDI Files (formats 0 and 1): the channel messages of every track, merged into one list in
// time order, with times in seconds from the file's tempo map (or its SMPTE time base).
#pragma once

#include <cstddef>
#include <cstdint>

struct MidiFileEvent {
  double seconds;
  uint8_t status;  // a channel message, 0x80-0xEF
  uint8_t data1;
  uint8_t data2;
};

struct MidiFile {
  MidiFileEvent *events;  // in time order; equal times keep file order (tracks in file order)
  size_t count;
  double lastSeconds;     // time of the last event of any kind, end-of-track included
};

// Parses a whole file held in memory. On failure returns false and points *reason at a sentence.
bool MidiFileParse(const uint8_t *bytes, size_t size, MidiFile *file, const char **reason);

void MidiFileFree(MidiFile *file);
