// The editor's entries whose own modules are still to come, each with the smallest body that keeps
// the program working: most buttons and the info text are static areas, patch stepping and the patch
// database do nothing, and the popup rows carry no builders or draw functions (editor/editor.h).
#include "editor/editor.h"

#define UI_STATIC_UNTIL_EDITOR(name) \
  UI_HANDLER(name) { UIElementStaticMessage(synth, editor, ui, element, message, data); }

UI_STATIC_UNTIL_EDITOR(WidgetInfoTextMessage)
UI_STATIC_UNTIL_EDITOR(WidgetHelpButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetSettingsButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetBypassFXButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetBypassSequencerButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetPatchMenuButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetPreviousPatchButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetNextPatchButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetPitchBendButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetClosePopupButtonMessage)
UI_STATIC_UNTIL_EDITOR(WidgetClosePopupButton2Message)
UI_STATIC_UNTIL_EDITOR(WidgetWebsiteLinkMessage)
UI_STATIC_UNTIL_EDITOR(WidgetChatLinkMessage)

void PatchStep(MyPlugin *, bool) {}

void PatchDatabaseRebuild(MyPlugin *) {}

// stand-in until its module lands
MenuItem *PatchMenuUpdate(MenuContext *, bool, void *, bool, size_t *count) {
  *count = 0;
  return nullptr;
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
