/*
 * Runs WAV imports against a real library folder and compares the message, the identifier and the
 * files left behind with what is expected. The input is either a tone made by sox or a file put
 * together chunk by chunk, so that a single field can be wrong. Tests of refused imports take a
 * snapshot of the stored files first and compare it afterwards, which also reveals leftovers and
 * changes to the index. Where a test alters the library behind the back of the database, it has to
 * free the database before the next import.
 */
#include "instance/sample_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/sample_loader.h"
#include "runtime/hash.h"
#include "runtime/wav_decode.h"
#include "tests/support/sample_library.h"
#include "tests/support/wav_builder.h"

namespace {

struct ImportResult {
  std::string message;  // empty on success
  // Also set when the import is refused as a duplicate; it then names the sample that is already
  // there.
  uint64_t identifier = 0;
};

class SampleImportTest : public SampleLibraryTest {
 protected:
  // A subcategory of 3 is fixed for these tests and shows up in the index. The flag after
  // firstPass is false and the folder null because a WAV refers to no other files.
  ImportResult Import(const std::string &bytes, const char *name, int root = 60, bool firstPass = false,
                      int resourceType = kSampleResourceSample) {
    ImportResult result;
    // A null message means success and is turned into the empty string.
    const char *message = SampleDatabaseImport((const uint8_t *)bytes.data(), bytes.size(), Wide(name).get(), root,
                                               3, resourceType, &result.identifier, firstPass, false, nullptr);
    if (message) result.message = message;
    return result;
  }

  // 0.1 seconds at 44100 Hz are 4410 mono frames, the number behind the size checks below. The
  // file is made in the home folder and removed once read, so it does not turn up among the
  // library files.
  std::string SoxTone(const char *tone) {
    EXPECT_TRUE(SoxRun("-n -r 44100 -c 1 -b 16 -t wavpcm " + home.File("tone.wav") + " synth 0.1 " + tone));
    std::string bytes = home.Read("tone.wav");
    std::remove(home.File("tone.wav").c_str());
    return bytes;
  }

  // Every stored file with its content; a refused import leaves no "import.dat" behind.
  std::map<std::string, std::string> Stored() {
    std::map<std::string, std::string> stored;
    for (const std::string &name : Files()) stored[name] = library.Read(name);
    return stored;
  }
};

// Sixteen upper-case digits with leading zeros, as in the names of the stored files: 1 becomes
// "0000000000000001".
std::string Hex(uint64_t identifier) {
  char text[24];
  snprintf(text, sizeof text, "%.16llX", (unsigned long long)identifier);
  return text;
}

}  // namespace

TEST_F(SampleImportTest, ImportsAWavIntoTheLibraryNamedByItsHash) {
  std::string wav = SoxTone("sine 440");
  ImportResult result = Import(wav, "Tone", 62);
  ASSERT_EQ(result.message, "");
  int32_t root = 62;
  // For a WAV the hash covers the source file first and then the four bytes of the root key, so
  // the same file with another root is another sample.
  EXPECT_EQ(result.identifier, HashFNV1a64(wav.data(), wav.size(), &root, 4));
  std::string id = Hex(result.identifier);
  EXPECT_EQ(library.Read("index.ini"), "\n[" + id + "]\ncategory=sample\nsubcategory=3\nname=Tone\n");
  EXPECT_EQ(Files(), (std::set<std::string>{id + ".dat", "index.ini"}));
  std::string body = library.Read(id + ".dat");
  // A 24-byte header and one 4-byte float for each of the 4410 frames. A plain WAV is stored as a
  // bare body without a zone record in front.
  ASSERT_EQ(body.size(), 24 + 4 * 4410u);
  EXPECT_EQ((uint8_t)body[23], 62) << "root key";
  const SampleEntry *entry = SampleDatabaseFindById(result.identifier);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "Tone");
}

TEST_F(SampleImportTest, SameFileAndRootTwiceIsAlreadyImported) {
  std::string wav = SoxTone("sine 440");
  ImportResult first = Import(wav, "Tone");
  ImportResult again = Import(wav, "Tone");
  EXPECT_EQ(again.message, "The sample has already been imported into the library.");
  // The refusal still reports the identifier, so a caller can go on to use the existing sample.
  EXPECT_EQ(again.identifier, first.identifier);
  ImportResult otherRoot = Import(wav, "Tone", 48);
  EXPECT_EQ(otherRoot.message, "");
  EXPECT_NE(otherRoot.identifier, first.identifier);
  // The same name is allowed for different samples, but the library numbers the later ones to keep
  // them apart.
  EXPECT_STREQ(SampleDatabaseFindById(otherRoot.identifier)->name, "Tone (2)");
  ImportResult third = Import(SoxTone("square 220"), "Tone");
  // The refused import took no number, so this one is (3) and not (4).
  EXPECT_STREQ(SampleDatabaseFindById(third.identifier)->name, "Tone (3)");
}

TEST_F(SampleImportTest, FirstPassWritesSampleOneAndNoIndexEntry) {
  ImportResult result = Import(SoxTone("sine 440"), "Preview", 60, true);
  ASSERT_EQ(result.message, "");
  // A preview gets the fixed identifier 1 instead of a hash, and no index.ini is written.
  EXPECT_EQ(result.identifier, 1u);
  EXPECT_EQ(Files(), (std::set<std::string>{"0000000000000001.dat"}));
  // The next preview replaces it.
  result = Import(SoxTone("saw 100"), "Preview", 60, true);
  EXPECT_EQ(Files(), (std::set<std::string>{"0000000000000001.dat"}));
  EXPECT_EQ(library.Read("0000000000000001.dat").size(), 24 + 4 * 4410u);
}

TEST_F(SampleImportTest, WavetablesAreIndexedAsWavetables) {
  std::string table = WavRiff(WavFmt(1, 1, 44100, 16) + WavClm("<!>256") + WavData16(WavRamp16(1024)));
  ImportResult result = Import(table, "Table", 60, false, kSampleResourceWavetable);
  ASSERT_EQ(result.message, "");
  EXPECT_NE(library.Read("index.ini").find("category=wavetable\n"), std::string::npos);
  EXPECT_EQ(SampleDatabaseFindById(result.identifier)->category, kSampleResourceWavetable);
}

TEST_F(SampleImportTest, WithoutALibraryNothingIsImported) {
  // With no HOME there is no place to look for the library, so the import has to stop before it
  // writes. The tone can still be made, as its path comes from the fixture.
  unsetenv("HOME");
  EXPECT_EQ(Import(SoxTone("sine 440"), "Tone").message, "The sample library has not been created yet. (I2)");
  EXPECT_TRUE(Files().empty());
}

// Whatever goes wrong, what the library already holds stays exactly as it was.
TEST_F(SampleImportTest, FailedImportsLeaveTheLibraryAsItWas) {
  const std::string kept = SoxTone("sine 440");
  // Something must be in the library already, or damage to existing samples and to the index could
  // not show.
  ASSERT_EQ(Import(kept, "Kept").message, "");
  const std::map<std::string, std::string> before = Stored();
  std::string good = SoxTone("sine 880");
  std::string fmt = WavFmt(1, 1, 44100, 16);
  struct Case {
    const char *name;
    std::string bytes;
    // A hook that returns true makes the file operation fail. Testing the operation and the path
    // picks out one step: the import file, its write, its sync, the rename or the index.
    FileFaultHook hook;
    const char *message;
  } cases[] = {
      {"not RIFF", "RIFX" + good.substr(4), nullptr, "The file is not in the standard WAV format. (W1)"},
      {"truncated", good.substr(0, good.size() / 2), nullptr, "The file is not in the standard WAV format. (W2)"},
      {"no data", WavRiff(fmt), nullptr, "The WAV file is missing sample data or format information. (W7)"},
      {"bad loop", WavRiff(fmt + WavSmpl(50, 20) + WavData16(WavRamp16(100))), nullptr,
       "The file is not encoded correctly. (W11)"},
      {"too few samples", WavRiff(fmt + WavData16(WavRamp16(3))), nullptr,
       "The file contains too few samples (less than 5)."},
      {"8-bit", WavRiff(WavFmt(1, 1, 44100, 8) + WavChunk("data", std::string(64, 'x'))), nullptr,
       "The file contains samples in an unsupported format.\r\nThe supported formats are: 16-bit integer, 24-bit "
       "integer and 32-bit float."},
      {"already imported", kept, nullptr, "The sample has already been imported into the library."},
      {"import file cannot be made", good,
       [](FileOperation op, const char *path) { return op == kFileOperationOpen && strstr(path, "import.dat"); },
       "The sample library could not be modified. (I1)"},
      {"decoded sample cannot be written", good, [](FileOperation op, const char *) { return op == kFileOperationWrite; },
       "The sample could not be written to the library.\r\nTry checking if your drive is low on free space."},
      {"decoded sample does not reach the disk", good,
       [](FileOperation op, const char *) { return op == kFileOperationSync; },
       "The sample could not be written to the library.\r\nTry checking if your drive is low on free space."},
      {"rename into the library fails", good,
       [](FileOperation op, const char *) { return op == kFileOperationRename; },
       "The imported sample could not be moved into the library. (I5)"},
      {"index cannot be opened", good,
       [](FileOperation op, const char *path) { return op == kFileOperationOpen && strstr(path, "index.ini"); },
       "The sample library index could not be modified."},
  };
  // The later the failing step, the more there is to undo: when the index cannot be opened, the
  // new .dat must not stay behind without an entry.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FileSetFaultHook(c.hook);
    ImportResult result = Import(c.bytes, "New");
    // Removed before the comparison, which reads the library through files itself, and before the
    // next case sets its own.
    FileSetFaultHook(nullptr);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(Stored(), before);
  }
}

// Every cut of the file is refused; every flipped bit is refused or gives a sample the loader plays.
// Either way nothing already in the library changes.
TEST_F(SampleImportTest, CutsAndBitFlipsAreRefusedOrLoad) {
  // Gives the library an index.ini, which the loop over the flips needs to restore.
  ASSERT_EQ(Import(WavRiff(WavFmt(1, 1, 44100, 16) + WavData16(WavRamp16(32))), "Kept").message, "");
  // A small looped stereo sample as a recorder writes it: format, loop, data.
  const std::string good = WavRiff(WavFmt(1, 2, 44100, 16) + WavSmpl(4, 30) + WavData16(WavRamp16(64)));
  for (size_t length = 0; length < good.size(); length++) {
    const std::map<std::string, std::string> before = Stored();
    // The RIFF header declares the full size, so even a file that lacks only its last byte is
    // refused.
    EXPECT_NE(Import(good.substr(0, length), "Cut").message, "") << "cut to " << length;
    ASSERT_EQ(Stored(), before) << "cut to " << length;
  }
  // Flips in the sample values only change the sound; the header and chunk headers are what matter.
  const size_t samples = good.size() - 64 * 2;
  const std::map<std::string, std::string> before = Stored();
  for (size_t bit = 0; bit < samples * 8; bit++) {
    std::string flipped = good;
    // Bits are numbered through the file from the lowest bit of each byte: bit 19 is mask 8 in
    // byte 2.
    flipped[bit / 8] ^= (char)(1 << (bit % 8));
    ImportResult result = Import(flipped, "Flip");
    std::map<std::string, std::string> after = Stored();
    if (!result.message.empty()) {
      ASSERT_EQ(after, before) << "bit " << bit << ": " << result.message;
      continue;
    }
    std::string name = Hex(result.identifier) + ".dat";
    // Stops here if the file is missing, because after[name] would otherwise add an empty entry
    // and hide the cause.
    ASSERT_EQ(after.count(name), 1u) << "bit " << bit;
    SampleZoneSet set = {};
    EXPECT_TRUE(SampleFileParse(&set, (const uint8_t *)after[name].data(), after[name].size())) << "bit " << bit;
    SampleDataFree(&set);
    // Back to the library as it was, for the next flip.
    std::remove(library.File(name).c_str());
    library.Write("index.ini", before.at("index.ini"));
    // The database in memory still lists the removed sample; once freed, it is read again from the
    // restored index.
    SampleDatabaseFree();
  }
}

// Sizes this close to the 32-bit limit catch sums that wrap: 0xFFFFFFF0 + 16 is 0 in 32 bits, so a
// bounds check adding in that width would let the chunk through. The loop points are in the right
// order, so only comparing them with the sample length can refuse them.
TEST_F(SampleImportTest, HugeDeclaredSizesAreRefused) {
  const std::string fmt = WavFmt(1, 1, 44100, 16), data = WavData16(WavRamp16(64));
  const char *encoding = "The file is not encoded correctly. (W5)";
  struct Case {
    const char *name;
    std::string bytes;
    const char *message;
  } cases[] = {
      {"RIFF size", "RIFF" + WavU32(0xFFFFFFFF) + "WAVE" + fmt + data,
       "The file is not in the standard WAV format. (W2)"},
      {"format chunk size", WavRiff(std::string("fmt ") + WavU32(0xFFFFFFF0) + std::string(16, 1) + data), encoding},
      {"data chunk size", WavRiff(fmt + "data" + WavU32(0xFFFFFFF0) + std::string(128, 1)), encoding},
      {"loop points", WavRiff(fmt + WavSmpl(0xFFFFFFF0, 0xFFFFFFFF) + data), "The file is not encoded correctly. (W9)"},
      {"no channels", WavRiff(WavChunk("fmt ", WavU16(1) + WavU16(0) + WavU32(44100) + WavU32(0) + WavU16(0) +
                                                   WavU16(16)) + data),
       "The contains an unsupported number of stereo channels.\r\nOnly mono and 2-channel stereo samples are "
       "supported."},
  };
  const std::map<std::string, std::string> before = Stored();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Import(c.bytes, "Huge").message, c.message);
    EXPECT_EQ(Stored(), before);
  }
}

// An index that ends inside a section header no ']' closes, as a damaged write can leave it: the new
// entry must still be listed, and what was there stays.
TEST_F(SampleImportTest, AnIndexEndingInAnOpenHeaderStillListsTheImport) {
  library.Write("index.ini", "\n[0123");
  ImportResult result = Import(SoxTone("sine 440"), "After");
  ASSERT_EQ(result.message, "");
  const SampleEntry *entry = SampleDatabaseFindById(result.identifier);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "After");
  // The open header is closed with a ']' before the new section is added. Without it the next
  // header would run into "[0123" and the import would not be found.
  EXPECT_EQ(library.Read("index.ini").substr(0, 7), "\n[0123]");
}
