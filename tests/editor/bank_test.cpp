// Banks: a round trip of a tree of folders, patches and user samples; the import's folder and its
// question; hostile banks refused before anything is written; the export's refusals, which leave no
// half-written bank; and the job on its worker thread with the busy page.
#include "editor/bank.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/frame.h"
#include "editor/patch_menu.h"
#include "instance/patch.h"
#include "runtime/bank_file.h"
#include "runtime/file.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *kInvalid =
    "The selected file does not contain a valid Tamsine bank.\r\nMaybe it was saved by a newer version?";
constexpr uint64_t kSampleA = 0x1111222233334444ull;
constexpr uint64_t kSampleB = 0x5555666677778888ull;
// Used by a patch but absent from the test library. An export still succeeds and adds no sample
// record for it, unlike for an unknown identifier.
constexpr uint64_t kFactorySample = 0x93BDEE399AF80BD6ull;

// Lowest byte first, whatever the machine's own order: 0x0102 becomes 02 01 followed by six zero
// bytes.
std::string Le64(uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; i++) bytes += (char)(value >> (8 * i));
  return bytes;
}

// With the low byte first, the first four of the eight bytes are the 32-bit value.
std::string Le32(uint32_t value) { return Le64(value).substr(0, 4); }

// One record, written byte by byte as the file format says.
std::string Record(uint64_t type, const std::string &name, const std::string &payload, uint64_t identifier = 0,
                   uint32_t resourceType = 0, uint32_t subcategory = 0, uint64_t magic = BANK_MAGIC) {
  // The name field is exactly 256 bytes: shorter names are padded with zeros and longer ones cut.
  // A name of 256 characters therefore has no terminator, which the hostile cases use.
  std::string nameField = name;
  nameField.resize(256, '\0');
  // The offsets follow from the field sizes: magic 0, type 8, payload size 16, identifier 24,
  // resource type 32, subcategory 36, name 40, payload 296. Tests that patch or read raw bytes
  // rely on them.
  return Le64(magic) + Le64(type) + Le64(payload.size()) + Le64(identifier) + Le32(resourceType) +
         Le32(subcategory) + nameField + payload;
}

std::string Folder(const std::string &name) { return Record(BANK_RECORD_FOLDER, name, ""); }

// Gives each test its own home, patch folder, sample library and scratch folder, plus an open
// headless editor. Export and Import run the job directly on the test's thread, so its result can
// be checked at once; the tests that call BankTransferStart or the menu go through the worker and
// have to poll.
struct Banks : ::testing::Test {
  ScopedHome home;
  TempFolder patches, library, files;
  HeadlessEditor headless;
  MyPlugin *ui = nullptr;
  std::string patch;  // a real patch file's bytes, with the default factory sample

  void SetUp() override {
    // Both folders are set before the editor opens, so that whatever it loads then comes from the
    // temporary folders.
    SettingsSetString(kSettingUserPatches, Wide(patches.path).get());
    SettingsSetString(kSettingUserContentStore, Wide(library.path).get());
    TestPlatformReset();
    ASSERT_TRUE(headless.Open());
    ui = headless.ui;
    // Without a pause, direct jobs return as soon as their work is done. TearDown puts 3000 back.
    bankFinishedPause = 0;
    ASSERT_TRUE(PatchSaveToPath(ui, Wide(files.File("p.synthpatch")).get(), false));
    patch = files.Read("p.synthpatch");
    // PatchUsing relies on this size: the sample identifier sits at 16121 and takes 8 bytes, which
    // ends exactly at 16129. If the patch format grows, this check fails before the offsets
    // mislead a test.
    ASSERT_EQ(patch.size(), 16129u);
    ReloadSamples();
  }
  void TearDown() override {
    // Cleared first, because a test that stops at a failed assertion may leave its hook set, and
    // the hook would then affect the closing and the next test.
    FileSetFaultHook(nullptr);
    headless.Close();
    bankFinishedPause = 3000;
    SampleDatabaseFree();
    TestPlatformReset();
  }

  // The database keeps what it read at load time, so a test that edits index.ini or changes the
  // content store setting must call this before the change counts.
  static void ReloadSamples() {
    SampleDatabaseFree();
    SampleDatabaseLoad();
  }

  // The patch with another sample, and a mark that tells it apart.
  std::string PatchUsing(uint64_t sample, char mark) {
    std::string bytes = patch;
    bytes.replace(16121, 8, Le64(sample));
    // Two patches with the same sample would otherwise be identical, and a mix-up of their files
    // would go unnoticed.
    bytes[200] = mark;
    return bytes;
  }

  // Writes the sample's file and appends its section to the index, keeping the earlier ones. For
  // kSampleA the section is [1111222233334444], 16 upper-case digits padded with zeros. The sample
  // becomes known only after ReloadSamples.
  void AddLibrarySample(uint64_t identifier, const std::string &name, const std::string &bytes) {
    char fileName[32];
    SampleFileName(identifier, fileName);
    library.Write(fileName, bytes);
    std::string index = library.Read("index.ini");
    char section[64];
    snprintf(section, sizeof section, "\n[%.16llX]\ncategory=sample\nsubcategory=3\nname=", (unsigned long long)identifier);
    library.Write("index.ini", index + section + name + "\n");
  }

  // Every regular file below `root` by relative path, with its bytes.
  static std::map<std::string, std::string> Tree(const std::string &root) {
    std::map<std::string, std::string> tree;
    // The directory iterator would throw on a missing folder; here that simply counts as an empty
    // tree.
    if (!fs::exists(root)) return tree;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
      std::string relative = fs::relative(entry.path(), root).string();
      if (entry.is_directory()) {
        // The trailing slash keeps a folder distinct from an empty file of the same name, and lets
        // empty folders take part in the comparison.
        tree[relative + "/"] = "";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        tree[relative] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    return tree;
  }

  std::vector<std::string> Errors() {
    std::vector<std::string> messages;
    for (const auto &arguments : TestPlatformCallsOf("DialogShowError")) messages.push_back(arguments[0]);
    return messages;
  }

  // A missing message reads as "(none)", so a test can tell silence from an empty text.
  std::string Message() { return ui->workerMessage ? ui->workerMessage : "(none)"; }

  void Export(const std::string &bank, const std::string &folder) {
    BankSetMessage(nullptr);
    BankExport(ui, Wide(bank).get(), Wide(folder + "/*").get());
  }
  // The answer is set beforehand because the question is asked inside BankImport, which returns
  // only when the job is over.
  void Import(const std::string &bank, bool answer) {
    BankSetMessage(nullptr);
    TestPlatformAnswerQuestion(answer);
    BankImport(ui, Wide(bank).get());
  }
  // The argument is ignored: the message is freed and set to null in every case, and a null
  // message does no harm.
  void BankSetMessage(const char *) {
    free(ui->workerMessage);
    ui->workerMessage = nullptr;
  }
  // Counts since the last TestPlatformReset, not since the last Import, so several imports in one
  // test add up.
  size_t Questions() { return TestPlatformCallsOf("DialogShowQuestionFromWorkerThread").size(); }
};

TEST_F(Banks, ATreeOfFoldersPatchesAndSamplesComesBackWhole) {
  AddLibrarySample(kSampleA, "Sample A", std::string(9000, 'a'));
  AddLibrarySample(kSampleB, "Sample B", "bbbb");
  ReloadSamples();
  TempFolder source;
  source.Write("Root.synthpatch", PatchUsing(kFactorySample, 'r'));
  // Folders down to d3, four levels below the source, are exported. d4 and d5 are left out, and
  // with them the patch inside d4.
  fs::create_directories(source.File("Leads/Deep/d2/d3/d4/d5"));
  source.Write("Leads/A.synthpatch", PatchUsing(kSampleA, 'a'));
  source.Write("Leads/Again.synthpatch", PatchUsing(kSampleA, 'g'));
  source.Write("Leads/Deep/B.synthpatch", PatchUsing(kSampleB, 'b'));
  // Identifier 0 stands for no sample, so this patch neither adds a sample record nor counts as
  // missing one.
  source.Write("Leads/Deep/d2/d3/Four.synthpatch", PatchUsing(0, '4'));
  source.Write("Leads/Deep/d2/d3/d4/Too deep.synthpatch", PatchUsing(0, '5'));
  source.Write("Leads/.hidden.synthpatch", patch);
  source.Write("Leads/notes.txt", "not a patch");
  source.Write("Leads/Short.synthpatch", "too short");
  fs::create_directories(source.File("Empty"));

  std::string bank = files.File("My_Bank.synthbank");
  Export(bank, source.path);
  EXPECT_EQ(Message(), "(none)");
  EXPECT_EQ(files.SaveLeftovers(), 0);
  std::string bytes = files.Read("My_Bank.synthbank");
  // The first and last occurrence coincide when the name appears once. They would also be equal if
  // it were absent, which the import below rules out.
  EXPECT_EQ(bytes.find("Sample B"), bytes.rfind("Sample B")) << "each sample once";
  EXPECT_EQ(bytes.find("Sample A"), bytes.rfind("Sample A"));

  // A fresh library: the samples come from the bank.
  TempFolder library2;
  SettingsSetString(kSettingUserContentStore, Wide(library2.path).get());
  ReloadSamples();
  Import(bank, true);
  EXPECT_EQ(Message(), "(none)");
  ASSERT_EQ(Questions(), 1u);
  // Five patches of 16129 bytes make 80645 bytes, shown as 0.08 MB; the samples' 9000 + 4 bytes
  // show as 0.01 MB. The underscore in the bank's file name has become a space in the folder.
  EXPECT_EQ(TestPlatformCallsOf("DialogShowQuestionFromWorkerThread")[0][0],
            "This bank contains 5 patches (0.08 MB), 6 folders and 2 samples (0.01 MB). The bank will be imported "
            "to: " + patches.path + "/My Bank/\r\nContinue?");

  // The expected result is the source minus what an export leaves out. Each erase must remove
  // exactly one entry, so a misspelt path fails here instead of weakening the comparison.
  std::map<std::string, std::string> expected = Tree(source.path);
  for (const char *left : {"Leads/.hidden.synthpatch", "Leads/notes.txt", "Leads/Short.synthpatch",
                           "Leads/Deep/d2/d3/d4/", "Leads/Deep/d2/d3/d4/Too deep.synthpatch",
                           "Leads/Deep/d2/d3/d4/d5/"}) {
    ASSERT_EQ(expected.erase(left), 1u) << left;
  }
  EXPECT_EQ(Tree(patches.File("My Bank")), expected);
  char fileName[32];
  SampleFileName(kSampleA, fileName);
  EXPECT_EQ(library2.Read(fileName), std::string(9000, 'a'));
  // Reloading reads the index back from disk, so the checks below cover what the import saved, not
  // what was in memory.
  ReloadSamples();
  const SampleEntry *entry = SampleDatabaseFindById(kSampleB);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "Sample B");
  EXPECT_EQ(entry->subcategory, 3);
  EXPECT_EQ(library2.SaveLeftovers() + patches.SaveLeftovers("My Bank/Leads"), 0);
}

TEST_F(Banks, TheImportFolderIsTheBankFileNameInsideThePatchFolder) {
  // Only the final .synthbank is removed, so a.b.synthbank gives a.b, and underscores become
  // spaces. A result that is empty or starts with a dot is replaced by "Imported Bank", which
  // keeps the target from being the patch folder itself, its parent or a hidden folder.
  struct Case {
    const char *path, *folder;
  } cases[] = {
      {"/x/My_Bank.synthbank", "My Bank"}, {"/x/a.b.synthbank", "a.b"},     {"/x/plain", "plain"},
      {"/x/.synthbank", "Imported Bank"},   {"/x/..synthbank", "Imported Bank"}, {"/x/.hidden", "Imported Bank"},
      {"/x/", "Imported Bank"},             {"..", "Imported Bank"},         {"/x/_.synthbank", " "},
  };
  for (const Case &c : cases) {
    char out[256];
    BankTargetFolderName(c.path, out, sizeof out);
    EXPECT_STREQ(out, c.folder) << c.path;
  }
}

TEST_F(Banks, HostileBanksAreRefusedBeforeAnythingIsWritten) {
  // A valid start placed before some of the bad records. An importer that wrote records while
  // still checking would leave F behind, and the tree comparison would show it.
  std::string good = Folder("F") + Record(BANK_RECORD_PATCH, "F\x1CP.synthpatch", patch);
  std::string sample = Record(BANK_RECORD_SAMPLE, "S", "data", kSampleA, 1, 2);
  // The huge payload overwrites the size at offset 16 with 2^64 - 9. Adding the 296 header bytes
  // in 64 bits wraps to 287, which would seem to fit, so the size must be compared with the bytes
  // left. The sample record is 300 bytes long: 299 loses the last payload byte, and 100 ends
  // inside the name field.
  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"bad magic", Record(BANK_RECORD_FOLDER, "F", "", 0, 0, 0, 1)},
      {"type 103", Record(103, "F", "")},
      {"folder with a payload", Record(BANK_RECORD_FOLDER, "F", "x")},
      {"..", good + Folder("..")},
      {". component", Folder("a\x1C.")},
      {"hidden folder", Folder(".git")},
      {"hidden patch", Record(BANK_RECORD_PATCH, "F\x1C.P.synthpatch", patch)},
      {"slash", Folder("a/b")},
      {"absolute", Folder("/etc")},
      {"empty component", Folder("a\x1C\x1C" "b")},
      {"empty name", Folder("")},
      {"too deep", Folder("a\x1C" "b\x1C" "c\x1C" "d\x1C" "e\x1C" "f")},
      {"patch without its extension", Record(BANK_RECORD_PATCH, "P.txt", patch)},
      {"patch too short", Record(BANK_RECORD_PATCH, "P.synthpatch", patch.substr(0, 16119))},
      {"sample id 0", Record(BANK_RECORD_SAMPLE, "S", "data", 0)},
      {"sample id 1", Record(BANK_RECORD_SAMPLE, "S", "data", 1)},
      {"unterminated name", Record(BANK_RECORD_FOLDER, std::string(256, 'n'), "")},
      {"huge payload", good + Record(BANK_RECORD_SAMPLE, "S", "", kSampleA).replace(16, 8, Le64(~0ull - 8))},
      {"payload past the end", good + sample.substr(0, sample.size() - 1)},
      {"cut inside a header", good + sample.substr(0, 100)},
      {"cut inside a patch", good.substr(0, good.size() - 5000)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the recorded calls, so the count of 0 questions below belongs to this case alone.
    TestPlatformReset();
    std::string bank = files.File("Hostile.synthbank");
    files.Write("Hostile.synthbank", c.bytes);
    std::map<std::string, std::string> before = Tree(patches.path);
    // The answer would be yes, so nothing but the refusal itself can keep the bank from being
    // written.
    Import(bank, true);
    EXPECT_EQ(Message(), kInvalid);
    EXPECT_EQ(Questions(), 0u);
    EXPECT_EQ(Tree(patches.path), before);
    EXPECT_EQ(Tree(library.path).size(), 0u);
  }
  // Cut exactly at a record's end, a bank is a shorter bank.
  files.Write("Short.synthbank", good);
  Import(files.File("Short.synthbank"), false);
  EXPECT_EQ(Questions(), 1u);
}

TEST_F(Banks, DecliningWritesNothingAndShowsNothing) {
  files.Write("B.synthbank", Folder("F") + Record(BANK_RECORD_PATCH, "F\x1CP.synthpatch", patch));
  Import(files.File("B.synthbank"), false);
  EXPECT_EQ(Questions(), 1u);
  EXPECT_EQ(Message(), "(none)");
  EXPECT_FALSE(fs::exists(patches.File("B")));
}

// Sample A is in the index, so its record is skipped although name and bytes differ. Sample B has
// only a matching file, so the import adds the index entry. In B's name the carriage return and
// the line feed each become a space, since a line break would split the index line; subcategory 12
// becomes 0 while category 2 is kept.
TEST_F(Banks, KnownSamplesAreSkippedAndAnIdenticalFileOnlyGainsItsEntry) {
  AddLibrarySample(kSampleA, "Known", "aaaa");
  char fileNameB[32];
  SampleFileName(kSampleB, fileNameB);
  library.Write(fileNameB, "bbbb");  // on disk, not in the index
  ReloadSamples();
  files.Write("B.synthbank", Record(BANK_RECORD_PATCH, "P.synthpatch", patch) +
                                 Record(BANK_RECORD_SAMPLE, "Other name", "zzzz", kSampleA, 1, 4) +
                                 Record(BANK_RECORD_SAMPLE, "Two\r\nlines", "bbbb", kSampleB, 2, 12));
  Import(files.File("B.synthbank"), true);
  EXPECT_EQ(Message(), "(none)");
  char fileNameA[32];
  SampleFileName(kSampleA, fileNameA);
  EXPECT_EQ(library.Read(fileNameA), "aaaa") << "a known sample keeps its file";
  EXPECT_EQ(library.Read(fileNameB), "bbbb");
  ReloadSamples();
  const SampleEntry *b = SampleDatabaseFindById(kSampleB);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "Two  lines");
  EXPECT_EQ(b->subcategory, 0) << "a subcategory outside 0-9";
  EXPECT_EQ(b->category, 2);
  EXPECT_STREQ(SampleDatabaseFindById(kSampleA)->name, "Known");
  EXPECT_EQ(patches.Read("B/P.synthpatch"), patch);

  // Another file under a sample's name is not replaced.
  library.Write(fileNameB, "different");
  // With an empty index both samples are unknown again and the files on disk decide. Neither
  // matches its record now, "aaaa" against "zzzz" and "different" against "bbbb", so the import
  // fails.
  library.Write("index.ini", "");
  ReloadSamples();
  Import(files.File("B.synthbank"), true);
  EXPECT_EQ(Message(), "The files to extract could not be saved. The bank was not imported.");
  EXPECT_EQ(library.Read(fileNameB), "different");
}

TEST_F(Banks, AFailedWriteOrAMissingFolderIsReported) {
  // The name itself is valid, so the bank passes the check and the question is asked. The failure
  // comes only when the patch is written into Sub, which no record created.
  files.Write("B.synthbank", Record(BANK_RECORD_PATCH, "Sub\x1CP.synthpatch", patch));
  Import(files.File("B.synthbank"), true);
  EXPECT_EQ(Message(), "The files to extract could not be saved. The bank was not imported.")
      << "a patch whose folder record is missing";
  Import(files.File("Missing.synthbank"), true);
  EXPECT_EQ(Message(), "The bank file could not be accessed. The bank was not imported.");
  // The one question comes from the first import; a bank that cannot be opened fails before
  // asking.
  EXPECT_EQ(Questions(), 1u);
}

TEST_F(Banks, ExportRefusalsLeaveNoHalfBank) {
  TempFolder source;
  fs::create_directories(source.File("Only folders/inside"));
  std::string bank = files.File("Out.synthbank");
  Export(bank, source.path);
  EXPECT_EQ(Message(), "No patches were found in the folder. The bank was not saved.");
  EXPECT_FALSE(fs::exists(bank));

  // An identifier found neither in the library nor among the factory samples.
  source.Write("P.synthpatch", PatchUsing(0x0123456789ABCDEFull, 'p'));
  Export(bank, source.path);
  EXPECT_EQ(Message(), "You are missing samples used by the patches. The bank was not saved.");
  EXPECT_FALSE(fs::exists(bank));

  // A failed write keeps the bank that was there.
  source.Write("P.synthpatch", patch);
  files.Write("Out.synthbank", "old bank");
  // Fails every write but lets other file operations through, so the export gets as far as writing
  // its output.
  FileSetFaultHook([](FileOperation operation, const char *) { return operation == kFileOperationWrite; });
  Export(bank, source.path);
  FileSetFaultHook(nullptr);
  EXPECT_EQ(Message(), "The selected output file could not be accessed. The bank was not saved.");
  EXPECT_EQ(files.Read("Out.synthbank"), "old bank");
  EXPECT_EQ(files.SaveLeftovers(), 0);
  // The same call succeeds once the hook is gone, which shows that the failed attempt left nothing
  // in the way.
  Export(bank, source.path);
  EXPECT_EQ(Message(), "(none)");
  // Folder records have no payload, and the factory sample adds no record: three headers and one
  // patch body.
  EXPECT_EQ(files.Read("Out.synthbank").size(), 3 * BANK_HEADER_SIZE + patch.size()) << "two folders, a patch";
}

TEST_F(Banks, ACancelledJobStopsWithoutAMessage) {
  files.Write("B.synthbank", Folder("F"));
  // Set before the job starts, so it has to notice the flag before it reaches the question.
  ui->cancel = 1;
  Import(files.File("B.synthbank"), true);
  EXPECT_EQ(Message(), "(none)");
  EXPECT_EQ(Questions(), 0u);
  ui->cancel = 0;
}

TEST_F(Banks, TheWorkerRunsOneJobBehindTheBusyPageAndTheEditorTakesItsResult) {
  files.Write("Job.synthbank", Folder("F") + Record(BANK_RECORD_PATCH, "F\x1CP.synthpatch", patch));
  TestPlatformAnswerQuestion(true);
  // The pause, in milliseconds, follows the job's work and keeps the worker busy long enough for
  // the checks and the second start below.
  bankFinishedPause = 200;
  // A null folder prepares an import; a folder path, as further down, prepares an export. The open
  // file is handed over with the call, and the handle count at the end covers the refused starts
  // too.
  BankTransferStart(ui, BankRequestPrepare(nullptr), FileOpenRead(Wide(files.File("Job.synthbank")).get()),
                    Wide(files.File("Job.synthbank")).get());
  EXPECT_EQ(ui->editor.popupId, EDITOR_POPUP_BLANK);
  EXPECT_EQ(Narrow(ui->editor.backgroundJobText), "Bank import in progress.");
  // A second job waits for the first.
  TestPlatformAnswerFile(files.File("Other.synthbank").c_str());
  BankTransferStart(ui, BankRequestPrepare(nullptr), FileOpenRead(Wide(files.File("Job.synthbank")).get()),
                    Wide(files.File("Job.synthbank")).get());
  while (!EditorPollBackgroundJob(ui)) usleep(2000);
  headless.Paint();
  EXPECT_EQ(ui->editor.popupId, EDITOR_POPUP_NONE);
  EXPECT_EQ(ui->editor.backgroundJobText, nullptr);
  // Two starts but one question: the start made while the first job was running did not import
  // anything, nor did it raise an error.
  EXPECT_EQ(Questions(), 1u);
  EXPECT_EQ(patches.Read("Job/F/P.synthpatch"), patch);
  EXPECT_TRUE(Errors().empty());

  // An export shows its own text and leaves its bank.
  std::string out = files.File("Out.synthbank");
  BankTransferStart(ui, BankRequestPrepare(Wide(patches.File("Job") + "/*").get()), FileOpenAppend(Wide(out).get()),
                    Wide(out).get());
  EXPECT_EQ(Narrow(ui->editor.backgroundJobText), "Bank export in progress.");
  while (!EditorPollBackgroundJob(ui)) usleep(2000);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(files.Read("Out.synthbank").size(), 2 * BANK_HEADER_SIZE + patch.size());

  // A request that is not the latest, or an invalid file, starts nothing.
  void *old = BankRequestPrepare(nullptr);
  // An address one byte off can't match the latest request, so this start is dropped without a
  // message. The next one has the right request but handle -1, and it accounts for the single
  // error expected below.
  BankTransferStart(ui, (char *)old + 1, FileOpenRead(Wide(files.File("Job.synthbank")).get()),
                    Wide(files.File("Job.synthbank")).get());
  BankTransferStart(ui, old, -1, Wide(files.File("Job.synthbank")).get());
  EXPECT_EQ(ui->bankWorker.started, 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"The selected file could not be accessed."}));
  EXPECT_EQ(outstandingFileHandleCount.load(), 0);
}

TEST_F(Banks, ThePatchMenuExportsTheFolderWhoseSubmenuHeldTheItem) {
  fs::create_directories(patches.File("Sub"));
  patches.Write("Sub/One.synthpatch", patch);
  // Lies beside Sub, not in it; the size check below would show if it were exported too.
  patches.Write("Other.synthpatch", patch);
  PatchMenuFreeStrings();
  void *sub = PatchMenuJoinPath(Wide(patches.path + "/*").get(), U"Sub");
  std::string out = files.File("Sub.synthbank");
  TestPlatformAnswerFile(out.c_str());
  PatchMenuAction(U"Export as bank...", MenuContext{ui, nullptr, PATCH_MENU_EXPORT_BANK, &ui->editor, &ui->synth, sub});
  EXPECT_EQ(ui->editor.popupId, EDITOR_POPUP_BLANK);
  while (!EditorPollBackgroundJob(ui)) usleep(2000);
  EXPECT_EQ(Errors(), std::vector<std::string>());
  std::string bytes = files.Read("Sub.synthbank");
  // One header and one patch: the exported folder gets no record of its own.
  EXPECT_EQ(bytes.size(), BANK_HEADER_SIZE + patch.size());
  // The name field starts at offset 40. It holds the path relative to the exported folder, so it
  // begins with One and not with Sub.
  EXPECT_EQ(bytes.substr(40, 12), std::string("One.synthpat"));
  PatchMenuFreeStrings();
}

TEST_F(Banks, DestroyingTheInstanceEndsAWaitingJob) {
  files.Write("Job.synthbank", Folder("F"));
  TestPlatformAnswerQuestion(true);
  bankFinishedPause = 600000;  // ten minutes: only the cancel ends it
  BankTransferStart(ui, BankRequestPrepare(nullptr), FileOpenRead(Wide(files.File("Job.synthbank")).get()),
                    Wide(files.File("Job.synthbank")).get());
  while (!fs::exists(patches.File("Job/F"))) usleep(2000);
  // Closing must cancel the pausing job and join its thread; without the cancel this call would
  // block for the ten minutes. TearDown calls Close again, so a second call has to be harmless.
  headless.Close();
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
