// The option pickers (distortion and reverb algorithm, modulation source, arpeggiator note length,
// LFO shape), their menu and its result, and the page switcher (editor/pickers.h).
#include <algorithm>
#include <cstdlib>

#include "editor/pickers.h"
#include "engine/parameters.h"
#include "runtime/natural_order.h"
#include "ui/box.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Paints chooser elements that show a parameter's current option and opens the menu that changes
// it. The handlers that show text pass their messages to PickerMessage with a Picker, while the
// LFO shape handler paints a picture but opens the same menu. OptionOf turns the live value into
// an option index, used both for painting and for the check mark in the menu. A menu row carries
// its option index as a tag, which ParameterEnumSelected turns back into a parameter value and
// writes through ParameterSet. The page switcher stands apart: it touches no parameter and changes
// the editor's current page.
constexpr int32_t kItemsPerColumn = 24;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFFAAAAAA;
constexpr int32_t kLastLFOShapeFrame = 10;

struct Picker {
  const WideChar *const *names;
  int32_t count;
  bool sorted;
  const char *outside;  // shown for an index outside the list; null: the first name
};

// Gives -1 when there is no plugin or the element has no valid parameter, so callers must test the
// range before indexing a name list. A value that is not finite is read as 0.
int32_t OptionOf(const MyPlugin *ui, const UIElement *element) {
  int32_t parameter = element->parameter;
  if (!ui || parameter < 0 || parameter >= PARAMETER_COUNT) return -1;
  return ParameterOptionIndex(FiniteOrZero(ui->synth.liveParameters[parameter]));
}

// A copy of the name without its leading '-', as bytes.
void NameText(const WideChar *name, char *buffer, size_t size) {
  // Copies one byte per wide character, so names are expected to be plain ASCII. The text is cut
  // to size - 1 characters to leave room for the terminator, and size must be at least 1. "-Hall"
  // would come out as "Hall".
  if (name[0] == '-') name++;
  size_t i = 0;
  for (; name[i] && i + 1 < size; i++) buffer[i] = (char)name[i];
  buffer[i] = 0;
}

void PickerPaint(EditorState *editor, MyPlugin *ui, UIElement *element, const Picker &picker) {
  Bitmap *canvas = &editor->canvas;
  bool highContrast = uiState.highContrast;
  // In high contrast an element with its own label shows that label in a box instead of the
  // current option, and nothing further is painted.
  if (highContrast && element->labelOverride) {
    WidgetPaintLabelledBox(editor, element, element->labelOverride);
    return;
  }
  if (highContrast) {
    UIDrawBorderScaled(canvas, element->x, element->y, element->width, element->height,
                       UIColourFromABGR(element->disabled ? 0x4F00FF00 : kGreen), 1);
  }
  int32_t option = OptionOf(ui, element);
  char text[200];
  // The index is checked against the list because OptionOf can give -1 and a stored value can lie
  // past the last name. Such a value shows the picker's outside text, or the first name when there
  // is none.
  if (option >= 0 && option < picker.count) NameText(picker.names[option], text, sizeof text);
  else if (picker.outside) snprintf(text, sizeof text, "%s", picker.outside);
  else NameText(picker.names[0], text, sizeof text);
  // Disabled is tested first, so a disabled picker takes the palette's disabled colour in high
  // contrast too.
  uint32_t colour = element->disabled ? uiState.palette[PAL_TXT_MAIN_LABEL_DISABLED]
                    : highContrast    ? UIColourFromABGR(kWhite)
                                      : uiState.palette[PAL_TXT_MAIN_LABEL];
  UIRectangle clip;
  // The text keeps 6 units free on both sides: an element 60 wide leaves 48 for the name.
  UIDrawString(canvas, text, element->x + 6, element->y, element->width - 12, element->height, colour,
               UI_ALIGN_CENTRE, 0, WidgetTextClip(editor, &clip));
}

void PickerMessage(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                   void *data, const Picker &picker) {
  // The base handler sees the message first, and the cases below add to what it did or overwrite
  // the answer it left in data.
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  switch (message) {
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = UI_ROLE_CHOOSER;
      break;
    case UI_MSG_CUSTOM_PAINT:
      PickerPaint(editor, ui, element, picker);
      break;
    case UI_MSG_ACTIVATE:
      if (ui && !element->disabled) WidgetShowOptionMenu(ui, element, picker.names, picker.count, picker.sorted);
      break;
    default:
      break;
  }
}

const Picker kDistortion{distortionAlgorithmNames, DISTORTION_ALGORITHM_NAME_COUNT, false, nullptr};
const Picker kReverb{reverbAlgorithmNames, REVERB_ALGORITHM_NAME_COUNT, false, nullptr};
const Picker kArpTime{arpTimeNames, ARP_TIME_NAME_COUNT, false, nullptr};
// The one sorted list, and the one with a text for an index outside it: an unmatched value shows
// "(source)" rather than the name of the first source.
const Picker kModSource{modulationSourceNames, MODULATION_SOURCE_NAME_COUNT, true, "(source)"};

}  // namespace

void WidgetPaintLabelledBox(EditorState *editor, UIElement *element, const char *label) {
  WidgetPaintFilledBox(editor, element, label, 0xFF000000);
}

void WidgetPaintFilledBox(EditorState *editor, UIElement *element, const char *label, uint32_t fillColour) {
  // The style gives a one-unit border on the four sides and solid paint for both fill and border.
  // The rectangle below is passed as left, right, top, bottom, not as a position and size.
  UIBoxStyle style = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, UI_PAINT_SOLID, UI_PAINT_SOLID};
  uint32_t fill = UIColourFromABGR(fillColour), border = UIColourFromABGR(kGreen);
  UIDrawBoxScaled(&editor->canvas, {element->x, element->x + element->width, element->y, element->y + element->height},
                  &style, &fill, &border, nullptr, nullptr);
  UIDrawString(&editor->canvas, label, element->x, element->y, element->width, element->height,
               UIColourFromABGR(element->disabled ? kGrey : kWhite), UI_ALIGN_CENTRE, 0, nullptr);
}

// Appends a row to a zeroed array, putting a separator before it when the name starts with '-'.
// One call can therefore use two entries, and the caller must have room for both. The returned
// reference points into that array, and the caller still has to set its label.
MenuItem &MenuAppendGrouped(MenuItem *items, size_t *used, const WideChar *name, int32_t tag) {
  if (name[0] == '-') {
    items[*used].separator = 1;
    // The separator's tag of -1 is the value ParameterEnumSelected ignores, so it can't be
    // mistaken for option 0.
    items[(*used)++].tag = -1;
  }
  MenuItem &item = items[(*used)++];
  item.tag = tag;
  return item;
}

void WidgetShowOptionMenu(MyPlugin *ui, UIElement *element, const WideChar *const *names, int32_t count, bool sorted) {
  // Twice the count covers the case where a separator precedes every name, and the extra entry
  // keeps the size above zero for an empty list. calloc matters because MenuAppendGrouped and the
  // loop set just some of the fields.
  MenuItem *items = (MenuItem *)calloc((size_t)count * 2 + 1, sizeof(MenuItem));
  if (!items) return;
  int32_t chosen = OptionOf(ui, element);
  size_t used = 0;
  for (int32_t i = 0; i < count; i++) {
    MenuItem &item = MenuAppendGrouped(items, &used, &names[i][0], i);
    // The label points into the name table past the '-' mark. It is borrowed, unlike the owned
    // labels of EditorMenuShow, so nothing here frees it.
    item.label = names[i][0] == '-' ? names[i] + 1 : names[i];
    item.checked = i == chosen;
  }
  if (sorted) {
    // Sorting moves the rows but not their tags, so the chosen tag still names the option's place
    // in the unsorted list. "Natural" order compares digit runs as numbers.
    std::stable_sort(items, items + used, [](const MenuItem &a, const MenuItem &b) {
      return StringCompareNaturalWide(a.label, b.label) < 0;
    });
    if (used > (size_t)kItemsPerColumn) {
      // Breaks go in after the sort because they belong to positions, not to names. With 50 rows
      // they fall on indices 24 and 48, giving columns of 24, 24 and 2.
      for (size_t i = kItemsPerColumn; i < used; i += kItemsPerColumn) items[i].columnBreak = 1;
    }
  }
  // The first true asks for tags, so the callback's chosen value is an option index and not a row
  // number. Separators and sorting would otherwise shift it.
  PlatformMenuShow2(ui, element, items, used, ParameterEnumSelected, nullptr, true, true);
  free(items);
}

void ParameterEnumSelected(MenuContext context) {
  // The element can be null even though the menu was opened from one: MenuContextInit clears it
  // when the element has gone by the time the choice arrives.
  if (context.chosen == -1 || !context.element || !context.ui) return;
  // Option n is stored as (n + 1) / 65536, so option 0 becomes 1/65536 and not zero. Option 2
  // becomes 3/65536, which a float holds exactly because the divisor is a power of two. OptionOf
  // must read the same encoding back.
  ParameterSet(context.ui, context.element->parameter, (float)(context.chosen + 1) / 65536.0f);
}

UI_HANDLER(WidgetPickDistortionMessage) { PickerMessage(synth, editor, ui, element, message, data, kDistortion); }
UI_HANDLER(WidgetPickReverbMessage) { PickerMessage(synth, editor, ui, element, message, data, kReverb); }
UI_HANDLER(WidgetPickArpTimeMessage) { PickerMessage(synth, editor, ui, element, message, data, kArpTime); }
UI_HANDLER(WidgetPickModSourceMessage) { PickerMessage(synth, editor, ui, element, message, data, kModSource); }

// Unlike PickerMessage, this passes a message to the base handler just when no case here takes it.
UI_HANDLER(WidgetPickLFOWaveMessage) {
  Bitmap *canvas = &editor->canvas;
  switch (message) {
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = UI_ROLE_CHOOSER;
      break;
    case UI_MSG_ACTIVATE:
      if (ui) WidgetShowOptionMenu(ui, element, lfoShapeNames, LFO_SHAPE_NAME_COUNT, false);
      break;
    case UI_MSG_CUSTOM_PAINT: {
      if (uiState.highContrast) {
        UIDrawBorderScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(kGreen), 1);
      }
      int32_t option = OptionOf(ui, element);
      SkinImage *strip = SkinImageGet(SKIN_LFOShapes);
      // The strip is used for frames 0 to 10. An option outside that range, including -1 from
      // OptionOf, draws no picture rather than reading beyond the strip.
      if (strip && option >= 0 && option <= kLastLFOShapeFrame) {
        UIDrawImageFrame(canvas, strip, element->x + 3, element->y + 5, option, 12, 11, 22);
      }
      if (uiState.highContrast) {
        UIDrawString(canvas, WidgetLabel(element), element->x, element->y + element->height + 14, element->width, 1,
                     UIColourFromABGR(element->disabled ? kGrey : kWhite), UI_ALIGN_CENTRE, 0, nullptr);
      }
      break;
    }
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}

// Handles the left press and the paint itself and passes nothing to the base handler.
UI_HANDLER(WidgetPageSwitcherMessage) {
  (void)synth;
  Bitmap *canvas = &editor->canvas;
  int32_t half = element->width / 2;
  if (message == UI_MSG_LEFT_DOWN && data && half > 0) {
    // The pointer's offset divided by half the width gives the page: in an element 100 wide, an
    // offset of 70 gives 70 / 50 = 1, the effects page. The test for half > 0 above prevents a
    // division by zero on a very narrow element.
    editor->currentPage = (static_cast<UIPointerInfo *>(data)->x - element->x) / half;
    editor->dirty = 1;
    if (ui) ui->editor.dirty = 1;
  }
  if (message != UI_MSG_PAINT) return;
  if (!uiState.highContrast) {
    if (editor->currentPage == 0) UIDrawImage(canvas, SkinImageGet(SKIN_PageSwitchOnMain), element->x - 4, element->y, true);
    if (editor->currentPage == 1) UIDrawImage(canvas, SkinImageGet(SKIN_PageSwitchOnEffects), element->x - 4, element->y, true);
    return;
  }
  // The page number also places the highlight, so it is checked before it is used as a multiple of
  // the half width.
  if (editor->currentPage == 0 || editor->currentPage == 1) {
    UIDrawBlockScaled(canvas, element->x + half * editor->currentPage, element->y, half, element->height,
                      UIColourFromABGR(0xFF007F00));
  }
  uint32_t text = UIColourFromABGR(element->disabled ? kGrey : kWhite);
  const char *names[2] = {"Main", "Effects"};
  for (int32_t i = 0; i < 2; i++) {
    UIDrawBorderScaled(canvas, element->x + half * i, element->y, half, element->height, UIColourFromABGR(kGreen), 1);
    UIDrawString(canvas, names[i], element->x + half * i, element->y, half, element->height, text, UI_ALIGN_CENTRE, 1,
                 nullptr);
  }
}
