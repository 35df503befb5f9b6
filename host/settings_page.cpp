// The audio and MIDI settings page (host/settings_page.h).
#include "host/settings_page.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "editor/editor.h"
#include "host/platform.h"
#include "host/standalone_host.h"
#include "runtime/settings.h"
#include "ui/canvas.h"
#include "ui/palette.h"
#include "ui/text.h"
#include "ui/ui_state.h"

const WideChar kNativeSampleRateLabel[] = U"Native (fastest)";

const PageDescriptor kAudioSettingsPage = {nullptr, 1, AudioSettingsPageBuild, AudioSettingsPageDraw};

namespace {

constexpr int32_t kPageHalfWidth = 280;  // the page's band is 560 units wide
constexpr int32_t kRowLabelStyle = 0;    // the 8-pixel font class
constexpr int32_t kTitleStyle = 2;       // the 11-pixel font class
constexpr int32_t kWarningRowHeight = 18;

// The tempo button of the page on show, which the tempo prompt's answer relabels; it is the current
// page's whenever popup -7 is open, since only this page's builder fills that popup.
UIElement *pageTempoButton;

// The chosen name is null until a row is chosen and again after the list is cleared, so the button
// needs a text of its own for that state.
const WideChar *ChosenName(const HostDeviceList &list) { return list.chosenName ? list.chosenName : U"(none)"; }

// Closing and opening again makes the builder run anew, so that labels and warnings show the
// present state. The old page's elements are gone afterwards, so callers do this last and do not
// touch their context's element again.
void ReopenPage(EditorState *editor) {
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  EditorShowPopup(editor, EDITOR_POPUP_AUDIO_SETTINGS);
  editor->dirty = 1;
}

// A static text; it takes no clicks, so that a row's button over its 400-unit label gets them.
void AddLabel(EditorState *editor, int32_t x, int32_t y, int32_t width, int32_t height, const WideChar *text,
              int32_t alignment, int32_t style) {
  // The label may be null when it could not be added; the page is then built without it.
  if (UIElement *label = PopupAddTextLabel(editor, x, y, width, height, text, alignment, style)) {
    label->flags |= UI_ELEMENT_NO_HIT;
  }
}

// `a` is the page's centre in design units. The label spans a - 200 to a + 200 and the button a -
// 20 to a + 200, so the two overlap and share their right edge.
void AddRow(EditorState *editor, int32_t a, int32_t y, const WideChar *label, const WideChar *value,
            UITextButtonFunction pressed, int32_t iconStyle) {
  AddLabel(editor, a - 200, y, 400, 21, label, UI_ALIGN_LEFT, kRowLabelStyle);
  UIElement *button = PopupAddTextButton(editor, a - 20, y, 220, 21, value, pressed, nullptr, iconStyle);
  // The tempo row is recognised by its handler. Its button is the one that must be found again
  // later, when the prompt is answered; it is null when it could not be added.
  if (pressed == TempoButtonPressed) pageTempoButton = button;
}

void SampleRatePressed(MenuContext context) { SampleRateButtonPressed(context.ui, context.element); }

// The choice runs the same body that listed the items, so the item order in both passes must
// agree. The same holds for the MIDI input and the buffer size.
void OutputChosen(MenuContext context) { EditorMenuRun(context, AudioOutputDeviceMenuSelected); }
void MIDIInputChosen(MenuContext context) { EditorMenuRun(context, MIDIInputDeviceMenuSelected); }
void BufferSizeChosen(MenuContext context) { EditorMenuRun(context, BufferSizeMenuItems); }
void NativeSampleRateItems(MenuContext context) { MenuAddItem(&context, kNativeSampleRateLabel, MENU_CHECKED); }
void NativeSampleRateChosen(MenuContext) {}

// One row per device, checked when its name is the chosen one; answers the chosen row in the run pass,
// or -1.
int64_t DeviceMenu(MenuContext *context, const HostDeviceList &list) {
  for (size_t i = 0; i < list.count; i++) {
    const WideChar *name = list.rows[i].name;
    // Text is compared, not pointers, so two devices of the same name are both shown checked. The
    // choice itself goes by row number and still tells them apart.
    bool checked = list.chosenName && name && std::u32string_view(name) == std::u32string_view(list.chosenName);
    // While the menu is being listed this is false for each row, so the loop adds them all; in the
    // run pass it is true at the row picked.
    if (MenuAddItem(context, name, checked ? MENU_CHECKED : 0)) return static_cast<int64_t>(i);
  }
  return -1;
}

}  // namespace

void StandaloneHostTempoSave(UITextButton *button) {
  // The tempo is copied under the mutex and the lock released at once, so that formatting and
  // storing do not hold up the MIDI thread, which takes the same mutex.
  pthread_mutex_lock(&standaloneHost.mutex);
  double tempo = standaloneHost.tempo;
  pthread_mutex_unlock(&standaloneHost.mutex);
  char text[16];
  snprintf(text, sizeof text, "%.2f", tempo);
  WideChar *wide = WideStringFromBytes(text, -1);
  // When the conversion fails, both the label and the stored setting keep their old text.
  if (!wide) return;
  if (button) WideStringReplace(&button->label, wide);
  SettingsSetString(kSettingStandaloneHostBPM, wide);
  free(wide);
}

void AudioSettingsPageBuild(EditorState *editor) {
  const HostDevices &devices = standaloneHost.devices;
  int32_t a = uiState.designWidth / 2;
  // Forgets the previous page's button before the new rows are added; the tempo row below sets it
  // again.
  pageTempoButton = nullptr;
  AddLabel(editor, a - 200, 30, 400, 40, U"Audio and MIDI Settings", UI_ALIGN_CENTRE, kTitleStyle);
  AddRow(editor, a, 90, U"Audio output device:", ChosenName(devices.outputs), AudioOutputDeviceButtonPressed,
         UI_ICON_DROP_DOWN);
  AddRow(editor, a, 120, U"MIDI input device:", ChosenName(devices.midiInputs), MIDIInputDeviceButtonPressed,
         UI_ICON_DROP_DOWN);
  AddRow(editor, a, 150, U"Audio buffer size:", kHostBufferSizes[standaloneHost.bufferSizeChosen].label,
         BufferSizeButtonPressed, UI_ICON_DROP_DOWN);
  AddRow(editor, a, 180, U"Audio sample rate:", SampleRateButtonLabel(), SampleRatePressed, UI_ICON_DROP_DOWN);
  // The value starts empty because the call at the end of this function writes the label, which
  // leaves the number format in one place.
  AddRow(editor, a, 210, U"Tempo (BPM):", U"", TempoButtonPressed, UI_ICON_PENCIL);
  PopupAddTextButton(editor, a - 200, 245, 125, 21, U"Refresh devices", RefreshDevicesPressed, nullptr, UI_ICON_NONE);
  PopupAddTextButton(editor, a + 126, 245, 74, 21, U"OK", AudioSettingsOKPressed, nullptr, UI_ICON_NONE);
  if (devices.warningCount) {
    AddLabel(editor, a - 200, 280, 400, kWarningRowHeight, U"Warnings:", UI_ALIGN_LEFT, kRowLabelStyle);
    for (size_t i = 0; i < devices.warningCount; i++) {
      // The heading takes the first 18 units from 280, so warning 0 stands at 298 and warning 1 at
      // 316.
      int32_t y = 280 + kWarningRowHeight * static_cast<int32_t>(i + 1);
      AddLabel(editor, a - 170, y, 370, kWarningRowHeight, devices.warnings[i], UI_ALIGN_LEFT, kRowLabelStyle);
    }
  }
  // The button's data is its text-button record. Without a button the tempo is still stored, only
  // no label is written.
  StandaloneHostTempoSave(pageTempoButton ? static_cast<UITextButton *>(pageTempoButton->data) : nullptr);
}

void AudioSettingsPageDraw(MyPlugin *, float *, EditorState *editor) {
  Bitmap *canvas = &editor->canvas;
  int32_t scale = uiState.scale;
  // Turns design units into pixels, rounding toward zero: 560 units at scale 125 give 700 pixels.
  // The product is taken in 64 bits so that it cannot overflow before the division.
  auto pixels = [scale](int32_t units) { return static_cast<int32_t>(static_cast<int64_t>(units) * scale / 100); };
  int32_t height = static_cast<int32_t>(canvas->height);
  int32_t bandLeft = pixels(uiState.designWidth / 2 - kPageHalfWidth);
  // The scaled width is added to the left edge instead of scaling the right edge by itself, so
  // rounding cannot change the band's width as its position moves.
  int32_t bandRight = bandLeft + pixels(2 * kPageHalfWidth);
  UIDrawBlock(canvas, 0, 0, bandLeft, height, uiState.palette[PAL_POPUP_MEDIUM_BACKGROUND]);
  UIDrawBlock(canvas, bandRight, 0, static_cast<int32_t>(canvas->width) - bandRight, height,
              uiState.palette[PAL_POPUP_MEDIUM_BACKGROUND]);
  UIDrawBlock(canvas, bandLeft, 0, bandRight - bandLeft, height, uiState.palette[PAL_POPUP_DIALOG_AREA]);
  // The divider is one pixel high at any scale. It lies at 72 units, just below the title label,
  // which ends at 70.
  UIDrawBlock(canvas, pixels(uiState.designWidth / 2 - 200), pixels(72), pixels(400), 1,
              uiState.palette[PAL_POPUP_DIALOG_AREA_DIVIDER]);
}

void AudioOutputDeviceButtonPressed(MenuContext context) {
  EditorMenuShow(context.ui, context.element, AudioOutputDeviceMenuSelected, OutputChosen, nullptr);
}

void MIDIInputDeviceButtonPressed(MenuContext context) {
  EditorMenuShow(context.ui, context.element, MIDIInputDeviceMenuSelected, MIDIInputChosen, nullptr);
}

void BufferSizeButtonPressed(MenuContext context) {
  EditorMenuShow(context.ui, context.element, BufferSizeMenuItems, BufferSizeChosen, nullptr);
}

void AudioOutputDeviceMenuSelected(MenuContext context) {
  int64_t row = DeviceMenu(&context, standaloneHost.devices.outputs);
  // Nothing was picked, as in the listing pass, so no device may be opened.
  if (row < 0) return;
  StandaloneHostChooseOutput(row);
  // Comes after the opening, so that a warning the opening added appears on the new page.
  ReopenPage(context.editor);
}

void MIDIInputDeviceMenuSelected(MenuContext context) {
  int64_t row = DeviceMenu(&context, standaloneHost.devices.midiInputs);
  if (row < 0) return;
  StandaloneHostChooseMIDIInput(row);
  ReopenPage(context.editor);
}

void BufferSizeMenuItems(MenuContext context) {
  for (uint32_t row = 0; row < kHostChoiceRowCount; row++) {
    uint32_t flags = standaloneHost.bufferSizeChosen == row ? MENU_CHECKED : 0;
    if (MenuAddItem(&context, kHostBufferSizes[row].label, flags)) {
      StandaloneHostChooseBufferSize(row);
      ReopenPage(context.editor);
      // Stops at the picked row; the page that opened this menu has just been replaced.
      return;
    }
  }
}

void TempoButtonPressed(MenuContext context) {
  // Only the copy is made under the mutex. It must not be held while the prompt is open, or
  // incoming MIDI messages would wait for the user.
  pthread_mutex_lock(&standaloneHost.mutex);
  double tempo = standaloneHost.tempo;
  pthread_mutex_unlock(&standaloneHost.mutex);
  char text[32];
  snprintf(text, sizeof text, "%.2f", tempo);
  // The answer may come after the page was built again, when this button is gone: it relabels the
  // tempo button on show then, not this one.
  DialogShowTextPrompt(context.ui, "Enter the new tempo in BPM:", text, TempoEntered, nullptr, context.element);
}

void TempoEntered(const char *text, MenuContext context) {
  // Sets and stores the held value, so the label written below shows what is in force and not what
  // was typed: an answer of 500 is shown as 300.00.
  StandaloneHostSetTempo(StandaloneHostTempoFromFormula(text));
  EditorState *editor = context.ui ? &context.ui->editor : nullptr;
  // The popup number is checked as well as the pointer, because closing the page does not clear
  // the pointer and it may then refer to a button that is gone.
  bool onShow = editor && editor->popupId == EDITOR_POPUP_AUDIO_SETTINGS && pageTempoButton;
  StandaloneHostTempoSave(onShow ? static_cast<UITextButton *>(pageTempoButton->data) : nullptr);
  if (editor) editor->dirty = 1;
}

// The lists are emptied and filled again and the old warnings dropped, so the names on the page
// are out of date until it is built again.
void RefreshDevicesPressed(MenuContext context) {
  StandaloneHostRefreshDevices();
  ReopenPage(context.editor);
}

// There is nothing to apply here: each choice was opened and stored when it was made.
void AudioSettingsOKPressed(MenuContext context) {
  EditorShowPopup(context.editor, EDITOR_POPUP_NONE);
  context.editor->dirty = 1;
}

void NativeSampleRateButtonPressed(MyPlugin *ui, UIElement *button) {
  EditorMenuShow(ui, button, NativeSampleRateItems, NativeSampleRateChosen, nullptr);
}
