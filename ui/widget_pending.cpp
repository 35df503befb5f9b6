// Stand-ins for the synthesizer editor's element handlers and hook, which the editor's own modules
// provide. Until then each kind is a static area, the hook knows no kinds of its own, and there
// are no popups to show.
#include "ui/element_handlers.h"

#define UI_STATIC_UNTIL_EDITOR(name) \
  UI_HANDLER(name) { UIElementStaticMessage(synth, editor, ui, element, message, data); }

UI_STATIC_UNTIL_EDITOR(WidgetDialMessage)
UI_STATIC_UNTIL_EDITOR(WidgetToggleMessage)
UI_STATIC_UNTIL_EDITOR(WidgetXYPadMessage)
UI_STATIC_UNTIL_EDITOR(WidgetHighContrastGroupMessage)
UI_STATIC_UNTIL_EDITOR(WidgetHighContrastLabelMessage)
UI_STATIC_UNTIL_EDITOR(WidgetHighContrastTitleMessage)
UI_STATIC_UNTIL_EDITOR(WidgetPolyphonyMessage)
UI_STATIC_UNTIL_EDITOR(WidgetInfoTextMessage)
UI_STATIC_UNTIL_EDITOR(WidgetResizePadMessage)
UI_STATIC_UNTIL_EDITOR(WidgetCopyButtonMessage)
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
UI_STATIC_UNTIL_EDITOR(WidgetModulationDestinationPickerMessage)

int32_t EditorHook(float *, EditorState *, MyPlugin *, char, int32_t, void *) { return 0; }

void EditorShowPopup(EditorState *, int32_t) {}
