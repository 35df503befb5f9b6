// Raw MIDI devices in a temporary tree: a sound class folder of our own, and FIFOs standing in for the
// device nodes.
#include "platform/linux/raw_midi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/file.h"
#include "tests/support/temp_folder.h"

namespace {

struct Received {
  std::vector<std::string> messages;
};

void Record(void *user, uint8_t status, uint8_t data1, uint8_t data2) {
  char text[16];
  snprintf(text, sizeof text, "%02x %02x %02x", status, data1, data2);
  static_cast<Received *>(user)->messages.push_back(text);
}

class RawMIDI : public ::testing::Test {
 protected:
  TempFolder tree;
  std::string classFolder = tree.File("class"), deviceFolder = tree.File("dev");
  HostDevices host = {};
  Received received;
  LinuxMIDIInput input = {-1, 0, {}};
  int writer = -1;

  void SetUp() override {
    std::filesystem::create_directory(classFolder);
    std::filesystem::create_directory(deviceFolder);
    host.midiMessage = Record;
    host.midiUser = &received;
  }
  void TearDown() override {
    if (writer >= 0) close(writer);
    LinuxMIDIInputClose(&input);
    HostDeviceListClear(&host.midiInputs);
    free(host.warnings);
  }

  // A sound class entry with its card's identification text (null: no id file), and its device node.
  void Device(const std::string &name, const char *id, bool node = true) {
    std::filesystem::create_directories(classFolder + "/" + name + "/device");
    if (id) tree.Write("class/" + name + "/device/id", id);
    if (node) {
      ASSERT_EQ(mkfifo((deviceFolder + "/" + name).c_str(), 0600), 0);
    }
  }

  std::vector<std::pair<std::u32string, std::string>> Listed() const {
    std::vector<std::pair<std::u32string, std::string>> listed;
    for (size_t i = 0; i < host.midiInputs.count; i++) {
      listed.emplace_back(host.midiInputs.rows[i].name, static_cast<const char *>(host.midiInputs.rows[i].handle));
    }
    std::sort(listed.begin(), listed.end());
    return listed;
  }

  // Opens the FIFO of `name` as the chosen input, and its writing end.
  void OpenDevice(const std::string &name) {
    std::string node = deviceFolder + "/" + name;
    if (!std::filesystem::exists(node)) {
      ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
    }
    HostDeviceListClear(&host.midiInputs);
    HostDeviceListAdd(&host.midiInputs, WideStringFromBytes("Keys", -1), strdup((deviceFolder + "/" + name).c_str()));
    HostDeviceListChoose(&host.midiInputs, 0);
    LinuxMIDIInputOpen(&input, &host);
    ASSERT_GE(input.descriptor, 0);
    writer = open((deviceFolder + "/" + name).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
  }
  void Send(std::vector<uint8_t> bytes) {
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until nothing more comes.
  void ReadAll() {
    while (LinuxMIDIInputRead(&input, &host)) {
    }
  }
};

TEST_F(RawMIDI, ListsTheSoundClassesMIDIDevicesWithTheirCardsNames) {
  Device("midiC1D0", "MPKmini2\n");
  Device("midiC2D0", "Keystation");
  Device("midiC3D0", "No node\n", false);  // no device node: skipped
  Device("midiC4D0", "");                  // nothing to read: skipped
  Device("midiC5D0", nullptr);             // no id file: skipped
  Device("midi", "Too short\n");
  Device("controlC1", "Not MIDI\n");
  Device("midiC6D0" + std::string(24, 'x'), "Name of 32\n");  // longer than 31
  Device("midiC7D0" + std::string(23, 'x'), "Name of 31\n");
  tree.Write("class/midiC8D0", "a file, not a folder");
  ASSERT_EQ(mkfifo((deviceFolder + "/midiC8D0").c_str(), 0600), 0);
  // The system's entries are links to the device folders.
  Device("real", "Linked\n", false);
  std::filesystem::create_directory_symlink(classFolder + "/real", classFolder + "/midiC9D0");
  ASSERT_EQ(mkfifo((deviceFolder + "/midiC9D0").c_str(), 0600), 0);
  // A lone line feed is the whole text.
  Device("midiC0D1", "\n");

  int before = outstandingFileHandleCount.load();
  LinuxMIDIListSources(&host, classFolder.c_str(), deviceFolder.c_str());
  EXPECT_EQ(outstandingFileHandleCount.load(), before);
  std::string dev = deviceFolder + "/";
  std::vector<std::pair<std::u32string, std::string>> expected = {
      {U"\n", dev + "midiC0D1"},
      {U"Keystation", dev + "midiC2D0"},
      {U"Linked", dev + "midiC9D0"},
      {U"MPKmini2", dev + "midiC1D0"},
      {U"Name of 31", dev + "midiC7D0" + std::string(23, 'x')},
  };
  EXPECT_EQ(Listed(), expected);
}

TEST_F(RawMIDI, AMissingSoundClassListsNothing) {
  LinuxMIDIListSources(&host, tree.File("none").c_str(), deviceFolder.c_str());
  EXPECT_EQ(host.midiInputs.count, 0u);
}

TEST_F(RawMIDI, OpeningIsCountedAndReplacesTheOpenDevice) {
  Device("midiC1D0", "A\n");
  Device("midiC2D0", "B\n");
  LinuxMIDIListSources(&host, classFolder.c_str(), deviceFolder.c_str());
  int before = outstandingFileHandleCount.load();
  HostDeviceListChoose(&host.midiInputs, 0);
  LinuxMIDIInputOpen(&input, &host);
  EXPECT_GE(input.descriptor, 0);
  EXPECT_EQ(outstandingFileHandleCount.load(), before + 1);
  uint32_t generation = input.generation;
  HostDeviceListChoose(&host.midiInputs, 1);
  LinuxMIDIInputOpen(&input, &host);
  EXPECT_GE(input.descriptor, 0);
  EXPECT_EQ(outstandingFileHandleCount.load(), before + 1);
  EXPECT_NE(input.generation, generation);
  EXPECT_EQ(host.warningCount, 0u);
}

TEST_F(RawMIDI, ADeviceThatDoesNotOpenIsAWarning) {
  HostDeviceListAdd(&host.midiInputs, WideStringFromBytes("Gone", -1), strdup(tree.File("dev/midiC9D9").c_str()));
  HostDeviceListChoose(&host.midiInputs, 0);
  LinuxMIDIInputOpen(&input, &host);
  EXPECT_LT(input.descriptor, 0);
  ASSERT_EQ(host.warningCount, 1u);
  EXPECT_EQ(std::u32string(host.warnings[0]), U"MIDI input could not be started.");
}

TEST_F(RawMIDI, TheStreamIsFramedAcrossReads) {
  OpenDevice("midiC1D0");
  // Note-offs in running status, with a clock byte inside a message and a dump between them.
  Send({0x90, 0x3c, 0x64, 0x40});
  ReadAll();
  Send({0xf8, 0x64, 0x3c, 0x00});
  ReadAll();
  std::vector<uint8_t> dump = {0xf0};
  dump.insert(dump.end(), 10000, 0x11);
  dump.insert(dump.end(), {0xf7, 0x40, 0x00});  // no status after the dump: running status ended
  Send(dump);
  ReadAll();
  // A dump never ended with 0xF7 ends at the next status byte.
  Send({0xf0, 0x7e, 0x01, 0x80, 0x3c, 0x00});
  ReadAll();
  std::vector<std::string> expected = {"90 3c 64", "90 40 64", "90 3c 00", "80 3c 00"};
  EXPECT_EQ(received.messages, expected);
}

TEST_F(RawMIDI, AnUnpluggedDeviceIsClosedAndItsCutMessageDropped) {
  OpenDevice("midiC1D0");
  Send({0x90, 0x3c, 0x64, 0x90, 0x40});
  ReadAll();
  int before = outstandingFileHandleCount.load();
  close(writer);
  writer = -1;
  ReadAll();
  EXPECT_LT(input.descriptor, 0);
  EXPECT_EQ(outstandingFileHandleCount.load(), before - 1);
  // Plugged in again: the cut message is not completed by what comes now.
  OpenDevice("midiC1D0");
  Send({0x64, 0x80, 0x3c, 0x00});
  ReadAll();
  std::vector<std::string> expected = {"90 3c 64", "80 3c 00"};
  EXPECT_EQ(received.messages, expected);
}

}  // namespace
