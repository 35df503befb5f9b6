// The editor's entries whose own modules are still to come, each with the smallest body that keeps
// the program working: the help button is a static area, the patch database does nothing, tutorials
// never wait, the patch browser opens empty and the patch menu holds only its commands
// (editor/editor.h).
#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "editor/menu.h"
#include "runtime/wide_string.h"

#define UI_STATIC_UNTIL_EDITOR(name) \
  UI_HANDLER(name) { UIElementStaticMessage(synth, editor, ui, element, message, data); }

UI_STATIC_UNTIL_EDITOR(WidgetHelpButtonMessage)

void PatchDatabaseRebuild(MyPlugin *) {}

// stand-in until its module lands
void TutorialAdvanceIfWaiting(EditorState *) {}

// stand-in until its module lands
void PatchBrowserOpen(MyPlugin *ui) { EditorShowPopup(&ui->editor, EDITOR_POPUP_PATCH_BROWSER); }

// stand-in until its module lands: the pool holds the last joined path only.
WideChar *PatchMenuJoinPath(const WideChar *folder, const WideChar *name) {
  static WideChar *joined;
  free(joined);
  size_t folderLength = WideStringLength(folder), nameLength = WideStringLength(name);
  if (folderLength && folder[folderLength - 1] == '*') folderLength--;
  joined = (WideChar *)malloc((folderLength + nameLength + 3) * sizeof(WideChar));
  if (!joined) return nullptr;
  memcpy(joined, folder, folderLength * sizeof(WideChar));
  memcpy(joined + folderLength, name, nameLength * sizeof(WideChar));
  joined[folderLength + nameLength] = '/';
  joined[folderLength + nameLength + 1] = '*';
  joined[folderLength + nameLength + 2] = 0;
  return joined;
}

// stand-in until its module lands
void PatchMenuFreeStrings() {}

// stand-in until its module lands: the commands of the top level only.
void PatchMenuBuild(MenuItemList *list, MenuContext context, bool topLevel, void *, bool) {
  if (!topLevel) return;
  context.user = list;
  context.chosen = -1;
  const WideChar *const labels[] = {U"Save patch...", U"Initialise patch", U"Open patch browser"};
  const int32_t tags[] = {1, 5, 14};
  for (size_t i = 0; i < 3; i++) {
    size_t before = list->count;
    MenuAddItem(&context, labels[i], 0);
    if (list->count > before) list->items[before].tag = tags[i];
  }
}

// stand-in until its module lands
void PatchMenuAction(const WideChar *, MenuContext context) {
  if (context.ui) PatchMenuCommand(context.ui, context.chosen);
}

// stand-in until its module lands
MenuItem *PatchMenuUpdate(MenuContext *context, bool topLevel, void *data, bool separateMenu, size_t *count) {
  MenuItemList list = {};
  PatchMenuBuild(&list, *context, topLevel, data, separateMenu);
  *count = list.failed ? 0 : list.count;
  return list.items;
}

// stand-in until its module lands
void EditorInitialiseUserFolders(MyPlugin *, const WideChar *) {}

const UIElementKind editorElementKinds[] = {
    {"dial", WidgetDialMessage},
    {"slider", WidgetDialMessage},
    {"toggle", WidgetToggleMessage},
    {"radio", WidgetToggleMessage},
    {"xy_pad", WidgetXYPadMessage},
    {"hc_group", WidgetHighContrastGroupMessage},
    {"hc_label", WidgetHighContrastLabelMessage},
    {"hc_title", WidgetHighContrastTitleMessage},
    {"polyphony", WidgetPolyphonyMessage},
    {"info_text", WidgetInfoTextMessage},
    {"resize_pad", WidgetResizePadMessage},
    {"button_copy", WidgetCopyButtonMessage},
    {"button_help", WidgetHelpButtonMessage},
    {"button_settings", WidgetSettingsButtonMessage},
    {"button_bypass_fx", WidgetBypassFXButtonMessage},
    {"button_bypass_seq", WidgetBypassSequencerButtonMessage},
    {"button_patch_menu", WidgetPatchMenuButtonMessage},
    {"button_previous_patch", WidgetPreviousPatchButtonMessage},
    {"button_next_patch", WidgetNextPatchButtonMessage},
    {"button_pitch_bend", WidgetPitchBendButtonMessage},
    {"button_close_popup", WidgetClosePopupButtonMessage},
    {"button_close_popup_2", WidgetClosePopupButton2Message},
    {"link_audio_website", WidgetWebsiteLinkMessage},
    {"link_audio_discord", WidgetChatLinkMessage},
    {"pick_modulation_destination", WidgetModulationDestinationPickerMessage},
};
const uint64_t editorElementKindCount = sizeof editorElementKinds / sizeof editorElementKinds[0];
