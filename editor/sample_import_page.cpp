// The sample import popup (id -4): the first pass that lets the engine play the file, the category,
// the root note grid, the imported name, and "Finish import" or "Cancel import" (editor/samples.h).
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "editor/samples.h"
#include "editor/tutorial.h"
#include "editor/widgets.h"
#include "engine/status.h"
#include "host/platform.h"
#include "instance/sample_import.h"
#include "runtime/wav_decode.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Takes a chosen audio file from its path to a sample in a slot. SampleImportBegin runs a first
// pass over the file and, when that yields an identifier, opens the popup. The note grid, category
// buttons and rename prompt then change fields of the editor state, and Finish runs
// SampleImportFile again with those fields and fills the target slot. Between the passes the path
// is owned by editor->importPath. Slot, category and configuration are shared with the sample
// picker, to which Cancel returns.
constexpr int32_t kNameLimitTyped = 250;
constexpr int32_t kNotesPerOctave = 12;
// Octave buttons carry on numbering after the notes: 1 to 12 are notes, 13 to 21 octaves.
// SampleRootKeyAfter and the note picker tell the two rows apart by this value alone.
constexpr int32_t kFirstOctaveValue = 13;
constexpr int32_t kButtonWidth = 22, kButtonHeight = 21;

// The editor's copy serves Finish and the checked boxes, the status copy is published when there
// is a status; setting both here keeps them equal.
void SetImportRootKey(MyPlugin *ui, EditorState *editor, int32_t key) {
  editor->importRootKey = key;
  if (SynthStatus *status = ui ? ui->synth.status : nullptr) StatusSet(status->importRootKey, (uint64_t)key);
}

// The three text buttons of the popup: drawn only in high contrast.
void TextButton(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                void *data, const char *label, void (*activate)(MyPlugin *ui, EditorState *editor, UIElement *element)) {
  switch (message) {
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_ACTIVATE:
      activate(ui, editor, element);
      break;
    case UI_MSG_CUSTOM_PAINT:
      WidgetPaintHighContrastButton(editor, element, label);
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (!uiState.highContrast) static_cast<UIPressedRectangle *>(data)->cornerRadius = 2;
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

void Rename(MyPlugin *ui, EditorState *editor, UIElement *element) {
  WideChar initial[kNameLimitTyped + 1];
  size_t length = 0;
  // Stops after 250 cells, which leaves the last of the 251 for the terminator.
  for (; editor->importName[length] && length < (size_t)kNameLimitTyped; length++) initial[length] = editor->importName[length];
  initial[length] = 0;
  char *text = WideStringToNarrow(initial, -1);
  DialogShowTextPrompt(ui, "Imported name of sample:", text ? text : "", SampleImportNameEntered, nullptr, element);
  free(text);
}

void Finish(MyPlugin *ui, EditorState *editor, UIElement *) {
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  uint64_t identifier = 0;
  // Unlike the first pass, this one gets the chosen root key, the category as last clicked and the
  // name after any rename, with false as its last argument.
  SampleImportFile(ui, editor->importPath, editor->importName, editor->importRootKey, editor->samplePickerCategory,
                   SamplePickerConfigurationOf(editor)->resourceType, &identifier, false);
  // The identifier stays 0 when the import yields nothing, and the slot then keeps what it had.
  if (identifier) SampleSlotSet(ui, editor->sampleTargetSlot, identifier);
}

// The null slot element makes SamplePickerOpen keep the target slot and configuration already in
// the editor.
void Cancel(MyPlugin *ui, EditorState *editor, UIElement *) { SamplePickerOpen(ui, editor, nullptr); }

}  // namespace

// A note value moves the key within its octave, an octave value keeps the note; any other value
// leaves the key as it is, apart from the clamp. For a key 25 above the lowest the note is 25 % 12
// = 1: value 5 adds 4 - 1 = 3 for offset 28, and value 16 gives 3 * 12 + 1 = offset 37.
int32_t SampleRootKeyAfter(int32_t key, int32_t value) {
  int32_t t = key - kImportLowestKey;
  // The remainder of a negative number would be a negative note, so a key below the range counts
  // as offset 0.
  if (t < 0) t = 0;
  int32_t note = t % kNotesPerOctave;
  int32_t next = key;
  if (value >= 1 && value <= kNotesPerOctave) next = key + (value - 1) - note;
  else if (value >= kFirstOctaveValue && value < kFirstOctaveValue + 9) next = (value - kFirstOctaveValue) * kNotesPerOctave + note + kImportLowestKey;
  if (next < kImportLowestKey) next = kImportLowestKey;
  if (next > kImportHighestKey) next = kImportHighestKey;
  return next;
}

void SampleImportPopupOpen(EditorState *editor) {
  TutorialHoldAdvance(editor);
  EditorShowPopup(editor, EDITOR_POPUP_SAMPLE_IMPORT);
  const SamplePickerConfiguration *configuration = SamplePickerConfigurationOf(editor);
  // Zero means "not set" here, and each axis falls back to the picker's position on its own.
  int32_t dx = configuration->importX ? configuration->importX : configuration->popupX;
  int32_t dy = configuration->importY ? configuration->importY : configuration->popupY;
  for (uint64_t i = 0; editor->popupList && i < editor->popupList->count; i++) {
    // SampleImportPopupBuild lays the elements out from 0, 0, so they are moved into place once
    // the popup is shown. Running this twice on one list would shift it twice.
    UIElementOffset(editor->popupList->items[i], dx, dy);
  }
  TutorialReleaseAdvance(editor);
}

// Takes ownership of `path`, which must come from the malloc family and must not be
// editor->importPath itself, since that is freed first. A null path just clears the stored one.
void SampleImportBegin(MyPlugin *ui, EditorState *editor, WideChar *path) {
  free(editor->importPath);
  editor->importPath = path;
  if (!path) return;
  uint64_t identifier = 0;
  SampleImportFile(ui, path, editor->importName, 0, editor->samplePickerCategory, SamplePickerConfigurationOf(editor)->resourceType,
                   &identifier, true);
  // Without an identifier no popup opens and the status is left alone, though the path is already
  // stored.
  if (identifier == 0) return;
  if (SynthStatus *status = ui->synth.status) {
    // The slot is published plus one, so slot 0 gives 1.
    StatusSet(status->importMarker, (uint64_t)editor->sampleTargetSlot + 1);
    StatusSet(status->importRootKey, (uint64_t)editor->importRootKey);
  }
  SampleImportPopupOpen(editor);
  // Replaces whatever name an earlier import left; Rename starts from this one.
  SampleImportDefaultName(path, editor->importName);
}

void SampleImportPopupBuild(EditorState *editor) {
  UIElementList *list = editor->popupList;
  // Hit testing takes the first element in list order, so a background the size of the page would
  // take every click meant for the buttons; the static panel after them keeps clicks from the editor.
  if (UIElement *background = EditorAddElement(list, 0, 0, 296, 244, WidgetSampleImportPopupBackgroundMessage, 0)) {
    background->flags |= UI_ELEMENT_NO_HIT;
  }
  EditorAddElement(list, 152, 208, 83, 21, WidgetCancelImportButtonMessage, 0);
  EditorAddElement(list, 61, 208, 83, 21, WidgetFinishImportButtonMessage, 0);
  for (int32_t k = 0; k < kNotesPerOctave; k++) {
    EditorAddElement(list, 15 + kButtonWidth * k, 143, kButtonWidth, kButtonHeight, WidgetRootNotePickerMessage, (float)(k + 1));
  }
  for (int32_t k = 0; k < 9; k++) {
    EditorAddElement(list, 15 + kButtonWidth * k, 169, kButtonWidth, kButtonHeight, WidgetRootNotePickerMessage,
                     (float)(k + kFirstOctaveValue));
  }
  for (int32_t i = 0; i < kSampleCategoryCount; i++) {
    // Five categories to a row: category 7 lands in column 2, row 1, at 121, 91.
    EditorAddElement(list, 15 + 53 * (i % 5), 70 + 21 * (i / 5), 53, 21, WidgetSampleCategoryMessage, (float)i);
  }
  EditorAddElement(list, 226, 18, 59, 21, WidgetRenameSampleButtonMessage, 0);
  EditorAddElement(list, 0, 0, 0, 0, WidgetSampleImportImagesMessage, 0);
  EditorAddElement(list, 0, 0, 296, 244, UIElementStaticMessage, 0);
  // Being last, this huge element gets just the clicks nothing before it took, which are those
  // outside the panel.
  EditorAddElement(list, -2500, -2500, 5000, 5000, WidgetClosePopupButtonMessage, 0);
}

UI_HANDLER(WidgetSampleImportPopupBackgroundMessage) {
  (void)synth, (void)ui;
  if (message == UI_MSG_ROLE) *static_cast<int32_t *>(data) = UI_ROLE_STATIC;
  if (message != UI_MSG_PAINT) return;
  UIDrawBlockScaled(&editor->canvas, 0, 0, uiState.designWidth, uiState.designHeight,
                    uiState.palette[PAL_POPUP_MEDIUM_BACKGROUND]);
  SamplePopupPaintPicture(editor, element, SKIN_SampleImportPopup, editor->importName);
}

UI_HANDLER(WidgetSampleImportImagesMessage) {
  (void)synth, (void)ui;
  if (message == UI_MSG_ROLE) *static_cast<int32_t *>(data) = UI_ROLE_STATIC;
  if (message != UI_MSG_PAINT) return;
  // The offsets 70 and 143 match the button grids in SampleImportPopupBuild; move both together.
  UIDrawImage(&editor->canvas, SkinImageGet(SKIN_SampleCategories), element->x + 15, element->y + 70, true);
  UIDrawImage(&editor->canvas, SkinImageGet(SKIN_RootNotes), element->x + 15, element->y + 143, true);
}

UI_HANDLER(WidgetRootNotePickerMessage) {
  int32_t value = (int32_t)element->value;
  int32_t t = editor->importRootKey - kImportLowestKey;
  if (t < 0) t = 0;
  switch (message) {
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_RADIO;
      break;
    case UI_MSG_ACTIVATE:
      SetImportRootKey(ui, editor, SampleRootKeyAfter(editor->importRootKey, value));
      break;
    case UI_MSG_CUSTOM_PAINT: {
      // One box is checked in each row: a key at offset 25 checks value 2 (note 1) and value 15
      // (octave 2).
      bool checked = value < kFirstOctaveValue ? value - 1 == t % kNotesPerOctave : value - kFirstOctaveValue == t / kNotesPerOctave;
      if (checked) WidgetPaintCheckedBox(editor, element);
      break;
    }
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

UI_HANDLER(WidgetRenameSampleButtonMessage) { TextButton(synth, editor, ui, element, message, data, "Rename", Rename); }

UI_HANDLER(WidgetFinishImportButtonMessage) { TextButton(synth, editor, ui, element, message, data, "Finish import", Finish); }

UI_HANDLER(WidgetCancelImportButtonMessage) { TextButton(synth, editor, ui, element, message, data, "Cancel import", Cancel); }

void SampleImportFileChosen(MyPlugin *ui, void *user, int file, const WideChar *path) {
  (void)user;
  if (file < 0) {
    DialogShowError(ui, "The selected file could not be accessed.");
    return;
  }
  // The import works from the path, so the descriptor is closed unread.
  close(file);
  if (!path) return;
  // SampleImportBegin keeps and later frees its path, so it gets a copy of its own.
  WideChar *copy = (WideChar *)malloc((WideStringLength(path) + 1) * sizeof(WideChar));
  if (!copy) return;
  WideStringCopy(copy, path);
  SampleImportBegin(ui, &ui->editor, copy);
}

void SampleImportNameEntered(const char *text, MenuContext context) {
  // An empty entry keeps the previous name.
  if (!context.ui || !text || !text[0]) return;
  EditorState *editor = &context.ui->editor;
  size_t length = 0;
  for (; text[length] && length < (size_t)kNameLimitTyped; length++) editor->importName[length] = WideCharFromByte(text[length]);
  editor->importName[length] = 0;
}
