/*
 * Feeds raw MIDI bytes to the framer in pieces and compares the channel messages it delivers,
 * written as hex text, with those expected. Each row of the table becomes a test of its own with a
 * fresh framer. The rows cover split messages, running status, real-time bytes inside other
 * messages, and system messages that must not come through.
 */
#include "host/midi_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Record(void *user, uint8_t status, uint8_t data1, uint8_t data2) {
  char text[16];
  snprintf(text, sizeof text, "%02x %02x %02x", status, data1, data2);
  // `user` is the vector whose address the test gave to the feed call.
  static_cast<std::vector<std::string> *>(user)->push_back(text);
}

struct FramingCase {
  const char *name;
  std::vector<std::vector<uint8_t>> pieces;  // fed one after another
  // Empty when nothing may come through; a message with one data byte shows 00 as its third byte.
  std::vector<std::string> delivered;
};

class MIDIFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(MIDIFraming, DeliversTheChannelMessages) {
  // Zeroed, it starts with no status. The same framer takes every piece of a case, so a half-read
  // message or a running status carries over to the next piece.
  MIDIFramer framer = {};
  std::vector<std::string> delivered;
  for (const std::vector<uint8_t> &piece : GetParam().pieces) {
    MIDIFramerFeed(&framer, piece.data(), piece.size(), Record, &delivered);
  }
  EXPECT_EQ(delivered, GetParam().delivered);
}

// In RunningStatus the second piece holds no status byte: 3c 00 40 00 is read under the 90 of the
// first piece and gives two more messages.
const FramingCase kFramingCases[] = {
    {"NoteOn", {{0x90, 0x3c, 0x64}}, {"90 3c 64"}},
    {"NoteOnSplitAcrossPieces", {{0x90, 0x3c}, {0x64}}, {"90 3c 64"}},
    {"EachByteAlone", {{0xb1}, {0x07}, {0x70}}, {"b1 07 70"}},
    {"ProgramChangeHasOneDataByte", {{0xc0, 0x05, 0x90, 0x40, 0x7f}}, {"c0 05 00", "90 40 7f"}},
    {"ChannelPressureHasOneDataByte", {{0xd3, 0x22}}, {"d3 22 00"}},
    {"PitchBend", {{0xe0, 0x00, 0x40}}, {"e0 00 40"}},
    // Note-offs sent as note-ons of velocity 0 under one status byte: none may be lost.
    {"RunningStatus", {{0x90, 0x3c, 0x64, 0x40, 0x64}, {0x3c, 0x00, 0x40, 0x00}},
     {"90 3c 64", "90 40 64", "90 3c 00", "90 40 00"}},
    {"RunningStatusOfOneByteMessages", {{0xc2, 0x01, 0x02, 0x03}}, {"c2 01 00", "c2 02 00", "c2 03 00"}},
    {"ClockInsideANoteOn", {{0x90, 0xf8, 0x3c, 0xfe, 0x64}}, {"90 3c 64"}},
    {"RealTimeKeepsRunningStatus", {{0x80, 0x3c, 0x00, 0xfa, 0x40, 0x00}}, {"80 3c 00", "80 40 00"}},
    {"DataBytesWithNoStatusAreDropped", {{0x40, 0x41, 0x42, 0x90, 0x3c, 0x64}}, {"90 3c 64"}},
    {"SysExAcrossPiecesIsDroppedWhole", {{0xf0, 0x7e, 0x01}, {0x02, 0x03}, {0x04, 0xf7, 0x91, 0x30, 0x20}},
     {"91 30 20"}},
    {"SysExEndedByAStatusByte", {{0xf0, 0x43, 0x12, 0x90, 0x3c, 0x64}}, {"90 3c 64"}},
    {"SysExCancelsRunningStatus", {{0x90, 0x3c, 0x64, 0xf0, 0x01, 0xf7, 0x3c, 0x00}}, {"90 3c 64"}},
    {"ClockInsideSysExDoesNotEndIt", {{0xf0, 0x01, 0xf8, 0x02, 0xf7, 0xb0, 0x40, 0x7f}}, {"b0 40 7f"}},
    {"SongPositionIsPassedOver", {{0xf2, 0x10, 0x20, 0xe1, 0x00, 0x40}}, {"e1 00 40"}},
    {"SongSelectAndQuarterFrame", {{0xf3, 0x05, 0xf1, 0x11, 0xb0, 0x01, 0x02}}, {"b0 01 02"}},
    {"TuneRequestEndsAMessageInProgress", {{0x90, 0x3c, 0xf6, 0x40, 0x64}}, {}},
    {"NewStatusAbandonsAnIncompleteMessage", {{0x90, 0x3c, 0xb0, 0x07, 0x64}}, {"b0 07 64"}},
};

// The case's name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, MIDIFraming, ::testing::ValuesIn(kFramingCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
