#include "platform/macos/midi_input.h"

#include <gtest/gtest.h>

#include "tests/platform/macos/device_fixture.h"

namespace {

class CoreMIDI : public DeviceTest {
 protected:
  CoreMIDIInput input = {};

  // Closing must also work on an input that was never opened or that failed to open. The count
  // then shows that no client or port is left.
  void TearDown() override {
    CoreMIDIInputClose(&input);
    EXPECT_EQ(StandinMIDIObjectsAlive(), 0);
    DeviceTest::TearDown();
  }

  // The row counts listed sources, so it differs from the system's index once a source has been
  // skipped.
  void Choose(int64_t row) { HostDeviceListChoose(&host.midiInputs, row); }
};

TEST_F(CoreMIDI, ListsNamedSourcesAndWarnsOfTheOthers) {
  StandinMIDIAddSource("Keys");
  StandinMIDIAddSource(nullptr);
  StandinMIDIAddSource("Gone", false, true);
  StandinMIDIAddSource("Garbled", true);
  StandinMIDIAddSource("Pads \xc3\xa9");
  CoreMIDIListSources(&host);
  EXPECT_EQ(Names(host.midiInputs), (std::vector<std::string>{"Keys", "Pads \xc3\xa9"}));
  // The handle is the name as bytes, and opening looks the source up by it.
  EXPECT_STREQ(static_cast<const char *>(host.midiInputs.rows[1].handle), "Pads \xc3\xa9");
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Could not get a MIDI device name. (CM1)",
                                                  "Could not get a MIDI device name. (CM1)"}));
}

TEST_F(CoreMIDI, ConnectsTheSourceOfTheChosenNameAndFramesItsBytes) {
  StandinMIDIAddSource("Keys");
  StandinMIDIAddSource("Pads");
  CoreMIDIListSources(&host);
  Choose(1);
  CoreMIDIInputOpen(&input, &host);
  EXPECT_EQ(StandinMIDILog(), "client Tamsine\nport Tamsine Input\nconnect 1\n");
  // Source 0 is not the chosen one, so these bytes must not reach the host.
  StandinMIDISend(0, {{0x90, 0x10, 0x10}});
  StandinMIDISend(1, {{0x90, 0x3c}});
  // The first byte completes the message begun in the previous send. The other two have no status
  // byte and reuse 0x90, giving "90 3c 00".
  StandinMIDISend(1, {{0x64, 0x3c, 0x00}});
  EXPECT_EQ(FakeHost::messages, (std::vector<std::string>{"90 3c 64", "90 3c 00"}));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(CoreMIDI, ReopeningDisposesOfThePortAndClientFirst) {
  StandinMIDIAddSource("Keys");
  CoreMIDIListSources(&host);
  Choose(0);
  CoreMIDIInputOpen(&input, &host);
  CoreMIDIInputOpen(&input, &host);
  EXPECT_EQ(StandinMIDILog(),
            "client Tamsine\nport Tamsine Input\nconnect 0\n"
            "dispose port\ndispose client\nclient Tamsine\nport Tamsine Input\nconnect 0\n");
  StandinMIDISend(0, {{0xb0, 0x40, 0x7f}});
  // A single message shows that the first connection no longer delivers.
  EXPECT_EQ(FakeHost::messages, std::vector<std::string>{"b0 40 7f"});
}

TEST_F(CoreMIDI, EveryFailureAddsItsSentence) {
  struct Case {
    int fail;  // a StandinMIDIStep, or -1: the chosen source has gone
    const char *sentence;
  } cases[] = {
      {-1, "Could not find the selected MIDI input device. (CM2)"},
      {kStandinMIDIClient, "Could not create the MIDI client. (CM3)"},
      {kStandinMIDIPort, "Could not create the MIDI port. (CM4)"},
      {kStandinMIDIConnect, "Could not connect the MIDI port to the source device. (CM5)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sentence);
    CoreMIDIInputClose(&input);
    StandinMIDIReset();
    host.warningCount = 0;
    StandinMIDIAddSource("Keys");
    CoreMIDIListSources(&host);
    Choose(0);
    if (c.fail < 0) {
      // The host's list still holds "Keys", but the system now has just "Other", so the lookup by
      // name fails.
      StandinMIDIReset();
      StandinMIDIAddSource("Other");
    } else {
      StandinMIDIFail(static_cast<StandinMIDIStep>(c.fail));
    }
    CoreMIDIInputOpen(&input, &host);
    EXPECT_EQ(Warnings(), std::vector<std::string>{c.sentence});
  }
}

TEST_F(CoreMIDI, WithNothingChosenNoSourceIsFound) {
  StandinMIDIAddSource("Keys");
  CoreMIDIListSources(&host);
  CoreMIDIInputOpen(&input, &host);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Could not find the selected MIDI input device. (CM2)"});
  // The source is looked up before anything is created, so the log stays empty.
  EXPECT_EQ(StandinMIDILog(), "");
}

// Every packet after the first is found where the system put it, whether packets are packed or
// aligned to 4 bytes (lengths 3, 2, 1 and 5 leave every packet after the first misaligned when packed).
TEST_F(CoreMIDI, PacketsAreWalkedInBothLayouts) {
  for (int alignment : {1, 4}) {
    SCOPED_TRACE(alignment);
    CoreMIDIInputClose(&input);
    StandinMIDIReset();
    FakeHost::messages.clear();
    StandinMIDISetPacketAlignment(alignment);
    StandinMIDIAddSource("Keys");
    CoreMIDIListSources(&host);
    Choose(0);
    CoreMIDIInputOpen(&input, &host);
    // The two-byte message is filled up with a zero, the lone 0xf8 and the empty packet give
    // nothing, and the five-byte packet holds two messages that share the status 0x80.
    StandinMIDISend(0, {{0x90, 0x3c, 0x64}, {0xc1, 0x07}, {0xf8}, {0x80, 0x3c, 0x00, 0x40, 0x00}, {}, {0xe0, 0x00, 0x40}});
    EXPECT_EQ(FakeHost::messages,
              (std::vector<std::string>{"90 3c 64", "c1 07 00", "80 3c 00", "80 40 00", "e0 00 40"}));
  }
}

}  // namespace
