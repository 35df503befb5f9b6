// The small menus of the header bar: polyphony, pitch-bend range, the MIDI-learn menu of the patch
// buttons and the settings menu with its button and dialog completions; and the addresses the links
// open (editor/editor.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/pickers.h"
#include "editor/widgets.h"
#include "engine/parameters.h"
#include "host/platform.h"
#include "runtime/file.h"
#include "runtime/settings.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/ui_settings.h"
#include "ui/ui_state.h"

namespace {

// Builds the header bar's small menus and supplies the addresses the links open. Each menu is one
// function that walks through its items: EditorMenuShow receives it with a callback, the callback
// passes it to EditorMenuRun, and an action runs where MenuAddItem returns true. As the body can
// run more than once for one menu, anything with a lasting effect belongs inside such a test.
// Choices end in ParameterSet, in the stored settings or in the UI's own setters, and those that
// need a file or folder finish later in a dialog completion.
constexpr const WideChar *kDefaultWebsiteAddress = U"https://tamsine.example/about";
constexpr const WideChar *kDefaultChatAddress = U"https://tamsine.example/chat";
constexpr const char *kInitPatchNotChanged = "The selected file could not be accessed. The init patch was not changed.";
// Everything optional in the settings menu: the content folders, the init patch choices and the
// high-contrast skin.
constexpr uint32_t kSettingsButtonFlags = SETTINGS_MENU_FOLDERS | SETTINGS_MENU_INIT | SETTINGS_MENU_CONTRAST;
// The order matters: SkinItems uses the position plus one as the skin number, so the first name is
// skin 1 and the second skin 2. The null ends the list.
const WideChar *const kSkinNames[] = {U"Classic skin", U"Gray skin", nullptr};

// What WidgetShowSettingsMenu was given, for both passes of the menu's body.
uint32_t settingsMenuFlags;
// Only the pointer is kept, so the array must outlive the menu, as the constant kSkinNames does.
// Null drops the whole skin section, high contrast and custom skin included.
const WideChar *const *settingsMenuSkins;

uint32_t Checked(bool checked) { return checked ? MENU_CHECKED : 0; }

// The setting's text, or `fallback` when it is absent; the caller frees it.
WideChar *SettingOr(const WideChar *key, const WideChar *fallback) {
  // Only an absent setting gives way to the fallback; a stored but empty one is returned as it is.
  WideChar *value = SettingsGetString(key, 0);
  if (value) return value;
  size_t length = WideStringLength(fallback);
  // The fallback is copied so that the caller can free the result in either case. The extra
  // character is the terminator, and a failed allocation returns null, which the callers have to
  // expect.
  WideChar *copy = (WideChar *)malloc((length + 1) * sizeof(WideChar));
  if (copy) memcpy(copy, fallback, (length + 1) * sizeof(WideChar));
  return copy;
}

// Takes ownership of the address and frees it whether or not it was opened; null and empty texts
// open nothing.
void OpenAddress(WideChar *address) {
  if (address && address[0]) PlatformOpenURL(address);
  free(address);
}

// A null text equals nothing, but expected must not be null. Comparing the lengths first keeps
// memcmp inside both strings.
bool WideEquals(const WideChar *text, const WideChar *expected) {
  return text && WideStringLength(text) == WideStringLength(expected) &&
         !memcmp(text, expected, WideStringLength(expected) * sizeof(WideChar));
}

// The pitch-bend items: steps 0 to 10 (semitones), 11, 23 and 35 (octaves) of a 36-step scale.
constexpr int32_t kBendSteps[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 23, 35};

void PitchBendItems(MenuContext *context, int32_t parameter, const char *direction) {
  // A value that is not finite becomes 0, since converting it to an integer would be undefined.
  float value = FiniteOrZero(context->synth->liveParameters[parameter]);
  // The factor just under 1 keeps the top of the range on the last step: 1.0 gives 35.9964 and so
  // 35, not 36. A step that is not in the table, such as 15, leaves every item unchecked.
  int32_t current = (int32_t)floorf(value * 36.0f * 0.9999f);
  for (int32_t step : kBendSteps) {
    char label[32];
    // Step 0 reads "1 semitone", step 1 "2 semitones", step 11 "1 octave" and step 23 "2 octaves".
    if (step < 11) snprintf(label, sizeof label, "%d semitone%s %s", (int)step + 1, step ? "s" : "", direction);
    else snprintf(label, sizeof label, "%d octave%s %s", (int)(step + 1) / 12, step > 11 ? "s" : "", direction);
    WideChar wide[32];
    size_t i = 0;
    // Widening one char at a time is enough because the labels are plain ASCII. Both buffers have
    // the same capacity, so the terminator fits as well.
    for (; label[i]; i++) wide[i] = (WideChar)label[i];
    wide[i] = 0;
    if (MenuAddItem(context, wide, Checked(current == step))) {
      // Stores the middle of the step, away from its edges, so rounding cannot shift it: step 2 is
      // stored as 2.5 / 36 and reads back as 2.4997, which truncates to 2.
      ParameterSet(context->ui, parameter, ((float)step + 0.5f) / 36.0f);
    }
  }
}

// Clears the running value and the stored setting together, so that the two agree; 0 stands for no
// controller.
void RemoveAssignment(std::atomic<uint8_t> *controller, const WideChar *key) {
  controller->store(0);
  SettingsSetString(key, U"0");
}

void SkinItems(MenuContext *context) {
  const WideChar *const *names = settingsMenuSkins;
  if (!names) return;
  MenuAddItem(context, nullptr, MENU_SEPARATOR);
  for (int32_t i = 0; names[i]; i++) {
    if (MenuAddItem(context, names[i], Checked(uiState.skin == i + 1))) UISetSkin(i + 1);
  }
  // The flag is tested before MenuAddItem is called, so without it the item is left out, not
  // greyed.
  if ((settingsMenuFlags & SETTINGS_MENU_CONTRAST) &&
      MenuAddItem(context, U"High contrast", Checked(uiState.skin == SKIN_HIGH_CONTRAST))) {
    UISetSkin(SKIN_HIGH_CONTRAST);
  }
  if (MenuAddItem(context, U"Custom skin...", Checked(uiState.skin == SKIN_CUSTOM))) {
    // Nothing changes yet: the skin is switched in CustomSkinFolderChosen, once a folder has been
    // picked.
    DialogBrowseFolder(context->ui, CustomSkinFolderChosen, nullptr);
  }
}

void InitPatchItems(MenuContext *context) {
  // The setting has three forms: absent or "!" for the default, "e" for the empty patch, and
  // otherwise the path of a patch file.
  WideChar *init = SettingsGetString(kSettingCustomInitPatch, 0);
  bool byDefault = !init || WideEquals(init, U"!");
  bool empty = WideEquals(init, U"e");
  // The two flags hold all that the items need, so the text can go before the menu is built.
  free(init);
  MenuAddItem(context, nullptr, MENU_SEPARATOR);
  if (MenuAddItem(context, U"Init to default", Checked(byDefault))) SettingsSetString(kSettingCustomInitPatch, U"!");
  if (MenuAddItem(context, U"Init to empty patch", Checked(empty))) SettingsSetString(kSettingCustomInitPatch, U"e");
  if (MenuAddItem(context, U"Custom init patch...", Checked(!byDefault && !empty))) {
    DialogBrowseFile2(context->ui, ".synthpatch", nullptr, "Patch files", kDialogBrowseOpen | kDialogBrowseInUserPatches,
                      CustomInitPatchChosen, nullptr);
  }
}

}  // namespace

WideChar *EditorWebsiteAddress() { return SettingOr(kSettingWebsiteAddress, kDefaultWebsiteAddress); }

WideChar *EditorChatAddress() { return SettingOr(kSettingChatAddress, kDefaultChatAddress); }

void PolyphonyMenuItems(MenuContext context) {
  const float *live = context.synth->liveParameters;
  int32_t voices = PolyphonyMaximum(live);
  struct Row {
    const WideChar *label;
    int32_t voices;
  };
  const Row rows[] = {{U"Monophonic", 1}, {U"4 voices", 4},   {U"8 voices", 8},  {U"12 voices", 12},
                      {U"16 voices", 16}, {U"24 voices", 24}, {U"32 voices", 32}};
  for (const Row &row : rows) {
    // The monophonic row looks at its own switch and not at the voice count.
    bool checked = row.voices == 1 ? live[P_MstMono] > 0.5f : voices == row.voices;
    if (!MenuAddItem(&context, row.label, Checked(checked))) continue;
    ParameterSet(context.ui, P_MstMono, row.voices == 1 ? 1.0f : 0.0f);
    // The count is stored plus one, as a fraction of 65536: 8 voices give 9 / 65536, which a float
    // holds exactly. The mono switch is written as well, so choosing a voice count also leaves
    // mono mode.
    ParameterSet(context.ui, P_MaxPoly, (float)(row.voices + 1) / 65536.0f);
  }
}

void PolyphonyMenuCallback(MenuContext context) { EditorMenuRun(context, PolyphonyMenuItems); }

void PitchBendRangeMenuItems(MenuContext context) {
  PitchBendItems(&context, P_PBUp, "up");
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  PitchBendItems(&context, P_PBDown, "down");
}

void PitchBendRangeMenuCallback(MenuContext context) { EditorMenuRun(context, PitchBendRangeMenuItems); }

void MIDILearnPatchMenuItems(MenuContext context) {
  // Each controller is read once, so an item's check mark and the state of its "Remove assignment"
  // agree even if another thread assigns one meanwhile.
  uint8_t prior = pluginSettings.priorPatchController.load(), next = pluginSettings.nextPatchController.load();
  if (MenuAddItem(&context, U"MIDI learn prior patch...", Checked(prior != 0))) {
    MIDILearnStart(context.ui, MIDI_LEARN_PRIOR_PATCH);
  }
  if (MenuAddItem(&context, U"Remove assignment", prior ? 0 : MENU_DISABLED)) {
    RemoveAssignment(&pluginSettings.priorPatchController, kSettingMIDILearnCCForPriorPatch);
  }
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  if (MenuAddItem(&context, U"MIDI learn next patch...", Checked(next != 0))) {
    MIDILearnStart(context.ui, MIDI_LEARN_NEXT_PATCH);
  }
  if (MenuAddItem(&context, U"Remove assignment", next ? 0 : MENU_DISABLED)) {
    RemoveAssignment(&pluginSettings.nextPatchController, kSettingMIDILearnCCForNextPatch);
  }
}

void MIDILearnPatchMenuCallback(MenuContext context) { EditorMenuRun(context, MIDILearnPatchMenuItems); }

void PatchStepShowMIDILearnMenu(MyPlugin *ui, UIElement *element) {
  EditorMenuShow(ui, element, MIDILearnPatchMenuItems, MIDILearnPatchMenuCallback, nullptr);
}

void SettingsMenuItems(MenuContext context) {
  EditorState *editor = context.editor;
  if (MenuAddItem(&context, U"Audio and MIDI...", 0)) EditorShowPopup(editor, EDITOR_POPUP_AUDIO_SETTINGS);
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  PlatformSettingsMenuItems(&context);
  SkinItems(&context);
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  // Copied before the three items, because UISetRefresh may change the value while they are still
  // being tested. An interval other than 17, 50 or 200 ms leaves all three unchecked.
  int32_t refresh = uiState.refreshMilliseconds;
  if (MenuAddItem(&context, U"Fast UI refresh", Checked(refresh == 17))) UISetRefresh(17);
  if (MenuAddItem(&context, U"Normal UI refresh", Checked(refresh == 50))) UISetRefresh(50);
  if (MenuAddItem(&context, U"Slow UI refresh", Checked(refresh == 200))) UISetRefresh(200);
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  if ((settingsMenuFlags & SETTINGS_MENU_FOLDERS) && MenuAddItem(&context, U"Change user content folders", 0)) {
    EditorShowPopup(editor, EDITOR_POPUP_FOLDERS);
  }
  if (settingsMenuFlags & SETTINGS_MENU_INIT) InitPatchItems(&context);
  MenuAddItem(&context, nullptr, MENU_SEPARATOR);
  if (MenuAddItem(&context, U"About", 0)) EditorShowPopup(editor, EDITOR_POPUP_ABOUT);
  if (MenuAddItem(&context, U"Visit website", 0)) OpenAddress(EditorWebsiteAddress());
}

void SettingsMenuCallback(MenuContext context) { EditorMenuRun(context, SettingsMenuItems); }

void WidgetShowSettingsMenu(MyPlugin *ui, UIElement *element, uint32_t flags, const WideChar *const *skinNames) {
  // Both variables must be set before EditorMenuShow, since the menu's body takes no arguments of
  // its own and reads them from here.
  settingsMenuFlags = flags;
  settingsMenuSkins = skinNames;
  EditorMenuShow(ui, element, SettingsMenuItems, SettingsMenuCallback, nullptr);
}

void CustomSkinFolderChosen(const WideChar *path, MenuContext) {
  // The path is stored before the switch, so that a skin loaded from this setting comes from the
  // new folder.
  SettingsSetString(kSettingCustomSkin, path);
  UISetSkin(SKIN_CUSTOM);
}

void CustomInitPatchChosen(MyPlugin *ui, void *, int file, const WideChar *path) {
  // A negative file means that it could not be opened; the setting then keeps its former value.
  if (file < 0) {
    DialogShowError(ui, kInitPatchNotChanged);
    return;
  }
  // The open file only shows that the path can be accessed. It is closed unread, and just the path
  // is kept.
  FileClose(file);
  SettingsSetString(kSettingCustomInitPatch, path);
}

UI_HANDLER(WidgetSettingsButtonMessage) {
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  switch (message) {
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_CUSTOM_PAINT:
      // Without a label override, high contrast falls back to the skin picture, and without a
      // picture nothing is painted.
      if (uiState.highContrast && element->labelOverride) {
        WidgetPaintLabelledBox(editor, element, element->labelOverride);
      } else if (SkinImage *image = SkinImageGet(SKIN_SettingsButton)) {
        UIDrawImage(&editor->canvas, image, element->x, element->y, true);
      }
      break;
    case UI_MSG_ACTIVATE:
      if (ui) WidgetShowSettingsMenu(ui, element, kSettingsButtonFlags, kSkinNames);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (data) WidgetHeaderButtonOverlay(static_cast<UIPressedRectangle *>(data));
      break;
    default:
      break;
  }
}
