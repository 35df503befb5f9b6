// The SFZ import's host functions, called directly: path resolution, presence, subfolders and zones.
#include "runtime/sample_import_sfz.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/hash.h"
#include "runtime/wav_decode.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"
#include "tests/support/wide.h"

namespace {

// The import's folder is a subfolder of the instrument folder, so a test can place real files just
// outside it. The global import state is filled in by hand, with its output going to a second
// temporary folder.
class SFZZoneTest : public testing::Test {
 protected:
  void SetUp() override {
    mkdir(instrument.File("inside").c_str(), 0775);
    folder = Wide(instrument.File("inside") + "/");
    importPath = scratch.File("import.dat");
    sampleSFZImport = {};
    // The import state borrows this pointer; the fixture's folder member owns the text and must
    // outlive its use.
    sampleSFZImport.folder = folder.get();
    sampleSFZImport.importFile = FileOpenCreateNew(Wide(importPath).get());
    sampleSFZImport.rootKey = 60;
    // Starting from the basis lets a test recompute the hash from the written bytes alone.
    sampleSFZImport.runningHash = kHashFNV1a64Basis;
  }
  void TearDown() override {
    // A test can end with the file never opened, so validity is checked first. The state is then
    // cleared because its folder pointer is about to dangle.
    if (FileIsValid(sampleSFZImport.importFile)) FileClose(sampleSFZImport.importFile);
    sampleSFZImport = {};
  }

  std::string Inside(const std::string &name) const { return instrument.File("inside/" + name); }

  // Makes a mono 16-bit tone at half scale; the "s" after the number makes SoX count samples, not
  // seconds. A failed ASSERT here leaves only this helper, and the calling test carries on.
  void Tone(const std::string &name, int frames = 1000) {
    ASSERT_TRUE(SoxRun("-r 44100 -n -c 1 -b 16 -t wavpcm " + Inside(name) + " synth " + std::to_string(frames) +
                       "s sine 440 vol 0.5"));
  }

  // A null result means the path was refused. Otherwise the caller owns the text and frees it, and
  // freeing null does nothing.
  std::string Resolved(const std::string &path) {
    WideChar *resolved = SampleSFZResolvePath(path.data(), path.size());
    std::string text = resolved ? Narrow(resolved) : "(refused)";
    free(resolved);
    return text;
  }

  bool Present(const std::string &path) { return SampleSFZIsSamplePresent(path.data(), path.size()); }

  // The result is turned into a string without a null check: finding no folder gives an allocated
  // empty string, which still has to be freed.
  std::string FirstSubFolder(const std::string &inner) {
    char *name = SampleSFZFirstSubFolder(inner.data(), inner.size());
    std::string text = name;
    free(name);
    return text;
  }

  // A value of -1 for the end or a loop point sets none, so the defaults import the whole wave.
  // The fixed 1/127, 128/127, 400 and 500 are found again in bytes 16 to 31 of the record.
  bool Zone(const std::string &path, int64_t root = 64, double dB = 0.0, int64_t start = 0, int64_t end = -1,
            int64_t loopStart = -1, int64_t loopEnd = -1) {
    return SampleSFZImportZone(path.data(), path.size(), 1.0f / 127, 128.0f / 127, 400.0f, 500.0f, root, dB, start,
                               end, loopStart, loopEnd, false);
  }

  std::string Written() { return scratch.Read("import.dat"); }

  TempFolder instrument;
  TempFolder scratch;
  WidePointer folder;
  std::string importPath;
};

// Copying the bytes avoids reading a float through a pointer that may be misaligned. The offset
// must leave four bytes in the string.
float FloatAt(const std::string &bytes, size_t offset) {
  float value;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

uint32_t U32At(const std::string &bytes, size_t offset) {
  uint32_t value;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

}  // namespace

TEST_F(SFZZoneTest, PathsResolveInsideTheInstrumentFolder) {
  std::string base = Inside("");
  // A leading slash still means the instrument folder, and "." and empty parts vanish. A path is
  // refused as soon as ".." climbs above the folder: "Samples/../../a.wav" goes one down, one up,
  // then out. "/../inside/a.wav" is refused too, although it would lead back in.
  struct Case {
    const char *path;
    std::string expected;
  } cases[] = {
      {"a.wav", base + "a.wav"},
      {"Samples/Piano/C4.wav", base + "Samples/Piano/C4.wav"},
      {"/etc/passwd", base + "etc/passwd"},
      {"./a//b/./c.wav", base + "a/b/c.wav"},
      {"Samples/../a.wav", base + "a.wav"},
      {"a/b/../../c.wav", base + "c.wav"},
      {"sub/", base + "sub/"},
      {"", base},
      {"../a.wav", "(refused)"},
      {"Samples/../../a.wav", "(refused)"},
      {"/../inside/a.wav", "(refused)"},
  };
  for (const Case &c : cases) EXPECT_EQ(Resolved(c.path), c.expected) << c.path;
  // The explicit length of 10 keeps the zero byte and what follows; without it the string would
  // end at "a.wav" and resolve.
  EXPECT_EQ(Resolved(std::string("a.wav\0.txt", 10)), "(refused)") << "a zero byte";
}

TEST_F(SFZZoneTest, OnlyRegularFilesInsideTheFolderArePresent) {
  Tone("tone.wav");
  mkdir(Inside("folder.wav").c_str(), 0775);
  ASSERT_EQ(mkfifo(Inside("fifo.wav").c_str(), 0644), 0);
  // Neither the link nor the device it leads to is a regular file.
  ASSERT_EQ(symlink("/dev/zero", Inside("device.wav").c_str()), 0);
  // The file does exist, so its absence below is due to the path leading outside.
  instrument.Write("outside.wav", "RIFF");
  EXPECT_TRUE(Present("tone.wav"));
  EXPECT_TRUE(Present("/tone.wav"));
  EXPECT_FALSE(Present("missing.wav"));
  EXPECT_FALSE(Present("folder.wav"));
  EXPECT_FALSE(Present("fifo.wav")) << "a FIFO would block an open for reading";
  EXPECT_FALSE(Present("device.wav"));
  EXPECT_FALSE(Present("../outside.wav"));
}

TEST_F(SFZZoneTest, FirstSubFolderIsTheFirstInByteOrderWithoutDotNames) {
  EXPECT_EQ(FirstSubFolder(""), "");
  // In byte order "Z" comes before "a". ".hidden" would come first but is skipped, and the file
  // A.wav made next would precede "Z" if files counted.
  for (const char *name : {"b", "Z", ".hidden", "a"}) mkdir(Inside(name).c_str(), 0775);
  instrument.Write("inside/A.wav", "");
  mkdir(Inside("a/inner").c_str(), 0775);
  EXPECT_EQ(FirstSubFolder(""), "Z");
  EXPECT_EQ(FirstSubFolder("a/"), "inner");
  EXPECT_EQ(FirstSubFolder("a/inner/"), "");
  // The parent does contain a folder, "inside", so an empty result shows that it was not listed.
  EXPECT_EQ(FirstSubFolder("../"), "") << "outside the instrument's folder";
}

TEST_F(SFZZoneTest, AZoneIsItsRecordAndTheDecodedBody) {
  Tone("tone.wav");
  // Frames 100 to 900 leave 800. The body is a 24-byte header plus 4 bytes a frame, 3224 bytes
  // after the record.
  ASSERT_TRUE(Zone("tone.wav", 64, -6.0, 100, 900, 200, -1)) << sampleSFZImport.message;
  std::string bytes = Written();
  ASSERT_EQ(bytes.size(), kSampleZoneRecordSize + 24 + 4 * 800u);
  // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
  // undefined.
  EXPECT_EQ(U32At(bytes, 0) | (uint64_t)U32At(bytes, 4) << 32, kSampleZoneRecordMagic);
  EXPECT_EQ(FloatAt(bytes, 16), 400.0f);
  EXPECT_EQ(FloatAt(bytes, 20), 500.0f);
  EXPECT_EQ(FloatAt(bytes, 24), 1.0f / 127);
  EXPECT_EQ(FloatAt(bytes, 28), 128.0f / 127);
  EXPECT_EQ(U32At(bytes, 48), 0u);
  // This 400 is (64 - 60) * 100, the zone's root against the import's root key, and is unrelated
  // to the 400 passed in and found at offset 16.
  EXPECT_EQ(FloatAt(bytes, 52), 400.0f) << "root pitch";
  for (size_t reserved : {8, 12, 32, 36, 40, 44, 56, 60}) EXPECT_EQ(U32At(bytes, reserved), 0u) << reserved;

  const size_t body = kSampleZoneRecordSize;
  EXPECT_EQ(U32At(bytes, body + 16), 800u) << "frames 100 to 900";
  EXPECT_EQ(U32At(bytes, body + 12), 100u) << "loop start 200, less the 100 skipped";
  EXPECT_EQ((uint8_t)bytes[body + 23], 60) << "the import's root key";
  // Not normalised: the half-scale tone keeps its level, then loses 6 dB.
  float peak = 0;
  for (size_t i = 0; i < 800; i++) peak = std::max(peak, std::fabs(FloatAt(bytes, body + 24 + 4 * i)));
  // The expected peak is 0.5 * 0.501, about 0.25; a normalised tone would come out near 0.5. The
  // tolerance covers samples that miss the crest of the sine.
  EXPECT_NEAR(peak, 0.5f * std::pow(10.0f, -6.0f / 20), 0.01f);

  EXPECT_EQ(sampleSFZImport.runningHash, HashFNV1a64Update(bytes.data(), bytes.size(), kHashFNV1a64Basis));
  EXPECT_EQ(sampleSFZImport.written, bytes.size());
  EXPECT_EQ(sampleSFZImport.zoneCount, 1u);
}

TEST_F(SFZZoneTest, ALoopEndCutsTheZoneBeforeTheEnd) {
  Tone("tone.wav");
  // The loop end at 600 comes before the end at 900 and wins, leaving 600 frames.
  ASSERT_TRUE(Zone("tone.wav", 60, 0.0, 0, 900, -1, 600));
  EXPECT_EQ(U32At(Written(), kSampleZoneRecordSize + 16), 600u);
}

TEST_F(SFZZoneTest, AWaveThatCannotBeReadFailsTheZoneWithoutOpeningAnythingElse) {
  ASSERT_EQ(mkfifo(Inside("fifo.wav").c_str(), 0644), 0);
  mkdir(Inside("folder.wav").c_str(), 0775);
  instrument.Write("outside.wav", "RIFF");
  instrument.Write("inside/text.wav", "not a wave file at all");
  for (const char *path : {"missing.wav", "fifo.wav", "folder.wav", "../outside.wav"}) {
    // Cleared each time, because the same text left by the previous path would satisfy the check.
    sampleSFZImport.message = nullptr;
    EXPECT_FALSE(Zone(path)) << path;
    EXPECT_STREQ(sampleSFZImport.message, "A wave file referenced in the sfz file could not be loaded.") << path;
  }
  EXPECT_FALSE(Zone("text.wav"));
  EXPECT_STREQ(sampleSFZImport.message, "The file is not in the standard WAV format. (W1)");
  EXPECT_EQ(sampleSFZImport.zoneCount, 0u);
}

TEST_F(SFZZoneTest, TheSizeLimitStopsAZoneBeforeItsBodyIsWritten) {
  Tone("tone.wav");
  // Leaves room for the record and 1000 bytes more, while the body needs 24 + 4 * 1000 = 4024.
  sampleSFZImport.written = 0x1FFFFFFF - kSampleZoneRecordSize - 1000;
  EXPECT_FALSE(Zone("tone.wav"));
  EXPECT_STREQ(sampleSFZImport.message, "The imported sample is too large (more than 512 MB).");
  EXPECT_EQ(Written().size(), kSampleZoneRecordSize) << "the record fitted, the body did not";

  // Now 10 bytes are left, too few for a record, so the file keeps the size it had after the first
  // attempt.
  sampleSFZImport.written = 0x1FFFFFFF - 10;
  EXPECT_FALSE(Zone("tone.wav"));
  EXPECT_EQ(Written().size(), kSampleZoneRecordSize) << "not even the record";
}

TEST_F(SFZZoneTest, AShortWriteFailsWithTheDiskMessage) {
  Tone("tone.wav");
  FileSetFaultHook([](FileOperation operation, const char *) { return operation == kFileOperationWrite; });
  EXPECT_FALSE(Zone("tone.wav"));
  FileSetFaultHook(nullptr);
  EXPECT_STREQ(sampleSFZImport.message,
               "The sample could not be written to the library.\r\nTry checking if your drive is low on free space.");
}

TEST_F(SFZZoneTest, ExtremeNumbersFromTheScriptGiveFiniteZones) {
  Tone("tone.wav");
  ASSERT_TRUE(Zone("tone.wav", INT64_MAX, 1e30, INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX));
  std::string bytes = Written();
  // The subtraction is done in double, where it cannot overflow as an integer. The result, about
  // 9.2e20, still fits a float.
  EXPECT_FLOAT_EQ(FloatAt(bytes, 52), (float)(((double)INT64_MAX - 60) * 100)) << "root pitch";
  EXPECT_EQ(U32At(bytes, kSampleZoneRecordSize + 16), 1000u) << "cuts out of range are not made";
  for (size_t i = 0; i < 1000; i++) {
    // A NaN would fail this comparison as well, so it also shows that the samples are finite.
    ASSERT_LE(std::fabs(FloatAt(bytes, kSampleZoneRecordSize + 24 + 4 * i)), 0.51f) << "a gain too large is 0 dB";
  }
}
