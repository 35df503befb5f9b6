#include "platform/macos/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/macos/device_fixture.h"

namespace {

class CoreAudio : public DeviceTest {
 protected:
  // Starts zeroed, and TearDown closes it even in tests that never opened it, so closing an
  // unopened output has to work.
  CoreAudioOutput output = {};

  void TearDown() override {
    CoreAudioOutputClose(&output);
    // Counted after the close and before the base fixture is torn down: a unit still alive here is
    // one the output did not dispose of.
    EXPECT_EQ(StandinAudioUnitsAlive(), 0);
    DeviceTest::TearDown();
  }

  // The number lists give the channels of each output buffer. The device with id 7 becomes row 0
  // and the one with id 9 row 1, so tests choose by row while the log shows the id.
  void ListTwoDevices() {
    StandinAudioAddDevice({7, "Built-in Output", {2}, false, false, false});
    StandinAudioAddDevice({9, "Interface", {1, 1, 1}, false, false, false});
    StandinAudioSetDefaultOutput(9);
    CoreAudioListOutputDevices(&host);
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::string log = StandinAudioLog();
    // Cuts the log at its line feeds, and text after the last one is dropped. An empty log gives
    // no lines, which is what the test without a chosen device compares with.
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(log.substr(start, end - start));
    }
    return lines;
  }
};

TEST_F(CoreAudio, ListsDevicesWithOutputsAndChoosesTheDefault) {
  // A device without output buffers is left out silently. The next three each have one failing
  // query, and each costs its row and adds one warning, in the order of the devices.
  StandinAudioAddDevice({3, "Microphone", {}, false, false, false});
  StandinAudioAddDevice({4, "Unnamed", {2}, true, false, false});
  StandinAudioAddDevice({5, "No size", {2}, false, true, false});
  StandinAudioAddDevice({6, "No configuration", {2}, false, false, true});
  StandinAudioAddDevice({7, "Built-in Output", {2}, false, false, false});
  StandinAudioAddDevice({8, "A name of more than sixty-three bytes is cut at the sixty-third of them", {2}, false,
                         false, false});
  // A first buffer without channels does not disqualify the device, because the others have some.
  StandinAudioAddDevice({9, "Interface", {0, 1, 1}, false, false, false});
  StandinAudioSetDefaultOutput(9);
  CoreAudioListOutputDevices(&host);
  EXPECT_EQ(Names(host.outputs),
            (std::vector<std::string>{"Built-in Output",
                                      "A name of more than sixty-three bytes is cut at the sixty-third",
                                      "Interface"}));
  // The handle of a row points to the device id, while `chosen` is the row's index: the default
  // device 9 is row 2 here.
  EXPECT_EQ(*static_cast<uint32_t *>(host.outputs.rows[2].handle), 9u);
  EXPECT_EQ(host.outputs.chosen, 2);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Could not get an audio device name. (CA3)",
                                                  "Could not get an audio device stream configuration. (CA4)",
                                                  "Could not get an audio device stream configuration. (CA5)"}));
}

TEST_F(CoreAudio, AListingThatFailsSaysSo) {
  StandinAudioAddDevice({7, "Built-in Output", {2}, false, false, false});
  StandinAudioFailDeviceListSize();
  CoreAudioListOutputDevices(&host);
  // The reset drops the devices and the first failure, so the device has to be added again. The
  // host is not reset, which is why both warnings are found together at the end.
  StandinAudioReset();
  StandinAudioAddDevice({7, "Built-in Output", {2}, false, false, false});
  StandinAudioFailDeviceList();
  CoreAudioListOutputDevices(&host);
  EXPECT_EQ(host.outputs.count, 0u);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Could not get the list of audio devices. (CA1)",
                                                  "Could not get the list of audio devices. (CA2)"}));
}

// 42 is not the id of any listed device, so the index chosen earlier stays. The stored handle
// becomes null, since the rows were replaced.
TEST_F(CoreAudio, ListingAgainReplacesTheRowsAndKeepsTheChoiceWithoutADefault) {
  ListTwoDevices();
  HostDeviceListChoose(&host.outputs, 0);
  StandinAudioSetDefaultOutput(42);
  CoreAudioListOutputDevices(&host);
  EXPECT_EQ(Names(host.outputs), (std::vector<std::string>{"Built-in Output", "Interface"}));
  EXPECT_EQ(host.outputs.chosen, 0);
  EXPECT_EQ(host.outputs.chosenHandle, nullptr);
}

TEST_F(CoreAudio, OpensInOrderAndReopensAfterStoppingTheOldUnit) {
  ListTwoDevices();
  HostDeviceListChoose(&host.outputs, 1);
  EXPECT_EQ(CoreAudioOutputOpen(&output, &host), 44100);
  // The new size must appear as the last value of the size call in the second half of the log,
  // where the first opening has 1024.
  host.bufferFrames = 256;
  EXPECT_EQ(CoreAudioOutputOpen(&output, &host), 44100);
  // The unit is initialised once before its properties are set and again after them, and the
  // format is read only after the second time. The device call carries 9, the id behind row 1. On
  // reopening, the old unit is stopped, uninitialised and disposed of before the next one is
  // looked up.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "find 61756f75 6168616c 6170706c", "new 1", "initialise 1", "set 1 2003 1 1 0",
                       "set 1 2003 2 0 1", "set 1 2000 0 0 9", "set 1 23 2 0 callback", "set 1 1718839674 0 0 1024",
                       "initialise 1", "get 1 8 2 0", "start 1",
                       // Reopening: the old unit stops before anything else happens.
                       "stop 1", "uninitialise 1", "dispose 1", "find 61756f75 6168616c 6170706c", "new 2",
                       "initialise 2", "set 2 2003 1 1 0", "set 2 2003 2 0 1", "set 2 2000 0 0 9",
                       "set 2 23 2 0 callback", "set 2 1718839674 0 0 256", "initialise 2", "get 2 8 2 0",
                       "start 2"}));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(StandinAudioUnitsAlive(), 1);
}

// `starts` is true for the one step whose failure does not end the opening: without the wanted
// buffer size the output runs with the default.
struct StepCase {
  StandinUnitStep step;
  const char *sentence;
  bool starts;
};

TEST_F(CoreAudio, EveryFailedStepAddsItsSentence) {
  const StepCase cases[] = {
      {kStandinUnitFind, "Could not find the HAL output component. (CA6)", false},
      {kStandinUnitNew, "Could not create the HAL output component instance. (CA7)", false},
      {kStandinUnitInitialiseFirst, "Could not initialise the audio output unit. (CA8)", false},
      {kStandinUnitDisableInput, "Could not disable audio input. (CA9)", false},
      {kStandinUnitEnableOutput, "Could not enable audio output. (CA10)", false},
      {kStandinUnitDevice, "Could not set the audio output device. (CA11)", false},
      {kStandinUnitCallback, "Could not set the output render callback. (CA12)", false},
      {kStandinUnitBufferSize, "Could not set the buffer size. Using the default instead. (CA25)", true},
      {kStandinUnitInitialiseSecond, "Could not initialise the audio output unit. (CA13)", false},
      {kStandinUnitFormat, "Could not get the output stream format. (CA14)", false},
      {kStandinUnitStart, "Could not start audio output. (CA15)", false},
  };
  for (const StepCase &c : cases) {
    SCOPED_TRACE(c.sentence);
    CoreAudioOutputClose(&output);
    StandinAudioReset();
    HostDeviceListClear(&host.outputs);
    host.warningCount = 0;
    host.deviceSampleRate = 0;
    ListTwoDevices();
    HostDeviceListChoose(&host.outputs, 0);
    // The failure is set after the reset and the listing, so it meets only the opening that
    // follows.
    StandinAudioFailUnitStep(c.step);
    EXPECT_EQ(CoreAudioOutputOpen(&output, &host), c.starts ? 44100 : 0);
    EXPECT_EQ(host.deviceSampleRate, c.starts ? 44100 : 0);
    EXPECT_EQ(Warnings(), std::vector<std::string>{c.sentence});
    // The unit is left as it was until the next opening disposes of it.
    EXPECT_EQ(StandinAudioUnitsAlive(), c.step <= kStandinUnitNew ? 0 : 1);
  }
}

TEST_F(CoreAudio, ARefusedFormatStaysSilentAndAnUncheckedOneIsNoted) {
  ListTwoDevices();
  HostDeviceListChoose(&host.outputs, 0);
  // After the rate, format and flags come 6 bytes per packet, 1 frame per packet, 6 bytes per
  // frame, 2 channels and 24 bits.
  AudioStreamBasicDescription format = {48000, kAudioFormatLinearPCM, kAudioFormatFlagIsSignedInteger, 6, 1, 6, 2,
                                        24, 0};
  StandinAudioSetFormat(format);
  EXPECT_EQ(CoreAudioOutputOpen(&output, &host), 0);
  // Only the bit count changes and the frame size stays at 6 bytes, so acceptance depends on the
  // bits. The same output opens normally after the refusal.
  format.mBitsPerChannel = 16;
  StandinAudioSetFormat(format);
  EXPECT_EQ(CoreAudioOutputOpen(&output, &host), 48000);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"The output format is unsupported. (CA22)",
                                                  "Using unchecked format. (CA24)"}));
  // The prefill differs from the expected samples, so a render that wrote nothing would be
  // noticed.
  std::vector<int16_t> samples(2 * 256, 0x5555);
  AudioBufferList list = {1, {{2, static_cast<UInt32>(samples.size() * 2), samples.data()}}};
  ASSERT_TRUE(StandinAudioRender(&list, 256));
  EXPECT_EQ(samples[2 * 100], 3276);  // 0.1 × 32767, toward zero
  EXPECT_EQ(samples[2 * 100 + 1], -3276);
}

TEST_F(CoreAudio, WithNoDeviceChosenNothingIsOpened) {
  ListTwoDevices();
  // There are only two rows, so index 5 leaves nothing chosen. The opening stops before a unit is
  // even looked up, with the same sentence as a unit that refuses the device.
  HostDeviceListChoose(&host.outputs, 5);
  EXPECT_EQ(CoreAudioOutputOpen(&output, &host), 0);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Could not set the audio output device. (CA11)"});
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

TEST_F(CoreAudio, ABlockLargerThanTheBufferSizeGrowsTheScratchAndRenders) {
  ListTwoDevices();
  HostDeviceListChoose(&host.outputs, 0);
  // The output is opened for 64 frames and then asked for 4096 in one block, so the scratch buffer
  // has to grow within the callback.
  host.bufferFrames = 64;
  ASSERT_EQ(CoreAudioOutputOpen(&output, &host), 44100);
  std::vector<float> samples(2 * 4096, 7.0f);
  AudioBufferList list = {1, {{2, static_cast<UInt32>(samples.size() * 4), samples.data()}}};
  ASSERT_TRUE(StandinAudioRender(&list, 4096));
  // Float samples are passed through without being limited: frame 4000 carries 4.0 on the left and
  // its negative on the right.
  EXPECT_EQ(samples[2 * 4000], 4.0f);
  EXPECT_EQ(samples[2 * 4000 + 1], -4.0f);
  EXPECT_GE(output.scratchFrames, 4096u);
}

// The I/O thread renders while the main thread reopens the output with other buffer sizes; run under
// ThreadSanitizer, this shows that a reopening never overlaps a callback.
TEST_F(CoreAudio, ThreadReopeningNeverOverlapsTheCallback) {
  ListTwoDevices();
  HostDeviceListChoose(&host.outputs, 1);
  StandinAudioSetOutputBuffers({1, 1, 1});
  StandinAudioUseThread(true);
  // Twelve rounds go through the four sizes three times, so the buffer size changes at every
  // reopening.
  const uint32_t sizes[] = {256, 512, 1024, 2048};
  for (int round = 0; round < 12; round++) {
    host.bufferFrames = sizes[round % 4];
    ASSERT_EQ(CoreAudioOutputOpen(&output, &host), 44100);
    uint64_t before = StandinAudioThreadBlocks();
    // Waiting for three more blocks makes sure the callback is running when the next round closes
    // the unit under it. The wait gives up after about 2 seconds, and the total of 12 × 3 = 36
    // blocks checked at the end then shows that it fell short.
    for (int wait = 0; wait < 2000 && StandinAudioThreadBlocks() < before + 3; wait++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The sample rate has to be in place before the I/O thread renders its first block, not only
  // once the opening returns.
  EXPECT_EQ(FakeHost::rateAtFirstBlock.load(), 44100);
  EXPECT_GE(StandinAudioThreadBlocks(), 12u * 3);
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
