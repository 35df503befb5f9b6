// The patch menu under the patch button, and the menu's commands that the editor carries out
// (editor/editor.h).
#include <cstdint>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/menu.h"
#include "host/platform.h"
#include "instance/patch.h"
#include "instance/patch_recent.h"
#include "runtime/settings.h"

namespace {

enum PatchMenuTag : int32_t {
  PATCH_MENU_SAVE = 1,
  PATCH_MENU_INITIALISE = 5,
  PATCH_MENU_BROWSER = 14,
};

}  // namespace

void PatchMenuShow(MyPlugin *ui, UIElement *element) {
  WideChar *folder = SettingsGetString(kSettingUserPatches, 0);
  // An empty setting names no folder (it would list the root of the file system).
  if (!folder || !folder[0]) {
    free(folder);
    return;
  }
  PatchMenuFreeStrings();
  WideChar *data = PatchMenuJoinPath(U"*", folder);
  free(folder);
  if (!data) return;
  MenuItemList list = {};
  MenuContext context = {ui, element, -1, &ui->editor, &ui->synth, &list};
  PatchMenuBuild(&list, context, true, data, false);
  if (list.count && !list.failed) {
    // The platform frees the owned labels.
    ShowPatchMenuWithData(ui, element, list.items, list.count, PatchMenuAction, data);
  } else {
    for (size_t i = 0; i < list.count; i++) free(list.items[i].ownedLabel);
  }
  free(list.items);
}

bool PatchMenuCommand(MyPlugin *ui, int32_t tag) {
  switch (tag) {
    case PATCH_MENU_SAVE:
      DialogBrowseFile2(ui, ".synthpatch", nullptr, "Patch files", kDialogBrowseInUserPatches, PatchSaveFileChosen,
                        (void *)(uintptr_t)1);
      return true;
    case PATCH_MENU_INITIALISE:
      PatchPushRecent(ui);
      PatchLoadInitial(ui);
      return true;
    case PATCH_MENU_BROWSER:
      PatchBrowserOpen(ui);
      return true;
    default:
      return false;
  }
}
