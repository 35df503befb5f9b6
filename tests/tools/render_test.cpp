// tamsine-dev render of notes of the initial patch, from a Standard MIDI File that python writes, with
// the pitch measured in the WAV it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/audio_measure.h"
#include "tests/support/temp_folder.h"

namespace {

// Renders one held note per case and compares the measured pitch with the expected one. WriteMidi
// makes the note, the tool renders it to a WAV file, and ReadWav takes the left channel for
// measuring. The cases share two file names in one folder, so a case has to write, render and read
// before the next begins.
const std::string kDev = std::string(TAMSINE_BINARY_DIR) + "/tools/tamsine-dev";

// A format-0 file at 480 ticks per beat and the default 120 BPM: one note of `key` held for `beats`.
void WriteMidi(const std::string &path, int key, int beats) {
  // vlq writes the length in groups of seven bits, high group first, with the top bit set on all
  // but the last byte. Two beats are 960 ticks: 960 & 127 is 0x40 and 960 >> 7 is 7, so the bytes
  // are 0x87 0x40.
  std::string script =
      "import struct,sys\n"
      "key,ticks=int(sys.argv[2]),480*int(sys.argv[3])\n"
      "def vlq(n):\n"
      "  out=[n&0x7f]\n"
      "  n>>=7\n"
      "  while n: out.insert(0,(n&0x7f)|0x80); n>>=7\n"
      "  return bytes(out)\n"
      "track=b'\\x00\\x90'+bytes([key,100])+vlq(ticks)+b'\\x80'+bytes([key,0])+b'\\x00\\xff\\x2f\\x00'\n"
      "open(sys.argv[1],'wb').write(b'MThd'+struct.pack('>IHHH',6,0,1,480)+b'MTrk'+struct.pack('>I',len(track))+track)\n";
  std::string command = "python3 -c \"$SCRIPT\" '" + path + "' " + std::to_string(key) + " " + std::to_string(beats);
  // The script travels in the environment, so its quotes and backslashes need no shell quoting. It
  // has to be set before system starts the child, which inherits it.
  setenv("SCRIPT", script.c_str(), 1);
  ASSERT_EQ(std::system(command.c_str()), 0);
}

struct Wav {
  int channels = 0, rate = 0;
  std::vector<float> left;
};

// Reads a 32-bit float WAV file, keeping the first channel.
Wav ReadWav(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  // Anything else gives a Wav with 0 channels, which the test's channel check catches.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) return wav;
  for (size_t p = 12; p + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + p + 4, 4);
    const char *body = bytes.data() + p + 8;
    if (!std::memcmp(bytes.data() + p, "fmt ", 4)) {
      uint16_t format, channels, bits;
      std::memcpy(&format, body, 2);
      std::memcpy(&channels, body + 2, 2);
      std::memcpy(&wav.rate, body + 4, 4);
      std::memcpy(&bits, body + 14, 2);
      EXPECT_EQ(format, 3);  // IEEE float
      EXPECT_EQ(bits, 32);
      wav.channels = channels;
    } else if (!std::memcmp(bytes.data() + p, "data", 4) && wav.channels > 0) {
      // The size in the header is capped by the bytes that are left. A stereo frame takes 8 bytes,
      // so 800 bytes give 100 frames.
      size_t frames = std::min<size_t>(size, bytes.size() - p - 8) / (4 * wav.channels);
      for (size_t i = 0; i < frames; i++) {
        float v;
        std::memcpy(&v, body + 4 * wav.channels * i, 4);
        wav.left.push_back(v);
      }
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    p += 8 + size + (size & 1);
  }
  return wav;
}

struct RenderCase {
  const char *name;
  int key;
  const char *options;
  double hz;
};

TEST(Render, NotesOfTheInitialPatchSoundAtTheirPitch) {
  const RenderCase cases[] = {
      {"key 69", 69, "", 440.0},
      {"key 57", 57, "", 220.0},
      {"key 69 at 44.1 kHz", 69, "--rate 44100", 440.0},
      {"key 69 an octave up", 69, "--set MstOct=0.5", 880.0},
      {"key 69 seven semitones up", 69, "--set Osc1Coar=0.6", 440.0 * 1.4983070768766815},
  };
  TempFolder folder;
  for (const RenderCase &c : cases) {
    std::string midi = folder.path + "/note.mid", wav = folder.path + "/note.wav";
    WriteMidi(midi, c.key, 2);
    std::string command = kDev + " render --midi " + midi + " --out " + wav + " " + c.options;
    ASSERT_EQ(std::system(command.c_str()), 0) << c.name;
    Wav audio = ReadWav(wav);
    ASSERT_EQ(audio.channels, 2) << c.name;
    ASSERT_GT(audio.left.size(), (size_t)audio.rate) << c.name;
    // The middle of the held second, past the attack.
    std::vector<float> held(audio.left.begin() + audio.rate / 4, audio.left.begin() + audio.rate * 3 / 4);
    EXPECT_GT(MeanPower(held), 1e-3) << c.name;
    // The ratio may be off by 0.1 %, or 0.44 Hz at 440 Hz; a semitone would be about 6 %.
    EXPECT_NEAR(MeasureFrequency(held, audio.rate) / c.hz, 1.0, 1e-3) << c.name;
  }
}

}  // namespace
