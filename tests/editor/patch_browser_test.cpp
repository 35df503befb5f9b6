// The patch browser page in the headless editor, on a real patch folder: its elements, painting,
// loading and rating by pointer, the header's sort columns, scrolling, the buttons and the item menu
// with its callback before and after the menu call returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/patch_browser.h"
#include "instance/patch.h"
#include "instance/patch_browser_list.h"
#include "instance/patch_source.h"
#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/patch_database_files.h"
#include "tests/support/test_platform.h"
#include "ui/palette.h"
#include "ui/skin.h"

namespace {

// Opens the patch browser over a folder of real patch files and works it with pointer events.
// Patches flow from the files into the global patchDatabase and from there into the page's own
// list, Browser()->list, which is built anew when sorting, hiding or rescanning. A row number is
// therefore good only until the next rebuild, so the tests look rows up by path. The files have to
// exist before the editor opens, and a paint has to follow a change of scroll before positions are
// read. Sort and hide choices live in the global patchBrowserSettings, which TearDown resets.
class PatchBrowserPage : public testing::Test {
 protected:
  void SetUp() override {
    TestPlatformReset();
    // A few dozen patches in four banks, some with prefixes, one pair of identical files.
    const char *banks[] = {"Leads", "Pads", "Bass 2", "Bass 10"};
    // The index picks the bank by i % 4 and the name by i % 3. So 9 is "Pads/Plain 9", 18 is "Bass
    // 2/Plain 18" and 8 is "Leads/LD Tone 8", paths that the tests below spell out.
    for (int i = 0; i < 32; i++) {
      char name[64];
      snprintf(name, sizeof name, "%s/%s %d.synthpatch", banks[i % 4], i % 3 ? "LD Tone" : "Plain", i);
      // A value of its own for each file, 0 to 0.31, so that only the two twins at 0.9 are
      // duplicates.
      files.WritePatch(name, 0.01f * (float)i);
    }
    files.WritePatch("Pads/Twin.synthpatch", 0.9f);
    files.WritePatch("Leads/Twin.synthpatch", 0.9f);
    ASSERT_TRUE(headless.Open(100));
    ui = headless.ui;
    editor = headless.editor();
    W = SkinImageGet(SKIN_PageMain)->width;
    H = SkinImageGet(SKIN_PageMain)->height;
    // The list and its header end here; the scroll bar takes the last 17 columns.
    right = W - 17;
  }
  void TearDown() override {
    // These settings are global, so one test's sorting or hiding would otherwise reach the next.
    patchBrowserSettings = {};
    headless.Close();
    TestPlatformReset();
  }

  PatchBrowserState *Browser() const { return ui->patchBrowser; }

  // The pointer's pixel for a row's middle at x (units at 100 %).
  int32_t RowY(int64_t row) const { return (int32_t)(73 + 19 * row - Browser()->scroll + 9); }

  int64_t RowOf(const std::string &path) const {
    for (uint64_t i = 0; i < Browser()->list.count; i++) {
      const PatchEntry &entry = Browser()->list.items[i];
      // Factory patches have no path, so the null check comes before the conversion.
      if (entry.path && Narrow(entry.path) == path) return (int64_t)i;
    }
    return -1;
  }

  // Scrolls the row to the top of the view (or as far as the list goes) and answers its pointer y.
  int32_t Show(int64_t row) {
    Browser()->scroll = (int32_t)(row * 19);
    // The paint limits the scroll to the list's range, so the row's y is worked out only
    // afterwards. Near the end of the list the row does not reach the top.
    headless.Paint();
    return RowY(row);
  }

  void Press(int32_t x, int32_t y, int32_t button = EDITOR_BUTTON_LEFT) {
    // Moves first, so that the page knows the hovered row before the button goes down.
    headless.Move(x, y);
    headless.Button(x, y, button, true);
    headless.Button(x, y, button, false);
  }

  std::string Source() const {
    const WideChar *path = PatchSourceUserFile(ui->patchSource);
    // Empty when the current patch did not come from a user file.
    return path ? Narrow(path) : "";
  }

  // Declared before the editor, so the patch files outlive it when the members are destroyed.
  PatchDatabaseHome files;
  HeadlessEditor headless;
  MyPlugin *ui = nullptr;
  EditorState *editor = nullptr;
  int32_t W = 0, H = 0, right = 0;
};

TEST_F(PatchBrowserPage, OpensOverTheDarkenedEditorWithEveryPatch) {
  headless.Paint();
  // Taken before the page opens, to work out the darkened value from it.
  uint32_t before = headless.Pixel(10, 20);
  PatchBrowserOpen(ui);
  ASSERT_EQ(editor->popupId, EDITOR_POPUP_PATCH_BROWSER);
  ASSERT_TRUE(Browser());
  EXPECT_EQ(Browser()->list.count, patchDatabase.count);
  // 32 numbered patches and the two twins.
  EXPECT_EQ(patchDatabase.count, FactoryPatchCount() + 34);

  // In the order of the popup's list: rows, header, details strip, scroll bar, the three buttons,
  // and last a huge area that takes the clicks nothing else wants. The rows lose 93 in height: 73
  // above them and 20 for the strip.
  struct Place {
    int32_t x, y, width, height;
  } expected[] = {{0, 73, W - 17, H - 93}, {0, 50, W - 17, 23},   {0, H - 20, W, 20},
                  {W - 17, 73, 17, H - 93}, {W - 378, 6, 120, 21}, {W - 252, 6, 120, 21},
                  {W - 126, 6, 120, 21},   {-2500, -2500, 5000, 5000}};
  ASSERT_EQ(editor->popupList->count, 8u);
  for (int i = 0; i < 8; i++) {
    const UIElement *element = editor->popupList->items[i];
    EXPECT_EQ(element->x, expected[i].x) << i;
    EXPECT_EQ(element->y, expected[i].y) << i;
    EXPECT_EQ(element->width, expected[i].width) << i;
    EXPECT_EQ(element->height, expected[i].height) << i;
  }

  headless.Paint();
  uint32_t after = headless.Pixel(10, 20);
  // Each colour channel keeps 31/256 of its value, rounded down: 200 would become 24. Alpha is
  // left out.
  for (int shift : {0, 8, 16}) EXPECT_EQ(after >> shift & 0xFF, (before >> shift & 0xFF) * 31 / 256) << shift;
  EXPECT_EQ(headless.Pixel(5, 60), 0xFF000000u);  // the header band is black
}

TEST_F(PatchBrowserPage, AClickLoadsAPatchAndAClickOnTheStarsRatesIt) {
  PatchBrowserOpen(ui);
  headless.Paint();
  std::string path = files.Path("Pads/Plain 9.synthpatch");
  int64_t row = RowOf(path);
  ASSERT_GE(row, 0);
  // Exactly at right - 12 the row loads; the stars end there.
  Press(right - 12, Show(row));
  EXPECT_EQ(Source(), path);
  EXPECT_STREQ(ui->patch.name, "Plain 9");
  // The click that loaded the patch must not have rated it as well.
  EXPECT_EQ(Browser()->list.items[row].stars, 0);

  // Five stars of 12 pixels each begin at right - 72. An x of right - 61 is 11 pixels in and still
  // the first star, right - 60 begins the second, and right - 13 is the last pixel of the fifth.
  struct Case {
    int32_t x, stars;
  } cases[] = {{right - 72, 1}, {right - 61, 1}, {right - 60, 2}, {right - 13, 5}};
  for (const Case &test : cases) {
    // Looked up again on each round, since a rating may move the row.
    row = RowOf(path);
    Press(test.x, RowY(row));
    EXPECT_EQ(Browser()->list.items[RowOf(path)].stars, test.stars) << test.x;
  }
  // The rating went to the files.
  PatchDatabaseLoad();
  // Reads the database after a fresh load, so the stars come from disk and not from the page's
  // list.
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    if (patchDatabase.items[i].path && Narrow(patchDatabase.items[i].path) == path) {
      EXPECT_EQ(patchDatabase.items[i].stars, 5);
    }
  }
}

TEST_F(PatchBrowserPage, TheHeaderChoosesTheSortColumnAndASecondClickReversesIt) {
  PatchBrowserOpen(ui);
  // The x values are the edges of the columns. The list starts sorted by name, so the first click
  // there reverses it, while a change of column starts unreversed. The strip from right - 12 on
  // counts as name again.
  struct Case {
    int32_t x;
    uint32_t column;
    uint8_t reverse;
  } cases[] = {
      {right - 533, PATCH_BROWSER_COLUMN_NAME, 1},   {right - 532, PATCH_BROWSER_COLUMN_FOLDER, 0},
      {right - 233, PATCH_BROWSER_COLUMN_FOLDER, 1}, {right - 232, PATCH_BROWSER_COLUMN_DATE, 0},
      {right - 72, PATCH_BROWSER_COLUMN_RATING, 0},  {right - 13, PATCH_BROWSER_COLUMN_RATING, 1},
      {right - 12, PATCH_BROWSER_COLUMN_NAME, 0},
  };
  for (const Case &test : cases) {
    Press(test.x, 60);
    EXPECT_EQ(patchBrowserSettings.sortColumn, test.column) << test.x;
    EXPECT_EQ(patchBrowserSettings.reverse, test.reverse) << test.x;
    // Nothing has painted since the click, so the request to scroll, raised by the rebuild, is
    // still pending.
    EXPECT_EQ(Browser()->scrollToCurrent, 1) << "rebuilt";
  }
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_PATCH_BROWSER);
}

TEST_F(PatchBrowserPage, OpeningScrollsTheCurrentPatchIntoTheMiddle) {
  // Oldest first: the factory patches, then the user patches.
  patchBrowserSettings.sortColumn = PATCH_BROWSER_COLUMN_DATE;
  patchBrowserSettings.reverse = 1;
  std::string path = files.Path("Bass 2/Plain 18.synthpatch");
  // Loaded before the page opens, because opening is what looks for the current patch.
  ASSERT_TRUE(PatchLoadFromPath(ui, Wide(path).get(), false));
  PatchBrowserOpen(ui);
  int64_t row = RowOf(path);
  ASSERT_GE(row, 0);
  int32_t view = H - 93;
  headless.Paint();
  int64_t content = (int64_t)Browser()->list.count * 19;
  // The row's middle minus half the view: row 100 in a view of 603 gives 1909.5 - 301.5 = 1608.
  // The upper limit is applied before zero, so a list shorter than the view ends at 0.
  int64_t centred = (int64_t)((row + 0.5) * 19 - view / 2.0);
  if (centred > content - view) centred = content - view;
  if (centred < 0) centred = 0;
  EXPECT_EQ(Browser()->scroll, centred);
  // Guards the test itself: a row already visible at scroll 0 would prove nothing.
  EXPECT_GT(row * 19, view) << "the fixture's row lies below the first view";
  // The current row's band is the selection colour.
  EXPECT_EQ(headless.Pixel(5, RowY(row)), uiState.palette[PAL_LIST_ITEM_SELECTED] | 0xFF000000u);
}

TEST_F(PatchBrowserPage, TheWheelScrollsAndTheScrollStaysInsideTheList) {
  PatchBrowserOpen(ui);
  headless.Paint();
  Browser()->scroll = 0;
  // The wheel acts on what lies under the pointer, so it is put over the list first.
  headless.Move(300, 200);
  EditorMouseWheel(ui, -1);
  // One step down moves 24 pixels, a little more than a row of 19.
  EXPECT_EQ(Browser()->scroll, 24);
  EditorMouseWheel(ui, 100);
  // The large step may overshoot; the position is compared after a paint has brought it back into
  // range.
  headless.Paint();
  EXPECT_EQ(Browser()->scroll, 0);
  EditorMouseWheel(ui, -100000);
  headless.Paint();
  EXPECT_EQ(Browser()->scroll, (int32_t)Browser()->list.count * 19 - (H - 93));
  // A list shorter than the view always has scroll 0.
  Browser()->list.count = 3;
  Browser()->scroll = 40;
  UIScrollState state = {};
  // Called directly, with no paint in between, to show that this query corrects the scroll by
  // itself. Three rows of 19 make the total of 57.
  PatchBrowserListScrollInfo(editor->popupList->items[0], ui, 1, &state, 0, nullptr);
  EXPECT_EQ(Browser()->scroll, 0);
  EXPECT_EQ(state.total, 57);
  EXPECT_EQ(state.visible, H - 93);
}

TEST_F(PatchBrowserPage, TheButtonsRescanAndHideDuplicatesAndPrefixes) {
  PatchBrowserOpen(ui);
  uint64_t all = Browser()->list.count;
  UIElement *duplicates = editor->popupList->items[5];
  UIElement *prefixes = editor->popupList->items[6];
  // The buttons are 120 wide and start at W - 378, W - 252 and W - 126, so W - 300, W - 200 and W
  // - 70 hit rescan, duplicates and prefixes.
  Press(W - 200, 15);
  EXPECT_EQ(patchBrowserSettings.hideDuplicates, 1);
  // The label names what the next click will do, so it changes together with the setting.
  EXPECT_EQ(Narrow(((UITextButton *)duplicates->data)->label), "Show Duplicates");
  // One less, because only one of the two twins is hidden.
  EXPECT_EQ(Browser()->list.count, all - 1);
  Press(W - 200, 15);
  EXPECT_EQ(Narrow(((UITextButton *)duplicates->data)->label), "Hide Duplicates");
  EXPECT_EQ(Browser()->list.count, all);
  Press(W - 70, 15);
  EXPECT_EQ(patchBrowserSettings.hidePrefixes, 1);
  EXPECT_EQ(Narrow(((UITextButton *)prefixes->data)->label), "Show Prefixes");

  // Written behind the page's back; only the rescan can find it.
  files.WritePatch("New/Fresh.synthpatch", 0.77f);
  Press(W - 300, 15);
  // Prefixes are still hidden at this point, which shortens names but removes no rows.
  EXPECT_EQ(Browser()->list.count, all + 1);
  EXPECT_GE(RowOf(files.Path("New/Fresh.synthpatch")), 0);
  // A click that reaches no other element closes the page; its list stays.
  Press(500, 30);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
  ASSERT_TRUE(Browser());
  EXPECT_EQ(Browser()->list.count, all + 1);
}

TEST_F(PatchBrowserPage, TheItemMenuRatesAndOpensTheFolderInEitherCallbackOrder) {
  PatchBrowserOpen(ui);
  headless.Paint();
  std::string path = files.Path("Leads/Twin.synthpatch");
  // The callback may run inside the menu call or after it has returned, and both orders must give
  // the same result.
  for (bool deferred : {false, true}) {
    SCOPED_TRACE(deferred);
    // Drops the calls of the round before, since each round expects exactly one menu and one
    // opened folder.
    TestPlatformReset();
    TestPlatformDeferCallbacks(deferred);
    TestPlatformAnswerMenu(5);  // "Rate 3 stars"
    Press(100, Show(RowOf(path)), EDITOR_BUTTON_RIGHT);
    EXPECT_EQ(Source(), path) << "a right click loads the row first";
    auto menus = TestPlatformCallsOf("PlatformMenuShow2");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0][0],
              "Open containing folder; -; Unrated [checked]; Rate 1 stars; Rate 2 stars; Rate 3 stars; Rate 4 stars; "
              "Rate 5 stars");
    if (deferred) {
      // The files are scanned again before the menu answers: the entry it names is gone by then.
      PatchDatabaseRebuild(ui);
      // The queued callback has to find its patch again in the rebuilt database.
      TestPlatformRunDeferred();
    }
    // Identical files share a rating, so rating one twin has to reach the other.
    for (uint64_t i = 0; i < patchDatabase.count; i++) {
      if (patchDatabase.items[i].path && Narrow(patchDatabase.items[i].name) == "Twin") {
        EXPECT_EQ(patchDatabase.items[i].stars, 3) << "both twins";
      }
    }
    for (uint64_t i = 0; i < patchDatabase.count; i++) {
      // Back to unrated, so that the second round finds the same menu with "Unrated" checked.
      if (patchDatabase.items[i].path && Narrow(patchDatabase.items[i].name) == "Twin") PatchSetRating(ui, &patchDatabase.items[i], 0);
    }

    TestPlatformAnswerMenu(0);
    // The row is looked up again because the rating and the rebuild may have moved it.
    Press(100, Show(RowOf(path)), EDITOR_BUTTON_RIGHT);
    if (deferred) TestPlatformRunDeferred();
    auto opened = TestPlatformCallsOf("PlatformOpenURL");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0][0], files.Path("Leads"));
  }
  TestPlatformDeferCallbacks(false);
}

TEST_F(PatchBrowserPage, AFactoryRowCannotOpenAFolderAndItsPathShowsBelow) {
  PatchBrowserOpen(ui);
  Browser()->scroll = 0;
  headless.Paint();
  int64_t row = -1;
  // Stops at the first entry without a path, which marks a factory patch.
  for (uint64_t i = 0; i < Browser()->list.count && row < 0; i++) {
    if (!Browser()->list.items[i].path) row = (int64_t)i;
  }
  ASSERT_GE(row, 0);
  Press(100, Show(row), EDITOR_BUTTON_RIGHT);
  auto menus = TestPlatformCallsOf("PlatformMenuShow2");
  ASSERT_EQ(menus.size(), 1u);
  // rfind from position 0 tests only the start of the text, so the rating rows after it do not
  // matter here.
  EXPECT_EQ(menus[0][0].rfind("Open containing folder [disabled]; -; ", 0), 0u) << menus[0][0];
  const char *source = PatchSourceFactoryPath(ui->patchSource);
  ASSERT_TRUE(source);
  EXPECT_STREQ(source, factoryFiles[Browser()->list.items[row].factoryIndex].path);
  // Hovering shows the row's path in the details strip.
  headless.Move(100, RowY(row));
  EXPECT_EQ(Browser()->hoveredRow, row);
  headless.Paint();
  // Counts the pixels that are not black along one row in the middle of the strip, which is where
  // the path's text is drawn.
  int lit = 0;
  for (int32_t x = 6; x < 300; x++) lit += headless.Pixel(x, H - 10) != 0xFF000000u;
  EXPECT_GT(lit, 20);
}

// Paints the page in both skins with the rows hovered, checks that rows carry text, and leaves the
// pictures in the build folder for a look (patch_browser_classic.pam, patch_browser_contrast.pam).
TEST_F(PatchBrowserPage, ThePagePaintsItsRowsInTheClassicAndHighContrastSkins) {
  for (bool contrast : {false, true}) {
    // The skin is chosen when the editor opens, so it is closed, the setting changed and the
    // editor opened again.
    headless.Close();
    SettingsSetInteger(kSettingUISkin, contrast ? 65534 : 1);
    ASSERT_TRUE(headless.Open(100));
    // The old pointers belong to the editor that was just closed.
    ui = headless.ui;
    editor = headless.editor();
    patchBrowserSettings.sortColumn = PATCH_BROWSER_COLUMN_FOLDER;
    patchBrowserSettings.reverse = 1;
    // Makes another row the current one, so the row examined below is hovered and rated but not
    // selected.
    PatchLoadFromPath(ui, Wide(files.Path("Leads/LD Tone 4.synthpatch")).get(), false);
    PatchBrowserOpen(ui);
    PatchSetRating(ui, &Browser()->list.items[RowOf(files.Path("Leads/LD Tone 8.synthpatch"))], 3);
    headless.Paint();
    int64_t row = RowOf(files.Path("Leads/LD Tone 8.synthpatch"));
    // Show scrolls and paints before the move takes place. The x lies 42 pixels into the stars,
    // and 42 / 12 = 3 full stars make it the fourth, one more than the stored rating.
    headless.Move(right - 30, Show(row));
    headless.Paint();
    EXPECT_EQ(Browser()->hoveredStars, 4);
    int differing = 0;
    // A pixel left of the row's texts, used as its background colour.
    uint32_t band = headless.Pixel(3, RowY(row));
    for (int32_t x = 0; x < right; x++) differing += headless.Pixel(x, RowY(row)) != band;
    EXPECT_GT(differing, 30) << "the row's texts and stars";

    std::string name = std::string(TAMSINE_BINARY_DIR "/patch_browser_") + (contrast ? "contrast" : "classic") + ".pam";
    if (FILE *out = fopen(name.c_str(), "wb")) {
      fprintf(out, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", headless.width,
              headless.height);
      for (uint32_t pixel : headless.pixels) {
        // The canvas keeps red in bits 16 to 23 and blue in the lowest; the file wants red first,
        // with alpha written as opaque.
        uint8_t rgba[4] = {(uint8_t)(pixel >> 16), (uint8_t)(pixel >> 8), (uint8_t)pixel, 255};
        fwrite(rgba, 1, 4, out);
      }
      fclose(out);
    }
  }
  // Puts the classic skin back for the tests that follow.
  SettingsSetInteger(kSettingUISkin, 1);
}

}  // namespace

namespace {

TEST_F(PatchBrowserPage, ChoosingTheUserFoldersLoadsTheDatabaseFromTheNewFolder) {
  std::string other = files.home.File("Elsewhere");
  mkdir(other.c_str(), 0775);
  FILE *copy = fopen((other + "/Moved.synthpatch").c_str(), "wb");
  PatchFileBuilder patch;
  std::string bytes = patch.Bytes();
  fwrite(bytes.data(), 1, bytes.size(), copy);
  fclose(copy);
  // Opened before the folder changes, so the page already holds the old rows and has to replace
  // them.
  PatchBrowserOpen(ui);
  free(editor->userFolders[1]);
  // The editor takes over the string, so release gives up ownership here and the old one is freed
  // first.
  editor->userFolders[1] = Wide(other).release();
  // Called directly in place of a click on the folders page: it stores the folder and reloads the
  // database and the open list.
  UserFoldersSet(MenuContext{ui, nullptr, 0, editor, &ui->synth, nullptr});
  WideChar *stored = SettingsGetString(kSettingUserPatches, 0);
  EXPECT_EQ(Narrow(stored), other);
  free(stored);
  uint64_t user = 0;
  for (uint64_t i = 0; i < Browser()->list.count; i++) {
    if (Browser()->list.items[i].path) {
      user++;
      EXPECT_EQ(Narrow(Browser()->list.items[i].path), other + "/Moved.synthpatch");
    }
  }
  // The 34 patches of the first folder are gone from the list; only the factory patches and the
  // moved one remain.
  EXPECT_EQ(user, 1u);
  EXPECT_EQ(Browser()->list.count, FactoryPatchCount() + 1);
  free(editor->userFolders[1]);
  // Cleared along with the free, so that closing the editor does not meet a dangling pointer.
  editor->userFolders[1] = nullptr;
}

}  // namespace
