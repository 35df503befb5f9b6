// Cutting a MIDI byte stream into channel messages. Bytes arrive in pieces of any size (a message may
// be split across packets and packet lists); the framer keeps what it needs between pieces, so it never
// allocates.
//
// The stream is read as MIDI defines it: a channel status byte stays in force for the data bytes that
// follow (running status), so a run of note-offs sent as bare data bytes is not lost; real-time bytes
// (0xF8-0xFF) may stand anywhere, even inside another message, and are passed over without disturbing
// it; a system-exclusive message ends at its 0xF7 or at the next status byte, whichever comes first.
// System messages are consumed and never delivered. Data bytes with no status in force are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

// A zeroed record is a framer at the start of a stream.
struct MIDIFramer {
  uint8_t runningStatus;  // 0: none in force
  uint8_t data[2];
  uint8_t dataCount;
  uint8_t systemDataLeft;  // data bytes of a system common message still to pass over
  uint8_t inSystemExclusive;
};

typedef void (*MIDIFramerDeliver)(void *user, uint8_t status, uint8_t data1, uint8_t data2);

// Feeds `count` bytes; `deliver` gets each complete channel message (the second data byte 0 for
// program change and channel pressure) on the calling thread, in order.
void MIDIFramerFeed(MIDIFramer *framer, const uint8_t *bytes, size_t count, MIDIFramerDeliver deliver, void *user);
