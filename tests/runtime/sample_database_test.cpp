/*
 * Drives the sample database from index text to its visible results: the entries in the global
 * sampleDatabase, the bytes of index.ini and the recorded dialogs. Parser cases hand a string to
 * SampleDatabaseParseIndex through Parse, while the other tests write index.ini, load or edit, and
 * compare afterwards. The entry table, the fault hook and the recorded platform calls outlive a
 * single call, so loops over edits write the index again and reset the records before each one.
 */
#include "runtime/sample_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/platform.h"
#include "runtime/file_replace.h"
#include "tests/support/sample_library.h"

namespace {

// Holds its own copy of the name, so it stays valid after SampleDatabaseFree. The defaulted
// comparison lets whole vectors be compared in one expectation.
struct Entry {
  std::string name;
  uint64_t identifier;
  int category, subcategory, factory;
  bool operator==(const Entry &) const = default;
};

// Lets a failed comparison print readable entries. The identifier is in hexadecimal as in the
// index, and std::dec must follow it or the three numbers after it would print in hexadecimal too.
std::ostream &operator<<(std::ostream &out, const Entry &e) {
  return out << "{" << e.name << ", " << std::hex << e.identifier << std::dec << ", " << e.category << ", "
             << e.subcategory << ", " << e.factory << "}";
}

// The text is taken by value because the parser gets a writable pointer into it. The added zero
// terminates the buffer but is left out of the length passed, hence size() - 1.
std::vector<Entry> Parse(std::string text) {
  SampleDatabaseFree();
  text.push_back('\0');
  SampleDatabaseParseIndex(text.data(), text.size() - 1, false);
  std::vector<Entry> entries;
  for (uint64_t i = 0; i < sampleDatabase.count; i++) {
    const SampleEntry &e = sampleDatabase.entries[i];
    entries.push_back({e.name, e.identifier, e.category, e.subcategory, e.factory});
  }
  // Empties the global table again so that one case's entries cannot show up in the next; the
  // names were copied above.
  SampleDatabaseFree();
  return entries;
}

// Reads the table as it stands and loads nothing, so a load or an edit must have filled it first.
std::vector<Entry> UserEntries() {
  std::vector<Entry> entries;
  for (uint64_t i = 0; i < sampleDatabase.count; i++) {
    const SampleEntry &e = sampleDatabase.entries[i];
    if (!e.factory) entries.push_back({e.name, e.identifier, e.category, e.subcategory, e.factory});
  }
  return entries;
}

// The sections list their keys in different orders and begin with a blank line, which is how a
// rewrite puts out a header. An untouched section therefore comes back byte for byte.
const char kTwoSamples[] =
    "\n[00000000000000AA]\ncategory=sample\nsubcategory=2\nname=Alpha\n"
    "\n[00000000000000BB]\nname=Beta\ncategory=wavetable\nsubcategory=5\n";

}  // namespace

TEST(SampleDatabaseParse, ReadsSectionsAsTheIndexWritesThem) {
  // An identifier needs exactly 16 hexadecimal digits, and a section without a valid identifier or
  // a non-empty name gives no entry. Category is 1 for "sample", 2 for "wavetable" and 0
  // otherwise. In " -3z" the blank is skipped and reading stops at the z, giving -3. In "no name"
  // the first section's category must not carry over, so "z" has category 0.
  struct Case {
    const char *name;
    std::string text;
    std::vector<Entry> entries;
  } cases[] = {
      {"two sections, keys in any order", kTwoSamples,
       {{"Alpha", 0xAA, 1, 2, 0}, {"Beta", 0xBB, 2, 5, 0}}},
      {"15 characters", "[00000000000000A]\nname=x\n", {}},
      {"17 characters", "[00000000000000AAA]\nname=x\n", {}},
      {"16 characters that are not hexadecimal", "[00000000000000AG]\nname=x\n", {}},
      {"lower-case digits", "[00000000000000ab]\nname=x\n", {{"x", 0xAB, 0, 0, 0}}},
      {"no category", "[0000000000000001]\nname=x\nsubcategory= -3z\n", {{"x", 1, 0, -3, 0}}},
      {"unknown category", "[0000000000000001]\ncategory=loop\nname=x\n", {{"x", 1, 0, 0, 0}}},
      {"second name ignored", "[0000000000000001]\nname=x\nname=y\n", {{"x", 1, 0, 0, 0}}},
      {"no name", "[0000000000000001]\ncategory=sample\n[0000000000000002]\nname=z\n", {{"z", 2, 0, 0, 0}}},
      {"empty name", "[0000000000000001]\nname=\n", {}},
      {"same identifier twice", "[0000000000000001]\nname=a\n[0000000000000001]\nname=b\n",
       {{"a", 1, 0, 0, 0}, {"b", 1, 0, 0, 0}}},
      {"keys before any section", "name=x\n[0000000000000001]\nname=y\n", {{"y", 1, 0, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.text), c.entries);
  }
}

class SampleDatabaseTest : public SampleLibraryTest {
 protected:
  void WriteIndex(const std::string &text) { library.Write("index.ini", text); }
  std::string Index() { return library.Read("index.ini"); }
};

TEST_F(SampleDatabaseTest, LoadsTheFactoryIndexAndTheUserIndexSortedByIdentifier) {
  // The higher identifier is written first, so the order checked below cannot come from the file.
  WriteIndex("[FFFFFFFFFFFFFFFF]\nname=Last\n[0000000000000001]\nname=First\n");
  SampleDatabaseLoad();
  // More than two entries means that factory samples were merged with the two from index.ini.
  ASSERT_GT(sampleDatabase.count, 2u);
  EXPECT_EQ(sampleDatabase.entries[0].identifier, 1u);
  EXPECT_EQ(sampleDatabase.entries[sampleDatabase.count - 1].identifier, 0xFFFFFFFFFFFFFFFFull);
  for (uint64_t i = 1; i < sampleDatabase.count; i++) {
    // Equal neighbours are allowed, because the parser keeps both sections when an identifier
    // occurs twice.
    EXPECT_LE(sampleDatabase.entries[i - 1].identifier, sampleDatabase.entries[i].identifier);
  }
  const SampleEntry *init = SampleDatabaseFindById(0x93BDEE399AF80BD6ull);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init->factory, 1);
  EXPECT_EQ(init->category, 1);
  EXPECT_TRUE(Errors().empty());
}

// No index.ini is written here: an absent user index counts as an empty one, not as an error to
// report.
TEST_F(SampleDatabaseTest, MissingLibraryGivesFactorySamplesOnlyAndNoMessage) {
  SampleDatabaseLoad();
  uint64_t factoryOnly = sampleDatabase.count;
  EXPECT_GT(factoryOnly, 0u);
  EXPECT_TRUE(UserEntries().empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SampleDatabaseTest, UniqueNames) {
  WriteIndex("[0000000000000001]\nname=Bass\n[0000000000000002]\nname=Bass (2)\n[0000000000000003]\nname=Pad\n");
  SampleDatabaseLoad();
  std::string longName(300, 'n');
  // The lowest free number from 2 up is added, so "Bass" becomes "Bass (3)" when "Bass" and "Bass
  // (2)" are taken. A free name stays as it is. The 300 characters are cut to 235, and each line
  // break character turns into a space, since a break would end the name's line in the index.
  struct Case {
    std::string name, unique;
  } cases[] = {
      {"Bass", "Bass (3)"},
      {"Pad", "Pad (2)"},
      {"Lead", "Lead"},
      {"Init Saw", "Init Saw (2)"},  // factory names count too
      {longName, std::string(235, 'n')},
      {"two\nlines\r", "two lines "},
  };
  for (const Case &c : cases) {
    char unique[kSampleNameBufferSize];
    SampleDatabaseUniqueName(unique, sizeof unique, c.name.c_str());
    EXPECT_EQ(unique, c.unique);
  }
}

// One line of the file changes, subcategory 2 to 7, and the backup must hold the text from before
// that change. The test never loads the database itself, so the entries compared at the end are
// those the move leaves in memory.
TEST_F(SampleDatabaseTest, MoveReplacesTheSubcategoryInPlaceAfterABackup) {
  WriteIndex(kTwoSamples);
  SampleDatabaseMoveSample(nullptr, 0xAA, 7);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(library.Read("index_backup.ini"), kTwoSamples);
  EXPECT_EQ(Index(),
            "\n[00000000000000AA]\ncategory=sample\nsubcategory=7\nname=Alpha\n"
            "\n[00000000000000BB]\nname=Beta\ncategory=wavetable\nsubcategory=5\n");
  EXPECT_EQ(UserEntries(), (std::vector<Entry>{{"Alpha", 0xAA, 1, 7, 0}, {"Beta", 0xBB, 2, 5, 0}}));
}

TEST_F(SampleDatabaseTest, RenameTakesTheConfirmedNameMadeUnique) {
  struct Case {
    const char *answer;  // null cancels the prompt
    const char *name;
  } cases[] = {
      {"Gamma", "Gamma"},
      {"Beta", "Beta (2)"},
      {"Alpha", "Alpha (2)"},  // its own name counts
      {"", "Alpha"},           // an empty name would make the sample vanish
      {nullptr, "Alpha"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "(cancelled)");
    // An earlier case may have renamed the sample, so each one starts from the original text.
    WriteIndex(kTwoSamples);
    // Drops the calls recorded by the previous case, which would otherwise be counted with the
    // single prompt expected below.
    TestPlatformReset();
    TestPlatformAnswerText(c.answer);
    SampleDatabaseRenamePrompt(nullptr, 0xAA);
    auto prompts = TestPlatformCallsOf("DialogShowTextPrompt");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], (std::vector<std::string>{"Enter the name for the sample in the database:", "Alpha"}));
    // Discards the table and reads the file again, so the name checked is the one that reached
    // index.ini and not just the one in memory.
    SampleDatabaseFree();
    SampleDatabaseLoad();
    EXPECT_STREQ(SampleDatabaseFindById(0xAA)->name, c.name);
    EXPECT_TRUE(Errors().empty());
  }
}

TEST_F(SampleDatabaseTest, DeleteRemovesOnlyItsSectionAndItsFile) {
  // A section runs from its header to the next header. The comment above the first header belongs
  // to no section and stays, while the one after Alpha's name goes with Alpha.
  WriteIndex("; kept\n[00000000000000AA]\nname=Alpha\n; dropped\n[00000000000000BB]\nname=Beta\n");
  library.Write("00000000000000AA.dat", "alpha");
  library.Write("00000000000000BB.dat", "beta");

  // Declining must leave the data file in place. The records are not reset between the two
  // deletes, which is why two questions are expected later.
  TestPlatformAnswerQuestion(false);
  SampleDatabaseDeleteSample(nullptr, 0xAA);
  EXPECT_EQ(Files().count("00000000000000AA.dat"), 1u);

  TestPlatformAnswerQuestion(true);
  SampleDatabaseDeleteSample(nullptr, 0xAA);
  auto questions = TestPlatformCallsOf("DialogShowQuestion");
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1][0], "Delete the sample?\r\nAll patches that use it will break.");
  EXPECT_EQ(Index(), "; kept\n\n[00000000000000BB]\nname=Beta\n");
  // Beta's data file survives, and the backup in the list shows that a delete saves one as well.
  EXPECT_EQ(Files(), (std::set<std::string>{"00000000000000BB.dat", "index.ini", "index_backup.ini"}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SampleDatabaseTest, EditsRefuseFactoryAndMissingSamples) {
  WriteIndex(kTwoSamples);
  const uint64_t factory = 0x93BDEE399AF80BD6ull;
  struct Case {
    // Lambdas without captures convert to plain function pointers, which gives three edits with
    // different parameters one common form.
    void (*edit)(uint64_t);
    uint64_t identifier;
    const char *message;
  } cases[] = {
      {[](uint64_t id) { SampleDatabaseMoveSample(nullptr, id, 1); }, factory,
       "This sample is in the factory ROM and cannot be moved."},
      {[](uint64_t id) { SampleDatabaseRenamePrompt(nullptr, id); }, factory,
       "This sample is in the factory ROM and cannot be renamed."},
      {[](uint64_t id) { SampleDatabaseDeleteSample(nullptr, id); }, factory,
       "This sample is in the factory ROM and cannot be deleted."},
      {[](uint64_t id) { SampleDatabaseMoveSample(nullptr, id, 1); }, 0xCC, "This sample has been deleted."},
      {[](uint64_t id) { SampleDatabaseRenamePrompt(nullptr, id); }, 0xCC, "This sample has been deleted."},
      {[](uint64_t id) { SampleDatabaseDeleteSample(nullptr, id); }, 0xCC, "This sample has already been deleted."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    TestPlatformReset();
    // Answers yes in advance, so a delete that wrongly got as far as its question would go on and
    // change the index.
    TestPlatformAnswerQuestion(true);
    c.edit(c.identifier);
    EXPECT_EQ(Errors(), std::vector<std::string>{c.message});
    EXPECT_EQ(Index(), kTwoSamples);
    // The refusal has to come before the user is asked to type a name.
    EXPECT_TRUE(TestPlatformCallsOf("DialogShowTextPrompt").empty());
  }
}

// Each "name" line of the section takes the new name, however much longer the index becomes.
TEST_F(SampleDatabaseTest, RenameOfManyNameLinesKeepsTheWholeIndex) {
  // A bare "name" line counts as a name key. Each grows from 5 bytes to 206, "name=" plus 200
  // characters and the line break, so the index goes from 1055 bytes to 41456 and room based on
  // the old size would not be enough.
  std::string index = "[00000000000000AA]\nname=a\n";
  for (int i = 0; i < 200; i++) index += "name\n";
  index += "[00000000000000BB]\nname=Beta\n";
  WriteIndex(index);
  std::string name(200, 'x');
  TestPlatformAnswerText(name.c_str());
  SampleDatabaseRenamePrompt(nullptr, 0xAA);
  std::string expected = "\n[00000000000000AA]\nname=" + name + "\n";
  for (int i = 0; i < 200; i++) expected += "name=" + name + "\n";
  expected += "\n[00000000000000BB]\nname=Beta\n";
  EXPECT_EQ(Index(), expected);
}

// The parser reads lower-case digits, but an edit looks for the section by its upper-case text.
// Identifier 0xAB thus finds no section to change, and the rewrite merely adds the blank line
// before the header.
TEST_F(SampleDatabaseTest, EditsMatchOnlyUpperCaseSectionNames) {
  const char text[] = "[00000000000000ab]\nsubcategory=1\nname=Lower\n";
  WriteIndex(text);
  SampleDatabaseMoveSample(nullptr, 0xAB, 4);
  EXPECT_EQ(Index(), "\n[00000000000000ab]\nsubcategory=1\nname=Lower\n");
}

// The backup is saved first, then the new index: this fails only the second save's step of that kind
// (an open is the making of a save's temporary file).
template <FileOperation failing>
bool SecondSave(FileOperation op, const char *path) {
  // Each instantiation of the template has its own counter, so the cases for different operations
  // do not disturb each other.
  static int seen = 0;
  // Opens are counted only for temporary files, because opening the index for reading would shift
  // the count. The null check must come before strstr.
  bool step = op == failing && (failing != kFileOperationOpen || (path && strstr(path, kFileReplacePrefix)));
  // The counter moves only on a matching step: the first finds 0 and passes, the second finds 1
  // and fails.
  return step && seen++ % 2 == 1;
}

// A failed rewrite leaves the index as it was; a failed backup stops the edit before anything changes.
TEST_F(SampleDatabaseTest, FailedWritesKeepTheIndex) {
  struct Case {
    const char *name;
    FileFaultHook hook;
    const char *message;
  } cases[] = {
      {"rename of the new index", SecondSave<kFileOperationRename>, "The sample database could not be updated."},
      {"write of the new index", SecondSave<kFileOperationOpen>, "The sample database could not be updated."},
      {"new index does not reach the disk", SecondSave<kFileOperationSync>,
       "The sample database could not be updated."},
      {"backup file", [](FileOperation op, const char *path) {
         // With no counting, the first temporary file already fails. That one belongs to the
         // backup, so the edit stops there with a different message.
         return op == kFileOperationOpen && path && strstr(path, kFileReplacePrefix);
       },
       "A backup of the original database index could not be made."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteIndex(kTwoSamples);
    TestPlatformReset();
    FileSetFaultHook(c.hook);
    SampleDatabaseMoveSample(nullptr, 0xAA, 9);
    // Removed before the checks, so that they and the next case's WriteIndex run without faults.
    FileSetFaultHook(nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{c.message});
    EXPECT_EQ(Index(), kTwoSamples);
    EXPECT_EQ(library.SaveLeftovers(), 0);
  }
}
