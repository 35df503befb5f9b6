// The about page, the user content folders page (the program's first setup) and the editor's user
// folders (editor/editor.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "host/platform.h"
#include "instance/patch_database.h"
#include "runtime/directory.h"
#include "runtime/settings.h"
#include "runtime/user_folders.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"
#include "ui/ui_state.h"

namespace {

// Draws the about page and runs the page where the user picks the folders for samples and patches.
// EditorInitialiseUserFolders fills the editor's folder paths and opens that page when a default
// had to be used. The page draws the paths from the editor state, and Browse replaces one there
// without saving it. Continue or Confirm then stores both paths, clears the first-setup flags and
// refreshes the patch database before moving on. The editor owns the path strings, and the folder
// index 0 or 1 links path, settings key, flag bit and page row.
constexpr int32_t kDesignWidth = 1104;
constexpr int32_t kDesignHeight = 696;
constexpr int kVersion[3] = {1, 1, 31};

// The order must match userFolders: index 0 is the sample store, index 1 the user patches. The
// third folder has no key here and no row on the page.
const WideChar *const kFolderKeys[2] = {kSettingUserContentStore, kSettingUserPatches};

// The first-setup flags: bit i set while folder i holds a default the user has not confirmed.
constexpr uint8_t FolderIsDefault(int row) { return (uint8_t)(1u << row); }

// The design area at the current scale, clipped to the canvas, blended with `colour`.
void DimDesignArea(EditorState *editor, uint32_t colour) {
  // UIDrawBlock takes canvas pixels, so the percentage scale is applied here: at 150 the area is
  // 1656 by 1044. The 64-bit product avoids overflow before the division, and clipping comes
  // before the cast back to 32 bits.
  int64_t width = (int64_t)kDesignWidth * uiState.scale / 100;
  int64_t height = (int64_t)kDesignHeight * uiState.scale / 100;
  if (width > editor->canvas.width) width = editor->canvas.width;
  if (height > editor->canvas.height) height = editor->canvas.height;
  UIDrawBlock(&editor->canvas, 0, 0, (int32_t)width, (int32_t)height, colour);
}

void DrawText(EditorState *editor, const char *text, int32_t x, int32_t y, int32_t width, int32_t height,
              int32_t alignment, int32_t style) {
  UIDrawString(&editor->canvas, text, x, y, width, height, uiState.palette[PAL_TXT_DEFAULT], alignment, style,
               nullptr);
}

// UserFoldersSet comes first because it saves the new paths and loads the database, and the
// rebuild for this plugin follows on from that.
void StoreFolders(MenuContext context) {
  UserFoldersSet(context);
  if (context.ui) PatchDatabaseRebuild(context.ui);
}

}  // namespace

void EditorInitialiseUserFolders(MyPlugin *ui, const WideChar *baseFolder) {
  EditorState *editor = &ui->editor;
  // The current pointers go in and whatever UserFoldersInitialise leaves in the struct is written
  // back, so the editor's old pointers must not be used after the call.
  UserContentFolders folders = {{editor->userFolders[0], editor->userFolders[1], editor->userFolders[2]}};
  bool defaultUsed = UserFoldersInitialise(&folders, baseFolder ? baseFolder : U".");
  editor->firstSetupFlags = 0;
  for (int row = 0; row < 2; row++) {
    editor->userFolders[row] = folders.paths[row];
    WideChar *stored = SettingsGetString(kFolderKeys[row], 0);
    // A missing or empty setting marks the folder as an unconfirmed default. If just the patches
    // folder has no setting, the flags end up as 2. The string read is an owned copy and is freed
    // on either outcome.
    if (!stored || !stored[0]) editor->firstSetupFlags |= FolderIsDefault(row);
    free(stored);
  }
  editor->userFolders[2] = folders.paths[2];
  if (defaultUsed) EditorShowPopup(editor, EDITOR_POPUP_FOLDERS);
}

// Skips folders still flagged as defaults, so no directory is made here for a place the user has
// not agreed to. It relies on the flags that EditorInitialiseUserFolders sets and UserFoldersSet
// clears.
void EditorCreateStoredUserFolders(EditorState *editor) {
  for (int row = 0; row < 2; row++) {
    if (editor->userFolders[row] && !(editor->firstSetupFlags & FolderIsDefault(row))) {
      DirectoryCreatePath(editor->userFolders[row]);
    }
  }
}

void UserFoldersSet(MenuContext context) {
  // Prefers the context's editor and falls back to the plugin's own, so it also works for a
  // context that carries just the plugin.
  EditorState *editor = context.editor ? context.editor : context.ui ? &context.ui->editor : nullptr;
  if (!editor) return;
  UserContentFolders folders = {{editor->userFolders[0], editor->userFolders[1], nullptr}};
  UserFoldersStore(&folders);
  // With the paths stored, neither counts as an unconfirmed default any more, and
  // EditorCreateStoredUserFolders will create both.
  editor->firstSetupFlags = 0;
  PatchDatabaseLoad();
}

void AboutPageDraw(MyPlugin *, float *, EditorState *editor) {
  uint32_t dim = uiState.palette[PAL_POPUP_WEAK_BACKGROUND];
  DimDesignArea(editor, dim);
  SkinImage *image = SkinImageGet(SKIN_AboutPage);
  if (image) {
    // Centres the picture in design units: an image 500 wide starts at (1104 - 500) / 2 = 302.
    UIDrawImage(&editor->canvas, image, (kDesignWidth - image->width) / 2, (kDesignHeight - image->height) / 2, true);
  }
  // The version box: the fill, then a frame in the same colour, so its edge is darker than its inside.
  int32_t boxX = kDesignWidth / 2 - 100, boxY = kDesignHeight - 50;
  // The box starts at 646 and is 60 high, so it runs 10 units past the design area's bottom edge
  // at 696.
  UIDrawBlockScaled(&editor->canvas, boxX, boxY, 200, 60, dim);
  UIDrawBorderScaled(&editor->canvas, boxX, boxY, 200, 60, dim, 1);
  char version[64];
  snprintf(version, sizeof version, "Version %d.%d.%d | X64", kVersion[0], kVersion[1], kVersion[2]);
  DrawText(editor, version, 0, kDesignHeight - 35, kDesignWidth, 20, UI_ALIGN_CENTRE, 2);
}

void FirstSetupPageBuild(EditorState *editor) {
  int32_t middle = kDesignWidth / 2;
  // The user value is the row number packed into a pointer, not an address. It travels through
  // FirstSetupBrowsePressed and the folder dialog to FirstSetupFolderChosen, which casts it back
  // to pick the path to replace.
  PopupAddTextButton(editor, middle + 289, 200, 59, 21, U"Browse", FirstSetupBrowsePressed, (void *)0, 0);
  PopupAddTextButton(editor, middle + 289, 245, 59, 21, U"Browse", FirstSetupBrowsePressed, (void *)1, 0);
  // Until the first setup is done the button leads on to the audio settings. Afterwards the same
  // page offers a plain Confirm that closes it.
  if (SettingsGetInteger(kSettingStandaloneDoneFirstSetup) == 0) {
    PopupAddTextButton(editor, middle - 95, 299, 190, 21, U"Configure audio and MIDI...", FirstSetupContinuePressed,
                       nullptr, 0);
  } else {
    PopupAddTextButton(editor, middle - 36, 299, 73, 21, U"Confirm", FirstSetupConfirmPressed, nullptr, 0);
  }
}

void FirstSetupPageDraw(MyPlugin *, float *, EditorState *editor) {
  Bitmap *canvas = &editor->canvas;
  // Covers the whole canvas in pixels, where the about page dims just the scaled design area.
  UIDrawBlock(canvas, 0, 0, (int32_t)canvas->width, (int32_t)canvas->height,
              uiState.palette[PAL_POPUP_STRONG_BACKGROUND]);
  static const char *const kQuestions[2] = {"Where do you want to store imported audio samples?",
                                            "Where do you want to store user patches?"};
  int32_t middle = kDesignWidth / 2;
  for (int row = 0; row < 2; row++) {
    // Rows are 45 units apart, at 189 and 234. The Browse buttons sit at 200 and 245, so moving a
    // row here means moving its button in FirstSetupPageBuild too.
    int32_t y = 189 + 45 * row;
    DrawText(editor, kQuestions[row], middle - 350, y, 440, 14, UI_ALIGN_LEFT, 0);
    if (const WideChar *folder = editor->userFolders[row]) {
      UIDrawStringWide(canvas, folder, middle - 340, y + 14, 617, 18, uiState.palette[PAL_TXT_DEFAULT], UI_ALIGN_LEFT,
                       2, nullptr);
    }
  }
  DrawText(editor,
           "Sample data is not saved in patches. In the patch menu, select 'Export as bank...' to create a patch "
           "bank which includes sample data.",
           middle - 350, 352, 693, 0, UI_ALIGN_WRAPPED, 1);
}

void FirstSetupBrowsePressed(MenuContext context) {
  if (context.ui) DialogBrowseFolder(context.ui, FirstSetupFolderChosen, context.user);
}

void FirstSetupFolderChosen(const WideChar *path, MenuContext context) {
  uintptr_t row = (uintptr_t)context.user;
  // A null path leaves the folder as it was, and the row is checked because it indexes
  // userFolders.
  if (!context.ui || !path || row > 1) return;
  EditorState *editor = &context.ui->editor;
  size_t length = WideStringLength(path);
  // The copy is made before the old path is freed, so running out of memory keeps the old folder.
  // It must come from malloc because the next change releases it with free. The choice lives in
  // the editor state until Continue or Confirm stores it.
  WideChar *copy = (WideChar *)malloc((length + 1) * sizeof(WideChar));
  if (!copy) return;
  WideStringCopy(copy, path);
  free(editor->userFolders[row]);
  editor->userFolders[row] = copy;
  editor->dirty = 1;
}

void FirstSetupContinuePressed(MenuContext context) {
  if (!context.ui) return;
  StoreFolders(context);
  // Marking the setup as done makes FirstSetupPageBuild offer Confirm the next time. The folders
  // are stored before the mark is set.
  SettingsSetString(kSettingStandaloneDoneFirstSetup, U"1");
  EditorShowPopup(&context.ui->editor, EDITOR_POPUP_AUDIO_SETTINGS);
}

void FirstSetupConfirmPressed(MenuContext context) {
  if (!context.ui) return;
  StoreFolders(context);
  EditorShowPopup(&context.ui->editor, EDITOR_POPUP_NONE);
}
