// The behaviour pressable widgets share: the custom paint and the pressed overlay, the pressed flag
// while the pointer stays inside, and activation on release or on the key's release.
#include "editor/widgets.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/box.h"
#include "ui/palette.h"
#include "ui/text.h"

namespace {

// Turns pointer and key messages into a pressed flag and an activation for widget handlers to
// build on. A press sets the flag, dragging sets or clears it as the pointer enters or leaves, and
// a release activates only while it is set. Painting and activation go back to the element as
// further messages, so a widget forwards its messages to WidgetBaseMessage and answers those.
// Separate helpers create elements, open menus and draw checked and high contrast boxes.
bool Inside(const UIElement *element, const UIPointerInfo *info) {
  return info->x >= element->x && info->x < element->x + element->width && info->y >= element->y &&
         info->y < element->y + element->height;
}

}  // namespace

// The result points into the caller's clip, which must outlive its use; null means no clip element
// is set. UIRectangle lists left, right, top, bottom.
const UIRectangle *WidgetTextClip(const EditorState *editor, UIRectangle *clip) {
  const UIElement *element = editor->textClip;
  if (!element) return nullptr;
  *clip = {element->x, element->x + element->width, element->y, element->y + element->height};
  return clip;
}

UI_HANDLER(WidgetBaseMessage) {
  UIPointerInfo *info = static_cast<UIPointerInfo *>(data);
  switch (message) {
    case UI_MSG_PAINT: {
      // The widget draws first so that the pressed overlay lies above its picture.
      UIElementSend(synth, editor, ui, element, UI_MSG_CUSTOM_PAINT, data);
      if (!(element->flags & UI_ELEMENT_PRESSED)) break;
      // Starts as the whole element at offset 0; the widget may shrink or move it in answer to the
      // next message.
      UIPressedRectangle overlay{0, 0, element->width, element->height, uiState.palette[PAL_BUTTON_PRESSED_OVERLAY], 0};
      UIElementSend(synth, editor, ui, element, UI_MSG_PRESSED_RECTANGLE, &overlay);
      UIDrawRoundedBlockScaled(&editor->canvas, element->x + overlay.dx, element->y + overlay.dy, overlay.width,
                               overlay.height, overlay.colour, overlay.cornerRadius);
      break;
    }
    case UI_MSG_LEFT_DOWN:
      if (element->disabled) break;
      editor->pressed = element;
      element->flags |= UI_ELEMENT_PRESSED;
      break;
    case UI_MSG_RESET:
      ParameterResetToggle(ui, editor, element);
      break;
    case UI_MSG_DRAG:
      if (!info) break;
      if (Inside(element, info)) element->flags |= UI_ELEMENT_PRESSED;
      else element->flags &= (uint16_t)~UI_ELEMENT_PRESSED;
      break;
    case UI_MSG_RELEASE:
      // The flag is clear when the pointer left before the release or the press was refused as
      // disabled, so nothing is activated.
      if (!(element->flags & UI_ELEMENT_PRESSED)) break;
      element->flags &= (uint16_t)~UI_ELEMENT_PRESSED;
      UIElementSend(synth, editor, ui, element, UI_MSG_ACTIVATE, data);
      break;
    case UI_MSG_KEY_DOWN:
      element->flags |= UI_ELEMENT_PRESSED;
      break;
    case UI_MSG_KEY_UP: {
      element->flags &= (uint16_t)~UI_ELEMENT_PRESSED;
      // A key has no pointer position, so the handler gets a zeroed info instead of null data.
      UIPointerInfo zero{};
      UIElementSend(synth, editor, ui, element, UI_MSG_ACTIVATE, &zero);
      break;
    }
    default:
      break;
  }
}

// One body serves as both the menu's items and its completion.
void ElementShowMenu(MyPlugin *ui, UIElement *element, MenuBody body) {
  EditorMenuShow(ui, element, body, body, nullptr);
}

UIElement *EditorAddElement(UIElementList *list, int32_t x, int32_t y, int32_t width, int32_t height,
                            UIMessageHandler handler, float value) {
  if (!list) return nullptr;
  UIElement element = UIElementMakeDefault();
  element.x = x, element.y = y, element.width = width, element.height = height;
  element.handler = handler;
  element.value = value;
  return UIElementListAppend(list, &element);
}

void WidgetPaintCheckedBox(EditorState *editor, const UIElement *element) {
  UIBoxStyle style = {{2, 2, 2, 2}, {0, 0, 0, 0}, {3, 3, 3, 3}, 0, UI_PAINT_SOLID, UI_PAINT_SOLID};
  uint32_t fill = uiState.palette[PAL_BUTTON_PRESSED_OVERLAY];
  // The OR binds tighter than the conditional, so it forces full alpha on the palette colour only.
  uint32_t border = uiState.highContrast ? UIColourFromABGR(0xFF00FF00) : uiState.palette[PAL_TXT_DEFAULT] | 0xFF000000;
  UIDrawBoxScaled(&editor->canvas, {element->x, element->x + element->width, element->y, element->y + element->height},
                  &style, &fill, &border, nullptr, nullptr);
}

// Does nothing outside high contrast, so callers need not test the mode themselves.
void WidgetPaintHighContrastButton(EditorState *editor, const UIElement *element, const char *label) {
  if (!uiState.highContrast) return;
  UIBoxStyle style = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, UI_PAINT_SOLID, UI_PAINT_SOLID};
  uint32_t fill = UIColourFromABGR(0xFF000000), border = UIColourFromABGR(0xFFFFFFFF);
  UIDrawBoxScaled(&editor->canvas, {element->x, element->x + element->width, element->y, element->y + element->height},
                  &style, &fill, &border, nullptr, nullptr);
  UIDrawString(&editor->canvas, label, element->x, element->y, element->width, element->height,
               UIColourFromABGR(element->disabled ? 0xFFAAAAAA : 0xFFFFFFFF), UI_ALIGN_CENTRE, 0, nullptr);
}
