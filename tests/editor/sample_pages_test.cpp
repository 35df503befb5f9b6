// The sample slot, the select-sample popup and the import popup, driven through the headless editor's
// pointer events at UI scale 100 (pixels are units) over a sample library of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "editor/samples.h"
#include "engine/status.h"
#include "instance/sample_import.h"
#include "runtime/hash.h"
#include "runtime/sample_database.h"
#include "runtime/wav_decode.h"
#include "tests/support/headless_editor.h"
#include "tests/support/sample_library.h"
#include "tests/support/wav_builder.h"

namespace {

// Where the definition puts the slot and its popups (units).
constexpr int32_t kSlotX = 288 + 98, kSlotY = 482 + 11;
constexpr int32_t kPopupX = 288, kPopupY = 100;
constexpr int32_t kListLeft = kPopupX + 16, kListTop = kPopupY + 113;

// Sixteen upper-case digits with leading zeros, so 0x100 becomes "0000000000000100". Index
// sections and the names of the .dat files are both written this way.
std::string Hex(uint64_t identifier) {
  char text[24];
  snprintf(text, sizeof text, "%.16" PRIX64, identifier);
  return text;
}

// Each test starts with an open editor, slot 0 empty and a database that holds the user's entries
// alone. Tests act through pointer events at fixed positions, queue the answers to menus, file
// dialogs and text prompts beforehand, and then read the slot, the editor state and the library
// folder.
class SamplePagesTest : public SampleLibraryTest {
 protected:
  void SetUp() override {
    SampleLibraryTest::SetUp();
    ASSERT_TRUE(editor.Open(100));
    SampleSlotSet(editor.ui, 0, 0);
    Reload();
  }

  // The user index alone: the factory samples, which fill every category, are left out so that the
  // lists hold only the test's names (operations that reload bring them back).
  void Reload() {
    SampleDatabaseFree();
    SampleDatabaseLoad();
    // The entries are packed in place. `kept` never runs ahead of `i`, so no unread entry is
    // overwritten: factory, user, factory, user leaves the two user entries at 0 and 1. A dropped
    // entry's name is freed here because lowering the count puts it out of reach.
    uint64_t kept = 0;
    for (uint64_t i = 0; i < sampleDatabase.count; i++) {
      if (sampleDatabase.entries[i].factory) free(sampleDatabase.entries[i].name);
      else sampleDatabase.entries[kept++] = sampleDatabase.entries[i];
    }
    sampleDatabase.count = kept;
  }

  // A user index of `names` in one subcategory, identifiers 0x100, 0x101, ...
  void WriteIndex(const std::vector<std::string> &names, int subcategory, const char *category = "sample") {
    std::string text;
    for (size_t i = 0; i < names.size(); i++) {
      // `next` runs on over all calls in a test, so identifiers stay unique: three names and then
      // one more give 0x100 to 0x102 and 0x103.
      text += "[" + Hex(0x100 + next++) + "]\ncategory=" + category + "\nsubcategory=" + std::to_string(subcategory) +
              "\nname=" + names[i] + "\n";
    }
    // The new sections are added to the index that is already there, so a test can call this once
    // for each subcategory or category.
    library.Write("index.ini", library.Read("index.ini") + text);
    Reload();
  }

  void Click(int32_t x, int32_t y, bool shift = false) {
    // The move comes first so that the target is under the pointer when the button goes down.
    editor.Move(x, y);
    editor.Button(x, y, EDITOR_BUTTON_LEFT, true, shift);
    editor.Button(x, y, EDITOR_BUTTON_LEFT, false, shift);
  }
  void RightClick(int32_t x, int32_t y) {
    editor.Move(x, y);
    editor.Button(x, y, EDITOR_BUTTON_RIGHT, true);
    editor.Button(x, y, EDITOR_BUTTON_RIGHT, false);
  }
  // The categories form a grid five wide with cells of 53 by 21, and the click lands near the
  // middle of one. Category 8 is column 3, row 1: x = 288 + 15 + 159 + 26 = 488, y = 100 + 59 + 21
  // + 10 = 190.
  void ClickCategory(int32_t i) { Click(kPopupX + 15 + 53 * (i % 5) + 26, kPopupY + 59 + 21 * (i / 5) + 10); }
  // Rows are 19 high from kListTop = 213, so row 1 is clicked at y = 213 + 19 + 9 = 241. A row
  // past the end of the list is allowed and hits the empty space below it.
  void ClickRow(int32_t row, bool shift = false) { Click(kListLeft + 20, kListTop + 19 * row + 9, shift); }

  uint64_t Slot() { return SampleSlotGet(editor.ui, 0); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (uint64_t i = 0; i < editor.editor()->sampleNameCount; i++) {
      // The narrow copy belongs to the caller. The vector makes its own string from it before it
      // is freed.
      char *name = WideStringToNarrow(editor.editor()->sampleNames[i], -1);
      rows.push_back(name);
      free(name);
    }
    return rows;
  }
  // Reads 1 while the import page has its preview running and 0 again once the import has been
  // confirmed or cancelled and a paint has followed.
  uint64_t Marker() { return StatusGet(editor.ui->synth.status->importMarker); }

  // A short tone made with sox in the home folder.
  std::string Tone(const char *name) {
    std::string path = home.File(name);
    // The single quotes keep a path with a space, such as "Bright Tone.wav", in one piece. The
    // tone is 0.05 s at 44100 Hz, or 2205 frames.
    EXPECT_TRUE(SoxRun("-n -r 44100 -c 1 -b 16 -t wavpcm '" + path + "' synth 0.05 sine 440"));
    return path;
  }

  HeadlessEditor editor;
  int next = 0;
};

}  // namespace

TEST_F(SamplePagesTest, PickingByCategoryWritesTheSlot) {
  WriteIndex({"Deep", "Acid 10", "Acid 9"}, 0);
  WriteIndex({"Kick"}, 1);
  Click(kSlotX, kSlotY);
  EXPECT_EQ(editor.editor()->popupId, EDITOR_POPUP_SAMPLE_SELECT);
  ClickCategory(0);
  // Digits are compared as numbers, so "Acid 9" comes before "Acid 10". Identifiers follow the
  // order of writing instead, which makes row 1 the second name written, 0x101.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Acid 9", "Acid 10", "Deep"}));
  ClickRow(1);
  EXPECT_EQ(Slot(), 0x101u);  // "Acid 10"
  EXPECT_EQ(editor.editor()->popupId, EDITOR_POPUP_SAMPLE_SELECT);
  // Below the last row nothing changes; a Shift-click chooses and closes.
  ClickRow(3);
  EXPECT_EQ(Slot(), 0x101u);
  ClickCategory(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Kick"}));
  ClickRow(0, true);
  EXPECT_EQ(Slot(), 0x103u);
  EXPECT_EQ(editor.editor()->popupId, EDITOR_POPUP_NONE);
  // Opening again shows the slot's category with its name.
  Click(kSlotX, kSlotY);
  EXPECT_EQ(editor.editor()->samplePickerCategory, 1);
  EXPECT_EQ(std::u32string(editor.editor()->currentSampleName), U"Kick");
}

TEST_F(SamplePagesTest, WavetablesAreListedOnlyForAWavetableSlot) {
  WriteIndex({"Sweep"}, 4, "wavetable");
  WriteIndex({"Hiss"}, 4);
  // Both entries have subcategory 4, so the resource kind alone can tell them apart. The editor
  // state points at this local object until it is set back to null below, which selects ordinary
  // samples again.
  SamplePickerConfiguration wavetables = {0, 0, 0, 0, kSampleResourceWavetable};
  EditorState *state = editor.editor();
  state->samplePickerConfiguration = &wavetables;
  state->samplePickerCategory = 4;
  SamplePickerOpen(editor.ui, state, nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sweep"}));
  state->samplePickerConfiguration = nullptr;
  SamplePickerOpen(editor.ui, state, nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Hiss"}));
}

TEST_F(SamplePagesTest, StepsWrapWithinTheCategory) {
  // The list order is A, B 2, b 10, or 0x101, 0x102, 0x100. Ignoring case but comparing digits as
  // text would put "b 10" before "B 2", and the first two cases would fail.
  WriteIndex({"b 10", "A", "B 2"}, 3);    // 0x100-0x102
  // Same subcategory number as the three samples, but stepping must not mix the kinds: the samples
  // skip it, and it finds no other wavetable to go to.
  WriteIndex({"Table"}, 3, "wavetable");  // 0x103
  WriteIndex({"Other"}, 5);               // 0x104
  struct Case {
    uint64_t from;
    bool previous;
    uint64_t to;
  } cases[] = {
      {0x101, false, 0x102}, {0x102, false, 0x100}, {0x100, false, 0x101},  // A, B 2, b 10, A
      {0x101, true, 0x100},  {0x104, false, 0x104}, {0x103, false, 0x103},  // wrap back; alone; a wavetable
      {0, false, 0},         {0xDEAD, true, 0xDEAD},                        // none; not in the library
  };
  for (const Case &c : cases) {
    // The slot is set anew for each case, so no case depends on where the one before it ended.
    SampleSlotSet(editor.ui, 0, c.from);
    SampleStepInCategory(editor.ui, 0, c.previous);
    EXPECT_EQ(Slot(), c.to) << std::hex << c.from << (c.previous ? " previous" : " next");
  }
  // The buttons beside the slot do the same.
  SampleSlotSet(editor.ui, 0, 0x101);
  // The right-hand button steps forward from A to B 2, and the left-hand one goes back.
  Click(510 + 10, 482 + 11);
  EXPECT_EQ(Slot(), 0x102u);
  Click(488 + 10, 482 + 11);
  EXPECT_EQ(Slot(), 0x101u);
}

TEST_F(SamplePagesTest, TheListScrollsWithinItsRows) {
  std::vector<std::string> many;
  for (int i = 0; i < 40; i++) many.push_back("Pad " + std::to_string(i));
  WriteIndex(many, 5);
  WriteIndex({"One", "Two"}, 6);
  // The slot holds the first "Pad", so opening the popup shows category 5 without a click on the
  // grid.
  SampleSlotSet(editor.ui, 0, 0x100);
  Click(kSlotX, kSlotY);
  ASSERT_EQ(Rows().size(), 40u);
  for (int i = 0; i < 100; i++) EditorMouseWheel(editor.ui, -1);
  // Forty rows of 19 make 760 units and 376 of them are visible, so the scroll ends at 384. A
  // notch is 12 units, so a hundred would reach 1200 without the limit; one notch back gives 372.
  EXPECT_EQ(editor.editor()->sampleListScroll, 40 * 19 - 376);
  EditorMouseWheel(editor.ui, 1);
  EXPECT_EQ(editor.editor()->sampleListScroll, 40 * 19 - 376 - 12);
  // A short list never scrolls, and a category change starts at the top.
  ClickCategory(6);
  // Two rows take 38 units, less than the 376 visible, so the furthest scroll is 0 in both
  // directions.
  EXPECT_EQ(editor.editor()->sampleListScroll, 0);
  EditorMouseWheel(editor.ui, -1);
  EXPECT_EQ(editor.editor()->sampleListScroll, 0);
  EditorMouseWheel(editor.ui, 10);
  EXPECT_EQ(editor.editor()->sampleListScroll, 0);
}

TEST_F(SamplePagesTest, TheLibraryMenuActsOnTheClickedRow) {
  WriteIndex({"Alpha", "Beta"}, 2);
  SampleSlotSet(editor.ui, 0, 0x100);
  Click(kSlotX, kSlotY);
  // Below the last row: no menu, no change.
  RightClick(kListLeft + 20, kListTop + 19 * 5);
  EXPECT_TRUE(TestPlatformCallsOf("PlatformMenuShow2").empty());
  EXPECT_EQ(Slot(), 0x100u);
  // "Move to Drum" (the fifth row, after the separator) on "Beta".
  TestPlatformAnswerMenu(4);
  RightClick(kListLeft + 20, kListTop + 19 + 9);
  auto menus = TestPlatformCallsOf("PlatformMenuShow2");
  ASSERT_EQ(menus.size(), 1u);
  // The entries are in subcategory 2, so the move to their own place, "Move to Effect", is
  // disabled. "Move to Drum" stores subcategory 1.
  EXPECT_EQ(menus[0][0],
            "Delete from library; Rename in library; -; Move to Bass; Move to Drum; Move to Effect [disabled]; "
            "Move to Misc; Move to Noise; Move to Pad; Move to Plucked; Move to Real; Move to Synth; Move to Voice");
  // The right-click also chose the row: the slot went from "Alpha" to "Beta".
  EXPECT_EQ(Slot(), 0x101u);
  ASSERT_NE(SampleDatabaseFindById(0x101), nullptr);
  EXPECT_EQ(SampleDatabaseFindById(0x101)->subcategory, 1);
  // The list was built again (the factory samples of the category are back in it).
  std::vector<std::string> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Alpha"), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Beta"), rows.end());
}

TEST_F(SamplePagesTest, SlotMenuCopiesAndPastes) {
  // This identifier is not in the library, so copy and paste have to work on the number alone.
  SampleSlotSet(editor.ui, 0, 0x1234);
  TestPlatformAnswerMenu(0);
  RightClick(kSlotX, kSlotY);
  // Emptied between the two menus, so the value found at the end can come only from the paste.
  SampleSlotSet(editor.ui, 0, 0);
  TestPlatformAnswerMenu(1);
  RightClick(kSlotX, kSlotY);
  EXPECT_EQ(Slot(), 0x1234u);
  auto menus = TestPlatformCallsOf("PlatformMenuShow2");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1][0], "Copy; Paste");
}

TEST_F(SamplePagesTest, SlotStateText) {
  WriteIndex({"Named"}, 0);
  SynthStatus *status = editor.ui->synth.status;
  EXPECT_STREQ(SampleSlotStateText(editor.ui, 0), "Select...");
  SampleSlotSet(editor.ui, 0, 0x999);
  EXPECT_STREQ(SampleSlotStateText(editor.ui, 0), "Missing sample!");
  SampleSlotSet(editor.ui, 0, 0x100);
  // Indexed by the sample status from 0 to 3. The last one shows the sample's name from the
  // library instead of a fixed text.
  const char *texts[] = {"Waiting...", "Loading...", "Missing sample!", "Named"};
  for (int32_t s = 0; s < 4; s++) {
    StatusSet(status->sampleStatus, s);
    EXPECT_STREQ(SampleSlotStateText(editor.ui, 0), texts[s]);
  }
  // The status is still 3 from the loop, so this shows that a running import takes precedence over
  // the sample's name.
  StatusSet(status->importMarker, 1);
  EXPECT_STREQ(SampleSlotStateText(editor.ui, 0), "Importing...");
  StatusSet(status->importMarker, 0);
}

TEST_F(SamplePagesTest, AWavImportRunsThroughThePages) {
  std::string path = Tone("Bright Tone.wav");
  Click(kSlotX, kSlotY);
  // The category open at this point becomes the subcategory of the imported sample, which is
  // checked at the end.
  ClickCategory(8);
  TestPlatformAnswerFile(path.c_str());
  Click(kPopupX + 107 + 40, kPopupY + 505 + 10);
  // The first pass: the engine plays the file while the page is open; the index is untouched.
  ASSERT_EQ(editor.editor()->popupId, EDITOR_POPUP_SAMPLE_IMPORT);
  EXPECT_EQ(Marker(), 1u);
  // The preview is stored under identifier 1, the value the marker has. There is no index.ini, as
  // this test wrote none and the preview adds none.
  EXPECT_EQ(Files(), (std::set<std::string>{"0000000000000001.dat"}));
  EXPECT_EQ(std::u32string(editor.editor()->importName), U"Bright Tone");
  // Octave 2 keeps the note C: key 36, which the engine follows at once.
  Click(kPopupX + 15 + 22 * 1 + 11, kPopupY + 169 + 10);
  EXPECT_EQ(editor.editor()->importRootKey, 36);
  EXPECT_EQ(StatusGet(editor.ui->synth.status->importRootKey), 36u);
  TestPlatformAnswerText("Mine");
  Click(kPopupX + 226 + 30, kPopupY + 18 + 10);
  EXPECT_EQ(std::u32string(editor.editor()->importName), U"Mine");
  Click(kPopupX + 61 + 40, kPopupY + 208 + 10);
  EXPECT_EQ(editor.editor()->popupId, EDITOR_POPUP_NONE);
  // The streamed text is evaluated only when the check fails, and then the list has a first
  // element.
  EXPECT_TRUE(Errors().empty()) << Errors()[0];

  std::string bytes = home.Read("Bright Tone.wav");
  // The identifier is worked out here from the file's bytes and the four bytes of the root key.
  // The same file imported with another root key is therefore a different sample.
  int32_t root = 36;
  uint64_t identifier = HashFNV1a64(bytes.data(), bytes.size(), &root, 4);
  EXPECT_EQ(Slot(), identifier);
  const SampleEntry *entry = SampleDatabaseFindById(identifier);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "Mine");
  EXPECT_EQ(entry->category, kSampleResourceSample);
  EXPECT_EQ(entry->subcategory, 8);
  EXPECT_EQ(Files().count(Hex(identifier) + ".dat"), 1u);
  editor.Paint();
  EXPECT_EQ(Marker(), 0u);
}

TEST_F(SamplePagesTest, AnSfzDroppedOnTheSlotImports) {
  TempFolder instrument;
  ASSERT_TRUE(SoxRun("-n -r 44100 -c 1 -b 16 -t wavpcm '" + instrument.File("low.wav") + "' synth 0.05 sine 220"));
  ASSERT_TRUE(SoxRun("-n -r 44100 -c 1 -b 16 -t wavpcm '" + instrument.File("high.wav") + "' synth 0.05 sine 880"));
  // The regions split the keyboard between keys 59 and 60. The sample names carry no folder, so
  // they are looked for beside the .sfz file.
  instrument.Write("piano.sfz", "<region> sample=low.wav hikey=59\n<region> sample=high.wav lokey=60\n");
  // The dropped paths form a list in which each path ends with a zero and an empty path ends the
  // list, hence two zeros. Appending a "\0" literal would add nothing.
  std::string paths = instrument.File("piano.sfz") + std::string(1, '\0') + std::string(1, '\0');
  EditorDragOver(editor.ui, -1, -1);
  EditorFileDrop(editor.ui, kSlotX, kSlotY, paths.data());
  ASSERT_EQ(editor.editor()->popupId, EDITOR_POPUP_SAMPLE_IMPORT) << (Errors().empty() ? "" : Errors()[0]);
  EXPECT_EQ(std::u32string(editor.editor()->importName), U"piano");
  Click(kPopupX + 61 + 40, kPopupY + 208 + 10);
  ASSERT_NE(Slot(), 0u);
  const SampleEntry *entry = SampleDatabaseFindById(Slot());
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->name, "piano");
  std::string stored = library.Read(Hex(Slot()) + ".dat");
  ASSERT_GE(stored.size(), 8u);
  uint64_t magic;
  // Copied out because a string's bytes need not be aligned for a 64-bit read; the size check
  // before it makes sure that eight bytes are there. The magic shows that the instrument was
  // stored as zone records.
  memcpy(&magic, stored.data(), 8);
  EXPECT_EQ(magic, kSampleZoneRecordMagic);
}

TEST_F(SamplePagesTest, CancelLeavesNothingInTheLibrary) {
  WriteIndex({"Kept"}, 4);
  std::string before = library.Read("index.ini");
  SampleSlotSet(editor.ui, 0, 0x100);
  std::string path = Tone("tone.wav");
  Click(kSlotX, kSlotY);
  TestPlatformAnswerFile(path.c_str());
  Click(kPopupX + 107 + 40, kPopupY + 505 + 10);
  ASSERT_EQ(editor.editor()->popupId, EDITOR_POPUP_SAMPLE_IMPORT);
  // Cancelling goes back to the select-sample popup, whereas confirming closes the popups
  // altogether.
  Click(kPopupX + 152 + 40, kPopupY + 208 + 10);
  EXPECT_EQ(editor.editor()->popupId, EDITOR_POPUP_SAMPLE_SELECT);
  editor.Paint();
  EXPECT_EQ(Marker(), 0u);
  EXPECT_EQ(Slot(), 0x100u);
  EXPECT_EQ(library.Read("index.ini"), before);
  // Only the preview file, which the next import replaces.
  EXPECT_EQ(Files(), (std::set<std::string>{"0000000000000001.dat", "index.ini"}));
}

TEST_F(SamplePagesTest, ARefusedFileLeavesThePagesAsTheyWere) {
  // Sixteen bytes with no WAV header, written beside the library folder and not in it.
  library.Write("../tiny.wav", std::string(16, 'x'));
  Click(kSlotX, kSlotY);
  TestPlatformAnswerFile((library.path + "/../tiny.wav").c_str());
  Click(kPopupX + 107 + 40, kPopupY + 505 + 10);
  EXPECT_EQ(editor.editor()->popupId, EDITOR_POPUP_SAMPLE_SELECT);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"The file is too small to import."}));
  EXPECT_EQ(Marker(), 0u);
}

// The name is what stands between the last slash or backslash and the first dot, so "my.best.wav"
// gives "my". Fewer than two characters give "untitled". The extension counts in all lower or all
// upper case, but ".Sfz" does not, nor does "sfz" without a dot.
TEST(SampleImportNames, KindAndDefaultName) {
  struct Case {
    const char32_t *path;
    bool sfz;
    const char32_t *name;
  } cases[] = {
      {U"/x/a.wav", false, U"untitled"}, {U"/x/ab.wav", false, U"ab"},   {U"c:\\x\\my.best.wav", false, U"my"},
      {U"a.sfz", true, U"untitled"},     {U"/x/x.Sfz", false, U"untitled"}, {U"/x/Kit.SFZ", true, U"Kit"},
      {U"sfz", false, U"sfz"},
  };
  for (const Case &c : cases) {
    WideChar name[256];
    EXPECT_EQ(SampleImportIsSFZ(c.path), c.sfz);
    SampleImportDefaultName(c.path, name);
    EXPECT_EQ(std::u32string(name), c.name);
  }
}

// Values 1 to 12 choose a note from A to G# and keep the octave; values from 13 choose an octave
// and keep the note. Octaves start at A, key 21: key 60 is 3 octaves and 3 steps above it, so A
// gives 21 + 36 = 57 and octave 1 gives 21 + 3 = 24. Key 104 is 11 steps above an A, so value 21
// would give 21 + 11 + 96 = 128, which is held at 127.
TEST(SampleRootKey, GridChoices) {
  struct Case {
    int32_t key, value, after;
  } cases[] = {
      {60, 13, 24}, {60, 1, 57},   {60, 12, 68},  {60, 16, 60},  // Octave 1, A, G#, Octave 4
      {21, 13, 21}, {127, 21, 127}, {127, 12, 127}, {104, 21, 127}, {104, 20, 116},  // the ends stay within 21..127
  };
  for (const Case &c : cases) EXPECT_EQ(SampleRootKeyAfter(c.key, c.value), c.after) << c.key << " " << c.value;
}
