// The synthesizer editor: what the rest of the system calls of it. The element handlers of its kinds,
// its hook and its popup switch reach the toolkit through the binding (ui/binding.h) that
// EditorBindUI fills in; the platform layers talk to it through the frame (editor/frame.h), and every
// menu is an immediate-mode body (editor/menu.h).
//
// Several of these are still small: most buttons behave as static areas, the hook paints neither
// the main page's pictures nor the value tooltip, patch stepping and the patch database do nothing
// yet, and only the popup rows without a builder exist (editor/stand_ins.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "instance/plugin.h"
#include "ui/binding.h"
#include "ui/element_handlers.h"
#include "ui/menu_item.h"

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
// Named by the hook.
UI_HANDLER(WidgetUnisonVoicesMessage);
UI_HANDLER(WidgetSequencePitchMessage);
UI_HANDLER(WidgetSequenceStyleMessage);
UI_HANDLER(WidgetOscWaveformMessage);
// The three root elements: a group for the role query, nothing else.
UI_HANDLER(EditorRootElementMessage);

// The editor's kinds by their definition names, for the toolkit's binding.
extern const UIElementKind editorElementKinds[];
extern const uint64_t editorElementKindCount;

// The editor's hook, one of the commands of ui/element_handlers.h.
int32_t EditorHook(float *liveParameters, EditorState *editor, MyPlugin *ui, char command, int32_t parameter,
                   void *record);

// Popup ids (0 none).
enum EditorPopupId : int32_t {
  EDITOR_POPUP_NONE = 0,
  EDITOR_POPUP_ABOUT = -2,
  EDITOR_POPUP_SAMPLE_SELECT = -3,
  EDITOR_POPUP_SAMPLE_IMPORT = -4,
  EDITOR_POPUP_FOLDERS = -5,
  EDITOR_POPUP_BLANK = -6,  // the MIDI-learn and busy overlays
  EDITOR_POPUP_AUDIO_SETTINGS = -7,
  EDITOR_POPUP_PATCH_BROWSER = -8,
};
// Opens the popup with that id, or closes the open one for id 0 (focus restored, hover cleared).
void EditorShowPopup(EditorState *editor, int32_t popupId);
// Gives the popup id (-2 to -8) the page that a layer above the editor builds (the standalone host's
// audio settings page); main thread, before the popup is first opened. Other ids are ignored.
void EditorSetPopupPage(int32_t popupId, const PageDescriptor *page);

// Sets up the editor of one instance: the element tree, the main page from the pack's UI definition,
// the popup list, then the platform window (PlatformGraphicsInitialiseInstance).
void EditorInitialise(EditorState *editor, MyPlugin *ui);
// Frees the element tree; the window is the platform's.
void EditorDestroy(EditorState *editor);

// Loads the next (forward) or previous patch.
void PatchStep(MyPlugin *ui, bool forward);
// Rebuilds the patch database from the pack and the user patch folder; `ui` may be null.
void PatchDatabaseRebuild(MyPlugin *ui);

// The items of one folder of the patch menu (`data`: a factory category, the recent patches or a
// folder path), for a platform that fills the menu's folders when they open; the caller frees the
// array, not the labels.
MenuItem *PatchMenuUpdate(MenuContext *context, bool topLevel, void *data, bool separateMenu, size_t *count);
// Chooses the editor's user content folders, with defaults under the platform's base folder (the home
// folder on macOS, the documents folder on Linux); the platform calls it when it makes the window.
void EditorInitialiseUserFolders(MyPlugin *ui, const WideChar *baseFolder);

// Menu bodies shown by the frame: the preview area's menu (the user value is the area) and the
// background menu (the user value is the page name list, or null).
void VisualiserMenuItems(MenuContext context);
void BackgroundMenuItems(MenuContext context);
void VisualiserMenuCallback(MenuContext context);
void BackgroundMenuCallback(MenuContext context);

// The parameter context menu's callback (it runs the body again for the parameter the frame
// remembered) and the completion of its typed-value prompt (the user value is the parameter).
void ParameterContextMenuCallback(MenuContext context);
void ParameterValueTyped(const char *text, MenuContext context);

// Fills in the toolkit's binding with the parameter table, the instances and the editor's kinds, hook
// and popups; main thread, before the toolkit reads a UI definition.
void EditorBindUI();
// The same, and the editor record's view of `plugin`.
void EditorBind(MyPlugin *plugin);
