// The user content folders page (the first setup), the user folders at editor set-up, the about page
// and the preview areas, driven through the frame's entries as the platform drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "editor/editor.h"
#include "editor/frame.h"
#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/scoped_home.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"
#include "tests/support/wide.h"
#include "ui/canvas.h"
#include "ui/palette.h"

namespace fs = std::filesystem;

namespace {

// Opens a headless editor over temporary folders, clicks its pages at fixed pixel positions and
// then reads the settings, the file system and the canvas. For the user folders,
// EditorInitialiseUserFolders comes first: it fills editor->userFolders and opens the page if a
// setting is missing, and EditorCreateStoredUserFolders then creates only what the settings name.
// A folder picked on the page stays in the editor until the last button stores and creates it. The
// drawing tests make the page's backdrop a known colour, such as this opaque one, and count the
// pixels that differ from it.
constexpr uint32_t kDim = 0xFF101010;

struct Pages : ::testing::Test {
  // Members are destroyed in reverse order, so the editor goes before the folders and the home it
  // was opened with.
  ScopedHome home;
  TempFolder base, chosen;
  HeadlessEditor headless;
  MyPlugin *ui = nullptr;
  EditorState *editor = nullptr;

  void SetUp() override {
    TestPlatformReset();
    // A fatal failure here skips the test body, which would otherwise use null pointers; TearDown
    // still runs.
    ASSERT_TRUE(headless.Open());
    ui = headless.ui;
    editor = headless.editor();
  }
  void TearDown() override {
    headless.Close();
    TestPlatformReset();
  }

  void Click(int32_t x, int32_t y) {
    headless.Button(x, y, EDITOR_BUTTON_LEFT, true);
    headless.Button(x, y, EDITOR_BUTTON_LEFT, false);
  }
  // The page's buttons, at 100 %: the two "Browse" and the last one.
  void Browse(int row) { Click(870, 210 + 45 * row); }
  // The same spot serves both labels of the button: it leads on to the audio settings during the
  // first setup and confirms afterwards.
  void LastButton() { Click(552, 309); }

  std::string Setting(const WideChar *key) {
    // The caller owns the returned string. A null result becomes "(absent)", and free accepts
    // null.
    WideChar *value = SettingsGetString(key, 0);
    std::string text = value ? Narrow(value) : "(absent)";
    free(value);
    return text;
  }
  // Pixels of a rectangle that are not `colour`.
  int Differing(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    int count = 0;
    for (int32_t j = y; j < y + h; j++) {
      for (int32_t i = x; i < x + w; i++) count += headless.Pixel(i, j) != colour;
    }
    return count;
  }
};

TEST_F(Pages, TheFirstSetupWritesNothingUntilTheUserConfirms) {
  EditorInitialiseUserFolders(ui, Wide(base.path).get());
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_FOLDERS);
  EXPECT_EQ(Narrow(editor->userFolders[0]), base.path + "/Audio Plugins/varnu/Tamsine/Sample Library");
  EXPECT_EQ(Narrow(editor->userFolders[1]), base.path + "/Audio Plugins/varnu/Tamsine/Patches");
  // The settings name no folder yet, so this call has nothing to create.
  EditorCreateStoredUserFolders(editor);
  EXPECT_FALSE(fs::exists(base.File("Audio Plugins"))) << "defaults wait for the confirmation";

  // The answer serves one folder dialog, so the second Browse below finds none and counts as
  // cancelled.
  TestPlatformAnswerFolder(chosen.File("Samples").c_str());
  Browse(0);
  EXPECT_EQ(Narrow(editor->userFolders[0]), chosen.File("Samples"));
  EXPECT_EQ(Setting(kSettingUserContentStore), "(absent)");
  // Picking a folder that does not exist must not create it.
  EXPECT_FALSE(fs::exists(chosen.File("Samples")));
  Browse(1);  // cancelled: the row stays
  EXPECT_EQ(Narrow(editor->userFolders[1]), base.path + "/Audio Plugins/varnu/Tamsine/Patches");

  // Closing the page another way keeps the choice in the editor only.
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  EXPECT_EQ(Setting(kSettingUserContentStore), "(absent)");
  EditorShowPopup(editor, EDITOR_POPUP_FOLDERS);
  EXPECT_EQ(Narrow(editor->userFolders[0]), chosen.File("Samples"));

  // Stores and creates both rows, the picked one and the default that was never touched.
  LastButton();  // "Configure audio and MIDI..."
  EXPECT_EQ(Setting(kSettingUserContentStore), chosen.File("Samples"));
  EXPECT_EQ(Setting(kSettingUserPatches), base.path + "/Audio Plugins/varnu/Tamsine/Patches");
  EXPECT_EQ(Setting(kSettingStandaloneDoneFirstSetup), "1");
  EXPECT_TRUE(fs::is_directory(chosen.File("Samples")));
  EXPECT_TRUE(fs::is_directory(base.File("Audio Plugins/varnu/Tamsine/Patches")));
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_AUDIO_SETTINGS);

  // From now on the page confirms.
  EditorShowPopup(editor, EDITOR_POPUP_FOLDERS);
  TestPlatformAnswerFolder(chosen.File("Patches").c_str());
  Browse(1);
  LastButton();  // "Confirm"
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
  EXPECT_EQ(Setting(kSettingUserPatches), chosen.File("Patches"));
  EXPECT_TRUE(fs::is_directory(chosen.File("Patches")));
}

TEST_F(Pages, FoldersTheSettingsNameAreCreatedAtSetUpWithoutThePage) {
  // Neither "a" nor "a/b" exists, so the parents have to be created too; the other path ends in a
  // slash, which must not matter.
  SettingsSetString(kSettingUserContentStore, Wide(base.File("a/b/Samples")).get());
  SettingsSetString(kSettingUserPatches, Wide(base.File("c/Patches/")).get());
  EditorInitialiseUserFolders(ui, Wide(base.path).get());
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_NONE);
  EditorCreateStoredUserFolders(editor);
  EXPECT_TRUE(fs::is_directory(base.File("a/b/Samples")));
  EXPECT_TRUE(fs::is_directory(base.File("c/Patches")));

  // With one setting missing, only the other is created and the page opens.
  fs::remove_all(base.File("a"));
  SettingsSetString(kSettingUserPatches, U"");
  EditorInitialiseUserFolders(ui, Wide(base.path).get());
  EditorCreateStoredUserFolders(editor);
  EXPECT_EQ(editor->popupId, EDITOR_POPUP_FOLDERS);
  // It was removed above, so its presence shows that the second call made it again.
  EXPECT_TRUE(fs::is_directory(base.File("a/b/Samples")));
  // The missing setting has a default in the editor, but that default is not created.
  EXPECT_FALSE(fs::exists(base.File("Audio Plugins")));
}

TEST_F(Pages, TheFoldersPageDrawsItsQuestionsAndTheFoldersThatAreSet) {
  // An opaque backdrop hides the editor beneath, so a pixel that is not kDim was drawn by the
  // page.
  uiState.palette[PAL_POPUP_STRONG_BACKGROUND] = kDim;
  EditorInitialiseUserFolders(ui, Wide(base.path).get());
  free(editor->userFolders[1]);
  // The editor owns this string, so the freed pointer must not stay behind. Null also stands for a
  // row without a folder.
  editor->userFolders[1] = nullptr;
  headless.Paint();
  const int32_t left = 552 - 350;
  EXPECT_GT(Differing(left, 189, 440, 14, kDim), 100) << "the first question";
  EXPECT_GT(Differing(left + 10, 203, 617, 18, kDim), 100) << "the first folder";
  EXPECT_GT(Differing(left, 234, 440, 14, kDim), 100) << "the second question";
  // The second row lies 45 pixels below the first, as in Browse: 203 + 45 = 248.
  EXPECT_EQ(Differing(left + 10, 248, 270, 18, kDim), 0) << "no second folder";
  EXPECT_GT(Differing(left, 352, 693, 30, kDim), 100) << "the paragraph";
  EXPECT_EQ(headless.Pixel(5, 5), kDim);
}

TEST_F(Pages, TheAboutPageShowsItsPictureAndVersionBox) {
  uiState.palette[PAL_POPUP_WEAK_BACKGROUND] = 0x80000000;
  headless.Paint();
  // A copy of the page without the popup, from which the expected dimmed corner is worked out.
  std::vector<uint32_t> page = headless.pixels;
  EditorShowPopup(editor, EDITOR_POPUP_ABOUT);
  headless.Paint();
  uint32_t corner = headless.Pixel(2, 2);
  // The index is pixel (2, 2) of the copy. A backdrop blended twice would come out darker than
  // this one blend.
  EXPECT_EQ(corner, UIBlend(page[2 * headless.width + 2], 0, 0x80)) << "dimmed once";
  // The box's frame is blended twice, its inside once more than the page.
  uint32_t frame = headless.Pixel(452, 646), inside = headless.Pixel(460, 690);
  EXPECT_NE(frame, inside);
  EXPECT_GT(Differing(452, 661, 200, 20, inside), 50) << "the version line";
  EXPECT_EQ(ui->editor.popup->section, std::string("about"));
}

TEST_F(Pages, ThePreviewAreasOfTheCurrentPageShowTheOutputScope) {
  SynthStatus *status = ui->synth.status;
  ASSERT_NE(status, nullptr);
  // One full sine cycle over 128 samples, which puts the positive peak at sample 32.
  for (int i = 0; i < 128; i++) status->postEffectScope[0][i] = 0.6f * sinf(6.2831853f * (float)i / 128.0f);
  uint32_t colour = 0x00FF0000;
  // The area is 128 wide, one column for each sample, so the peak falls at x = 100 + 32 = 132. It
  // belongs to page 1, and its middle row is 100 + 60 / 2 = 130.
  editor->previews[5] = {100, 100, 128, 60, 1, &colour, 0};
  editor->currentPage = 0;
  headless.Paint();
  EXPECT_NE(headless.Pixel(132, 108), 0xFFFF0000u) << "not on the main page";
  editor->currentPage = 1;
  headless.Paint();
  // Column 32 of 128 is the sine's peak: 0.6 of the range 0.8 above the middle row (130).
  EXPECT_EQ(headless.Pixel(132, 130 - 22), 0xFFFF0000u);
  // The wave peaks 22 rows above the middle (0.6 / 0.8 of 30 is 22.5), so 29 rows above it nothing
  // may be drawn.
  EXPECT_NE(headless.Pixel(132, 101), 0xFFFF0000u);
  editor->previews[5].spectrumMode = 1;
  headless.Paint(true);
  EXPECT_NE(headless.Pixel(132, 108), 0xFFFF0000u) << "a partial paint redraws the area over its background";
}

}  // namespace
