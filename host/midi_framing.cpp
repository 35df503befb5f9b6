/*
 * Each byte is sorted in a fixed order: real-time bytes are skipped, status bytes reset the
 * collected data, and data bytes are dropped, counted off or gathered until the running status has
 * its full length.
 */
#include "host/midi_framing.h"

namespace {

// Data bytes that follow a system common status byte.
uint8_t SystemCommonLength(uint8_t status) {
  switch (status) {
    case 0xf1:
    case 0xf3:
      return 1;
    case 0xf2:
      return 2;
    default:
      return 0;
  }
}

// Masking with 0xe0 joins 0xC0 and 0xD0: 0xD5 gives 0xC0, so one data byte; 0x90 gives 0x80, so
// two.
uint8_t ChannelMessageLength(uint8_t status) { return (status & 0xe0) == 0xc0 ? 1 : 2; }

}  // namespace

void MIDIFramerFeed(MIDIFramer *framer, const uint8_t *bytes, size_t count, MIDIFramerDeliver deliver,
                    void *user) {
  for (size_t i = 0; i < count; i++) {
    uint8_t byte = bytes[i];
    // Must come before the status test: these bytes have the top bit set too and would discard a
    // half-read message.
    if (byte >= 0xf8) continue;
    if (byte & 0x80) {
      // Any status byte ends a system-exclusive message and a message in progress.
      framer->inSystemExclusive = byte == 0xf0;
      framer->dataCount = 0;
      framer->systemDataLeft = 0;
      if (byte < 0xf0) {
        framer->runningStatus = byte;
      } else {
        framer->runningStatus = 0;
        framer->systemDataLeft = SystemCommonLength(byte);
      }
      continue;
    }
    if (framer->inSystemExclusive) continue;
    if (framer->systemDataLeft) {
      framer->systemDataLeft--;
      continue;
    }
    if (!framer->runningStatus) continue;
    framer->data[framer->dataCount++] = byte;
    if (framer->dataCount == ChannelMessageLength(framer->runningStatus)) {
      deliver(user, framer->runningStatus, framer->data[0], framer->dataCount == 2 ? framer->data[1] : 0);
      // The status stays in force, so 90 3C 64 3E 64 delivers two messages.
      framer->dataCount = 0;
    }
  }
}
