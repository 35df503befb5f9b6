// The patch database on real folders: scanning, both files and their layout, the reader's refusals
// and fallbacks, ratings, and the entry of a file just saved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "instance/patch.h"
#include "instance/patch_database.h"
#include "runtime/file.h"
#include "startup/startup.h"
#include "tests/support/patch_database_files.h"
#include "tests/support/test_platform.h"

namespace {

class PatchDatabaseTest : public testing::Test {
 protected:
  void SetUp() override {
    TestPlatformReset();
    plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    PluginInitialise(plugin);
    // Resets once more, so that dialogs recorded while the plugin was set up do not show up in
    // Errors.
    TestPlatformReset();
  }
  void TearDown() override {
    // The hook is global and a failed ASSERT can leave a test while it is set, so it is cleared
    // before the plugin is destroyed.
    FileSetFaultHook(nullptr);
    PluginDestroy(plugin);
    free(plugin);
  }

  // Gives the first argument of every error dialog since the last reset, in call order. Tests
  // compare the whole list, so a message too many fails as well as a missing one.
  static std::vector<std::string> Errors() {
    std::vector<std::string> messages;
    for (const auto &arguments : TestPlatformCallsOf("DialogShowError")) messages.push_back(arguments[0]);
    return messages;
  }

  // A path marks a user patch; factory patches have none. The pointers lead into the master list,
  // so use them before the next load or rebuild.
  static std::vector<const PatchEntry *> UserEntries() {
    std::vector<const PatchEntry *> entries;
    for (uint64_t i = 0; i < patchDatabase.count; i++) {
      if (patchDatabase.items[i].path) entries.push_back(&patchDatabase.items[i]);
    }
    return entries;
  }

  // Looks up a user patch by its full path, or gives null. The result points into the master list,
  // so tests call this again after each load instead of keeping it.
  static PatchEntry *Find(const std::string &path) {
    for (uint64_t i = 0; i < patchDatabase.count; i++) {
      if (patchDatabase.items[i].path && Narrow(patchDatabase.items[i].path) == path) return &patchDatabase.items[i];
    }
    return nullptr;
  }

  // A set folds equal names into one, so a test that must notice a file listed twice also checks
  // the size of UserEntries.
  static std::set<std::string> UserNames() {
    std::set<std::string> names;
    for (const PatchEntry *entry : UserEntries()) names.insert(Narrow(entry->name));
    return names;
  }

  PatchDatabaseHome files;
  MyPlugin *plugin = nullptr;
};

// The records of a database file, read by the layout alone.
struct Record {
  uint64_t hash;
  // Kind 0 is a rating for a hash and has no use for a path; kind 1 is a patch.
  int stars, kind;
  std::string path, info, date;
};

// After an 8-byte version, each record has a 16-byte header: hash in 8 bytes, stars, kind, 2 zero
// bytes, path length in 2, then info and date length in 1 each. The three texts follow. Parsing
// this apart from the real reader shows a layout change that its writer and reader would agree on.
std::vector<Record> Records(const std::string &bytes, uint64_t *version) {
  auto number = [&](size_t at, int count) {
    uint64_t value = 0;
    // Lowest byte first. The inner cast matters where char is signed: a byte of 0xFF would
    // otherwise widen to all ones and spoil the higher bytes.
    for (int i = 0; i < count; i++) value |= (uint64_t)(uint8_t)bytes[at + i] << (8 * i);
    return value;
  };
  std::vector<Record> records;
  *version = number(0, 8);
  // Stops when fewer than 16 bytes are left, so a partial header at the end is not read.
  for (size_t at = 8; at + 16 <= bytes.size();) {
    Record record{number(at, 8), (uint8_t)bytes[at + 8], (uint8_t)bytes[at + 9], "", "", ""};
    EXPECT_EQ(number(at + 10, 2), 0u);
    size_t p = number(at + 12, 2), t = (uint8_t)bytes[at + 14], d = (uint8_t)bytes[at + 15];
    at += 16;
    record.path = bytes.substr(at, p);
    record.info = bytes.substr(at + p, t);
    record.date = bytes.substr(at + p + t, d);
    at += p + t + d;
    records.push_back(record);
  }
  return records;
}

// Checks the form only, not the ranges: "2024/99/99, 99:99" would pass.
bool IsDate(const std::string &text) {
  // "YYYY/MM/DD, hh:mm"
  if (text.size() != 17) return false;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    bool ok = i == 4 || i == 7 ? c == '/' : i == 10 ? c == ',' : i == 11 ? c == ' ' : i == 14 ? c == ':' : isdigit(c);
    if (!ok) return false;
  }
  return true;
}

TEST_F(PatchDatabaseTest, ARebuildListsFactoryAndUserPatchesAndWritesBothFilesAlike) {
  uint64_t saw = files.WritePatch("Leads/Saw.synthpatch", 0.1f);
  uint64_t warm = files.WritePatch("Pads/Deep/Warm.synthpatch", 0.2f);
  uint64_t twin = files.WritePatch("Twins/Saw Copy.synthpatch", 0.1f);
  // The same value gives the same bytes, hence equal hashes. Both files are still listed, which is
  // why three user patches are expected.
  ASSERT_EQ(saw, twin);
  PatchDatabaseRebuild(plugin);
  EXPECT_TRUE(Errors().empty());

  uint64_t factory = FactoryPatchCount();
  ASSERT_GT(factory, 0u);
  ASSERT_EQ(patchDatabase.count, factory + 3);
  // The list is kept in hash order. The twins have equal hashes, so neighbours may be equal and
  // the check must not demand a strict rise.
  for (uint64_t i = 1; i < patchDatabase.count; i++) EXPECT_LE(patchDatabase.items[i - 1].hash, patchDatabase.items[i].hash);
  // A rebuild numbers the factory patches 1 to F in table order and gives every user patch F.
  std::vector<std::pair<uint64_t, int32_t>> factoryOrders;
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    const PatchEntry &entry = patchDatabase.items[i];
    if (entry.path) EXPECT_EQ(entry.order, (int32_t)factory);
    else factoryOrders.push_back({entry.factoryIndex, entry.order});
  }
  // The entries were met in hash order; sorting by factory index brings back the table order
  // before the numbers are checked.
  std::sort(factoryOrders.begin(), factoryOrders.end());
  for (size_t i = 0; i < factoryOrders.size(); i++) EXPECT_EQ(factoryOrders[i].second, (int32_t)i + 1);

  PatchEntry *entry = Find(files.Path("Pads/Deep/Warm.synthpatch"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(Narrow(entry->name), "Warm");
  // The folder is the nearest one only, not "Pads/Deep".
  EXPECT_EQ(Narrow(entry->folder), "Deep");
  EXPECT_EQ(Narrow(entry->infoText), "??");
  EXPECT_EQ(entry->hash, warm);
  EXPECT_TRUE(IsDate(Narrow(entry->date))) << Narrow(entry->date);

  std::string main = files.Main();
  EXPECT_EQ(main, files.Backup());
  uint64_t version = 0;
  std::vector<Record> records = Records(main, &version);
  EXPECT_EQ(version, 1u);
  std::set<std::string> stored;
  for (const Record &record : records) {
    // Nothing has been rated yet, so every record is a patch and there is none of kind 0.
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.info, "??");
    EXPECT_TRUE(IsDate(record.date));
    stored.insert(record.path);
  }
  // Paths are stored from the patch folder on, with a leading slash; the reader puts the folder in
  // front again.
  EXPECT_EQ(stored, (std::set<std::string>{"/Leads/Saw.synthpatch", "/Pads/Deep/Warm.synthpatch",
                                           "/Twins/Saw Copy.synthpatch"}));
  EXPECT_EQ(files.home.SaveLeftovers("Patches"), 0);

  // Read back: the same patches; the file's entries are numbered first, in file order.
  std::vector<std::string> dates;
  // Kept from the file so that the check below shows that a load takes over the stored dates.
  for (const Record &record : records) dates.push_back(record.date);
  PatchDatabaseLoad();
  ASSERT_EQ(patchDatabase.count, factory + 3);
  for (size_t i = 0; i < records.size(); i++) {
    PatchEntry *read = Find(files.patches + records[i].path);
    ASSERT_TRUE(read) << records[i].path;
    EXPECT_EQ(read->order, (int32_t)i + 1);
    EXPECT_EQ(read->hash, records[i].hash);
    EXPECT_EQ(Narrow(read->date), dates[i]);
  }
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    if (!patchDatabase.items[i].path) {
      // The three entries of the file took 1 to 3, so the factory patches are numbered after them.
      EXPECT_GT(patchDatabase.items[i].order, 3);
    }
  }
}

struct ReaderCase {
  const char *what;
  std::string bytes;
  PatchDatabaseReadResult result;
  std::vector<std::string> paths;  // of the entries read, in order
  uint64_t ratings;
};

TEST_F(PatchDatabaseTest, TheReaderTakesWhatIsSoundAndSkipsTheRest) {
  // Three bytes short, the second record is incomplete. The result says truncated, yet the first
  // record stays in the list.
  std::string cut = DatabaseBytes().Patch(1, 0, "/a.synthpatch").Patch(2, 0, "/b.synthpatch").bytes;
  // A record of unknown kind is passed over and adds nothing, while the patch after it is still
  // read.
  std::string unknownKind = DatabaseBytes().Header(9, 0, 7, 5, 0, 0).Patch(1, 0, "/a.synthpatch").bytes;
  const ReaderCase cases[] = {
      {"the version alone", DatabaseBytes().bytes, PATCH_DATABASE_READ_COMPLETE, {}, 0},
      {"another version", DatabaseBytes(2).Rating(5, 1).Patch(1, 0, "/a.synthpatch").bytes,
       PATCH_DATABASE_READ_UNKNOWN_VERSION, {}, 0},
      {"under 8 bytes", std::string("\1\0\0\0", 4), PATCH_DATABASE_READ_TOO_SHORT, {}, 0},
      {"a record cut short", cut.substr(0, cut.size() - 3), PATCH_DATABASE_READ_TRUNCATED, {"/f/a.synthpatch"}, 0},
      {"a header cut short", DatabaseBytes().Rating(1, 3).bytes + "12345", PATCH_DATABASE_READ_TRUNCATED, {}, 1},
      {"an unknown kind", unknownKind, PATCH_DATABASE_READ_COMPLETE, {"/f/a.synthpatch"}, 0},
      {"ratings and patches", DatabaseBytes().Rating(1, 2).Rating(3, 4).Patch(1, 2, "/x/y.synthpatch").bytes,
       PATCH_DATABASE_READ_COMPLETE, {"/f/x/y.synthpatch"}, 2},
      {"dots inside a name", DatabaseBytes().Patch(1, 0, "/a..b/.c/x.y.synthpatch").bytes, PATCH_DATABASE_READ_COMPLETE,
       {"/f/a..b/.c/x.y.synthpatch"}, 0},
  };
  for (const ReaderCase &test : cases) {
    // The reader adds to the global lists, so each case has to start with both of them empty.
    PatchDatabaseFree();
    EXPECT_EQ(PatchDatabaseReadBytes((const uint8_t *)test.bytes.data(), test.bytes.size(), U"/f"), test.result)
        << test.what;
    std::vector<std::string> paths;
    for (uint64_t i = 0; i < patchDatabase.count; i++) paths.push_back(Narrow(patchDatabase.items[i].path));
    EXPECT_EQ(paths, test.paths) << test.what;
    EXPECT_EQ(patchRatings.count, test.ratings) << test.what;
  }
}

TEST_F(PatchDatabaseTest, StoredPathsThatCouldLeaveTheFolderAreSkipped) {
  // Covers "." and ".." as whole path parts, a missing leading slash, backslashes, an embedded
  // zero, a wrong or upper-case ending and empty names. The length of 15 is given because a plain
  // literal would end at the zero.
  const std::string hostile[] = {
      "/../x.synthpatch", "/a/../../x.synthpatch", "/./x.synthpatch", "/a/./x.synthpatch", "x.synthpatch",
      "/a\\..\\x.synthpatch", std::string("/a\0b.synthpatch", 15), "/x.synthpatch.exe", "/x.SYNTHPATCH",
      "/.synthpatch/..", "", "/",
  };
  for (const std::string &path : hostile) {
    PatchDatabaseFree();
    // The good record behind each bad one shows that the reader skips by the stored lengths and
    // keeps its place. A refused path does not change the result, which stays complete.
    std::string bytes = DatabaseBytes().Patch(1, 0, path).Patch(2, 3, "/ok.synthpatch").bytes;
    EXPECT_EQ(PatchDatabaseReadBytes((const uint8_t *)bytes.data(), bytes.size(), U"/f"), PATCH_DATABASE_READ_COMPLETE);
    ASSERT_EQ(patchDatabase.count, 1u) << path;
    EXPECT_EQ(Narrow(patchDatabase.items[0].path), "/f/ok.synthpatch");
  }
}

TEST_F(PatchDatabaseTest, DatesOf23CharactersAreKeptAndLongerOnesReadAsEmpty) {
  // 23 characters and the terminator fill 24 cells. A date of 24 is dropped whole, not cut to 23,
  // and its entry is kept.
  std::string date23(23, '7'), date24(24, '8');
  std::string bytes = DatabaseBytes().Patch(1, 9, "/a.synthpatch", "info", date23).Patch(2, 0, "/b.synthpatch", "", date24).bytes;
  PatchDatabaseFree();
  ASSERT_EQ(PatchDatabaseReadBytes((const uint8_t *)bytes.data(), bytes.size(), U"/f"), PATCH_DATABASE_READ_COMPLETE);
  ASSERT_EQ(patchDatabase.count, 2u);
  EXPECT_EQ(Narrow(patchDatabase.items[0].date), date23);
  EXPECT_EQ(Narrow(patchDatabase.items[0].infoText), "info");
  EXPECT_EQ(patchDatabase.items[0].stars, 5);  // 9 stars are clamped
  EXPECT_EQ(Narrow(patchDatabase.items[0].name), "a");
  // A patch directly in the patch folder gets that folder's own name, here "f" from "/f".
  EXPECT_EQ(Narrow(patchDatabase.items[0].folder), "f");
  EXPECT_EQ(Narrow(patchDatabase.items[1].date), "");
}

// Damage done to the main file before a load.
enum class Damage { Missing, Short, Truncated, Huge, Folder, Fifo };

TEST_F(PatchDatabaseTest, ADamagedMainFileGivesWayToTheBackup) {
  uint64_t hash = files.WritePatch("Keys/Rhodes.synthpatch", 0.3f);
  // Holds the rating and the patch, so a load that falls back to it can restore both the listed
  // stars and the rating itself.
  std::string backup = DatabaseBytes().Rating(hash, 4).Patch(hash, 4, "/Keys/Rhodes.synthpatch").bytes;
  std::string mainPath = files.home.File("Patches/Patch Database.dat");
  for (Damage damage : {Damage::Missing, Damage::Short, Damage::Truncated, Damage::Huge, Damage::Folder, Damage::Fifo}) {
    SCOPED_TRACE((int)damage);
    // The pass before may have left a folder or a pipe here, so whatever stands in this place is
    // removed first.
    std::filesystem::remove_all(mainPath);
    files.WriteBackup(backup);
    if (damage == Damage::Short) files.WriteMain("\1\0\0");
    // One missing byte is enough: the main file is not used for what it still holds, and the
    // backup is read instead.
    if (damage == Damage::Truncated) files.WriteMain(backup.substr(0, backup.size() - 1));
    if (damage == Damage::Huge) {
      files.WriteMain(DatabaseBytes().bytes);
      // truncate also lengthens a file, filling it with zero bytes. It then starts like a good
      // database of 30,000,000 bytes and must still give way.
      ASSERT_EQ(truncate(mainPath.c_str(), 30000000), 0);
    }
    if (damage == Damage::Folder) mkdir(mainPath.c_str(), 0775);
    // Opening a pipe to read normally waits for a writer. None ever comes here, so a load that
    // opened it that way would hang.
    if (damage == Damage::Fifo) mkfifo(mainPath.c_str(), 0644);
    // Drops the messages of the earlier passes, so that Errors speaks for this load alone.
    TestPlatformReset();
    PatchDatabaseLoad();
    PatchEntry *entry = Find(files.Path("Keys/Rhodes.synthpatch"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->stars, 4);
    EXPECT_EQ(PatchRatingFind(hash), 4);
    if (damage == Damage::Folder || damage == Damage::Fifo) {
      // What stands in the main file's place is not a file, so it is left alone and said so.
      EXPECT_EQ(Errors(), std::vector<std::string>{kPatchDatabaseMessageNotOpened});
      EXPECT_EQ(files.Backup(), backup);
    } else {
      EXPECT_TRUE(Errors().empty());
      EXPECT_EQ(files.Main(), backup);  // made whole again
    }
  }
  // The last pass leaves a pipe in the main file's place; it is removed before the fixture tears
  // the plugin down.
  std::filesystem::remove_all(mainPath);
}

TEST_F(PatchDatabaseTest, WithNeitherFileTheFolderIsScannedAndBothAreWritten) {
  files.WritePatch("Bass/Sub.synthpatch", 0.4f);
  // Both files may already exist from the plugin's start, so they are deleted to force the scan.
  std::filesystem::remove(files.home.File("Patches/Patch Database.dat"));
  std::filesystem::remove(files.home.File("Patches/Patch Database Backup.dat"));
  PatchDatabaseLoad();
  EXPECT_EQ(UserNames(), std::set<std::string>{"Sub"});
  EXPECT_FALSE(files.Main().empty());
  EXPECT_EQ(files.Main(), files.Backup());
}

TEST_F(PatchDatabaseTest, AFileOfAnotherVersionIsNeverOverwritten) {
  std::string newer = DatabaseBytes(2).Rating(7, 5).bytes + "whatever comes next";
  files.WriteMain(newer);
  files.WriteBackup(newer);
  files.WritePatch("Pads/Air.synthpatch", 0.6f);
  PatchDatabaseLoad();
  // An unknown version does not start a scan: Air lies in the folder but is not listed until the
  // rebuild below.
  EXPECT_TRUE(UserEntries().empty());
  EXPECT_EQ(patchDatabase.count, FactoryPatchCount());
  PatchSetRating(plugin, &patchDatabase.items[0], 3);
  PatchSetRating(plugin, &patchDatabase.items[1], 2);
  PatchDatabaseRebuild(plugin);
  EXPECT_EQ(UserNames(), std::set<std::string>{"Air"});
  // The load, two ratings and a rebuild together give one message, not one for each attempt to
  // write.
  EXPECT_EQ(Errors(), std::vector<std::string>{kPatchDatabaseMessageNotOpened});
  EXPECT_EQ(files.Main(), newer);
  EXPECT_EQ(files.Backup(), newer);
}

// A hook that returns true makes that file operation fail. This one fails every write, whatever
// the path.
bool FailWrites(FileOperation operation, const char *) { return operation == kFileOperationWrite; }
bool FailTemporaryFiles(FileOperation operation, const char *path) {
  // Only opens of the temporary files fail, so other files still open as usual. The path may be
  // null and is tested before strstr, which needs a string.
  return operation == kFileOperationOpen && path && strstr(path, ".tamsine-");
}

TEST_F(PatchDatabaseTest, AFailedWriteLeavesBothFilesAsTheyWereAndSaysSoForEach) {
  files.WritePatch("Leads/Saw.synthpatch", 0.1f);
  PatchDatabaseRebuild(plugin);
  std::string before = files.Main();
  struct Case {
    FileFaultHook hook;
    const char *message;
  };
  for (Case test : {Case{FailWrites, kPatchDatabaseMessageShortWrite}, Case{FailTemporaryFiles, kPatchDatabaseMessageNotOpened}}) {
    TestPlatformReset();
    FileSetFaultHook(test.hook);
    PatchSetRating(plugin, Find(files.Path("Leads/Saw.synthpatch")), 5);
    FileSetFaultHook(nullptr);
    // The same message comes twice, once for the main file and once for the backup: a failure of
    // the first does not keep the second from being tried.
    EXPECT_EQ(Errors(), (std::vector<std::string>{test.message, test.message}));
    EXPECT_EQ(files.Main(), before);
    EXPECT_EQ(files.Backup(), before);
    // A failed save must also clear away its temporary file.
    EXPECT_EQ(files.home.SaveLeftovers("Patches"), 0);
  }
  // The rating stayed in memory and reaches the files with the next write.
  PatchDatabaseWrite(plugin);
  // Loading replaces the list in memory, so the 5 stars found next must have come from the files.
  PatchDatabaseLoad();
  EXPECT_EQ(Find(files.Path("Leads/Saw.synthpatch"))->stars, 5);
}

TEST_F(PatchDatabaseTest, TheScanTakesPatchFilesByNameAndSizeAndEndsOnLinkLoops) {
  files.WritePatch("a.synthpatch", 0.11f);
  files.WritePatch("Sub/Lead.synthpatch", 0.12f);
  files.WritePatch(".hidden.synthpatch", 0.13f);
  files.WritePatch(".Hidden/Inside.synthpatch", 0.14f);
  files.WritePatch("Upper.SYNTHPATCH", 0.15f);
  files.WritePatch("Old.synthpatch.bak", 0.16f);
  PatchFileBuilder patch;
  std::string bytes = patch.Bytes();
  // Both cut files are left out, the one of 16,120 bytes as well as the one that is a byte
  // shorter.
  files.home.Write("Patches/Short.synthpatch", bytes.substr(0, 16119));
  files.home.Write("Patches/NoReference.synthpatch", bytes.substr(0, 16120));
  PatchFileBuilder wrongMagic;
  // One flipped bit in the magic is enough for a file of full length to be refused.
  wrongMagic.magic ^= 1;
  files.home.Write("Patches/Magic.synthpatch", wrongMagic.Bytes());
  // The largest file taken is 16,777,215 bytes; one more and it is left out.
  files.home.Write("Patches/Largest.synthpatch", bytes);
  ASSERT_EQ(truncate(files.Path("Largest.synthpatch").c_str(), 0xFFFFFF), 0);
  files.home.Write("Patches/TooLarge.synthpatch", bytes);
  ASSERT_EQ(truncate(files.Path("TooLarge.synthpatch").c_str(), 0x1000000), 0);
  ASSERT_EQ(mkfifo(files.Path("Pipe.synthpatch").c_str(), 0644), 0);
  // Loop leads from inside Sub back to the patch folder, so a scan that followed it without a
  // check would go round and round. SubAgain is a second way to Sub and could list Lead twice.
  ASSERT_EQ(symlink(files.patches.c_str(), files.Path("Sub/Loop").c_str()), 0);
  ASSERT_EQ(symlink("Sub", files.Path("SubAgain").c_str()), 0);

  PatchDatabaseRebuild(plugin);
  EXPECT_EQ(UserNames(), (std::set<std::string>{"a", "Lead", "Largest"}));
  // The set of names would hide a Lead found twice through a link; the count does not.
  EXPECT_EQ(UserEntries().size(), 3u);
}

TEST_F(PatchDatabaseTest, TwinsShareOneRatingWhichSurvivesADamagedMainFile) {
  files.WritePatch("One/Pluck.synthpatch", 0.7f);
  uint64_t hash = files.WritePatch("Two/Pluck.synthpatch", 0.7f);
  PatchDatabaseRebuild(plugin);
  PatchSetRating(plugin, Find(files.Path("One/Pluck.synthpatch")), 4);
  EXPECT_EQ(Find(files.Path("Two/Pluck.synthpatch"))->stars, 4);
  uint64_t version;
  int ratings = 0;
  // Counts the rating records for this hash. The rating belongs to the content and not to the
  // path, so two files give one record.
  for (const Record &record : Records(files.Main(), &version)) ratings += record.kind == 0 && record.hash == hash;
  EXPECT_EQ(ratings, 1);

  files.WriteMain("\1\0\0\0\0\0\0\0garbage");
  // The main file is damaged, so the stars read here come from the backup, which each rating also
  // updates.
  PatchDatabaseLoad();
  EXPECT_EQ(Find(files.Path("One/Pluck.synthpatch"))->stars, 4);
  EXPECT_EQ(Find(files.Path("Two/Pluck.synthpatch"))->stars, 4);
  // A rating set back to 0 stays a record with 0 stars.
  PatchSetRating(plugin, Find(files.Path("One/Pluck.synthpatch")), 0);
  ratings = 0;
  // Setting the rating again replaces the record for this hash, so the count stays at 1.
  for (const Record &record : Records(files.Main(), &version)) ratings += record.kind == 0 && record.hash == hash && !record.stars;
  EXPECT_EQ(ratings, 1);
}

TEST_F(PatchDatabaseTest, ASavedPatchIsListedWithItsNewContentAndDate) {
  std::string path = files.Path("Saved/Mine.synthpatch");
  // The test makes the folder itself before saving into it.
  mkdir(files.Path("Saved").c_str(), 0775);
  ASSERT_TRUE(PatchSaveToPath(plugin, Wide(path).get(), true));
  PatchEntry *entry = Find(path);
  ASSERT_TRUE(entry);
  std::string bytes = files.home.Read("Patches/Saved/Mine.synthpatch");
  // The hash covers every byte of the saved file, so the listed entry must match what is really on
  // disk.
  EXPECT_EQ(entry->hash, HashFNV1a64(bytes.data(), bytes.size(), nullptr, 0));
  EXPECT_EQ(Narrow(entry->name), "Mine");
  WideChar now[kPatchDateCells];
  PatchDatabaseFormatDate(now);
  // Compares only the day, the first 10 characters, since the minute may change between the save
  // and this line.
  EXPECT_EQ(Narrow(entry->date).substr(0, 10), Narrow(now).substr(0, 10));
  EXPECT_NE(files.Main().find("/Saved/Mine.synthpatch"), std::string::npos);

  plugin->patch.values[3] = 0.25f;
  ASSERT_TRUE(PatchSaveToPath(plugin, Wide(path).get(), false));
  bytes = files.home.Read("Patches/Saved/Mine.synthpatch");
  // Saving to a listed path updates its entry instead of adding a second one. The changed value
  // gives other bytes, so the old hash would fail the next check.
  EXPECT_EQ(UserEntries().size(), 1u);
  EXPECT_EQ(Find(path)->hash, HashFNV1a64(bytes.data(), bytes.size(), nullptr, 0));
}

TEST_F(PatchDatabaseTest, TheWriterKeepsToTheFolderAndClampsLongTexts) {
  PatchDatabaseFree();
  auto add = [](const std::string &path, size_t infoLength) {
    PatchEntry entry = {};
    entry.path = Wide(path).release();
    entry.infoText = Wide(std::string(infoLength, 'i')).release();
    entry.name = Wide("n").release();
    entry.folder = Wide("f").release();
    // The info length doubles as the hash, which gives each entry a different one.
    entry.hash = infoLength;
    ASSERT_TRUE(PatchDatabaseAppendEntry(&entry));
  };
  // The info length has one byte in the record, so 300 characters are cut to 255.
  add("/p/Patches/long.synthpatch", 300);
  add("/p/PatchesOld/outside.synthpatch", 2);    // shares the folder's text, but not "/"
  // The path length has two bytes, at most 65535. A path is not shortened, as it would then name
  // another file; the entry is left out.
  add("/p/Patches/" + std::string(70000, 'x') + ".synthpatch", 3);  // too long for its field
  // Nothing follows the folder here, so there is no file to name and the entry is not written.
  add("/p/Patches/", 4);
  ByteBuffer bytes = {};
  ASSERT_TRUE(PatchDatabaseEncode(U"/p/Patches", &bytes));
  // Copies the bytes with their length, because they contain zeros, and does so before the buffer
  // is freed.
  std::string written((const char *)bytes.data, bytes.length);
  BufferFree(&bytes);
  uint64_t version;
  std::vector<Record> records = Records(written, &version);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].path, "/long.synthpatch");
  EXPECT_EQ(records[0].info, std::string(255, 'i'));
  PatchDatabaseFree();
  EXPECT_EQ(PatchDatabaseReadBytes((const uint8_t *)written.data(), written.size(), U"/p/Patches"),
            PATCH_DATABASE_READ_COMPLETE);
  EXPECT_EQ(patchDatabase.count, 1u);
}

TEST_F(PatchDatabaseTest, WithoutAPatchFolderOnlyTheFactoryPatchesAreListed) {
  SettingsSetString(kSettingUserPatches, U"");
  unsetenv("HOME");
  // An EXPECT and not an ASSERT follows, so even a failed count reaches the line that sets HOME
  // again.
  PatchDatabaseLoad();
  EXPECT_EQ(patchDatabase.count, FactoryPatchCount());
  // HOME belongs to the whole process, so it points to the test home again before TearDown runs.
  setenv("HOME", files.home.path.c_str(), 1);
}

}  // namespace
