// Against the PulseAudio server that scripts/test starts: a tone rendered by a fake render step is
// recorded from a null sink's monitor and its pitch measured. Each test has a null sink of its own, so
// tests running at the same time do not hear each other.
#include "platform/linux/audio_devices.h"
#include "platform/linux/pulse_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/platform/linux/stand_in_path.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kTone = 1000;

struct FakeRender {
  static inline std::atomic<double> rate{48000};
  static inline std::atomic<uint32_t> lastFrames{0};
  static inline double phase = 0;

  // A sine of kTone Hz at the rate the output was opened with, left and right alike.
  static void Render(float *buffer, uint32_t frames) {
    lastFrames = frames;
    double step = kTone / rate;
    for (uint32_t f = 0; f < frames; f++) {
      float value = static_cast<float>(0.5 * sin(2 * M_PI * phase));
      buffer[2 * f] = buffer[2 * f + 1] = value;
      phase += step;
      if (phase >= 1) phase -= 1;
    }
  }
};

struct Recording {
  double pitch;
  double level;  // the median of each cycle's peak: the tone's amplitude where it sounds
};

// Records `seconds` of the null sink's monitor at 48 kHz mono and measures what it heard, leaving out
// the first quarter second (the stream starting).
Recording RecordMonitor(const TempFolder &folder, const std::string &sink, double seconds) {
  std::string file = folder.File("monitor.raw");
  size_t bytesWanted = static_cast<size_t>(seconds * 48000) * 4;
  std::string command =
      "timeout 20 parec --latency-msec=20 -d " + sink + ".monitor --format=float32le --rate=48000 --channels=1 "
      "--raw 2>/dev/null | head -c " + std::to_string(bytesWanted) + " > '" + file + "'";
  (void)system(command.c_str());
  std::string bytes = folder.Read("monitor.raw");
  std::vector<float> samples(bytes.size() / 4);
  memcpy(samples.data(), bytes.data(), samples.size() * 4);
  size_t start = 12000;
  if (samples.size() < start + 24000) return {0, 0};
  // Medians over the cycles between upward zero crossings: a gap where a loaded server ran dry moves
  // neither the pitch nor the level.
  std::vector<double> periods, peaks;
  double previous = -1;
  double peak = 0;
  for (size_t i = start + 1; i < samples.size(); i++) {
    peak = std::max(peak, static_cast<double>(fabsf(samples[i])));
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      double crossing = i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (previous >= 0) {
        periods.push_back(crossing - previous);
        peaks.push_back(peak);
      }
      previous = crossing;
      peak = 0;
    }
  }
  if (periods.empty()) return {0, 0};
  auto median = [](std::vector<double> &values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  return {48000.0 / median(periods), median(peaks)};
}

std::string Shell(const std::string &command) {
  std::string text;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char chunk[256];
  while (fgets(chunk, sizeof chunk, pipe)) text += chunk;
  pclose(pipe);
  return text;
}

class PulseOutputTest : public ::testing::Test {
 protected:
  PulseOutput output = {};
  TempFolder folder;
  std::string sink = "tamsine_test_" + std::to_string(getpid());
  std::string module;

  void SetUp() override {
    module = Shell("pactl load-module module-null-sink sink_name=" + sink);
    ASSERT_FALSE(module.empty()) << "no sound server";
  }
  void TearDown() override {
    PulseOutputClose(&output);
    Shell("pactl unload-module " + module);
  }
  Recording Record(double seconds) { return RecordMonitor(folder, sink, seconds); }

  bool Open(const char *sink, uint32_t rate) {
    FakeRender::rate = rate;
    return PulseOutputOpen(&output, sink, rate, 1024, FakeRender::Render);
  }
};

TEST_F(PulseOutputTest, PlaysTheRenderedToneAtItsPitch) {
  ASSERT_TRUE(Open(sink.c_str(), 48000));
  Recording heard = Record(1.5);
  EXPECT_NEAR(heard.pitch, kTone, kTone * 0.01);
  EXPECT_NEAR(heard.level, 0.5, 0.05);  // the sine's amplitude
  EXPECT_EQ(FakeRender::lastFrames, 1024u);
  EXPECT_EQ(output.blockBytes, 1024u * 8);
}

TEST_F(PulseOutputTest, ReopeningAtAnotherRateKeepsThePitch) {
  ASSERT_TRUE(Open(sink.c_str(), 48000));
  for (uint32_t rate : {96000u, 44100u}) {
    ASSERT_TRUE(Open(sink.c_str(), rate));
    Recording heard = Record(1.2);
    EXPECT_NEAR(heard.pitch, kTone, kTone * 0.01) << rate;
  }
}

TEST_F(PulseOutputTest, TheServersDefaultSinkOpensWithoutAName) {
  setenv("PULSE_SINK", sink.c_str(), 1);  // the server's default for this client
  bool opened = Open(nullptr, 48000);
  unsetenv("PULSE_SINK");
  ASSERT_TRUE(opened);
  EXPECT_NEAR(Record(1.0).level, 0.5, 0.05);
}

TEST_F(PulseOutputTest, AnUnknownSinkDoesNotOpen) {
  EXPECT_FALSE(Open("??", 48000));
  EXPECT_EQ(output.block, nullptr);
  PulseOutputClose(&output);  // closing what never opened is harmless
}

// The host's opening over a device record: one row, chosen, with the given handle.
class AudioOpen : public PulseOutputTest {
 protected:
  StandInPath path;
  HostDevices host = {};

  void SetUp() override {
    PulseOutputTest::SetUp();
    // zenity writes its arguments where the test can read them.
    path.Add("zenity", "printf '%s|' \"$@\" > '" + path.folder.File("zenity.args") + "'\n");
    host.bufferFrames = 1024;
    host.render = FakeRender::Render;
  }
  void TearDown() override {
    PulseOutputTest::TearDown();
    HostDeviceListClear(&host.outputs);
    free(host.warnings);
  }
  double OpenRow(const char *name, const char *handle, uint32_t rate) {
    HostDeviceListAdd(&host.outputs, WideStringFromBytes(name, -1), strdup(handle));
    HostDeviceListChoose(&host.outputs, 0);
    host.sampleRate = rate;
    FakeRender::rate = rate;
    return LinuxAudioOutputOpen(&output, &host);
  }
  std::vector<std::u32string> Warnings() const {
    return std::vector<std::u32string>(host.warnings, host.warnings + host.warningCount);
  }
  // What zenity was started with, waiting a little for it.
  std::string Zenity() const {
    for (int i = 0; i < 100 && !std::filesystem::exists(path.folder.File("zenity.args")); i++) usleep(20000);
    usleep(20000);
    return path.folder.Read("zenity.args");
  }
};

TEST_F(AudioOpen, TheDefaultRowPlaysOnTheServersDefaultSinkAtTheChosenRate) {
  setenv("PULSE_SINK", sink.c_str(), 1);
  double rate = OpenRow("Default output", "", 96000);
  unsetenv("PULSE_SINK");
  EXPECT_EQ(rate, 96000);
  EXPECT_EQ(host.deviceSampleRate, 96000);
  EXPECT_NEAR(Record(1.2).pitch, kTone, kTone * 0.01);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(AudioOpen, TheDefaultRowWithoutAServerIsS1) {
  setenv("PULSE_SERVER", ("unix:" + path.folder.File("no-server")).c_str(), 1);
  double rate = OpenRow("Default output", "", 48000);
  unsetenv("PULSE_SERVER");
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(Warnings(), std::vector<std::u32string>{U"No audio output devices could be found (S1)."});
  EXPECT_EQ(output.connection, nullptr);
}

TEST_F(AudioOpen, ASinkThatCannotBeReachedIsShownThroughZenity) {
  EXPECT_EQ(OpenRow("C", "??", 48000), 0);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(Zenity(), "--error|--text|Audio playback could not be started.|");
}

TEST_F(AudioOpen, NothingChosenOpensNothing) {
  host.sampleRate = 48000;
  EXPECT_EQ(LinuxAudioOutputOpen(&output, &host), 0);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_FALSE(std::filesystem::exists(path.folder.File("zenity.args")));
}

}  // namespace
