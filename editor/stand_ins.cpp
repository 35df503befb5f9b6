// The editor's entries whose own modules are still to come, each with the smallest body that keeps
// the program working (editor/editor.h); none is left at the moment.
#include "editor/editor.h"

// Each row ties an element kind's name to the handler that gets its messages. Kinds may share a
// handler: "dial" and "slider" both use WidgetDialMessage, "toggle" and "radio" both use
// WidgetToggleMessage. BindEditorKinds in editor/setup.cpp puts the table and its count into
// uiState.binding, which keeps the pointer, so the table has to be static data.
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
// Derived from the array, so a new row is counted without a second edit. It must stay below the
// table in this file, where the array's size is known.
const uint64_t editorElementKindCount = sizeof editorElementKinds / sizeof editorElementKinds[0];
