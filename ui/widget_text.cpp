// The element kinds of the toolkit itself: static areas, code-built text buttons and labels, and
// scroll bars (ui/element_handlers.h).
#include <cstdlib>
#include <cstring>

#include "ui/box.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/element_handlers.h"
#include "ui/palette.h"
#include "ui/text.h"

namespace {

// Null text is copied as an empty string, so a null result means only that memory ran out. The
// caller owns the copy and releases it with free.
WideChar *WideCopy(const WideChar *text) {
  size_t length = text ? WideStringLength(text) : 0;
  WideChar *copy = static_cast<WideChar *>(malloc((length + 1) * sizeof(WideChar)));
  if (!copy) return nullptr;
  if (length) memcpy(copy, text, length * sizeof(WideChar));
  copy[length] = 0;
  return copy;
}

// Right and bottom are edges, not sizes: x 10 with width 50 gives 10 and 60.
UIRectangle ElementBox(const UIElement *element) {
  return {element->x, element->x + element->width, element->y, element->y + element->height};
}

// A missing pointer record counts as outside, so a release that carries none does not activate a
// button.
bool Inside(const UIElement *element, const UIPointerInfo *info) {
  return info && UIRectangleContains(ElementBox(element), info->x, info->y);
}

// The scale is a percentage: at 150, 6 units become 9 pixels.
float Pixels(float units) { return units * (float)uiState.scale / 100.0f; }

// Corners are laid out in units, 13 in from the element's right edge, and turned into pixels just
// before the polygon call. A style other than the two tested here draws nothing.
void DrawButtonIcon(Bitmap *canvas, const UIElement *element, int32_t iconStyle) {
  float X = (float)(element->x + element->width - 13);
  uint32_t colour = uiState.palette[PAL_WIDGET_BUTTON_ICON];
  if (iconStyle == UI_ICON_DROP_DOWN) {
    float Y = (float)(element->y + element->height / 2 - 3);
    float triangle[] = {X, Y + 1, X + 6, Y + 1, X + 3, Y + 6};
    for (float &v : triangle) v = Pixels(v);
    UIDrawPolygon(canvas, triangle, 3, colour);
  } else if (iconStyle == UI_ICON_PENCIL) {
    float Y = (float)(element->y + element->height / 2 - 4);
    float bar[] = {X + 6, Y, X + 8, Y + 2, X + 3, Y + 7, X + 1, Y + 5};
    float tip[] = {X + 2.9f, Y + 8, X, Y + 8, X, Y + 5.1f};
    for (float &v : bar) v = Pixels(v);
    for (float &v : tip) v = Pixels(v);
    UIDrawPolygon(canvas, bar, 4, colour);
    UIDrawPolygon(canvas, tip, 3, colour);
  }
}

// Painted back to front: shadow, box, label, then icon, so each layer covers the one before.
void PaintTextButton(EditorState *editor, UIElement *element, const UITextButton *button) {
  Bitmap *canvas = &editor->canvas;
  UIBoxStyle shadow{{2, 2, 2, 2}, {0, 0, 0, 0}, {4, 4, 4, 4}, UI_BOX_SHADOW, UI_PAINT_SOLID, UI_PAINT_SOLID};
  uint32_t shadowColour = uiState.palette[PAL_WIDGET_BUTTON_SHADOW];
  // The shadow reaches 1 unit above the button but 3 below, which makes it look dropped: for y 20
  // and height 20 it spans 19 to 43.
  UIRectangle around{element->x - 2, element->x + element->width + 2, element->y - 1, element->y + element->height + 3};
  UIDrawBoxScaled(canvas, around, &shadow, &shadowColour, &shadowColour, nullptr, nullptr);

  UIBoxStyle box{{1, 1, 1, 1}, {0, 0, 0, 0}, {2, 2, 2, 2}, 0, UI_PAINT_GRADIENT, UI_PAINT_SOLID};
  UIGradientSpec ramp{0.0f, 1.0f, 0.0f, 2, 0};
  UIGradientStop stops[2] = {{uiState.palette[PAL_WIDGET_BUTTON_BACKGROUND_1], 0},
                             {uiState.palette[PAL_WIDGET_BUTTON_BACKGROUND_2], 100}};
  uint32_t border = uiState.palette[PAL_WIDGET_BUTTON_BORDER];
  UIDrawBoxScaled(canvas, ElementBox(element), &box, &ramp, &border, stops, nullptr);

  UIElement *clip = editor->textClip;
  // The shared text clip points at this button only while its label is drawn. It is put back
  // afterwards because other elements, such as text labels, read it when they paint.
  editor->textClip = element;
  UIRectangle clipBox = ElementBox(element);
  // A long label stops before the icon rather than running under it.
  if (button->iconStyle != UI_ICON_NONE) clipBox.right -= 16;
  // For a button at x 100 with width 80 and an icon, the text area runs from 108 to 172, the clip
  // ends at 164 and the icon starts at 167.
  UIDrawStringWide(canvas, button->label, element->x + 8, element->y, element->width - 16, element->height,
                   uiState.palette[PAL_TXT_DEFAULT], button->iconStyle == UI_ICON_NONE ? UI_ALIGN_CENTRE : UI_ALIGN_LEFT, 0,
                   &clipBox);
  editor->textClip = clip;
  DrawButtonIcon(canvas, element, button->iconStyle);
}

void PaintPressedOverlay(EditorState *editor, UIElement *element) {
  UIPressedRectangle overlay{0, 0, element->width, element->height, uiState.palette[PAL_BUTTON_PRESSED_OVERLAY], 3};
  UIDrawRoundedBlockScaled(&editor->canvas, element->x + overlay.dx, element->y + overlay.dy, overlay.width,
                           overlay.height, overlay.colour, overlay.cornerRadius);
}

// The scroll bar calls this with low 0 and high total - visible, which its early return has
// already made positive.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

UI_HANDLER(UIElementStaticMessage) {
  (void)synth, (void)editor, (void)ui, (void)element;
  if (message == UI_MSG_ROLE && data) *static_cast<int32_t *>(data) = UI_ROLE_STATIC;
}

// Paints itself (box, label, icon and, while pressed, the overlay), captures the pointer on a left
// press, and activates on a release inside it or on the Space key's release.
UI_HANDLER(WidgetTextButtonMessage) {
  // Null once UI_MSG_DESTROY has run, hence the checks before each use.
  UITextButton *button = static_cast<UITextButton *>(element->data);
  switch (message) {
    case UI_MSG_PAINT:
      if (button) PaintTextButton(editor, element, button);
      if (element->flags & UI_ELEMENT_PRESSED) PaintPressedOverlay(editor, element);
      break;
    case UI_MSG_ROLE:
      *static_cast<int32_t *>(data) = UI_ROLE_BUTTON;
      break;
    case UI_MSG_POINTER_QUERY:
      static_cast<UIPointerInfo *>(data)->result = 2;
      break;
    case UI_MSG_LEFT_DOWN:
      element->flags |= UI_ELEMENT_PRESSED;
      editor->pressed = element;
      break;
    case UI_MSG_KEY_DOWN:
      // A key press sets only the flag; editor->pressed stays as it was, since no pointer is
      // captured.
      element->flags |= UI_ELEMENT_PRESSED;
      break;
    case UI_MSG_RELEASE:
    case UI_MSG_KEY_UP: {
      // Worked out before the flag is cleared, because it depends on it. A key release ignores the
      // pointer, while a pointer release outside the button cancels the press.
      bool activate = (element->flags & UI_ELEMENT_PRESSED) &&
                      (message == UI_MSG_KEY_UP || Inside(element, static_cast<UIPointerInfo *>(data)));
      element->flags &= ~UI_ELEMENT_PRESSED;
      if (activate) {
        UIPointerInfo info{};
        // Sent as a message instead of calling the function directly, so that the checks under
        // UI_MSG_ACTIVATE apply to this path too.
        UIElementSend(synth, editor, ui, element, UI_MSG_ACTIVATE, &info);
      }
      break;
    }
    case UI_MSG_ACTIVATE:
      if (button && button->function && !(element->flags & UI_ELEMENT_DESTROYED)) {
        button->function(MenuContext{ui, element, 0, editor, synth, button->argument});
      }
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      static_cast<UIPressedRectangle *>(data)->cornerRadius = 3;
      break;
    case UI_MSG_DESTROY:
      // The label goes first, as its pointer is stored inside the button. Clearing data afterwards
      // turns a repeated destroy into a no-op.
      if (button) free(button->label);
      free(button);
      element->data = nullptr;
      break;
    default:
      break;
  }
}

UI_HANDLER(WidgetTextLabelMessage) {
  (void)synth, (void)ui, (void)data;
  UITextLabel *label = static_cast<UITextLabel *>(element->data);
  if (message == UI_MSG_PAINT && label) {
    // Declared outside the branch because clip may still point to it during the draw call.
    UIRectangle clipBox;
    const UIRectangle *clip = nullptr;
    if (editor->textClip) {
      clipBox = ElementBox(editor->textClip);
      clip = &clipBox;
    }
    UIDrawStringWide(&editor->canvas, label->text, element->x, element->y, element->width, element->height,
                     uiState.palette[PAL_TXT_WIDGET_LABEL], label->alignment, label->style, clip);
  } else if (message == UI_MSG_ROLE) {
    *static_cast<int32_t *>(data) = UI_ROLE_STATIC;
  } else if (message == UI_MSG_DESTROY) {
    if (label) free(label->text);
    free(label);
    element->data = nullptr;
  }
}

// The bar keeps no position of its own: the callback hands out a pointer to it along with the
// visible and total sizes, and every change is written through that pointer and clamped.
UI_HANDLER(WidgetScrollBarMessage) {
  (void)synth;
  // This relies on the order of the message values: one handled below must not be numbered above
  // UI_MSG_DRAG.
  if (message > UI_MSG_DRAG || !element->scrollCallback) return;
  UIScrollState state{};
  element->scrollCallback(element, ui, 1, &state, message, data);
  // Content that fits entirely gets no thumb and cannot scroll. This also keeps total from being
  // zero in the divisions below.
  if (!state.position || state.visible >= state.total || state.total <= 0) return;
  int32_t track = element->height - 8;
  if (track <= 0) return;
  int32_t *position = state.position;
  *position = Clamp(*position, 0, state.total - state.visible);
  // The product is taken in 64 bits so that long content cannot overflow it. With y 10, height
  // 108, total 400, visible 100 and position 200, the track is 100 and the thumb runs from 64 to
  // 89.
  int32_t thumbTop = element->y + 4 + (int32_t)((int64_t)*position * track / state.total);
  int32_t thumbBottom = element->y + 4 + (int32_t)((int64_t)(*position + state.visible) * track / state.total);
  UIPointerInfo *info = static_cast<UIPointerInfo *>(data);
  switch (message) {
    case UI_MSG_PAINT: {
      uint32_t colour = uiState.palette[editor->pressed == element ? PAL_SCROLL_BAR_THUMB_PRESSED : PAL_SCROLL_BAR_THUMB_NORMAL];
      UIDrawBlockScaled(&editor->canvas, element->x + 4, thumbTop, element->width - 8, thumbBottom - thumbTop, colour);
      return;
    }
    case UI_MSG_LEFT_DOWN:
      // A press beside the thumb moves by half the visible size and does not grab the thumb.
      if (info->y < thumbTop) *position -= state.visible / 2;
      else if (info->y >= thumbBottom) *position += state.visible / 2;
      else {
        editor->pressed = element;
        // Remembers where on the thumb the press landed, so that the thumb does not jump to the
        // pointer when dragging starts.
        editor->scrollGrabOffset = info->y - thumbTop;
      }
      break;
    // Positive values move towards the start. The integer division means 120 moves by 40 and
    // anything smaller than 3 does nothing.
    case UI_MSG_WHEEL:
      *position -= info->wheel / 3;
      break;
    case UI_MSG_DRAG:
      // Only a grabbed thumb follows the pointer. The formula below reverses the thumb's: in the
      // example above, grabbed at y 70 (offset 6) and dragged to 95, it gives 75 * 400 / 100 =
      // 300, the largest position allowed.
      if (editor->pressed != element) return;
      *position = (int32_t)((int64_t)(info->y - element->y - editor->scrollGrabOffset - 4) * state.total / track);
      break;
    default:
      return;
  }
  *position = Clamp(*position, 0, state.total - state.visible);
}

// Appends an element with `data` to the popup list; frees `data` and `text` when it cannot.
static UIElement *PopupAppend(EditorState *editor, int32_t x, int32_t y, int32_t width, int32_t height,
                       UIMessageHandler handler, void *data, WideChar *text) {
  UIElement *made = nullptr;
  // Checking both pointers here lets the callers pass on failed allocations untested.
  if (data && text && editor->popupList) {
    UIElement element = UIElementMakeDefault();
    element.x = x, element.y = y, element.width = width, element.height = height;
    element.handler = handler;
    element.data = data;
    made = UIElementListAppend(editor->popupList, &element);
  }
  if (!made) {
    // The text is released through its own parameter, since data is untyped here and the pointer
    // inside it cannot be reached.
    free(text);
    free(data);
  }
  return made;
}

// The label is copied, but argument is stored as given and must stay valid for as long as the
// button can be activated. Returns null when the button could not be added.
UIElement *PopupAddTextButton(EditorState *editor, int32_t x, int32_t y, int32_t width, int32_t height,
                              const WideChar *label, UITextButtonFunction function, void *argument,
                              int32_t iconStyle) {
  UITextButton *button = static_cast<UITextButton *>(calloc(1, sizeof(UITextButton)));
  WideChar *copy = WideCopy(label);
  // If only this allocation failed, the copied label still goes to PopupAppend, which frees it.
  if (button) *button = UITextButton{copy, function, argument, iconStyle};
  return PopupAppend(editor, x, y, width, height, WidgetTextButtonMessage, button, copy);
}

// The text is copied and belongs to the label until its UI_MSG_DESTROY. Null text gives an empty
// label, and a null result means nothing was added.
UIElement *PopupAddTextLabel(EditorState *editor, int32_t x, int32_t y, int32_t width, int32_t height,
                             const WideChar *text, int32_t alignment, int32_t style) {
  UITextLabel *label = static_cast<UITextLabel *>(calloc(1, sizeof(UITextLabel)));
  WideChar *copy = WideCopy(text);
  if (label) *label = UITextLabel{copy, alignment, style};
  return PopupAppend(editor, x, y, width, height, WidgetTextLabelMessage, label, copy);
}

// The copy is made before the old string is freed, so text may point into *string itself. When
// memory runs out the old string stays in place.
void WideStringReplace(WideChar **string, const WideChar *text) {
  WideChar *copy = WideCopy(text);
  if (!copy) return;
  free(*string);
  *string = copy;
}
