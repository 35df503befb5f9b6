// The copy button of a unit (oscillator, modulation envelope, LFO), its menu and the copy actions,
// which write the other unit's live values into this one (editor/pickers.h).
#include <cstdio>
#include <cstdlib>

#include "editor/pickers.h"
#include "engine/parameters.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/text.h"

namespace {

// Copies settings between paired units by tables of parameter numbers. The button's value picks a
// CopyMenu, whose row number comes back as `context.chosen` and picks the CopySet of the same
// position. The order of the texts and of the sets must therefore agree. WidgetShowCopyMenu builds
// the rows for any list of texts and knows nothing of the copy itself.
constexpr int32_t kMaximumSets = 3;
constexpr int32_t kMaximumPairs = 11;

// One copy action: for each tag, the parameters written and those read, in pairs.
struct CopySet {
  // Pairs in use: `into[i]` receives the value of `from[i]`. The unused places are zero, which is
  // itself a parameter number, so nothing may read past `count`.
  int32_t count;
  int16_t into[kMaximumPairs], from[kMaximumPairs];
};
struct CopyAction {
  CopySet sets[kMaximumSets];
};

// The three sets match the rows of kOsc1Texts: all, pitch, unison. The first pair writes 10 from
// 11, and the pairs of the two smaller sets also occur in the first, so a new pitch or unison pair
// belongs in both places.
const CopyAction kIntoOsc1{{{11, {10, 21, 23, 14, 25, 27, 29, 31, 18, 33, 35}, {11, 22, 24, 15, 26, 28, 30, 32, 19, 34, 36}},
                            {2, {14, 25}, {15, 26}},
                            {3, {27, 29, 31}, {28, 30, 32}}}};
// The same pairs with the two sides exchanged; change both tables together.
const CopyAction kIntoOsc2{{{11, {11, 22, 24, 15, 26, 28, 30, 32, 19, 34, 36}, {10, 21, 23, 14, 25, 27, 29, 31, 18, 33, 35}},
                            {2, {15, 26}, {14, 25}},
                            {3, {28, 30, 32}, {27, 29, 31}}}};
// Each source lies 8 above its target, as in 58 from 66. The empty third set copies nothing.
const CopyAction kIntoModEnv1{{{4, {58, 59, 61, 60}, {66, 67, 69, 68}}, {4, {64, 65, 62, 63}, {72, 73, 70, 71}}, {}}};
const CopyAction kIntoModEnv2{{{4, {66, 67, 69, 68}, {58, 59, 61, 60}}, {4, {72, 73, 70, 71}, {64, 65, 62, 63}}, {}}};
// Here the distance is 9, as in 74 from 83.
const CopyAction kIntoLFO1{{{5, {74, 77, 75, 78, 76}, {83, 86, 84, 87, 85}}, {4, {81, 82, 79, 80}, {90, 91, 88, 89}}, {}}};
const CopyAction kIntoLFO2{{{5, {83, 86, 84, 87, 85}, {74, 77, 75, 78, 76}}, {4, {90, 91, 88, 89}, {81, 82, 79, 80}}, {}}};

void Copy(MenuContext context, const CopyAction &action) {
  // The limit is that of the table and not of the menu: row 2 of a two-row unit would reach the
  // empty set.
  if (!context.ui || context.chosen < 0 || context.chosen >= kMaximumSets) return;
  const CopySet &set = action.sets[context.chosen];
  const float *live = context.ui->synth.liveParameters;
  // No number stands on both sides of a set, so no pair overwrites a value that a later one reads.
  for (int32_t i = 0; i < set.count; i++) ParameterSet(context.ui, set.into[i], live[set.from[i]]);
}

struct CopyMenu {
  const WideChar *const *texts;
  int32_t count;
  MenuCallback action;
};

const WideChar *const kOsc1Texts[] = {U"Copy all settings from Osc 2", U"Copy pitch settings from Osc 2",
                                      U"Copy unison settings from Osc 2"};
const WideChar *const kOsc2Texts[] = {U"Copy all settings from Osc 1", U"Copy pitch settings from Osc 1",
                                      U"Copy unison settings from Osc 1"};
const WideChar *const kModEnv1Texts[] = {U"Copy ADSR from Mod Env 2", U"Copy assignments from Mod Env 2"};
const WideChar *const kModEnv2Texts[] = {U"Copy ADSR from Mod Env 1", U"Copy assignments from Mod Env 1"};
const WideChar *const kLFO1Texts[] = {U"Copy LFO from LFO 2", U"Copy assignments from LFO 2"};
const WideChar *const kLFO2Texts[] = {U"Copy LFO from LFO 1", U"Copy assignments from LFO 1"};

// By the element's `which`, 1 to 6.
const CopyMenu kCopyMenus[] = {
    {kOsc1Texts, 3, UnitCopyIntoOsc1Selected},       {kOsc2Texts, 3, UnitCopyIntoOsc2Selected},
    {kModEnv1Texts, 2, UnitCopyIntoModEnv1Selected}, {kModEnv2Texts, 2, UnitCopyIntoModEnv2Selected},
    {kLFO1Texts, 2, UnitCopyIntoLFO1Selected},       {kLFO2Texts, 2, UnitCopyIntoLFO2Selected},
};

// A copy of the text without its '&' marks; null without memory.
WideChar *WithoutAmpersands(const WideChar *text) {
  size_t length = WideStringLength(text), used = 0;
  // Sized for the text with its marks, which is at least as long as the result: "&Reset" needs 7
  // places here and uses 6.
  WideChar *copy = (WideChar *)malloc((length + 1) * sizeof(WideChar));
  if (!copy) return nullptr;
  for (size_t i = 0; i < length; i++) {
    if (text[i] != '&') copy[used++] = text[i];
  }
  copy[used] = 0;
  return copy;
}

}  // namespace

// A menu callback gets only the context, so each unit has its own function to name its table.
void UnitCopyIntoOsc1Selected(MenuContext context) { Copy(context, kIntoOsc1); }
void UnitCopyIntoOsc2Selected(MenuContext context) { Copy(context, kIntoOsc2); }
void UnitCopyIntoModEnv1Selected(MenuContext context) { Copy(context, kIntoModEnv1); }
void UnitCopyIntoModEnv2Selected(MenuContext context) { Copy(context, kIntoModEnv2); }
void UnitCopyIntoLFO1Selected(MenuContext context) { Copy(context, kIntoLFO1); }
void UnitCopyIntoLFO2Selected(MenuContext context) { Copy(context, kIntoLFO2); }

void WidgetShowCopyMenu(MyPlugin *ui, UIElement *element, const WideChar *const *texts, int32_t count,
                        MenuCallback callback, void *user, const int32_t checked[4]) {
  // Two places for each text and one more, so 3 texts get 7. Zeroed memory lets `checked` start as
  // false.
  MenuItem *items = (MenuItem *)calloc((size_t)count * 2 + 1, sizeof(MenuItem));
  if (!items) return;
  size_t used = 0;
  bool failed = false;
  for (int32_t i = 0; i < count; i++) {
    MenuItem &item = MenuAppendGrouped(items, &used, texts[i], i);
    // A leading '-' is left out of the label, though MenuAppendGrouped still sees it.
    item.ownedLabel = WithoutAmpersands(texts[i][0] == '-' ? texts[i] + 1 : texts[i]);
    failed |= !item.ownedLabel;
    // `checked` lists up to four row numbers to tick; -1 matches no row.
    for (int32_t k = 0; k < 4; k++) item.checked |= checked[k] == i;
  }
  // If a single label is missing no menu is shown, and the labels made so far are freed. Otherwise
  // only the array is released here.
  if (failed) {
    for (size_t i = 0; i < used; i++) free(items[i].ownedLabel);
  } else {
    PlatformMenuShow2(ui, element, items, used, callback, user, true, true);
  }
  free(items);
}

UI_HANDLER(WidgetCopyButtonMessage) {
  // The base handler goes first, so the answers below replace its own.
  WidgetBaseMessage(synth, editor, ui, element, message, data);
  switch (message) {
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_ACTIVATE: {
      int32_t which = (int32_t)element->value;
      // The value must be a whole number from 1 to 6, as it indexes the table: 2.5 is cut to 2,
      // differs from the value and is ignored.
      if (!ui || (float)which != element->value || which < 1 || which > 6) break;
      const CopyMenu &menu = kCopyMenus[which - 1];
      const int32_t none[4] = {-1, -1, -1, -1};
      WidgetShowCopyMenu(ui, element, menu.texts, menu.count, menu.action, nullptr, none);
      break;
    }
    case UI_MSG_CUSTOM_PAINT:
      if (uiState.highContrast) WidgetPaintLabelledBox(editor, element, "Copy");
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (data && !uiState.highContrast) static_cast<UIPressedRectangle *>(data)->cornerRadius = 3;
      break;
    case UI_MSG_TOOLTIP:
      if (UITooltipQuery *query = static_cast<UITooltipQuery *>(data); query && query->buffer && query->size) {
        snprintf(query->buffer, query->size, "Copy");
      }
      break;
    default:
      break;
  }
}
