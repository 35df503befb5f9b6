// The painting passes over an element list: normal paint with the focus ring, the modulation
// assignment view and the drop-target hints (ui/element.h).
#include "host/platform.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/element.h"
#include "ui/element_handlers.h"
#include "ui/palette.h"
#include "ui/text.h"
#include "ui/ui_state.h"

namespace {

// Paints element trees in three recursive passes that skip invisible elements with their subtrees,
// message the rest and then descend, so children are drawn over their parents. UIDrawElements does
// the normal paint with mode 0, UIDrawClickTargets paints assignable elements with mode 1, and
// UIDrawDropTargetHints frames those that accept a drop. Handlers run inside the loops and may
// change the list, so a pass checks that the element still stands in its slot before descending.
// UIDrawElements also refreshes the disabled mark that UIDrawClickTargets reads, which is current
// only after it has run.
constexpr uint32_t kFocusRingColour = 0xFF0033FF;  // 0xAABBGGRR
constexpr int32_t kFocusRingThickness = 3;

uint8_t DisabledByParameter(const EditorState *editor, const UIElement *element) {
  if (element->parameter < 0 || element->parameter >= uiState.binding.parameterCount || !editor->parameters) return 0;
  int32_t enabling = uiState.binding.parameterEnablingSwitch(element->parameter);
  if (enabling <= 0 || enabling >= uiState.binding.parameterCount) return 0;
  return editor->parameters[enabling] < 0.5f ? 1 : 0;
}

bool ListHolds(const UIElementList *list, const UIElement *element) {
  for (uint64_t i = 0; i < list->count; i++) {
    if (list->items[i] == element) return true;
  }
  return false;
}

}  // namespace

void UIDrawElements(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElementList *list,
                    bool polyphonyOnly) {
  if (!list) return;
  for (uint64_t i = 0; i < list->count; i++) {
    UIElement *element = list->items[i];
    if (!element || !UIElementIsVisible(synth, editor, element)) continue;
    // Skipping here also skips the children, so a matching element inside one of another kind is
    // not reached. An open popup suppresses this pass entirely.
    if (polyphonyOnly && (!element->handler || element->handler != UIBindingKindHandler("polyphony") || editor->popup)) {
      continue;
    }
    // Set before the message, so the handler paints with the current state.
    element->disabled = DisabledByParameter(editor, element);
    uint8_t mode = 0;
    UIElementSend(synth, editor, ui, element, UI_MSG_PAINT, &mode);
    // The handler may have emptied the list it stands in.
    if (i >= list->count || list->items[i] != element) continue;
    UIDrawElements(synth, editor, ui, element->children, polyphonyOnly);
  }
  UIElement *focused = editor->focused;
  // Only the recursion level whose list directly holds the focused element draws the ring, so it
  // appears once, and after the siblings, which cannot cover it.
  if (focused && ListHolds(list, focused) && PlatformIsFocusRingVisible(ui)) {
    UIDrawOutlineThick(&editor->canvas, focused->x, focused->y, focused->width, focused->height,
                       UIColourFromABGR(kFocusRingColour), kFocusRingThickness);
  }
}

void UIDrawClickTargets(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElementList *list) {
  if (!list) return;
  for (uint64_t i = 0; i < list->count; i++) {
    UIElement *element = list->items[i];
    if (!element || !UIElementIsVisible(synth, editor, element)) continue;
    // The range test must come before the callback, which takes the parameter as its index.
    bool modulatable = element->parameter >= 0 && element->parameter < uiState.binding.parameterCount &&
                       uiState.binding.parameterModulatable(element->parameter) && !element->disabled;
    if ((element->flags & UI_ELEMENT_ALLOW_IN_MOD_ASSIGN) || modulatable) {
      uint8_t mode = 1;
      UIElementSend(synth, editor, ui, element, UI_MSG_PAINT, &mode);
    } else if (element->parameter >= 0 && element->parameter == editor->pickerParameter) {
      // The text box is 100 wide around the element's middle: x 200 and width 60 give 180 to 280.
      UIDrawString(&editor->canvas, "Click target...", element->x + element->width / 2 - 50, element->y, 100,
                   element->height, uiState.palette[PAL_TXT_DEFAULT], UI_ALIGN_CENTRE, 0, nullptr);
    }
    if (i < list->count && list->items[i] == element) UIDrawClickTargets(synth, editor, ui, element->children);
  }
}

void UIDrawDropTargetHints(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElementList *list) {
  if (!list) return;
  for (uint64_t i = 0; i < list->count; i++) {
    UIElement *element = list->items[i];
    if (!element || !UIElementIsVisible(synth, editor, element)) continue;
    // Zeroed, so a handler that ignores the query counts as refusing the drop.
    UIPointerInfo info{};
    info.x = element->x;
    info.y = element->y;
    UIElementSend(synth, editor, ui, element, UI_MSG_DROP_QUERY, &info);
    if (info.result && i < list->count && list->items[i] == element) {
      // The border block reaches 3 units out on each side, the fill then covers its inside, and
      // the repaint puts the element on top. At x 10 and width 40 the border spans 7 to 53.
      UIDrawBlockScaled(&editor->canvas, element->x - 3, element->y - 3, element->width + 6, element->height + 6,
                        uiState.palette[PAL_TARGET_HINT_BORDER]);
      UIDrawBlockScaled(&editor->canvas, element->x, element->y, element->width, element->height,
                        uiState.palette[PAL_TARGET_HINT_FILL]);
      uint8_t mode = 0;
      UIElementSend(synth, editor, ui, element, UI_MSG_PAINT, &mode);
    }
    // Checked again because the repaint ran the handler a second time.
    if (i < list->count && list->items[i] == element) UIDrawDropTargetHints(synth, editor, ui, element->children);
  }
}
