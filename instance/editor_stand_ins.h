// The synthesizer editor's element handlers, hook and popup switch as the toolkit's binding names
// them (ui/binding.h). Until the editor's own modules provide them, ui definition kinds of the editor
// behave as static areas, the hook knows no kinds of its own and there are no popups to show
// (instance/editor_stand_ins.cpp).
#pragma once

#include <cstdint>

#include "ui/binding.h"
#include "ui/element_handlers.h"

// The editor's kinds.
UI_HANDLER(WidgetDialMessage);
UI_HANDLER(WidgetToggleMessage);
UI_HANDLER(WidgetXYPadMessage);
UI_HANDLER(WidgetHighContrastGroupMessage);
UI_HANDLER(WidgetHighContrastLabelMessage);
UI_HANDLER(WidgetHighContrastTitleMessage);
UI_HANDLER(WidgetPolyphonyMessage);
UI_HANDLER(WidgetInfoTextMessage);
UI_HANDLER(WidgetResizePadMessage);
UI_HANDLER(WidgetCopyButtonMessage);
UI_HANDLER(WidgetHelpButtonMessage);
UI_HANDLER(WidgetSettingsButtonMessage);
UI_HANDLER(WidgetBypassFXButtonMessage);
UI_HANDLER(WidgetBypassSequencerButtonMessage);
UI_HANDLER(WidgetPatchMenuButtonMessage);
UI_HANDLER(WidgetPreviousPatchButtonMessage);
UI_HANDLER(WidgetNextPatchButtonMessage);
UI_HANDLER(WidgetPitchBendButtonMessage);
UI_HANDLER(WidgetClosePopupButtonMessage);
UI_HANDLER(WidgetClosePopupButton2Message);
UI_HANDLER(WidgetWebsiteLinkMessage);
UI_HANDLER(WidgetChatLinkMessage);
UI_HANDLER(WidgetModulationDestinationPickerMessage);

// The synthesizer editor's hook, one of the commands of ui/element_handlers.h.
int32_t EditorHook(float *liveParameters, EditorState *editor, MyPlugin *ui, char command, int32_t parameter,
                   void *record);
// Opens the popup with that id, or closes the open one for id 0.
void EditorShowPopup(EditorState *editor, int32_t popupId);

// The editor's kinds by their definition names, for the toolkit's binding.
extern const UIElementKind editorElementKinds[];
extern const uint64_t editorElementKindCount;
