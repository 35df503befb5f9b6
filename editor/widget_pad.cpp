// The XY pad: the bound parameter on x and the next one on y, dragged together (editor/widgets.h).
#include "editor/widgets.h"
#include "engine/parameters.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"

namespace {

// The drag handler negates this for y, since screen coordinates grow downwards while the pad's
// value grows upwards.
constexpr float kSensitivity = 0.5f;

// A drag value with the overshoot absorbed into its base.
float Absorb(float value, float *base) {
  // The base moves by the overshoot before the value is limited; the other order would lose the
  // amount. A value of 1.2 lowers the base by 0.2 and returns 1.0, so the next drag message starts
  // from the corrected base.
  if (value < 0.0f) *base -= value, value = 0.0f;
  if (value > 1.0f) *base -= value - 1.0f, value = 1.0f;
  return value;
}

float LiveOf(const MyPlugin *ui, int32_t parameter) {
  return ui && parameter >= 0 && parameter < PARAMETER_COUNT ? ui->synth.liveParameters[parameter] : 0.0f;
}

}  // namespace

UI_HANDLER(WidgetXYPadMessage) {
  (void)synth;
  int32_t px = element->parameter, py = element->parameter + 1;
  float vx = LiveOf(ui, px), vy = LiveOf(ui, py);
  UIPointerInfo *info = static_cast<UIPointerInfo *>(data);
  switch (message) {
    case UI_MSG_PAINT: {
      element->flags |= UI_ELEMENT_OWN_RIGHT_CLICK;
      uint32_t colour = uiState.palette[PAL_XY_PAD_INDICATOR_LINES];
      int32_t lineY = element->y + 5 + (int32_t)((1.0f - vy) * (float)(element->height - 12));
      int32_t lineX = element->x + 5 + (int32_t)((float)(element->width - 12) * vx);
      UIDrawBlockScaled(&editor->canvas, element->x + 5, lineY, element->width - 10, 2, colour);
      UIDrawBlockScaled(&editor->canvas, lineX, element->y + 5, 2, element->height - 10, colour);
      break;
    }
    case UI_MSG_LEFT_DOWN:
      editor->dragStartX = vx;
      editor->dragStartY = vy;
      editor->dragged = element;
      break;
    case UI_MSG_DRAG: {
      if (!info) break;
      float nx = Absorb(UIDragValue(info->x, editor->dragOriginX, editor->dragStartX, kSensitivity), &editor->dragStartX);
      float ny = Absorb(UIDragValue(info->y, editor->dragOriginY, editor->dragStartY, -kSensitivity), &editor->dragStartY);
      if (px >= 0 && px < PARAMETER_COUNT) ParameterSet(ui, px, nx);
      if (py >= 0 && py < PARAMETER_COUNT) ParameterSet(ui, py, ny);
      break;
    }
    case UI_MSG_DRAG_REBASE:
      if (!data) break;
      // A byte of 1 re-bases y and other values re-base x. The start is taken from the live value,
      // leaving the other axis untouched.
      if (*static_cast<uint8_t *>(data) == 1) editor->dragStartY = vy;
      else editor->dragStartX = vx;
      break;
    default:
      break;
  }
}
