/*
 * Checks which stream descriptions the audio output accepts, and how one rendered block of stereo
 * floats is spread over the device's buffers. For the first, each table row becomes a description
 * whose verdict is compared with the row. For the second, a Buffers object lays out a device
 * buffer list filled with a pattern, AudioFillBuffers writes kBlock into it, and the samples are
 * read back. A buffer that cannot be fed has to end up silent, not keep the pattern.
 */
#include "platform/macos/audio_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/wide.h"

namespace {

// A row expects a render mode and either a refusal, a note or neither. A refused format has the
// mode kAudioRenderNone.
struct FormatCase {
  const char *name;
  AudioFormatID id;
  AudioFormatFlags flags;
  UInt32 bits;
  AudioRenderMode mode;
  const char *refusal;
  const char *note;
};

class AudioFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AudioFormat, IsUsedOrRefusedWithItsSentence) {
  const FormatCase &c = GetParam();
  // The fields not set below stay zero, so the verdict may depend only on the rate, format, flags
  // and bits given here and not on channel counts or frame sizes.
  AudioStreamBasicDescription format = {};
  format.mSampleRate = 48000;
  format.mFormatID = c.id;
  format.mFormatFlags = c.flags;
  format.mBitsPerChannel = c.bits;
  AudioFormatVerdict verdict = AudioFormatCheck(&format);
  EXPECT_EQ(verdict.mode, c.mode);
  // A null sentence is compared as empty text, so the rows need no null pointers.
  EXPECT_EQ(verdict.refusal ? Narrow(verdict.refusal) : "", c.refusal);
  EXPECT_EQ(verdict.note ? Narrow(verdict.note) : "", c.note);
}

constexpr UInt32 kFloat = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
constexpr UInt32 kSigned = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;

// Each refused row departs from an accepted one in a single property, so its sentence can be
// traced to one check. "Unsigned", for example, is "Int16" without the signed flag, and "Int24" is
// the same format with 24 bits.
const FormatCase kFormatCases[] = {
    {"Float32", kAudioFormatLinearPCM, kFloat, 32, kAudioRenderFloat32, "", ""},
    {"Float32NonInterleaved", kAudioFormatLinearPCM, kFloat | kAudioFormatFlagIsNonInterleaved, 32,
     kAudioRenderFloat32, "", ""},
    {"Int32", kAudioFormatLinearPCM, kSigned, 32, kAudioRenderInt32, "", "Using unchecked format. (CA23)"},
    {"Int16", kAudioFormatLinearPCM, kSigned, 16, kAudioRenderInt16, "", "Using unchecked format. (CA24)"},
    {"NotLinearPCM", StandinFourCC('a', 'a', 'c', ' '), kFloat, 32, kAudioRenderNone,
     "The output format is unsupported. (CA16)", ""},
    {"Unsigned", kAudioFormatLinearPCM, kAudioFormatFlagIsPacked, 16, kAudioRenderNone,
     "The output format is unsupported. (CA17)", ""},
    {"BigEndian", kAudioFormatLinearPCM, kFloat | kAudioFormatFlagIsBigEndian, 32, kAudioRenderNone,
     "The output format is unsupported. (CA18)", ""},
    {"Float64", kAudioFormatLinearPCM, kFloat, 64, kAudioRenderNone, "The output format is unsupported. (CA20)", ""},
    {"Int8", kAudioFormatLinearPCM, kSigned, 8, kAudioRenderNone, "The output format is unsupported. (CA21)", ""},
    {"Int24", kAudioFormatLinearPCM, kSigned, 24, kAudioRenderNone, "The output format is unsupported. (CA22)", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, AudioFormat, ::testing::ValuesIn(kFormatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Device buffers for one block: each buffer's bytes, prefilled with a pattern a fill must not leave.
struct Buffers {
  // AudioBufferList declares room for one buffer only, so the list lives in raw bytes sized as the
  // offset of mBuffers plus one AudioBuffer per entry.
  std::vector<unsigned char> list;
  std::vector<std::vector<unsigned char>> data;

  Buffers(const std::vector<std::pair<UInt32, UInt32>> &channelsAndBytes)
      : list(offsetof(AudioBufferList, mBuffers) + channelsAndBytes.size() * sizeof(AudioBuffer)) {
    Get()->mNumberBuffers = static_cast<UInt32>(channelsAndBytes.size());
    for (size_t i = 0; i < channelsAndBytes.size(); i++) {
      data.emplace_back(channelsAndBytes[i].second, 0xee);
      // The list points into the inner vectors. When `data` grows, those are moved and keep their
      // storage, so pointers stored earlier stay valid. A copy of the whole struct would still
      // point into the original.
      Get()->mBuffers[i] = {channelsAndBytes[i].first, channelsAndBytes[i].second, data[i].data()};
    }
  }
  AudioBufferList *Get() { return reinterpret_cast<AudioBufferList *>(list.data()); }
  template <typename T>
  T At(size_t buffer, size_t sample) const {
    T value;
    // The samples lie in a byte vector, so they are copied out instead of being read through a
    // cast pointer. The index counts in units of T: sample 2 of int16_t starts at byte 4.
    memcpy(&value, &data[buffer][sample * sizeof(T)], sizeof(T));
    return value;
  }
};

const float kBlock[] = {0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f, 0.25f, 0.0f};  // 4 frames, interleaved

// Values are limited to the range -1 to 1 and then cut toward zero: 0.5 × 32767 = 16383.5 gives
// 16383, and 0.25 gives 8191. Both 1.0 and 2.0 give 32767, and -3.0 gives -32767, so -32768 does
// not occur.
TEST(AudioFill, Int16InterleavedScalesBy32767) {
  Buffers buffers({{2, 4 * 2 * 2}});
  AudioFillBuffers(kAudioRenderInt16, kBlock, 4, buffers.Get());
  std::vector<int16_t> samples;
  for (int i = 0; i < 8; i++) samples.push_back(buffers.At<int16_t>(0, i));
  EXPECT_EQ(samples, (std::vector<int16_t>{16383, -16383, 32767, -32767, 32767, -32767, 8191, 0}));
}

// 0.5 × 2147483647 = 1073741823.5 gives 1073741823. In single precision the factor would round up
// to 2147483648 and the result would be 1073741824.
TEST(AudioFill, Int32ScalesInDoublePrecisionTowardZero) {
  Buffers buffers({{2, 4 * 2 * 4}});
  AudioFillBuffers(kAudioRenderInt32, kBlock, 4, buffers.Get());
  EXPECT_EQ(buffers.At<int32_t>(0, 0), 1073741823);
  EXPECT_EQ(buffers.At<int32_t>(0, 2), 2147483647);
  EXPECT_EQ(buffers.At<int32_t>(0, 5), -2147483647);
}

// Each mono buffer has 4 frames × 4 bytes = 16 bytes. Frame f takes its left sample from 2f and
// its right one from 2f + 1, and a third buffer has no source.
TEST(AudioFill, ThreeMonoBuffersGetLeftRightAndSilence) {
  Buffers buffers({{1, 16}, {1, 16}, {1, 16}});
  AudioFillBuffers(kAudioRenderFloat32, kBlock, 4, buffers.Get());
  for (int f = 0; f < 4; f++) {
    EXPECT_EQ(buffers.At<float>(0, f), kBlock[2 * f]);
    EXPECT_EQ(buffers.At<float>(1, f), kBlock[2 * f + 1]);
    EXPECT_EQ(buffers.At<float>(2, f), 0.0f);
  }
}

TEST(AudioFill, BuffersTheBlockCannotFeedAreSilenced) {
  // A buffer of the wrong size for the block, a stereo buffer in second place, a four-channel buffer
  // and any buffer at all in render mode 0: none keeps what it held.
  struct Case {
    // For 4 frames a stereo float buffer needs 4 × 8 = 32 bytes, so the first row is 4 short. The
    // last row offers the same 32 bytes to 16-bit samples, which need 16. `buffer` names the one
    // that must be silent: in the second row the first buffer is fed normally, so only the second
    // is checked.
    AudioRenderMode mode;
    std::vector<std::pair<UInt32, UInt32>> layout;
    size_t buffer;
  } cases[] = {
      {kAudioRenderFloat32, {{2, 4 * 8 - 4}}, 0},
      {kAudioRenderFloat32, {{2, 4 * 8}, {2, 4 * 8}}, 1},
      {kAudioRenderFloat32, {{4, 4 * 16}}, 0},
      {kAudioRenderNone, {{2, 4 * 8}}, 0},
      {kAudioRenderInt16, {{2, 4 * 8}}, 0},
  };
  for (Case &c : cases) {
    Buffers buffers(c.layout);
    AudioFillBuffers(c.mode, kBlock, 4, buffers.Get());
    EXPECT_EQ(buffers.data[c.buffer], std::vector<unsigned char>(buffers.data[c.buffer].size(), 0));
  }
}

}  // namespace
