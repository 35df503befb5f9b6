// The event loop's passes with a FIFO standing in for the raw MIDI device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/linux/zenity_dialogs.h"
#include "tests/platform/linux/stand_in_path.h"
#include "tests/platform/linux/x11_fixture.h"

namespace {

struct Counted {
  std::atomic<size_t> messages{0};
  std::string seenFile;  // written at the first message, for a stand-in dialog that waits for it
};

void Count(void *user, uint8_t, uint8_t, uint8_t) {
  Counted *counted = static_cast<Counted *>(user);
  if (counted->messages++ == 0 && !counted->seenFile.empty()) {
    FILE *file = fopen(counted->seenFile.c_str(), "w");
    fputs("seen", file);
    fclose(file);
  }
}

// A clock that moves on by one millisecond every time it is read: ticks are counted in passes.
int64_t fakeNow;
int64_t FakeClock() { return ++fakeNow; }

class X11LoopTest : public X11Fixture {
 protected:
  TempFolder tree;
  std::string node = tree.File("midiC1D0");
  HostDevices host = {};
  Counted counted;
  LinuxMIDIInput midi = {-1, 0, {}};
  int32_t savedRefresh = uiState.refreshMilliseconds;

  void SetUp() override {
    X11Fixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
    host.midiMessage = Count;
    host.midiUser = &counted;
    HostDeviceListAdd(&host.midiInputs, WideStringFromBytes("Keys", -1), strdup(node.c_str()));
    HostDeviceListChoose(&host.midiInputs, 0);
    LinuxMIDIInputOpen(&midi, &host);
    ASSERT_GE(midi.descriptor, 0);
  }
  void TearDown() override {
    LinuxDialogSetWatch(nullptr);
    LinuxMIDIInputClose(&midi);
    HostDeviceListClear(&host.midiInputs);
    free(host.warnings);
    uiState.refreshMilliseconds = savedRefresh;
    X11Fixture::TearDown();
  }
};

TEST_F(X11LoopTest, AFloodOfMIDIBytesLeavesTheTimerTicking) {
  // A megabyte of controller changes in running status, written as fast as the FIFO takes them.
  constexpr size_t kMessages = 524287;
  std::vector<uint8_t> flood = {0xb0};
  for (size_t i = 0; i < kMessages; i++) flood.insert(flood.end(), {0x01, static_cast<uint8_t>(i & 0x7f)});
  std::thread writer([&] {
    int end = open(node.c_str(), O_WRONLY | O_CLOEXEC);
    for (size_t at = 0; end >= 0 && at < flood.size();) {
      ssize_t put = write(end, flood.data() + at, flood.size() - at);
      if (put <= 0) break;
      at += static_cast<size_t>(put);
    }
    close(end);
  });
  uiState.refreshMilliseconds = 10;
  X11Loop loop = {0, &midi, &host, FakeClock};
  size_t passes = 0, ticks = 0, ticksWhileFlooded = 0;
  while (midi.descriptor >= 0 && passes < 100000) {
    bool ticked = X11LoopPass(headless.ui, &loop);
    passes++;
    ticks += ticked;
    if (ticked && counted.messages < kMessages) ticksWhileFlooded++;
  }
  writer.join();
  EXPECT_EQ(counted.messages, kMessages);
  // The device was read in pieces, and the timer kept its turn between them.
  EXPECT_GE(passes, flood.size() / kMIDIReadPiece);
  EXPECT_GE(ticksWhileFlooded, 20u) << ticks << " ticks in " << passes << " passes";
}

TEST_F(X11LoopTest, MIDIIsReadWhileADialogWaits) {
  StandInPath path;
  counted.seenFile = path.folder.File("seen");
  // The stand-in answers only once a MIDI message reached the instance.
  path.Add("zenity", "while [ ! -s '" + counted.seenFile + "' ]; do sleep 0.01; done\n");
  X11Loop loop = {0, &midi, &host, nullptr};
  X11LoopServeDuringDialogs(&loop);
  int end = open(node.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(write(end, "\x90\x3c\x64", 3), 3);
  EXPECT_TRUE(LinuxDialogShowQuestion(U"Keep playing?"));
  EXPECT_EQ(counted.messages, 1u);
  close(end);
}

}  // namespace
