// The extensible form of the WAV format chunk (tag 0xFFFE, the encoding named by a sub-format GUID), which
// sox writes for 24-bit samples: it decodes exactly as the plain form of the same samples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/file.h"
#include "runtime/wav_decode.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"
#include "tests/support/wide.h"

namespace {

const char *const kFormat =
    "The file contains samples in an unsupported format.\r\nThe supported formats are: 16-bit integer, "
    "24-bit integer and 32-bit float.";

class WavExtensibleTest : public testing::Test {
 protected:
  // The zone body written for `bytes`; `message` is what the decoder said (empty on success).
  std::string Body(const std::string &bytes, std::string *message) {
    int file = FileOpenWrite(Wide(folder.File("out.dat")).get());
    const char *said = SampleDecodeWAV((const uint8_t *)bytes.data(), bytes.size(), true, kSampleResourceSample, 60,
                                       file, 1.0f, nullptr, -1, -1, -1);
    FileClose(file);
    *message = said ? said : "";
    return folder.Read("out.dat");
  }

  // A file that python's wave module writes (always the plain form): a stereo ramp of `width` bytes a value.
  std::string PythonWave(int width, int channels) {
    std::string path = folder.File("python.wav");
    std::string script =
        "import wave\n"
        "w = wave.open('" + path + "', 'wb')\n"
        "w.setnchannels(" + std::to_string(channels) + ")\n"
        "w.setsampwidth(" + std::to_string(width) + ")\n"
        "w.setframerate(48000)\n"
        "top = 1 << (8 * " + std::to_string(width) + " - 1)\n"
        "w.writeframes(b''.join(((i * 7919) % (2 * top) - top).to_bytes(" + std::to_string(width) +
        ", 'little', signed=True) for i in range(" + std::to_string(600 * channels) + ")))\n"
        "w.close()\n";
    folder.Write("make.py", script);
    EXPECT_EQ(system(("python3 " + folder.File("make.py")).c_str()), 0);
    return folder.Read("python.wav");
  }

  // The file as sox rewrites it with its own WAV writer.
  std::string SoxWav(const std::string &bytes) {
    folder.Write("sox-in.wav", bytes);
    EXPECT_TRUE(SoxRun(folder.File("sox-in.wav") + " -t wav " + folder.File("sox-out.wav")));
    return folder.Read("sox-out.wav");
  }

  TempFolder folder;
};

// A GUID of the extensible form: the plain tag in its first two bytes, then the fixed tail.
std::string SubFormat(uint32_t tag) {
  return WavU16(tag) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// `plain` (a file whose format chunk comes first) with its format chunk in the extensible form, of
// extension size `extension` and sub-format `guid`.
std::string Extensible(const std::string &plain, const std::string &guid, uint32_t extension = 22) {
  uint32_t size = (uint8_t)plain[16] | (uint8_t)plain[17] << 8;
  std::string fields = plain.substr(22, 14);  // channels, rate, byte rate, block align, bits
  std::string bits = fields.substr(12, 2);
  std::string format = WavChunk("fmt ", WavU16(0xFFFE) + fields + WavU16(extension) + bits + WavU32(0) + guid);
  return WavRiff(format + plain.substr(20 + size));
}

uint32_t Tag(const std::string &wav) { return (uint8_t)wav[20] | (uint8_t)wav[21] << 8; }

}  // namespace

TEST_F(WavExtensibleTest, DecodesAsThePlainFormOfTheSameSamples) {
  ASSERT_TRUE(SoxRun("-n -r 22050 -c 2 -b 32 -e floating-point -t wavpcm " + folder.File("float.wav") +
                     " synth 0.02 sine 300 sine 500"));
  const std::string float32 = folder.Read("float.wav");
  const std::string int16 = PythonWave(2, 1), int24 = PythonWave(3, 2);
  const std::string soxInt24 = SoxWav(int24);
  ASSERT_EQ(Tag(soxInt24), 0xFFFEu) << "sox writes 24 bits in the extensible form";
  struct Case {
    const char *name;
    std::string plain, extensible;
  } cases[] = {
      {"16-bit mono", int16, Extensible(int16, SubFormat(1))},
      {"24-bit stereo, by sox", int24, soxInt24},
      {"24-bit stereo", int24, Extensible(int24, SubFormat(1))},
      {"32-bit float stereo", float32, Extensible(float32, SubFormat(3))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string plainMessage, extensibleMessage;
    std::string expected = Body(c.plain, &plainMessage);
    ASSERT_EQ(plainMessage, "");
    ASSERT_GT(expected.size(), 24u + 4 * 500);
    EXPECT_EQ(Body(c.extensible, &extensibleMessage), expected);
    EXPECT_EQ(extensibleMessage, "");
  }
}

TEST_F(WavExtensibleTest, OtherSubFormatsKeepTheFormatMessage) {
  const std::string int16 = PythonWave(2, 1);
  std::string otherTail = SubFormat(1);
  otherTail[15] ^= 1;
  ASSERT_TRUE(SoxRun("-n -r 44100 -c 1 -b 32 -e signed-integer -t wav " + folder.File("int32.wav") +
                     " synth 0.01 sine 300"));
  const std::string soxInt32 = folder.Read("int32.wav");
  ASSERT_EQ(Tag(soxInt32), 0xFFFEu);
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"32-bit integer, by sox", soxInt32},
      {"ADPCM", Extensible(int16, SubFormat(2))},
      {"another GUID", Extensible(int16, otherTail)},
      {"an extension too short for the GUID", Extensible(int16, SubFormat(1), 10)},
      {"a format chunk too short for the extension", WavRiff(WavChunk("fmt ", WavU16(0xFFFE) + int16.substr(22, 14) +
                                                                              WavU16(22) + SubFormat(1).substr(0, 8)) +
                                                             int16.substr(36))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    EXPECT_EQ(Body(c.bytes, &message), "");
    EXPECT_EQ(message, kFormat);
  }
}
