// Check boxes and radio buttons bound to one parameter, with the hint shown while one is held down
// (editor/widgets.h). The hint text lives in the element list's string storage, not in the element.
#include <cstring>

#include "editor/widgets.h"
#include "engine/parameters.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

constexpr uint64_t kHintCapacity = 200;  // hints of up to 199 bytes are shown
constexpr int32_t kHintTextWidth = 160;
constexpr int32_t kHintBoxWidth = 180;
constexpr int32_t kBox = 11;

// A radio button is on only when the live value equals its own value exactly, while a check box is
// on from 0.5 upwards. `live` is read unchecked once the parameter is valid, so the caller has to
// rule out null.
bool IsChecked(const UIElement *element, const float *live) {
  int32_t parameter = element->parameter;
  if (parameter < 0 || parameter >= PARAMETER_COUNT) return false;
  if (element->flags & UI_ELEMENT_RADIO) return live[parameter] == element->value;
  return live[parameter] >= 0.5f;
}

void PaintHighContrast(Bitmap *canvas, const UIElement *element, bool checked) {
  bool disabled = element->disabled;
  // The top byte is the opacity and the lower three are the colour: white when checked, black when
  // not, with the opacity lowered to 0x50 while disabled.
  uint32_t fill = UIColourFromABGR((disabled ? 0x50000000u : 0xFF000000u) | (checked ? 0xFFFFFFu : 0));
  int32_t x = element->x + 4, y = element->y + 2;
  UIDrawBlockScaled(canvas, x, y, kBox, kBox, fill);
  uint32_t frame = UIColourFromABGR(disabled ? 0x50FFFFFF : 0xFFFFFFFF);
  UIDrawBlockScaled(canvas, x, y, kBox, 2, frame);
  UIDrawBlockScaled(canvas, x, y + kBox - 2, kBox, 2, frame);
  // The side bars start below the top bar and are 7 units long, so they meet the horizontal bars
  // without covering the corners twice, which matters for the translucent disabled colour.
  UIDrawBlockScaled(canvas, x, y + 2, 2, kBox - 4, frame);
  UIDrawBlockScaled(canvas, x + kBox - 2, y + 2, 2, kBox - 4, frame);
  uint32_t text = UIColourFromABGR(disabled ? 0xFFCCCCCC : 0xFFFFFFFF);
  if (element->flags & UI_ELEMENT_LABEL_ALT_POS) {
    UIDrawString(canvas, WidgetLabel(element), element->x + element->width / 2, element->y + element->height, 0, 0,
                 text, UI_ALIGN_CENTRE, 0, nullptr);
  } else {
    // The box ends 15 units from the element's left edge, so an offset of 19 leaves a gap of 4
    // before the label.
    UIDrawString(canvas, WidgetLabel(element), element->x + 19, element->y, 1, 15, text, UI_ALIGN_LEFT, 0, nullptr);
  }
}

void PaintHint(EditorState *editor, const UIElement *element, const char *hint) {
  // The search stops at the capacity, so a hint without a terminator in its first 200 bytes is not
  // read further and is not shown.
  uint64_t length = strnlen(hint, kHintCapacity);
  if (length >= kHintCapacity) return;
  WideChar wide[kHintCapacity];
  // The loop includes index `length` to copy the terminator as well; at most 199 characters and
  // the terminator fill the array exactly.
  for (uint64_t i = 0; i <= length; i++) wide[i] = WideCharFromByte(hint[i]);
  // Measured at the same width the text is later drawn with, so the box height fits the wrapped
  // lines.
  int32_t textHeight = UIMeasureStringWrapped(wide, kHintTextWidth, 0);
  int32_t centre = element->x + element->width / 2;
  // Subtracting 90, half the box width, centres the box: a centre of 300 gives 210 to 390. Near
  // the left edge it stays at 20, and the next line keeps the same margin of 20 on the right.
  int32_t left = centre < 110 ? 20 : centre - 90;
  if (left > uiState.designWidth - 200) left = uiState.designWidth - 200;
  int32_t top = element->y + 15;
  // When the box would come too close to the bottom it moves above the element. Its height is the
  // text height plus 10, so its lower edge then lands exactly on the element's top.
  if (element->y + element->height + textHeight + 40 > uiState.designHeight) top = element->y - textHeight - 10;
  Bitmap *canvas = &editor->canvas;
  UIDrawBlockScaled(canvas, left, top, kHintBoxWidth, textHeight + 10, uiState.palette[PAL_DRAG_OVERLAY_FILL]);
  UIDrawBorderScaled(canvas, left, top, kHintBoxWidth, textHeight + 10, uiState.palette[PAL_DRAG_OVERLAY_BORDER], 1);
  UIRectangle clip;
  UIDrawString(canvas, hint, left + 10, top + 4, kHintTextWidth, textHeight + 6,
               uiState.palette[PAL_TXT_DRAG_OVERLAY_SECONDARY], UI_ALIGN_WRAPPED, 0, WidgetTextClip(editor, &clip));
}

}  // namespace

UI_HANDLER(WidgetToggleMessage) {
  int32_t parameter = ui ? element->parameter : -1;  // without an instance: no parameter to show or write
  const float *live = ui ? ui->synth.liveParameters : nullptr;
  bool radio = element->flags & UI_ELEMENT_RADIO;
  switch (message) {
    case UI_MSG_CUSTOM_PAINT: {
      element->flags |= UI_ELEMENT_OWN_RIGHT_CLICK;
      // `parameter` is -1 without an instance, so this range check also keeps a null `live` from
      // reaching the arpeggiator rule.
      if (parameter >= 0 && parameter < PARAMETER_COUNT && ArpeggiatorDisables(live, parameter)) element->disabled = 1;
      bool checked = live && IsChecked(element, live);
      if (uiState.highContrast) {
        PaintHighContrast(&editor->canvas, element, checked);
        break;
      }
      // The highlight is asked for by a nonzero byte in `data` and drawn before the image, so it
      // lies behind the check box.
      if (data && *static_cast<uint8_t *>(data)) {
        UIDrawBlockScaled(&editor->canvas, element->x + 1, element->y - 1, 17, 17,
                          uiState.palette[PAL_MODULATABLE_CHECK_HIGHLIGHT]);
      }
      SkinImage *image = SkinImageGet(checked ? SKIN_CheckboxOn : SKIN_CheckboxOff);
      if (image) UIDrawImageAlpha(&editor->canvas, image, element->x, element->y, element->disabled ? 79 : 255);
      break;
    }
    case UI_MSG_ACTIVATE:
      if (parameter < 0 || parameter >= PARAMETER_COUNT) break;
      if (radio) ParameterSet(ui, parameter, element->value);
      else ParameterSet(ui, parameter, live[parameter] < 0.5f ? 1.0f : 0.0f);
      break;
    case UI_MSG_PRESSED_OVERLAY:
      if ((element->flags & UI_ELEMENT_PRESSED) && element->data) {
        PaintHint(editor, element, static_cast<const char *>(element->data));
      }
      break;
    case UI_MSG_PRESSED_RECTANGLE:
      if (data) {
        UIPressedRectangle *overlay = static_cast<UIPressedRectangle *>(data);
        // The offsets and size match the box PaintHighContrast draws.
        overlay->dx = 4, overlay->dy = 2, overlay->width = kBox, overlay->height = kBox;
      }
      break;
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = radio ? UI_ROLE_RADIO : UI_ROLE_TOGGLE;
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}
