/*
 * Decodes WAV files, built in memory or by sox, into a file on disk and checks either the message
 * returned or the header and float samples written. The fixture's Decode takes the output apart so
 * that tests can compare plain fields. Format and structure refusals must also leave the output
 * empty. Many cases start from a ramp of 16-bit values, whose first and last samples show which
 * source frames were kept.
 */
#include "runtime/wav_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file.h"
#include "runtime/hash.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"
#include "tests/support/wide.h"

namespace {

// On a refusal the header fields stay 0 and samples stays empty, while file still holds whatever
// bytes reached the disk. That is how a test can show that nothing was written.
struct Decoded {
  std::string message;  // empty on success
  uint32_t rate = 0, loopStart = 0, frames = 0, wavetableFrame = 0, channels = 0, rootKey = 0;
  std::vector<float> samples;
  std::string file;
};

// The defaults ask for a plain decode: a gain of 1 changes nothing, and -1 means that no frame was
// given, since 0 is itself a frame number. Designated initialisers must follow the order of
// declaration, as in {.end = 600, .loopStart = 597}.
struct DecodeOptions {
  bool normalise = false;
  int resourceType = kSampleResourceSample;
  float gain = 1;
  int64_t skip = -1, end = -1, loopStart = -1;
};

class WavDecodeTest : public testing::Test {
 protected:
  // The hook outlives the test that sets it, so without this reset the writes of later tests would
  // fail too.
  void TearDown() override { FileSetFaultHook(nullptr); }

  // The output is closed before it is read back, so the comparison sees all that was written. A
  // message ends the work before the header is parsed, because a refused file may hold no bytes at
  // all.
  Decoded Decode(const std::string &bytes, DecodeOptions options = {}) {
    Decoded result;
    int file = FileOpenWrite(Wide(folder.File("out.dat")).get());
    const char *message = SampleDecodeWAV((const uint8_t *)bytes.data(), bytes.size(), options.normalise,
                                          options.resourceType, 60, file, options.gain, nullptr, options.skip,
                                          options.end, options.loopStart);
    FileClose(file);
    result.file = folder.Read("out.dat");
    if (message) {
      result.message = message;
      return result;
    }
    const std::string &f = result.file;
    EXPECT_GE(f.size(), 24u);
    // The header takes 24 bytes: magic at 0, rate at 8, loop start at 12, frame count at 16,
    // wavetable frame size at 20, channels at 22 and root key at 23. Interleaved floats follow.
    uint64_t magic;
    memcpy(&magic, f.data(), 8);
    EXPECT_EQ(magic, kSampleZoneBodyMagic);
    memcpy(&result.rate, f.data() + 8, 4);
    memcpy(&result.loopStart, f.data() + 12, 4);
    memcpy(&result.frames, f.data() + 16, 4);
    // The low byte comes first: 2048 is stored as 0x00 0x08, and 8 << 8 gives it back. The casts
    // keep bytes above 0x7F from being sign-extended.
    result.wavetableFrame = (uint8_t)f[20] | (uint8_t)f[21] << 8;
    result.channels = (uint8_t)f[22];
    result.rootKey = (uint8_t)f[23];
    result.samples.resize((f.size() - 24) / 4);
    memcpy(result.samples.data(), f.data() + 24, result.samples.size() * 4);
    // The sample count above comes from the file size, so this checks the header against it
    // independently. Ten stereo frames need 24 + 4 * 10 * 2 = 104 bytes.
    EXPECT_EQ(f.size(), 24 + 4ull * result.frames * result.channels);
    return result;
  }

  std::string Sox(const std::string &input, const std::string &output) {
    EXPECT_TRUE(SoxRun(input + " " + folder.File(output))) << input;
    return folder.Read(output);
  }

  TempFolder folder;
};

// The extra chunks go between the format and the data, so a loop or marker is met before the
// samples it applies to.
std::string Mono16(size_t frames, const std::string &extra = "") {
  return WavRiff(WavFmt(1, 1, 44100, 16) + extra + WavData16(WavRamp16(frames)));
}

}  // namespace

// Every accepted format, made by sox, decodes to the values sox itself reads from the file.
TEST_F(WavDecodeTest, AcceptsEveryFormatSoxWrites) {
  struct Case {
    const char *name;
    const char *encoding;
    int channels;
    int rate;
  } cases[] = {
      {"16-bit mono", "-b 16 -e signed-integer", 1, 44100},
      {"16-bit stereo", "-b 16 -e signed-integer", 2, 48000},
      {"24-bit mono", "-b 24 -e signed-integer", 1, 96000},
      {"24-bit stereo", "-b 24 -e signed-integer", 2, 22050},
      {"float mono", "-b 32 -e floating-point", 1, 8000},
      {"float stereo", "-b 32 -e floating-point", 2, 1000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string synth = "-n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " " + c.encoding;
    std::string tones = c.channels == 2 ? " synth 0.05 sine 300 sine 700" : " synth 0.05 sine 300";
    ASSERT_TRUE(SoxRun(synth + " -t wavpcm " + folder.File("in.wav") + tones));
    std::string wav = folder.Read("in.wav");
    // Sox's own reading of the file, as floats.
    std::string raw = Sox(folder.File("in.wav") + " -t f32 -e floating-point", "expected.raw");
    std::vector<float> expected(raw.size() / 4);
    memcpy(expected.data(), raw.data(), raw.size());

    Decoded d = Decode(wav);
    ASSERT_EQ(d.message, "");
    EXPECT_EQ(d.rate, (uint32_t)c.rate);
    EXPECT_EQ(d.channels, (uint32_t)c.channels);
    EXPECT_EQ(d.frames * d.channels, expected.size());
    EXPECT_EQ(d.loopStart, 0u);
    EXPECT_EQ(d.wavetableFrame, 0u);
    EXPECT_EQ(d.rootKey, 60u);
    ASSERT_EQ(d.samples.size(), expected.size());
    // The tolerance covers different scaling: the decoder divides 16-bit values by 32767 and sox
    // by 32768, which differ by at most about 0.00003 at full scale.
    for (size_t i = 0; i < expected.size(); i++) ASSERT_NEAR(d.samples[i], expected[i], 1e-4) << i;
  }
}

// Width alone does not decide: 32 bits are accepted as float but refused as integer, and 64-bit
// float is refused too. The last two cases use a supported encoding, so only the channel count or
// the rate can be the cause.
TEST_F(WavDecodeTest, RefusesFormatsSoxWritesThatAreNotSupported) {
  const char *format =
      "The file contains samples in an unsupported format.\r\nThe supported formats are: 16-bit integer, "
      "24-bit integer and 32-bit float.";
  struct Case {
    const char *sox;
    const char *message;
  } cases[] = {
      {"-r 44100 -c 1 -b 8 -e unsigned-integer -t wavpcm", format},
      {"-r 44100 -c 1 -b 32 -e signed-integer -t wavpcm", format},
      {"-r 44100 -c 1 -b 64 -e floating-point -t wavpcm", format},
      {"-r 44100 -c 1 -b 32 -e signed-integer -t wav", format},  // in the extensible form
      {"-r 44100 -c 4 -b 16 -e signed-integer -t wavpcm",
       "The contains an unsupported number of stereo channels.\r\nOnly mono and 2-channel stereo samples are "
       "supported."},
      {"-r 500 -c 1 -b 16 -e signed-integer -t wavpcm",
       "The sample rate is out of the supported range (1 kHz to 1000 kHz)."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sox);
    ASSERT_TRUE(SoxRun(std::string("-n ") + c.sox + " " + folder.File("in.wav") + " synth 0.01 sine 300"));
    Decoded d = Decode(folder.Read("in.wav"));
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.file, "") << "nothing is written for a refused file";
  }
}

TEST_F(WavDecodeTest, RefusesDamagedFilesWithTheirCodes) {
  std::string fmt = WavFmt(1, 1, 44100, 16);
  std::string data = WavData16(WavRamp16(10));
  std::string good = WavRiff(fmt + data);
  std::string riffSizeTooLarge = good;
  // Byte 4 is the low byte of the RIFF size, which now claims one byte more than the file has.
  riffSizeTooLarge[4] += 1;
  std::string notWave = good;
  // Byte 8 starts the WAVE tag. The RIFF tag and size stay valid, so the check for W3 is reached.
  notWave[8] = 'X';
  std::string overrun = WavRiff(fmt + WavChunk("data", std::string(20, '\1')));
  overrun.resize(overrun.size() - 4);  // the data runs 4 bytes past the end of the RIFF chunk
  // The RIFF size shrinks by the same 4 bytes and so still fits the file. The refusal then has to
  // come from the chunk's own length (W4) and not from the RIFF size (W2).
  overrun[4] -= 4;
  // Some cases sit right at a limit. A 16-bit stereo frame takes 4 bytes, so 42 bytes leave half a
  // frame over. In a file of 1000 frames the last valid loop start is below 1000, and a loop end
  // of 1001 is one too far. A loop end of 3 would keep 3 frames, fewer than the 5 required.
  struct Case {
    const char *name;
    std::string bytes;
    const char *message;
  } cases[] = {
      {"too small", "RIFF\4\0\0\0WAV", "The sample data is too small."},
      {"not RIFF", "RIFX" + good.substr(4), "The file is not in the standard WAV format. (W1)"},
      {"RIFF size past the file", riffSizeTooLarge, "The file is not in the standard WAV format. (W2)"},
      {"not WAVE", notWave, "The file is not in the standard WAV format. (W3)"},
      {"no chunks", WavRiff(""), "The WAV file is missing sample data or format information. (W7)"},
      {"empty chunk at the very end", WavRiff(fmt + data + WavChunk("LIST", "")),
       "The file is not encoded correctly. (W4)"},
      {"chunk as large as the file", WavRiff(fmt + "junk" + WavU32(200) + std::string(40, '\0')),
       "The file is not encoded correctly. (W5)"},
      {"chunk past the end", WavRiff(fmt + data + "junk" + WavU32(30) + std::string(12, '\0')),
       "The file is not encoded correctly. (W6)"},
      {"no data", WavRiff(fmt + WavChunk("junk", "abcd")),
       "The WAV file is missing sample data or format information. (W7)"},
      {"no format", WavRiff(data), "The WAV file is missing sample data or format information. (W7)"},
      {"short format", WavRiff(WavChunk("fmt ", std::string(14, '\0')) + data),
       "The WAV file is missing sample data or format information. (W7)"},
      {"partial frame", WavRiff(WavFmt(1, 2, 44100, 16) + WavChunk("data", std::string(42, '\0'))),
       "The file is not encoded correctly. (W8)"},
      {"four frames", WavRiff(fmt + WavData16(WavRamp16(4))), "The file contains too few samples (less than 5)."},
      {"loop start at the end", Mono16(1000, WavSmpl(1000, 1000)), "The file is not encoded correctly. (W9)"},
      {"loop end past the end", Mono16(1000, WavSmpl(10, 1001)), "The file is not encoded correctly. (W10)"},
      {"loop start after its end", Mono16(1000, WavSmpl(500, 400)), "The file is not encoded correctly. (W11)"},
      {"loop ending before frame 5", Mono16(1000, WavSmpl(0, 3)), "The file contains too few samples (less than 5)."},
      {"data past the RIFF end", overrun, "The file is not encoded correctly. (W4)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.file, "");
  }
}

TEST_F(WavDecodeTest, ReadsTheChunkLayoutsWritersProduce) {
  std::string fmt = WavFmt(1, 1, 44100, 16);
  // The chunk "abc" has 3 bytes, and RIFF pads odd chunks to an even length, yet the data must be
  // found with or without that byte. The first sample tells which data was read: -10000 for the
  // ramp, 16384 for the second data chunk.
  struct Case {
    const char *name;
    std::string bytes;
    uint32_t frames;
    float first;
  } cases[] = {
      {"odd chunk without its pad byte", WavRiff(fmt + WavChunk("note", "abc", false) + WavData16(WavRamp16(10))),
       10, -10000 / 32767.0f},
      {"odd chunk with its pad byte", WavRiff(fmt + WavChunk("note", "abc") + WavData16(WavRamp16(10))), 10,
       -10000 / 32767.0f},
      {"last odd chunk without its pad byte", WavRiff(fmt + WavData16(WavRamp16(10)) + WavChunk("note", "abc", false)),
       10, -10000 / 32767.0f},
      {"two data chunks: the second counts",
       WavRiff(fmt + WavData16(WavRamp16(10)) + WavData16(std::vector<int16_t>(6, 16384))), 6, 16384 / 32767.0f},
      {"a smpl chunk with two loops is no loop", Mono16(1000, WavSmpl(100, 900, 2)), 1000, -10000 / 32767.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.bytes);
    ASSERT_EQ(d.message, "");
    EXPECT_EQ(d.frames, c.frames);
    EXPECT_EQ(d.loopStart, 0u);
    EXPECT_FLOAT_EQ(d.samples[0], c.first);
  }
}

TEST_F(WavDecodeTest, LoopAndCutting) {
  // Frames after the loop end are dropped first, then the skip shifts what is left. With a loop
  // from 100 to 900, a skip of 40 gives 900 - 40 = 860 frames and a loop start of 100 - 40 = 60. A
  // skip of 150 gives 750 frames and no loop, as its start is gone. A skip or given loop start of
  // 996 would leave only 4 of 1000 frames and is ignored.
  struct Case {
    const char *name;
    std::string bytes;
    DecodeOptions options;
    uint32_t frames, loopStart;
    int firstSourceFrame;
  } cases[] = {
      {"smpl loop drops frames after its end", Mono16(1000, WavSmpl(100, 900)), {}, 900, 100, 0},
      {"nothing given", Mono16(1000), {}, 1000, 0, 0},
      {"end frame", Mono16(1000), {.end = 600}, 600, 0, 0},
      {"end frame not below the loop end is ignored", Mono16(1000, WavSmpl(100, 900)), {.end = 950}, 900, 100, 0},
      {"given loop start", Mono16(1000), {.loopStart = 300}, 1000, 300, 0},
      {"given loop start too near the end is ignored", Mono16(1000), {.loopStart = 996}, 1000, 0, 0},
      {"skip moves the loop", Mono16(1000, WavSmpl(100, 900)), {.skip = 40}, 860, 60, 40},
      {"skip past the loop start", Mono16(1000, WavSmpl(100, 900)), {.skip = 150}, 750, 0, 150},
      {"skip too far is ignored", Mono16(1000), {.skip = 996}, 1000, 0, 0},
      {"loop cut to 3 frames plays as no loop", Mono16(1000), {.end = 600, .loopStart = 597}, 600, 0, 0},
      {"loop start beyond a cut end plays as no loop", Mono16(1000, WavSmpl(700, 900)), {.end = 500}, 500, 0, 0},
  };
  std::vector<int16_t> ramp = WavRamp16(1000);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.bytes, c.options);
    ASSERT_EQ(d.message, "");
    EXPECT_EQ(d.frames, c.frames);
    EXPECT_EQ(d.loopStart, c.loopStart);
    EXPECT_FLOAT_EQ(d.samples[0], ramp[c.firstSourceFrame] / 32767.0f);
    // The last sample proves where the cut fell: with a skip of 40 and 860 frames it must be
    // source frame 40 + 860 - 1 = 899.
    EXPECT_FLOAT_EQ(d.samples.back(), ramp[c.firstSourceFrame + c.frames - 1] / 32767.0f);
  }
}

TEST_F(WavDecodeTest, NormalisesThenAppliesTheGain) {
  std::vector<int16_t> stereo = {100, -200, 300, -400, 500, -600, 700, -800, 900, -1000,
                                 1100, -1200, 1300, -1400, 1500, -1600, 1700, -1800, 1900, -2000};
  std::string wav = WavRiff(WavFmt(1, 2, 44100, 16) + WavData16(stereo));
  Decoded d = Decode(wav, {.normalise = true});
  ASSERT_EQ(d.message, "");
  EXPECT_EQ(d.frames, 10u);
  EXPECT_EQ(d.channels, 2u);
  // The peak is 2000, in the right channel, and it scales both channels: the left 100 becomes 100
  // / 2000 = 0.05. A separate peak for the left channel, 1900, would give about 0.053.
  EXPECT_FLOAT_EQ(d.samples[19], -1.0f);
  EXPECT_FLOAT_EQ(d.samples[0], 0.05f);

  d = Decode(wav, {.normalise = true, .gain = 0.5f});
  // The gain comes after normalising, so the peak ends at 0.5; applied before, it would be
  // normalised away.
  EXPECT_FLOAT_EQ(d.samples[19], -0.5f);

  // A peak below 1e-4 is left as it is.
  std::string quiet = WavRiff(WavFmt(1, 1, 44100, 16) + WavData16({1, -2, 3, 1, 1}));
  // The peak of 3 / 32767 is about 0.00009, just under the limit, so the value must come back
  // unscaled.
  d = Decode(quiet, {.normalise = true});
  EXPECT_FLOAT_EQ(d.samples[2], 3 / 32767.0f);
}

TEST_F(WavDecodeTest, WritesNonFiniteSamplesAsZero) {
  // The peak must be taken from the finite values alone. It is 0.5, so 0.5 becomes 1, -0.25
  // becomes -0.5 and 0.125 becomes 0.25. An infinite peak would have spoilt all of these.
  std::vector<float> values = {0.5f, NAN, INFINITY, -INFINITY, -0.25f, 0.125f};
  Decoded d = Decode(WavRiff(WavFmt(3, 1, 48000, 32) + WavDataFloat(values)), {.normalise = true});
  ASSERT_EQ(d.message, "");
  EXPECT_EQ(d.samples, (std::vector<float>{1, 0, 0, 0, -0.5f, 0.25f}));
}

TEST_F(WavDecodeTest, Wavetables) {
  // Each table carries a loop from 10 to 20, which would cut a normal sample to 20 frames. Here it
  // must have no effect.
  auto table = [](size_t frames, const std::string &clm) {
    return WavRiff(WavFmt(1, 1, 44100, 16) + clm + WavSmpl(10, 20) + WavData16(WavRamp16(frames)));
  };
  // Without the marker the whole file is one frame, so 10000 samples exceed the limit of 8192.
  // With it, 8192 samples at 2048 make 4 frames, 1000 samples at 128 leave 104 over, and 64 * 257
  // samples at 64 make one frame more than the 256 allowed.
  struct Case {
    const char *name;
    std::string bytes;
    const char *message;
    uint32_t frameSize;
  } cases[] = {
      {"2048 frames without the marker are one frame", table(2048, ""), nullptr, 2048},
      {"the marker gives the frame size", table(8192, WavClm("<!>2048 01000000 wavetable")), nullptr, 2048},
      {"a clm chunk without the marker", table(2048, WavClm("2048 01000000")), nullptr, 2048},
      {"10000 frames without the marker",
       table(10000, ""),
       "The wavetable contains an unsupported wavetable frame size.\r\n64 to 8192 samples is the supported range.",
       0},
      {"frame size below 64", table(640, WavClm("<!>32 ")),
       "The wavetable contains an unsupported wavetable frame size.\r\n64 to 8192 samples is the supported range.",
       0},
      {"frame size that does not divide", table(1000, WavClm("<!>128")),
       "The size of wavetable frames does not divide the number of samples in the file.", 0},
      {"257 frames", table(64 * 257, WavClm("<!>64")),
       "The sample contains too many wavetable frames. The maximum is 256.", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.bytes, {.resourceType = kSampleResourceWavetable});
    EXPECT_EQ(d.message, c.message ? c.message : "");
    if (c.message) continue;
    EXPECT_EQ(d.wavetableFrame, c.frameSize);
    EXPECT_EQ(d.loopStart, 0u) << "a wavetable takes no loop from its smpl chunk";
  }
}

TEST_F(WavDecodeTest, HashContinuesOverEveryByteWritten) {
  std::string wav = Mono16(50, WavSmpl(5, 40));
  // A starting value other than the usual FNV offset shows that the decoder continues the caller's
  // hash instead of starting afresh.
  uint64_t hash = 12345;
  int file = FileOpenWrite(Wide(folder.File("out.dat")).get());
  ASSERT_EQ(SampleDecodeWAV((const uint8_t *)wav.data(), wav.size(), true, 1, 64, file, 1, &hash, -1, -1, -1),
            nullptr);
  FileClose(file);
  std::string written = folder.Read("out.dat");
  // The hash must cover the header and the normalised samples as written, not the WAV bytes read.
  EXPECT_EQ(hash, HashFNV1a64Update(written.data(), written.size(), 12345));
}

TEST_F(WavDecodeTest, ShortWriteGivesTheWriteMessage) {
  // The hook fails writes but lets the file open, so the error arises while the body is being
  // written.
  FileSetFaultHook([](FileOperation operation, const char *) { return operation == kFileOperationWrite; });
  Decoded d = Decode(Mono16(100));
  EXPECT_EQ(d.message,
            "The sample could not be written to the library.\r\nTry checking if your drive is low on free space.");
}
