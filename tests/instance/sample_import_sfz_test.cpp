// Whole SFZ imports through the embedded import script: instruments written by the test over WAV files
// made with sox, and the zones that the sample file must hold.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sample_loader.h"
#include "runtime/hash.h"
#include "instance/sample_import.h"
#include "runtime/sample_import_sfz.h"
#include "runtime/wav_decode.h"
#include "tests/support/sample_library.h"
#include "tests/support/wav_builder.h"

namespace {

// One zone of a stored sample, as the tests compare it.
struct Zone {
  // Pitches are in hundredths of a key relative to key 60 and velocities are fractions of 127;
  // Region() shows how both follow from the SFZ values.
  float minimumPitch, maximumPitch, minimumVelocity, maximumVelocity, rootPitch;
  bool fixedPitch;
  // The loop start counts from the first stored frame, so an offset cut from the front is already
  // taken off.
  uint32_t frames, loopStart;
  float peak;  // rounded to two places

  // Exact comparison of floats works because Region() repeats the arithmetic of the import and
  // Zones() rounds the peak, the one value that depends on the audio.
  bool operator==(const Zone &other) const {
    return minimumPitch == other.minimumPitch && maximumPitch == other.maximumPitch &&
           minimumVelocity == other.minimumVelocity && maximumVelocity == other.maximumVelocity &&
           rootPitch == other.rootPitch && fixedPitch == other.fixedPitch && frames == other.frames &&
           loopStart == other.loopStart && peak == other.peak;
  }
};

// Velocities are scaled back to 127ths so that a failure can be held against the SFZ text. The
// upper one is exclusive: hivel=63 prints as 64.
std::ostream &operator<<(std::ostream &out, const Zone &zone) {
  return out << "{pitch " << zone.minimumPitch << ".." << zone.maximumPitch << ", velocity " << zone.minimumVelocity * 127
             << ".." << zone.maximumVelocity * 127 << " /127, root " << zone.rootPitch << (zone.fixedPitch ? " fixed" : "")
             << ", frames " << zone.frames << ", loop " << zone.loopStart << ", peak " << zone.peak << "}";
}

template <typename T>
T At(const std::string &bytes, size_t offset) {
  // A read past the end gives zero instead of touching memory outside the string, and memcpy
  // allows offsets that are not aligned for T.
  T value{};
  if (offset + sizeof value <= bytes.size()) memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The zones of a sample file; a malformed file gives what could be read and a failure.
std::vector<Zone> Zones(const std::string &bytes) {
  std::vector<Zone> zones;
  size_t at = 0;
  // A sample file is a chain of zones, each a fixed-size record followed by a body with a 24-byte
  // header and the samples as floats. Nothing states the number of zones; the chain ends with the
  // file.
  while (at < bytes.size()) {
    EXPECT_EQ(At<uint64_t>(bytes, at), kSampleZoneRecordMagic) << "zone record at " << at;
    size_t body = at + kSampleZoneRecordSize;
    EXPECT_EQ(At<uint64_t>(bytes, body), kSampleZoneBodyMagic) << "zone body at " << body;
    // Ranges, root and the fixed-pitch flag come from the record, the frame count and loop start
    // from the body. The peak starts at 0 and is filled in below.
    Zone zone = {At<float>(bytes, at + 16), At<float>(bytes, at + 20), At<float>(bytes, at + 24),
                 At<float>(bytes, at + 28), At<float>(bytes, at + 52), At<uint32_t>(bytes, at + 48) == 1,
                 At<uint32_t>(bytes, body + 16), At<uint32_t>(bytes, body + 12), 0};
    uint32_t channels = (uint8_t)bytes[body + 22];
    float peak = 0;
    // Samples of all channels lie in one run, so the peak is taken over frames times channels
    // values.
    for (size_t i = 0; i < (size_t)zone.frames * channels; i++) {
      peak = std::max(peak, std::fabs(At<float>(bytes, body + 24 + 4 * i)));
    }
    // Two places absorb the small error of 16-bit samples and of a sine whose highest point falls
    // between two frames.
    zone.peak = std::round(peak * 100) / 100;
    zones.push_back(zone);
    // The next record starts right after the samples. For a mono zone of 1000 frames that is 24 +
    // 4000 bytes past the start of the body.
    at = body + 24 + 4 * (size_t)zone.frames * channels;
    // Without the magic number the frame count just read means nothing, and following it would
    // land at a random offset.
    if (At<uint64_t>(bytes, body) != kSampleZoneBodyMagic) break;
  }
  return zones;
}

// A zone over the whole key range and velocities of a region, as the import writes it.
Zone Region(int lokey, int hikey, int lovel, int hivel, int root, uint32_t frames, float peak, uint32_t loopStart = 0,
            bool fixedPitch = false) {
  // Upper bounds are exclusive, hence the + 1: key=64 gives the pitches 400 to 500 and root 400,
  // and velocities 1 to 63 give 1/127 to 64/127. The whole keyboard, 0 to 127, runs from -6000 to
  // 6800.
  return {(float)((lokey - 60) * 100), (float)((hikey - 60 + 1) * 100), (float)lovel / 127, (float)(hivel + 1) / 127,
          (float)((root - 60) * 100), fixedPitch, frames, loopStart, peak};
}

// The instrument has a temporary folder of its own, apart from the library. Import() runs the SFZ
// text against that folder and keeps the identifier, and StoredZones() uses the identifier to find
// the stored file and read its zones back.
class SFZImportTest : public SampleLibraryTest {
 protected:
  void SetUp() override {
    SampleLibraryTest::SetUp();
    // The two tones differ in length and in level, so a zone made from the wrong file shows in its
    // frame count as well as in its peak.
    Tone("a.wav", 1000, 0.5);
    Tone("b.wav", 2000, 0.25);
  }

  // A mono 16-bit sine of `frames` frames at `level` in the instrument's folder (subfolders made).
  void Tone(const std::string &path, int frames, double level) {
    std::filesystem::create_directories(std::filesystem::path(instrument.File(path)).parent_path());
    // The quotes keep a path with spaces, such as "My Piano C4.wav", in one piece. The trailing
    // "s" makes sox count the duration in samples, which gives exact frame counts.
    ASSERT_TRUE(SoxRun("-r 44100 -n -c 1 -b 16 -t wavpcm '" + instrument.File(path) + "' synth " +
                       std::to_string(frames) + "s sine 440 vol " + std::to_string(level)));
  }

  // Returns the error message, or "" when the import succeeded. folderEnd lets a test leave out
  // the final '/' of the folder.
  std::string Import(const std::string &sfz, int root = 60, const char *folderEnd = "/") {
    WidePointer folder = Wide(instrument.path + folderEnd);
    // Reset so that a refused import cannot leave the identifier of an earlier one for
    // StoredZones() to read.
    identifier = 0;
    // The last flag selects the SFZ path, which needs the folder to look up the samples; the flag
    // before it, false here, would make a preview.
    const char *message = SampleDatabaseImport((const uint8_t *)sfz.data(), sfz.size(), Wide("Piano").get(), root, 0,
                                               kSampleResourceSample, &identifier, false, true, folder.get());
    return message ? message : "";
  }

  std::vector<Zone> StoredZones() {
    char name[24];
    SampleFileName(identifier, name);
    return Zones(library.Read(name));
  }

  TempFolder instrument;
  uint64_t identifier = 0;
};

// The level lowered by 6 dB also rounds to 0.25 (0.5 * 0.501 = 0.2506), so only the 1000 frames of
// a.wav tell it from kQuarter.
const float kHalf = 0.5f, kQuarter = 0.25f;
// The peak after 6 dB less, rounded as Zones() rounds.
const float kHalfLess6dB = std::round(0.5f * std::pow(10.0f, -6.0f / 20) * 100) / 100;

}  // namespace

// In the loop case, offset=100 with a loop from 300 to 800 stores 800 - 100 = 700 frames with the
// loop at 300 - 100 = 200; end=1500 cuts the 2000 frames of b.wav, and values that are no numbers
// count as absent. In the header case the second <master> drops both hikey=100 and the lokey=10 of
// the group below it, so the last region spans all keys again.
TEST_F(SFZImportTest, InstrumentsBecomeZones) {
  struct Case {
    const char *name;
    std::string sfz;
    std::vector<Zone> zones;
  } cases[] = {
      {"one region", "<region> sample=a.wav key=64\n", {Region(64, 64, 1, 127, 64, 1000, kHalf)}},
      {"key and velocity ranges",
       "<group> lokey=36 hikey=59\n"
       "<region> sample=a.wav lovel=1 hivel=63 pitch_keycenter=48\n"
       "<region> sample=b.wav lovel=64 hivel=127 lokey=60 hikey=72\n",
       {Region(36, 59, 1, 63, 48, 1000, kHalf), Region(60, 72, 64, 127, 60, 2000, kQuarter)}},
      {"group volume, region override",
       "<group> volume=-6\n<region> sample=a.wav\n<region> sample=a.wav volume=0 pitch_keytrack=0\n",
       {Region(0, 127, 1, 127, 60, 1000, kHalfLess6dB), Region(0, 127, 1, 127, 60, 1000, kHalf, 0, true)}},
      {"loops and offsets",
       "<region> sample=a.wav offset=100 loop_start=300 loop_end=800\n<region> sample=b.wav loopstart=50 end=1500\n"
       "<region> sample=a.wav loop_start=x loop_end=\n",
       {Region(0, 127, 1, 127, 60, 700, kHalf, 200), Region(0, 127, 1, 127, 60, 1500, kQuarter, 50),
        Region(0, 127, 1, 127, 60, 1000, kHalf)}},
      {"a header clears its level and the deeper ones",
       "<master> hikey=100\n<group> lokey=10\n<region> sample=a.wav\n<master>\n<region> sample=a.wav\n",
       {Region(10, 100, 1, 127, 60, 1000, kHalf), Region(0, 127, 1, 127, 60, 1000, kHalf)}},
      {"trigger release adds nothing",
       "<region> sample=a.wav key=60\n<region> sample=b.wav trigger=release\n<region> sample=a.wav key=62 "
       "trigger=attack\n",
       {Region(60, 60, 1, 127, 60, 1000, kHalf), Region(62, 62, 1, 127, 62, 1000, kHalf)}},
      {"comments, tabs, glued headers, byte-order mark and CRLF",
       "\xEF\xBB\xBF// <region> sample=b.wav\r\n"
       "\t<region>\tsample=a.wav   key=61 // lokey=0\r\n"
       "/* <region> sample=b.wav\r\n still a comment */ <region>sample=a.wav<region>sample=a.wav key=63\r\n",
       {Region(61, 61, 1, 127, 61, 1000, kHalf), Region(0, 127, 1, 127, 60, 1000, kHalf),
        Region(63, 63, 1, 127, 63, 1000, kHalf)}},
  };
  // The library is kept from one case to the next, so no two cases may store the same bytes: the
  // second would be refused as already imported.
  for (const Case &c : cases) {
    EXPECT_EQ(Import(c.sfz), "") << c.name;
    EXPECT_EQ(StoredZones(), c.zones) << c.name;
  }
}

TEST_F(SFZImportTest, SamplePathsAreFoundWhereTheyLie) {
  // Each file has its own length, which makes the frame count tell which one the import found.
  Tone("Samples/Piano/C4.wav", 600, 0.5);
  Tone("My Piano C4.wav", 700, 0.5);
  Tone("Extra/Deeper/D4.wav", 800, 0.5);
  Tone("Extra/E4.wav", 900, 0.5);
  struct Case {
    const char *name;
    std::string sfz;
    uint32_t frames;
  } cases[] = {
      {"default path", "<control> default_path=Samples\\Piano\n<region> sample=C4.wav key=1", 600},
      {"path with backslashes", "<region> sample=Samples\\Piano\\C4.wav key=2", 600},
      {"value with spaces", "<region> sample=My Piano C4.wav key=60", 700},
      {"file name alone in the first subfolder", "<region> sample=Elsewhere\\E4.wav", 900},
      {"in the first subfolder's first subfolder", "<region> sample=Elsewhere/D4.wav", 800},
  };
  for (const Case &c : cases) {
    // Stops at a failure, since the identifier would then be 0 and there would be no zones to look
    // at.
    ASSERT_EQ(Import(c.sfz), "") << c.name;
    std::vector<Zone> zones = StoredZones();
    ASSERT_EQ(zones.size(), 1u) << c.name;
    EXPECT_EQ(zones[0].frames, c.frames) << c.name;
  }
}

TEST_F(SFZImportTest, EachRegionIsLoggedWithTheSampleAsWritten) {
  Tone("Samples/Piano/C4.wav", 600, 0.5);
  testing::internal::CaptureStderr();
  ASSERT_EQ(Import("<control> default_path=Samples\\Piano\n<region> sample=C4.wav lokey=50 hikey=70 hivel=99 volume=-6\n"
                   "<region> sample=a.wav\n"),
            "");
  // The log gives 'C4.wav' without the default path it was found under. Missing opcodes appear
  // with their defaults: keys 0 to 127, velocities from 1 to 127, volume 0.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Importing 'C4.wav' with volume '-6.000000' for keys '50->70' for velocities '1->99'\033[0;m\n"
            "Importing 'a.wav' with volume '0.000000' for keys '0->127' for velocities '1->127'\033[0;m\n");
}

TEST_F(SFZImportTest, TheIdentifierIsTheHashOfTheRootKeyAndEveryByteWritten) {
  ASSERT_EQ(Import("<region> sample=a.wav key=64\n<region> sample=b.wav\n", 62), "");
  char name[24];
  SampleFileName(identifier, name);
  std::string stored = library.Read(name);
  int32_t root = 62;
  // For an SFZ the hash starts with the four bytes of the root key and goes on with the stored
  // file, so samples changed on disk give a new identifier even when the SFZ text is the same.
  EXPECT_EQ(identifier, HashFNV1a64(&root, 4, stored.data(), stored.size()));
  // The first region has key=64, but this byte holds the 62 passed to the import; the root of the
  // region itself is in the zone record.
  EXPECT_EQ((uint8_t)stored[kSampleZoneRecordSize + 23], 62) << "the import's root key in each body";
  const SampleEntry *entry = SampleDatabaseFindById(identifier);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "Piano");
  SampleZoneSet loaded = {};
  EXPECT_TRUE(SampleFileParse(&loaded, (const uint8_t *)stored.data(), stored.size())) << "the engine plays it";
  EXPECT_EQ(loaded.count, 2u);
  SampleDataFree(&loaded);
  // The refusal proves more than the duplicate check: the hash can only match if the samples were
  // found and decoded again without the final '/'.
  EXPECT_EQ(Import("<region> sample=a.wav key=64\n<region> sample=b.wav\n", 62, ""),
            "The sample has already been imported into the library.")
      << "the same instrument, its folder given without the final '/'";
}

TEST_F(SFZImportTest, RefusedInstrumentsStoreNothing) {
  // Opening a FIFO for reading normally blocks until a writer comes, so an import that did not
  // turn it away would hang the test.
  ASSERT_EQ(mkfifo(instrument.File("fifo.wav").c_str(), 0644), 0);
  TempFolder outside;
  std::string outsideTone = outside.File("tone.wav");
  ASSERT_TRUE(SoxRun("-n -r 44100 -c 1 -b 16 -t wavpcm " + outsideTone + " synth 1000s sine 440"));
  std::string tone = instrument.Read("a.wav");
  // The header still declares the full length, but half of the bytes are gone.
  instrument.Write("cut.wav", tone.substr(0, tone.size() / 2));
  // Bytes 40 to 43 of this 44-byte header hold the size of the data chunk; only they are replaced,
  // and the samples stay as they were.
  instrument.Write("huge.wav", tone.substr(0, 40) + WavU32(0xFFFFFFF0) + tone.substr(44));
  const char *kNotLoaded = "A wave file referenced in the sfz file could not be loaded.";
  const char *kFormat = "The file is not in the standard SFZ format. (SC)";
  struct Case {
    const char *name;
    std::string sfz;
    const char *message;
  } cases[] = {
      {"missing sample", "<region> sample=a.wav\n<region> sample=missing.wav\n", kNotLoaded},
      {"a FIFO", "<region> sample=fifo.wav\n", kNotLoaded},
      {"a folder", "<region> sample=.\n", kNotLoaded},
      {"outside the instrument's folder", "<region> sample=../" + std::filesystem::relative(outsideTone, instrument.path).string(),
       kNotLoaded},
      {"no region", "<group> sample=a.wav\n", kFormat},
      {"regions without samples", "<region> key=60\n<region> sample=\n", kFormat},
      {"only release regions", "<region> sample=a.wav trigger=release\n", kFormat},
      {"empty", "// nothing here\n", kFormat},
      {"a cut sample", "<region> sample=a.wav\n<region> sample=cut.wav\n",
       "The file is not in the standard WAV format. (W2)"},
      {"a sample declaring more data than it holds", "<region> sample=a.wav\n<region> sample=huge.wav\n",
       "The file is not encoded correctly. (W5)"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Import(c.sfz), c.message) << c.name;
    // Several cases start with a good region, so whatever was written for it has to be gone again,
    // along with any index entry.
    EXPECT_EQ(Files(), std::set<std::string>{}) << c.name;
  }
}

// An instrument cut anywhere is refused with nothing stored, or stores a sample the loader plays.
TEST_F(SFZImportTest, AnInstrumentCutAnywhereIsRefusedOrLoads) {
  const std::string sfz =
      "<control> default_path=./\n<group> lokey=0 hikey=59 ampeg_release=0.3\n"
      "<region> sample=a.wav pitch_keycenter=48 loop_mode=loop_continuous loop_start=10 loop_end=900\n"
      "<group> lokey=60 hikey=127\n<region> sample=b.wav pitch_keycenter=72 tune=-20 volume=-6\n";
  // Keeps the output of several hundred imports out of the test log.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The length runs up to and including the full text, so the uncut instrument is tried as well.
  for (size_t length = 0; length <= sfz.size(); length++) {
    std::string message = Import(sfz.substr(0, length));
    std::set<std::string> files = Files();
    if (!message.empty()) {
      EXPECT_EQ(files, std::set<std::string>{}) << "cut to " << length << ": " << message;
      continue;
    }
    char name[24];
    SampleFileName(identifier, name);
    std::string bytes = library.Read(name);
    SampleZoneSet set = {};
    EXPECT_TRUE(SampleFileParse(&set, (const uint8_t *)bytes.data(), bytes.size())) << "cut to " << length;
    SampleDataFree(&set);
    // Cuts that differ only in ignored text can store the same bytes. Emptying the library and
    // dropping the loaded database keeps the later one from being refused as a duplicate, and lets
    // the check for refused cuts expect no files.
    for (const std::string &file : files) std::remove(library.File(file).c_str());
    SampleDatabaseFree();
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

TEST_F(SFZImportTest, TheScriptReportsAnInstrumentWithoutRegions) {
  testing::internal::CaptureStdout();
  Import("<region> key=60\n");
  // The script prints the exact reason to the standard output, while the caller gets the general
  // "(SC)" message checked above.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "SampleDatabaseSetErrorMessage('The instrument has no region to import.')\n");
}

TEST_F(SFZImportTest, TheLargestInstrumentRunsWithinTheInterpreterBudgets) {
  // As large as the import accepts (4 MB), with many regions, long lines and long values: the script
  // must neither recurse, nor pile up its stack, nor run out of its instruction or heap budget.
  std::string sfz = "<group> volume=-1 " + std::string(2000, ' ') + "lokey=0\n";
  // The keys wrap at 128 and lovel stays between 1 and 100, below the default hivel of 127, so all
  // 300 regions are valid.
  for (int i = 0; i < 300; i++) {
    sfz += "<region> sample=a.wav key=" + std::to_string(i % 128) + " /* a comment with words */ " +
           std::string(i % 7, '\t') + "lovel=" + std::to_string(1 + i % 100) + "\n";
  }
  sfz += "<region> sample=b.wav //" + std::string(10000, 'x') + "\n";
  // Each copy adds 70 bytes, so over 59,000 of these regions are parsed and skipped. The loop
  // stops before the text would reach the limit.
  const std::string skipped = "<region> sample=b.wav trigger=release lokey=10 hikey=20 // not played\n";
  while (sfz.size() + skipped.size() < 4194304) sfz += skipped;
  ASSERT_EQ(Import(sfz), "");
  // The 300 regions of a.wav and the one of b.wav whose line ends in a long comment; the release
  // regions add none.
  EXPECT_EQ(StoredZones().size(), 301u);
}
