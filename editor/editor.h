// The synthesizer editor: what the rest of the system calls of it. The element handlers of its kinds,
// its hook and its popup switch reach the toolkit through the binding (ui/binding.h) that
// EditorBindUI fills in; the platform layers talk to it through the frame (editor/frame.h), and every
// menu is an immediate-mode body (editor/menu.h).
//
// The functions of modules still to come have small stand-ins in editor/stand_ins.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instance/patch_database.h"  // PatchDatabaseRebuild, called by the frame and the bank jobs
#include "instance/plugin.h"
#include "ui/binding.h"
#include "ui/element_handlers.h"
#include "ui/menu_item.h"

struct MenuItemList;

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

// Fills the editor's user content folders from the settings, with defaults below `baseFolder` (the
// platform's home or documents folder) where a setting is missing; the first default used opens the
// folders page. Nothing is stored or created: that waits for the user's confirmation (UserFoldersSet).
// Called by the platform layer when it makes the editor's window.
void EditorInitialiseUserFolders(MyPlugin *ui, const WideChar *baseFolder);
// Creates the folders the editor holds that the settings named (EditorInitialise's last step).
void EditorCreateStoredUserFolders(EditorState *editor);
// Creates both folders the editor holds, stores them under their settings and reloads the sample and
// patch databases (the folders page's confirmation).
void UserFoldersSet(MenuContext context);

// The pages of the about and folders popups.
void AboutPageDraw(MyPlugin *ui, float *liveParameters, EditorState *editor);
void FirstSetupPageBuild(EditorState *editor);
void FirstSetupPageDraw(MyPlugin *ui, float *liveParameters, EditorState *editor);
// The folders page's buttons (their argument: 0 the sample library row, 1 the patch folder row) and
// the folder chooser's completion (the context's user value is the row).
void FirstSetupBrowsePressed(MenuContext context);
void FirstSetupContinuePressed(MenuContext context);
void FirstSetupConfirmPressed(MenuContext context);
void FirstSetupFolderChosen(const WideChar *path, MenuContext context);

// Loads the next (forward) or previous patch: over the factory patches in natural order of their
// paths, or, for a user file, over the tree of the "UserPatches" folder (subfolders first, each with
// its whole content, then the files; both ends wrap around). A patch that cannot be placed in its list
// (a deleted file, a file outside the folder, no "UserPatches") gives the first factory patch. A
// failed load shows its errors and leaves the name and the source as they were.
void PatchStep(MyPlugin *ui, bool forward);

// Opens the patch browser (popup -8) with a new list of every patch (editor/patch_browser.h).
void PatchBrowserOpen(MyPlugin *ui);

// Arms MIDI learn for stepping to the previous (MIDI_LEARN_PRIOR_PATCH) or next patch: the learned
// controller is cleared before the action is set, and the blank popup opens.
void MIDILearnStart(MyPlugin *ui, uint8_t action);
// The MIDI-learn menu of the patch buttons (right release), shown under `element`.
void PatchStepShowMIDILearnMenu(MyPlugin *ui, UIElement *element);
void MIDILearnPatchMenuItems(MenuContext context);
void MIDILearnPatchMenuCallback(MenuContext context);

// The patch menu under `element`; nothing without the "UserPatches" setting.
void PatchMenuShow(MyPlugin *ui, UIElement *element);
// The patch menu's commands that the editor carries out: 1 the save dialog, 5 the initial patch (the
// current one goes to the recent list first), 14 the patch browser. False for any other tag.
bool PatchMenuCommand(MyPlugin *ui, int32_t tag);

// The small menus of the header and the settings button (bodies and their callbacks, editor/menu.h).
void PolyphonyMenuItems(MenuContext context);
void PolyphonyMenuCallback(MenuContext context);
void PitchBendRangeMenuItems(MenuContext context);
void PitchBendRangeMenuCallback(MenuContext context);
void SettingsMenuItems(MenuContext context);
void SettingsMenuCallback(MenuContext context);
// Flags of the settings menu.
constexpr uint32_t SETTINGS_MENU_FOLDERS = 1;    // "Change user content folders"
constexpr uint32_t SETTINGS_MENU_INIT = 4;       // the three init patch items
constexpr uint32_t SETTINGS_MENU_CONTRAST = 8;   // "High contrast"
// Shows the settings menu under `element`; `skinNames` (ended by null, or null for none) are the skin
// items, numbered from 1.
void WidgetShowSettingsMenu(MyPlugin *ui, UIElement *element, uint32_t flags, const WideChar *const *skinNames);
// The completions of the settings menu's dialogs.
void CustomSkinFolderChosen(const WideChar *path, MenuContext context);
void CustomInitPatchChosen(MyPlugin *ui, void *user, int file, const WideChar *path);

// The element whose rectangle clips the text that labels draw, or none.
void EditorSetTextClipElement(EditorState *editor, UIElement *element);
void EditorClearTextClipElement(EditorState *editor);

// What the links and "Visit website" open: the settings "WebsiteAddress" and "ChatAddress", or our
// own defaults when they are absent; an empty setting opens nothing. The caller frees the text.
WideChar *EditorWebsiteAddress();
WideChar *EditorChatAddress();

// Of other modules of the editor and of the patch menu (stand-ins in editor/stand_ins.cpp until they land).
// Tutorials: when the shown step waits for the popup just opened, go on to the next step.
void TutorialAdvanceIfWaiting(EditorState *editor);
// The patch menu's string pool, the items of one level appended to `list`, and its callback
// (editor/patch_menu.h says more).
WideChar *PatchMenuJoinPath(const WideChar *folder, const WideChar *name);
void PatchMenuFreeStrings();
void PatchMenuBuild(MenuItemList *list, MenuContext context, bool topLevel, void *data, bool separateMenu);
void PatchMenuAction(const WideChar *title, MenuContext context);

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
