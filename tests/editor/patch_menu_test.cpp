// The patch menu on a temporary tree of user patches and the pack's factory patches: its levels, the
// order and columns of their items, the recent list, and what choosing an item loads or asks for.
#include "editor/patch_menu.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/platform.h"
#include "instance/patch.h"
#include "instance/patch_name.h"
#include "instance/patch_recent.h"
#include "instance/patch_source.h"
#include "runtime/natural_order.h"
#include "runtime/factory_files.h"
#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"

namespace {

// The fixture gives each test its own home, a temporary folder set as the user patch folder, and
// an open headless editor. Items builds one menu level through PatchMenuUpdate and turns it into
// text, while Choose calls PatchMenuAction directly, as if an item had been picked. A level is
// named by its data: a folder pattern made by PatchMenuJoinPath, or a small number cast to a
// pointer for a factory category or the recent list. Patterns live in a pool, so a test must make
// its data after the last PatchMenuFreeStrings.
struct PatchMenu : ::testing::Test {
  ScopedHome home;
  TempFolder patches;
  HeadlessEditor headless;
  MyPlugin *ui = nullptr;

  void SetUp() override {
    SettingsSetString(kSettingUserPatches, Wide(patches.path).get());
    TestPlatformReset();
    ASSERT_TRUE(headless.Open());
    ui = headless.ui;
    // The pool belongs to no object of the fixture, so strings kept by an earlier test would
    // otherwise still count as held.
    PatchMenuFreeStrings();
  }
  void TearDown() override {
    PatchMenuFreeStrings();
    headless.Close();
    TestPlatformReset();
  }

  // A patch file whose first value tells it apart.
  void WritePatch(const std::string &relative, float mark = 0.25f) {
    std::filesystem::create_directories(std::filesystem::path(patches.File(relative)).parent_path());
    // The mark is put into the editor's own patch just for the save and then taken out, so a later
    // load is what brings the mark back.
    float old = ui->patch.values[0];
    ui->patch.values[0] = mark;
    ASSERT_TRUE(PatchSaveToPath(ui, Wide(patches.File(relative)).get(), false));
    ui->patch.values[0] = old;
  }

  void *TopData() { return PatchMenuJoinPath(U"*", Wide(patches.path).get()); }
  void *FolderData(const std::string &relative) {
    return PatchMenuJoinPath(Wide(patches.path + "/*").get(), Wide(relative).get());
  }

  // The items of a level, each as text: the label, "-" for a separator, with its marks.
  std::vector<std::string> Items(bool topLevel, void *data, bool separate = false) {
    MenuContext context = {ui, nullptr, -1, &ui->editor, &ui->synth, nullptr};
    size_t count = 0;
    // The caller owns the returned array and frees it, so the labels are copied into strings
    // before that.
    MenuItem *items = PatchMenuUpdate(&context, topLevel, data, separate, &count);
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; i++) {
      const MenuItem &item = items[i];
      std::string text = item.separator ? "-" : Narrow(item.label);
      if (item.submenu) text += " >";
      if (item.disabled) text += " (off)";
      if (item.columnBreak) text += " |";
      if (item.backArrow) text += " <";
      // A tag of 0 prints nothing, which is why patch entries appear as a bare label while
      // commands show "#1", "#3" and so on.
      if (!item.separator && !item.submenu && item.tag) text += " #" + std::to_string(item.tag);
      texts.push_back(text);
    }
    free(items);
    return texts;
  }

  // Going round the shown menu lets a test pass labels and data that no menu would offer, such as
  // "../Outside" or a pattern that has left the pool.
  void Choose(const std::string &label, int32_t tag, void *data) {
    PatchMenuAction(Wide(label).get(), MenuContext{ui, nullptr, tag, &ui->editor, &ui->synth, data});
  }
  std::string Name() { return PatchGetName(ui); }
};

TEST_F(PatchMenu, TheTopLevelOffersTheCommandsTheCategoriesAndTheEmptyUserFolder) {
  std::vector<std::string> expected = {"Save patch... #1", "Initialise patch #5", "Recent patches >",
                                       "Show patches folder #3", "Open patch browser #14", "Import bank... #4", "-"};
  for (int category = 1; category <= kFactoryCategoryCount; category++) {
    // Category numbers start at 1 and the name table at 0. A category that is not offered must
    // leave no entry, so it is skipped here too.
    if (FactoryCategoryIsOffered(category)) expected.push_back(Narrow(factoryCategories[category - 1]) + " >");
  }
  expected.insert(expected.end(), {"-", "(no user patches) (off)"});
  EXPECT_EQ(Items(true, TopData()), expected);
  // Nine entries are fixed, the seven above and the two at the end, so more than ten means that at
  // least two categories were listed.
  EXPECT_GT(expected.size(), 10u) << "the pack offers categories";
}

TEST_F(PatchMenu, AFolderListsSubfoldersThenPatchesInNaturalOrderAndNothingHidden) {
  WritePatch("A.synthpatch");
  WritePatch("Pad 10.synthpatch");
  WritePatch("Pad 2.synthpatch");
  patches.Write("a.SYNTHPATCH", "x");
  patches.Write(".hidden.synthpatch", "x");
  patches.Write("notes.txt", "x");
  patches.Write(".synthpatch", "x");
  std::filesystem::create_directories(patches.File("Sub 10"));
  std::filesystem::create_directories(patches.File("Sub 9"));
  std::filesystem::create_directories(patches.File(".git"));
  std::vector<std::string> top = Items(true, TopData());
  // The entries before these depend on the pack's categories, so just the last five, the two
  // subfolders and three patches, are compared.
  std::vector<std::string> user(top.end() - 5, top.end());
  // Digit runs compare as numbers: "Sub 9" precedes "Sub 10" and "Pad 2" precedes "Pad 10", where
  // plain character order would reverse both pairs.
  EXPECT_EQ(user, (std::vector<std::string>{"Sub 9 >", "Sub 10 >", "A", "Pad 2", "Pad 10"}));
  EXPECT_EQ(Items(false, FolderData("Sub 9")), (std::vector<std::string>{"(no patches in folder) (off)"}));
}

TEST_F(PatchMenu, FortyPatchesAndTwoSubfoldersBreakIntoColumnsOfThirtyTwo) {
  std::filesystem::create_directories(patches.File("Big/x"));
  std::filesystem::create_directories(patches.File("Big/y"));
  // The files hold no valid patch, yet they are expected in the list: an entry depends on the
  // file's name and not on its content.
  for (int i = 1; i <= 40; i++) patches.Write("Big/P" + std::to_string(i) + ".synthpatch", "x");
  std::vector<std::string> items = Items(false, FolderData("Big"));
  ASSERT_EQ(items.size(), 2u + 40u + 2u);
  EXPECT_EQ(items[0], "x >");
  EXPECT_EQ(items[2], "P1");
  // Subfolders count towards the column: two of them and P1 to P30 fill rows 0 to 31, so P31 at
  // index 32 opens the next one.
  EXPECT_EQ(items[32], "P31 |") << "the 31st patch starts the second column";
  for (size_t i = 0; i < 42; i++) {
    if (i != 32) {
      EXPECT_EQ(items[i].find('|'), std::string::npos) << i;
    }
  }
  EXPECT_EQ(items[42], "-");
  EXPECT_EQ(items[43], "Export as bank... #6");
}

TEST_F(PatchMenu, FactoryCategoriesAreSortedAndChooseTheirColumnHeight) {
  for (int category = 1; category <= kFactoryCategoryCount; category++) {
    if (!FactoryCategoryIsOffered(category)) continue;
    // The category number itself travels as the data pointer; it is never an address to read.
    std::vector<std::string> items = Items(false, (void *)(uintptr_t)category);
    SCOPED_TRACE(Narrow(factoryCategories[category - 1]));
    // Up to 32 entries the height exceeds the count, so no break is expected. For 35 entries,
    // heights 28 to 33 would leave 7, 6, 5, 4, 3 or 2 in the last column, and 28 wins with the
    // fullest one. Other sizes give 0 and stop at the assertion, before the modulo below could
    // divide by it.
    size_t height = items.size() <= 27 ? 28 : items.size() <= 32 ? items.size() + 1 : 0;
    if (items.size() == 35) height = 28;  // remainders 7 (28), 6, 5, 4, 3 (32), 2 (33)
    ASSERT_NE(height, 0u) << items.size() << " items: add the expected height";
    for (size_t i = 0; i < items.size(); i++) {
      bool expectBreak = i > 0 && i % height == 0;
      EXPECT_EQ(items[i].find(" |") != std::string::npos, expectBreak) << i << " " << items[i];
      if (i > 0) {
        // Without a column mark find returns npos and substr keeps the whole label; with one, the
        // mark is cut off so that it does not take part in the comparison.
        std::string a = items[i - 1].substr(0, items[i - 1].find(" |"));
        std::string b = items[i].substr(0, items[i].find(" |"));
        EXPECT_LE(StringCompareNatural(a.c_str(), b.c_str()), 0) << a << " / " << b;
      }
    }
  }
}

TEST_F(PatchMenu, SeparateMenusBeginWithBack) {
  WritePatch("Sub/One.synthpatch");
  std::vector<std::string> folder = Items(false, FolderData("Sub"), true);
  EXPECT_EQ(folder, (std::vector<std::string>{"Back < #8", "-", "One", "-", "Export as bank... #6"}));
  std::vector<std::string> top = Items(true, TopData(), true);
  // At the top level Back stands directly before the user's folders, so the tail of the list is
  // compared and not its start.
  std::vector<std::string> user(top.end() - 3, top.end());
  EXPECT_EQ(user, (std::vector<std::string>{"Back < #8", "-", "Sub >"}));
  EXPECT_EQ(Items(false, (void *)PATCH_MENU_RECENT, true)[0], "Back < #8");
}

TEST_F(PatchMenu, TheRecentListNumbersItsEntriesAndLoadsTheOneThatWasChosen) {
  // Empties the rows first, so that the list holds just the three patches pushed below.
  for (uint32_t row = 0; row < RECENT_PATCH_COUNT; row++) BufferFree(&ui->recentPatches[row]);
  const char *names[] = {"Third", "Second", "First"};
  for (int i = 0; i < 3; i++) {
    snprintf(ui->patch.name, sizeof ui->patch.name, "%s", names[i]);
    ui->patch.values[1] = 0.1f * (float)(i + 1);
    // Each push goes to the front, so "First", pushed last with value 0.3, becomes entry 1 and
    // "Second" with 0.2 becomes entry 2.
    PatchPushRecent(ui);
  }
  std::vector<std::string> items = Items(false, (void *)PATCH_MENU_RECENT);
  EXPECT_EQ(items, (std::vector<std::string>{"1 First", "2 Second", "3 Third"}));
  snprintf(ui->patch.name, sizeof ui->patch.name, "Current");
  // The tag and data are the same for each recent entry, so the row can come only from the number
  // that begins the label.
  Choose("2 Second", PATCH_MENU_LOAD, (void *)PATCH_MENU_RECENT);
  EXPECT_EQ(Name(), "Second");
  EXPECT_FLOAT_EQ(ui->patch.values[1], 0.2f);
  // The patch that was replaced is itself pushed, so it can be reached again as entry 1.
  EXPECT_EQ(Items(false, (void *)PATCH_MENU_RECENT)[0], "1 Current");
  Choose("11 nothing", PATCH_MENU_LOAD, (void *)PATCH_MENU_RECENT);
  Choose("0 nothing", PATCH_MENU_LOAD, (void *)PATCH_MENU_RECENT);
  EXPECT_EQ(Name(), "Second");
}

TEST_F(PatchMenu, AChosenUserPatchLoadsAndNamesThePatch) {
  WritePatch("Sub/My Lead.synthpatch", 0.75f);
  void *sub = FolderData("Sub");
  Choose("My Lead", PATCH_MENU_LOAD, sub);
  EXPECT_EQ(Name(), "My Lead");
  EXPECT_FLOAT_EQ(ui->patch.values[0], 0.75f);
  EXPECT_EQ(Narrow(PatchSourceUserFile(ui->patchSource)), patches.File("Sub/My Lead.synthpatch"));
}

TEST_F(PatchMenu, AFailedLoadOrAChoiceOutsideTheFolderChangesNothing) {
  WritePatch("Good.synthpatch", 0.75f);
  patches.Write("Sub/Broken.synthpatch", "not a patch");
  // This file really exists beside Sub, so "../Outside" would resolve to a loadable patch if the
  // label were simply joined to the folder.
  WritePatch("Outside.synthpatch", 0.5f);
  snprintf(ui->patch.name, sizeof ui->patch.name, "Kept");
  void *sub = FolderData("Sub");
  Choose("Broken", PATCH_MENU_LOAD, sub);
  EXPECT_EQ(Name(), "Kept");
  EXPECT_EQ(TestPlatformCallsOf("DialogShowError").size(), 1u) << "the load's message";
  for (const char *label : {"../Outside", "/tmp/x", ".hidden", ""}) {
    Choose(label, PATCH_MENU_LOAD, sub);
    EXPECT_EQ(Name(), "Kept") << label;
  }
  // A folder path that is no longer in the pool is never read.
  void *top = TopData();
  PatchMenuFreeStrings();
  // "Good" is a valid patch in exactly that folder, so the emptied pool is the only thing that
  // keeps it from loading.
  Choose("Good", PATCH_MENU_LOAD, top);
  EXPECT_EQ(Name(), "Kept");
}

TEST_F(PatchMenu, AFolderThatVanishedListsAsEmpty) {
  WritePatch("Gone/One.synthpatch");
  // The pattern is made while the folder exists and used after its removal, as when a folder
  // disappears between two menu levels.
  void *gone = FolderData("Gone");
  std::filesystem::remove_all(patches.File("Gone"));
  EXPECT_EQ(Items(false, gone), (std::vector<std::string>{"(no patches in folder) (off)"}));
}

TEST_F(PatchMenu, AFactoryPatchLoadsByItsFullPath) {
  int leads = 0;
  for (int category = 1; category <= kFactoryCategoryCount; category++) {
    // The number is looked up by name, so the test does not depend on the category's position in
    // the table.
    if (Narrow(factoryCategories[category - 1]) == "Factory Leads") leads = category;
  }
  ASSERT_NE(leads, 0);
  std::vector<std::string> items = Items(false, (void *)(uintptr_t)leads);
  ASSERT_FALSE(items.empty());
  std::string label = items[3].substr(0, items[3].find(" |"));
  Choose(label, PATCH_MENU_LOAD, (void *)(uintptr_t)leads);
  // The category is shown as "Factory Leads" but its files lie under "patches/Leads/", so the
  // source has to hold the real path.
  EXPECT_EQ(PatchSourceFactoryPath(ui->patchSource), "patches/Leads/" + label + ".synthpatch");
  EXPECT_EQ(Name(), label.substr(0, label.find('.')));
  // A label that matches no file in the category must leave the earlier source in place.
  Choose("No Such Patch", PATCH_MENU_LOAD, (void *)(uintptr_t)leads);
  EXPECT_EQ(PatchSourceFactoryPath(ui->patchSource), "patches/Leads/" + label + ".synthpatch");
}

TEST_F(PatchMenu, TheFolderAndBankItemsAskThePlatform) {
  WritePatch("Sub/One.synthpatch");
  void *top = TopData();
  TestPlatformReset();
  Choose("Show patches folder", PATCH_MENU_SHOW_FOLDER, top);
  auto opened = TestPlatformCallsOf("PlatformOpenURL");
  ASSERT_EQ(opened.size(), 1u);
  // The folder is opened without the "*" of its pattern but with the slash before it.
  EXPECT_EQ(opened[0][0], patches.path + "/");
  Choose("Import bank...", PATCH_MENU_IMPORT_BANK, top);
  Choose("Export as bank...", PATCH_MENU_EXPORT_BANK, FolderData("Sub"));
  auto dialogs = TestPlatformCallsOf("DialogBrowseFile2");
  ASSERT_EQ(dialogs.size(), 2u);
  // The two dialogs differ in the last argument alone: "1" for the import and "0" for the export.
  EXPECT_EQ(dialogs[0], (std::vector<std::string>{".synthbank", "(null)", "Bank files", "1"}));
  EXPECT_EQ(dialogs[1], (std::vector<std::string>{".synthbank", "(null)", "Bank files", "0"}));
  Choose("Back", PATCH_MENU_BACK, top);
  // The three calls are the opened folder and the two dialogs, so Back has added none.
  EXPECT_EQ(TestPlatformCalls().size(), 3u) << "Back does nothing here";
}

TEST_F(PatchMenu, AChoiceWorksInEitherCallbackOrderUntilTheNextMenu) {
  WritePatch("One.synthpatch", 0.75f);
  for (bool defer : {false, true}) {
    SCOPED_TRACE(defer ? "after the show returned" : "during the show");
    snprintf(ui->patch.name, sizeof ui->patch.name, "Before");
    PatchMenuFreeStrings();
    void *data = TopData();
    MenuContext context = {ui, nullptr, -1, &ui->editor, &ui->synth, nullptr};
    size_t count = 0;
    MenuItem *items = PatchMenuUpdate(&context, true, data, false, &count);
    ASSERT_NE(items, nullptr);
    TestPlatformDeferCallbacks(defer);
    // User patches end the top level and "One" is the only one, so the last index selects it.
    TestPlatformAnswerMenu((int)count - 1);
    ShowPatchMenuWithData(ui, nullptr, items, count, PatchMenuAction, data);
    // With deferred callbacks the array is gone before the action runs, so the action can rely on
    // the pooled data but not on the items.
    free(items);
    TestPlatformRunDeferred();
    EXPECT_EQ(Name(), "One");
  }
  // A callback that arrives once the next menu has emptied the pool does nothing.
  snprintf(ui->patch.name, sizeof ui->patch.name, "Before");
  void *data = TopData();
  MenuContext context = {ui, nullptr, -1, &ui->editor, &ui->synth, nullptr};
  size_t count = 0;
  MenuItem *items = PatchMenuUpdate(&context, true, data, false, &count);
  TestPlatformAnswerMenu((int)count - 1);
  // Deferring is still on from the loop's second pass, so this choice waits until the pool has
  // been emptied.
  ShowPatchMenuWithData(ui, nullptr, items, count, PatchMenuAction, data);
  free(items);
  PatchMenuFreeStrings();
  TestPlatformRunDeferred();
  EXPECT_EQ(Name(), "Before");
  TestPlatformDeferCallbacks(false);
}

TEST_F(PatchMenu, JoinedPathsAreBoundedAndKeptInThePool) {
  WideChar *joined = PatchMenuJoinPath(U"/a/b/*", U"c");
  EXPECT_EQ(Narrow(joined), "/a/b/c/*");
  EXPECT_TRUE(PatchMenuHoldsString(joined));
  std::string longName(PATCH_MENU_PATH_MAXIMUM, 'n');
  EXPECT_EQ(PatchMenuJoinPath(U"/a/*", Wide(longName).get()), nullptr);
  PatchMenuFreeStrings();
  EXPECT_FALSE(PatchMenuHoldsString(joined));
}

}  // namespace
