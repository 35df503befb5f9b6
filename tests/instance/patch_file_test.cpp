// Patch files: loading with its checks and repairs, saving through a temporary file, the initial patch.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "host/platform.h"
#include "instance/patch.h"
#include "instance/patch_name.h"
#include "instance/patch_source.h"
#include "runtime/factory_files.h"
#include "tests/instance/patch_fixture.h"

namespace {

// Load overwrites one fixed file and loads it, so a test can try many variants in a row. LoadPath
// and Save work on a path the test chooses.
class PatchFileTest : public PatchTest {
 protected:
  bool Load(const std::string &bytes, bool showErrors = true) {
    folder.Write("in.synthpatch", bytes);
    return LoadPath(folder.File("in.synthpatch"), showErrors);
  }
  // Nothing here closes the opened handle: PatchLoadFromFile takes it over, which tests check
  // through outstandingFileHandleCount. A failed open is passed on too, for the loader to report.
  bool LoadPath(const std::string &path, bool showErrors = true) {
    return PatchLoadFromFile(plugin, FileOpenRead(Wide(path).get()), Wide(path).get(), showErrors);
  }
  bool Save(const std::string &path, bool setName = false) {
    return PatchSaveToPath(plugin, Wide(path).get(), setName);
  }
};

// The parameters get values from 0 to 1, since i / 184 reaches 1.0 at index 184, so the range
// repair on loading has nothing to change. The values after them are far out of range, for example
// -650 at index 200, and must come back untouched.
TEST_F(PatchFileTest, EveryValueNameAndSampleSurviveASaveAndALoad) {
  std::vector<float> values(4000);
  for (int i = 0; i < 4000; i++) values[i] = i < PARAMETER_COUNT ? (float)i / 184.0f : (float)i * -3.25f;
  values[3000] = std::nanf("");
  values[3999] = INFINITY;
  memcpy(plugin->patch.values, values.data(), sizeof plugin->patch.values);
  strcpy(plugin->patch.name, "Round \xC3\xA9 Trip");
  SetSample(0x0123456789ABCDEFull);
  ASSERT_TRUE(Save(folder.File("a.synthpatch")));

  std::string file = folder.Read("a.synthpatch");
  // The size is 16 bytes of magic and version, 100 of name, 4000 floats of 4 bytes, 4 zero bytes
  // and a 9-byte sample reference: 16 + 100 + 16000 + 4 + 9 = 16129.
  ASSERT_EQ(file.size(), 16129u);
  // Eight magic bytes, then the version as a 64-bit little-endian number, 0x17 or 23.
  EXPECT_EQ(file.substr(0, 16), std::string("\x82\x4b\x66\xe0\xae\x45\x4e\xcd\x17\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(file.substr(16116), std::string("\0\0\0\0\1\xEF\xCD\xAB\x89\x67\x45\x23\x01", 13));

  // What the load should restore is changed first, so a load that did nothing would fail the
  // checks below.
  plugin->patch.values[7] = 0.125f;
  strcpy(plugin->patch.name, "other");
  SetSample(kDefaultSample);
  plugin->synth.pendingReset = 0;
  ASSERT_TRUE(LoadPath(folder.File("a.synthpatch")));
  EXPECT_STREQ(plugin->patch.name, "Round \xC3\xA9 Trip");
  for (int i = 0; i < 4000; i++) EXPECT_TRUE(SameBits(plugin->patch.values[i], values[i])) << "value " << i;
  EXPECT_EQ(Live(), std::vector<float>(values.begin(), values.begin() + PARAMETER_COUNT));
  EXPECT_EQ(plugin->synth.pendingReset, 1);
  EXPECT_EQ(Sample(), 0x0123456789ABCDEFull);
  EXPECT_EQ(Narrow(PatchSourceUserFile(plugin->patchSource)), folder.File("a.synthpatch"));
  EXPECT_TRUE(Errors().empty());
}

struct Refusal {
  const char *name;
  std::string bytes;
  bool pushesRecent;  // the size was acceptable, so the load from memory ran
};

// Builds inputs around the size limits. 16119 bytes is one short of the 16120-byte image, and the
// last entry adds 0xFFFFFF - 16129 + 1 zeros to 16129 bytes to reach 16777216, one above the
// limit.
std::vector<Refusal> Refusals() {
  PatchFileBuilder good;
  std::string image = good.Bytes().substr(0, 16120);
  PatchFileBuilder wrongMagic = good, newer = good, noSample = good;
  wrongMagic.magic ^= 1;
  newer.version = 24;
  // A zero first byte says that the patch has no sample. The loader refuses this although all nine
  // bytes are there.
  noSample.reference = std::string(9, '\0');
  return {
      {"empty", "", false},
      {"one byte short of the image", image.substr(0, 16119), false},
      {"image without sample reference", image, true},
      {"sample reference cut short", image + std::string("\1\xD6\x0B\xF8", 4), true},
      {"sample reference says none", noSample.Bytes(), true},
      {"wrong magic", wrongMagic.Bytes(), true},
      {"version 24", newer.Bytes(), true},
      {"larger than 16,777,215 bytes", good.Bytes() + std::string(0xFFFFFF - 16129 + 1, '\0'), false},
  };
}

TEST_F(PatchFileTest, ARefusedFileChangesNeitherThePatchNorItsSample) {
  for (const Refusal &refusal : Refusals()) {
    SCOPED_TRACE(refusal.name);
    TestPlatformReset();
    strcpy(plugin->patch.name, "Kept");
    plugin->patch.values[3] = 0.75f;
    plugin->patch.values[2500] = 0.25f;
    plugin->synth.liveParameters[3] = 0.75f;
    SetSample(kOtherSample);
    std::vector<float> slot = Slot(), live = Live();
    std::string recent((const char *)plugin->recentPatches[0].data, plugin->recentPatches[0].length);

    EXPECT_FALSE(Load(refusal.bytes));
    EXPECT_EQ(Errors(), std::vector<std::string>{"The selected file did not contain a supported patch."});
    EXPECT_STREQ(plugin->patch.name, "Kept");
    EXPECT_EQ(Slot(), slot);
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(Sample(), kOtherSample);
    EXPECT_EQ(plugin->patchSource, nullptr);
    std::string newest((const char *)plugin->recentPatches[0].data, plugin->recentPatches[0].length);
    // Once the size is accepted, the current patch is pushed as the newest recent one even though
    // the load then fails. The entry starts with the name, so five bytes cover Kept and its
    // terminator. A refusal by size leaves the entry as it was.
    EXPECT_EQ(newest.substr(0, 5), refusal.pushesRecent ? std::string("Kept", 5) : recent.substr(0, 5));
  }
}

TEST_F(PatchFileTest, AFileThatCannotBeReadIsNotLoaded) {
  EXPECT_FALSE(PatchLoadFromFile(plugin, -1, nullptr, true));
  folder.Write("in.synthpatch", PatchFileBuilder().Bytes());
  // The hook makes reads fail while opening still works, so the loader has a valid handle when the
  // error occurs.
  FileSetFaultHook([](FileOperation operation, const char *) { return operation == kFileOperationRead; });
  EXPECT_FALSE(LoadPath(folder.File("in.synthpatch")));
  FileSetFaultHook(nullptr);
  // With showErrors off the refusal is silent, so only the two messages above are expected.
  EXPECT_FALSE(Load("", false));
  std::string message = "The selected file could not be accessed. The patch was not loaded.";
  EXPECT_EQ(Errors(), (std::vector<std::string>{message, message}));
  EXPECT_STREQ(plugin->patch.name, "init");
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

// A file cut anywhere is refused and changes nothing; a flipped bit in the header or the sample reference
// is refused the same way or loads with every value in range.
TEST_F(PatchFileTest, CutsAndHeaderBitFlipsAreRefusedOrLoadInRange) {
  strcpy(plugin->patch.name, "Kept");
  SetSample(kDefaultSample);
  const std::vector<float> slot = Slot(), live = Live();
  auto unchanged = [&] {
    return std::string(plugin->patch.name) == "Kept" && Slot() == slot && Live() == live && Sample() == kDefaultSample;
  };
  const std::string good = PatchFileBuilder().Bytes();
  // Every length is tried up to 64 and again near the end, with steps of 61 between. From 64 they
  // go to 125, 186 and so on up to 16107, the first above 16100, and then one by one to 16128.
  for (size_t length = 0; length < good.size(); length += length < 64 || length > 16100 ? 1 : 61) {
    ASSERT_FALSE(Load(good.substr(0, length), false)) << "cut to " << length;
    ASSERT_TRUE(unchanged()) << "cut to " << length;
  }
  std::vector<size_t> bytes;
  for (size_t i = 0; i < 16; i++) bytes.push_back(i);
  for (size_t i = 16120; i < good.size(); i++) bytes.push_back(i);
  for (size_t at : bytes) {
    for (int bit = 0; bit < 8; bit++) {
      std::string flipped = good;
      flipped[at] ^= (char)(1 << bit);
      if (!Load(flipped, false)) {
        ASSERT_TRUE(unchanged()) << "byte " << at << " bit " << bit;
        continue;
      }
      // A NaN fails this check too, because its comparisons are false.
      for (float value : Live()) ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << "byte " << at << " bit " << bit;
      ASSERT_NE(memchr(plugin->patch.name, 0, sizeof plugin->patch.name), nullptr);
      // Back to the patch the next flip must leave alone.
      strcpy(plugin->patch.name, "Kept");
      memcpy(plugin->patch.values, slot.data(), sizeof plugin->patch.values);
      memcpy(plugin->synth.liveParameters, live.data(), sizeof plugin->synth.liveParameters);
      SetSample(kDefaultSample);
    }
  }
}

struct Repair {
  const char *name;
  uint64_t version;
  int index;
  float stored;
  float loaded;
};

TEST_F(PatchFileTest, LoadedValuesAreRepaired) {
  const float nan = std::nanf("");
  // Parameters have NaN and infinities turned into 0 and other values limited to 0 to 1. Files
  // before version 5 also get fixed step pitches and styles: a stored pitch of 0.9 becomes 0.5 in
  // version 4 but stays 0.9 in version 5. Index 184 is still a parameter, while 185 and 3000 lie
  // beyond and keep even a NaN.
  const Repair repairs[] = {
      {"NaN", 23, 39, nan, 0.0f},
      {"plus infinity", 23, 0, INFINITY, 0.0f},
      {"minus infinity", 23, 184, -INFINITY, 0.0f},
      {"above 1", 23, 10, 1.5f, 1.0f},
      {"below 0", 23, 11, -0.2f, 0.0f},
      {"in range", 23, 12, 0.3f, 0.3f},
      {"step pitch before version 5", 3, P_Seq1Pit, 0.9f, 0.5f},
      {"last step pitch before version 5", 4, P_Seq16Pit, 0.9f, 0.5f},
      {"step style before version 5", 3, P_Seq16Sty, 0.9f, 0.3f},
      {"step pitch from version 5", 5, P_Seq1Pit, 0.9f, 0.9f},
      {"parameter next to the steps before version 5", 3, P_Seq1Pit - 1, 0.9f, 0.9f},
      {"beyond the parameters, NaN", 23, 3000, nan, nan},
      {"beyond the parameters, out of range", 23, 185, 7.0f, 7.0f},
  };
  for (const Repair &repair : repairs) {
    SCOPED_TRACE(repair.name);
    PatchFileBuilder builder;
    builder.version = repair.version;
    builder.values[repair.index] = repair.stored;
    ASSERT_TRUE(Load(builder.Bytes()));
    EXPECT_TRUE(SameBits(plugin->patch.values[repair.index], repair.loaded)) << plugin->patch.values[repair.index];
    // The live array holds only the parameters, so a higher index would read outside it.
    if (repair.index < PARAMETER_COUNT) {
      EXPECT_EQ(plugin->synth.liveParameters[repair.index], repair.loaded);
    }
  }
}

// The name field is exactly 100 bytes, so this name leaves no room for a terminator in the file.
// Loading needs the last byte for one, which costs the final character.
TEST_F(PatchFileTest, ANameOfAHundredBytesLoadsAsItsFirstNinetyNine) {
  PatchFileBuilder builder;
  builder.name = std::string(100, 'n');
  ASSERT_TRUE(Load(builder.Bytes()));
  EXPECT_EQ(std::string(plugin->patch.name), std::string(99, 'n'));
}

TEST_F(PatchFileTest, BytesAfterTheSampleReferenceAreIgnored) {
  ASSERT_TRUE(Load(PatchFileBuilder().Bytes() + "trailing bytes"));
  EXPECT_EQ(Sample(), kOtherSample);
}

// Only the last extension is dropped, so the dot in My.Bass stays. The file itself still holds
// init, because the patch takes its new name after its bytes are written.
TEST_F(PatchFileTest, SavingNamesThePatchAfterTheFileOnlyOnceSaved) {
  ASSERT_TRUE(Save(folder.File("My.Bass.synthpatch"), true));
  EXPECT_STREQ(plugin->patch.name, "My.Bass");
  EXPECT_EQ(folder.Read("My.Bass.synthpatch").substr(16, 5), std::string("init\0", 5));
}

struct SaveFault {
  const char *name;
  FileOperation operation;
  const char *message;
};

TEST_F(PatchFileTest, AFailedSaveLeavesTheOldFileAndTheName) {
  // Only a failed open is reported as a file that could not be accessed. A failure in one of the
  // later steps is reported as a failed write.
  const SaveFault faults[] = {
      {"open", kFileOperationOpen, "The selected file could not be accessed. The patch was not saved."},
      {"write", kFileOperationWrite, "The selected file could not be written. The patch was not saved."},
      {"sync", kFileOperationSync, "The selected file could not be written. The patch was not saved."},
      {"rename", kFileOperationRename, "The selected file could not be written. The patch was not saved."},
  };
  // Static so that the lambda below can read it without a capture.
  static FileOperation failing;
  for (const SaveFault &fault : faults) {
    SCOPED_TRACE(fault.name);
    TestPlatformReset();
    folder.Write("Old.synthpatch", "the old patch");
    failing = fault.operation;
    FileSetFaultHook([](FileOperation operation, const char *) { return operation == failing; });
    EXPECT_FALSE(Save(folder.File("Old.synthpatch"), true));
    FileSetFaultHook(nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{fault.message});
    EXPECT_EQ(folder.Read("Old.synthpatch"), "the old patch");
    EXPECT_STREQ(plugin->patch.name, "init");
    // Old.synthpatch is the one file expected, so an abandoned temporary file would raise the
    // count to 2.
    size_t files = 0;
    for (auto &entry : std::filesystem::directory_iterator(folder.path)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
    EXPECT_EQ(outstandingFileHandleCount.load(), 0);
  }
}

// A FIFO is left as it is and refused; a name of 251 characters (the longest with the extension) saves.
TEST_F(PatchFileTest, SavesReplaceOnlyRegularFilesAndTakeLongNames) {
  // Renaming a finished file over the pipe would replace it with a regular file, so the save must
  // refuse before that step.
  ASSERT_EQ(mkfifo(folder.File("Pipe.synthpatch").c_str(), 0644), 0);
  EXPECT_FALSE(Save(folder.File("Pipe.synthpatch"), true));
  EXPECT_EQ(Errors(), std::vector<std::string>{"The selected file could not be accessed. The patch was not saved."});
  EXPECT_TRUE(std::filesystem::is_fifo(folder.File("Pipe.synthpatch")));
  // The extension has 11 characters, so 240 letters bring the whole name to 251.
  std::string name = std::string(251 - strlen(".synthpatch"), 'L') + ".synthpatch";
  EXPECT_TRUE(Save(folder.File(name), true));
  EXPECT_GT(std::filesystem::file_size(folder.File(name)), 16000u);
  EXPECT_EQ(folder.SaveLeftovers(), 0);
}

TEST_F(PatchFileTest, TheSaveDialogReplacesTheChosenFileOnlyWhenTheSaveSucceeds) {
  folder.Write("Lead.synthpatch", "the old patch");
  // This is the path the next dialog answers with. It is set again before each dialog, and
  // PatchSaveFileChosen then does the save.
  TestPlatformAnswerFile(folder.File("Lead.synthpatch").c_str());
  FileSetFaultHook([](FileOperation operation, const char *) { return operation == kFileOperationWrite; });
  DialogBrowseFile2(plugin, ".synthpatch", nullptr, "Patch files", 0, PatchSaveFileChosen, (void *)1);
  FileSetFaultHook(nullptr);
  EXPECT_EQ(folder.Read("Lead.synthpatch"), "the old patch");

  TestPlatformAnswerFile(folder.File("Lead.synthpatch").c_str());
  DialogBrowseFile2(plugin, ".synthpatch", nullptr, "Patch files", 0, PatchSaveFileChosen, (void *)1);
  EXPECT_EQ(folder.Read("Lead.synthpatch").size(), 16129u);
  EXPECT_STREQ(plugin->patch.name, "Lead");

  TestPlatformAnswerFile(folder.File("missing/folder.synthpatch").c_str());
  DialogBrowseFile2(plugin, ".synthpatch", nullptr, "Patch files", 0, PatchSaveFileChosen, (void *)1);
  // Messages add up over the three dialogs: the failed write, nothing for the good save, then the
  // failed open in a folder that does not exist.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"The selected file could not be written. The patch was not saved.",
                                                "The selected file could not be accessed. The patch was not saved."}));
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

struct InitialCase {
  const char *name;
  const char *setting;  // null: no setting
  bool empty;           // parameter defaults rather than initial-patch values
};

TEST_F(PatchFileTest, TheInitialPatchFollowsTheSetting) {
  // Only the marker e selects the plain defaults. A missing file or an unknown word falls back to
  // the initial values without an error message.
  const InitialCase cases[] = {
      {"no setting", nullptr, false},
      {"default", "!", false},
      {"empty", "e", true},
      {"missing file", "/nonexistent/Gone.synthpatch", false},
      {"a word that is no marker", "ee", false},
  };
  for (const InitialCase &initial : cases) {
    SCOPED_TRACE(initial.name);
    TestPlatformReset();
    // For the case without a setting, a value is stored first and the whole settings file is then
    // deleted, so nothing from an earlier case stays on disk.
    SettingsSetString(kSettingCustomInitPatch, initial.setting ? Wide(initial.setting).get() : U"!");
    if (!initial.setting) unlink(home.File(".config/VarnuAudioPlugins.ini").c_str());
    strcpy(plugin->patch.name, "Before");
    // Index 200 lies beyond the parameters and must keep its value, since the initial patch
    // replaces only parameter values there.
    plugin->patch.values[200] = 0.7f;
    SetSample(kOtherSample);
    PatchLoadInitial(plugin);
    EXPECT_STREQ(plugin->patch.name, "init");
    for (int i = 0; i < PARAMETER_COUNT; i++) {
      float expected = initial.empty ? parameterTable[i].defaultValue : parameterTable[i].initialValue;
      ASSERT_EQ(plugin->patch.values[i], expected) << "parameter " << i;
      ASSERT_EQ(plugin->synth.liveParameters[i], expected) << "parameter " << i;
    }
    EXPECT_EQ(plugin->patch.values[200], 0.7f);
    EXPECT_EQ(Sample(), kDefaultSample);
    EXPECT_TRUE(Errors().empty());
  }
}

TEST_F(PatchFileTest, AnInstanceStartsWithTheConfiguredPatchAsItsFirstRecentPatch) {
  PatchFileBuilder builder;
  builder.name = "Startup";
  folder.Write("Startup.synthpatch", builder.Bytes());
  SettingsSetString(kSettingCustomInitPatch, Wide(folder.File("Startup.synthpatch")).get());
  // The setting is read while an instance is created, so the one from SetUp has to be replaced
  // after the setting is stored. TearDown destroys the new one.
  Destroy();
  Create();
  EXPECT_STREQ(plugin->patch.name, "Startup");
  EXPECT_EQ(Sample(), kOtherSample);
  EXPECT_EQ(plugin->patchSource, nullptr);
  // The recent entry starts with the name and its terminator, so it can be read as a C string.
  EXPECT_STREQ((const char *)plugin->recentPatches[0].data, "Startup");
}

}  // namespace

TEST_F(PatchFileTest, FactoryPatchesLoadByRowAndOtherRowsAreRefused) {
  ResPackLoad();
  // The count is one past the last row and so serves as "not found". The assertions after the loop
  // stop the test before such an index is used.
  uint64_t firstPatch = factoryFileCount, firstOther = factoryFileCount;
  for (uint64_t row = 0; row < factoryFileCount; row++) {
    bool patch = strncmp(factoryFiles[row].path, "patches/", 8) == 0;
    if (patch && firstPatch == factoryFileCount) firstPatch = row;
    if (!patch && firstOther == factoryFileCount) firstOther = row;
  }
  ASSERT_LT(firstPatch, factoryFileCount);
  ASSERT_LT(firstOther, factoryFileCount);

  strcpy(plugin->patch.name, "kept");
  // A row that is no patch, the first row past the end, and the largest 64-bit number, which would
  // wrap to 0 if incremented.
  for (uint64_t row : {firstOther, (uint64_t)factoryFileCount, (uint64_t)-1}) {
    EXPECT_FALSE(PatchLoadFactory(plugin, row)) << row;
    EXPECT_STREQ(plugin->patch.name, "kept");
  }

  ASSERT_TRUE(PatchLoadFactory(plugin, firstPatch));
  EXPECT_STREQ(PatchSourceFactoryPath(plugin->patchSource), factoryFiles[firstPatch].path);
  // The expected name is the last path component up to its first dot, so patches/A/Pad.synthpatch
  // would give Pad.
  std::string path = factoryFiles[firstPatch].path;
  std::string name = path.substr(path.rfind('/') + 1);
  EXPECT_EQ(plugin->patch.name, name.substr(0, name.find('.')));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(PatchFileTest, LoadingByPathSetsTheSourceOrReportsTheMissingFile) {
  Save(folder.File("p.synthpatch"));
  ASSERT_TRUE(PatchLoadFromPath(plugin, Wide(folder.File("p.synthpatch")).get(), true));
  EXPECT_EQ(Narrow(PatchSourceUserFile(plugin->patchSource)), folder.File("p.synthpatch"));
  EXPECT_FALSE(PatchLoadFromPath(plugin, Wide(folder.File("absent.synthpatch")).get(), true));
  EXPECT_EQ(Errors(), std::vector<std::string>{kPatchMessageNotLoaded});
}
