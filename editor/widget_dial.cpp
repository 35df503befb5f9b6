// Dials and sliders: the drag, wheel and step-key input shared with the elements dragged like a dial,
// and the film-strip (or, in high contrast, bar) paint with the modulated value and the used
// indicator (editor/widgets.h).
#include <cmath>

#include "editor/widgets.h"
#include "engine/parameters.h"
#include "engine/status.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Maps dial and slider input to parameter values and paints the result. WidgetDialMessage paints
// when an instance exists and otherwise passes the message to WidgetDialInput, which other
// elements can call for the same input. A left press records the starting value in the editor, and
// later drag messages compute from it, so the press must come first. Painting reads the live
// parameters afresh, and DialGetStyle picks the pictures from the element's value field.
constexpr float kWheelSensitivity = 0.0002f;
// Used for parameters without a step count: 50 key presses cover the whole range.
constexpr float kKeyStep = 0.02f;
// Margin on all four sides of the high contrast bar and frame, so a 40 unit wide element has a 24
// unit wide bar.
constexpr int32_t kInset = 8;
constexpr uint32_t kDisabledFrame = 0x4FFFFF00;
constexpr uint32_t kValueBar = 0xBFFFFF00;
constexpr uint32_t kModulationBar = 0xBFFF00FF;
constexpr uint32_t kBoxFrame = 0xFF00FFFF;
constexpr uint32_t kLabel = 0xFFFFFFFF;
constexpr uint32_t kLabelDisabled = 0xFFAAAAAA;

// A skin picture at a position in units; nothing for a frame outside its strip.
void DrawImage(Bitmap *canvas, SkinImage *image, int32_t x, int32_t y) {
  if (image) UIDrawImage(canvas, image, x, y, true);
}

float Clamp01(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

float Based(const UIElement *element, float value) {
  return element->flags & UI_ELEMENT_INVERTED_DIAL ? 1.0f - value : value;
}

// The nearest snap value; on equal distance the earlier one.
float Snap(const DisplayKind &kind, float value) {
  // With no snap values the input is returned unchanged.
  float best = value, distance = INFINITY;
  for (int32_t i = 0; i < kind.snapValueCount; i++) {
    float d = fabsf(kind.snapValues[i] - value);
    if (d < distance) distance = d, best = kind.snapValues[i];
  }
  return best;
}

void DialDrag(EditorState *editor, MyPlugin *ui, UIElement *element, const UIPointerInfo *info) {
  int32_t parameter = element->parameter;
  if (!ui || parameter < 0 || parameter >= PARAMETER_COUNT) return;
  const float *live = ui->synth.liveParameters;
  const DisplayKind &own = displayKinds[parameterTable[parameter].kind];
  // Despite its name, dragStartY holds the shown value at the start of the drag, not a coordinate.
  float value = UIDragValue(info->y, editor->dragOriginY, editor->dragStartY, own.dragSensitivity);
  // The active kind is looked up from the live values and may differ from the table's kind, which
  // sets only the drag sensitivity.
  int32_t snapKind = ParameterGetActiveKind(live, parameter);
  if (info->shift && snapKind == DISPLAY_KIND_SEMITONES) value = Snap(displayKinds[snapKind], value);
  // Moving the start by the overshoot lets the dial respond as soon as the pointer turns back. The
  // start must be adjusted before value is clamped: a start of 0.9 with a result of 1.2 becomes
  // 0.7, then value becomes 1.
  if (value < 0.0f) editor->dragStartY -= value, value = 0.0f;
  if (value > 1.0f) editor->dragStartY -= value - 1.0f, value = 1.0f;
  ParameterSet(ui, parameter, Based(element, value));
}

void Step(EditorState *editor, MyPlugin *ui, UIElement *element, float direction) {
  int32_t parameter = element->parameter;
  if (!ui || parameter < 0 || parameter >= PARAMETER_COUNT) return;
  int32_t steps = parameterSteps[parameter];
  // A parameter with 4 steps moves by 0.25 per key press.
  float step = steps > 0 ? 1.0f / (float)steps : kKeyStep;
  ParameterSet(ui, parameter, ui->synth.liveParameters[parameter] + direction * step);
  editor->keyStepped = element;
}

// A bar of a value in the inner box, in units: unipolar from the value to the bottom, bipolar from
// the value to the middle.
void PaintBar(Bitmap *canvas, const UIElement *element, float value, bool bipolar, uint32_t colour) {
  int32_t x = element->x + kInset, top = element->y + kInset;
  int32_t width = element->width - 2 * kInset, height = element->height - 2 * kInset;
  // Distance from the top of the box down to the value. At height 40, 0.75 gives 10: unipolar
  // fills the lower 30 units, bipolar the 10 above the middle. At 0.25 it is 30, and bipolar fills
  // the 10 below the middle. Clamping matters because a modulated value can leave 0 to 1.
  int32_t r = (int32_t)((1.0f - Clamp01(value)) * (float)height);
  int32_t half = height / 2;
  if (!bipolar) UIDrawBlockScaled(canvas, x, top + r, width, height - r, colour);
  else if (Clamp01(value) > 0.5f) UIDrawBlockScaled(canvas, x, top + r, width, half - r, colour);
  else UIDrawBlockScaled(canvas, x, top + half, width, r - half, colour);
}

void DialPaint(EditorState *editor, MyPlugin *ui, UIElement *element) {
  Bitmap *canvas = &editor->canvas;
  const float *live = ui->synth.liveParameters;
  int32_t parameter = element->parameter;
  bool hasParameter = parameter >= 0 && parameter < PARAMETER_COUNT;
  // Painting writes the flag that the press and wheel handling test, so it also blocks those
  // inputs.
  if (hasParameter && ArpeggiatorDisables(live, parameter)) element->disabled = 1;
  DialStyle style = DialGetStyle(element);
  bool highContrast = uiState.highContrast;
  bool used = false;
  // An element without a valid parameter looks disabled, and used stays false for both cases.
  if (!hasParameter || element->disabled) {
    if (highContrast) {
      UIDrawBorderScaled(canvas, element->x + kInset, element->y + kInset, element->width - 2 * kInset,
                         element->height - 2 * kInset, UIColourFromABGR(kDisabledFrame), 1);
    } else if (style.disabledImage >= 0) {
      DrawImage(canvas, SkinImageGet(style.disabledImage), element->x + style.disabledDx,
                element->y + style.disabledDy);
    }
  } else {
    float value = ParameterSnapToSteps(live, parameter, Based(element, live[parameter]));
    const SynthStatus *status = ui->synth.status;
    float modulated = value;
    // With no active voices modulated stays equal to value, so both layers show the same position.
    if (status && StatusGet(status->voicesActive)) modulated += FiniteOrZero(status->modulationDisplay[parameter]);
    bool bipolar = element->flags & UI_ELEMENT_BIPOLAR;
    // Compares the shown value with its neutral position, so an inverted unipolar dial counts as
    // unused at a stored 1.0.
    used = value != (bipolar ? 0.5f : 0.0f);
    if (highContrast) {
      PaintBar(canvas, element, value, bipolar, UIColourFromABGR(kValueBar));
      PaintBar(canvas, element, modulated, bipolar, UIColourFromABGR(kModulationBar));
      UIDrawBorderScaled(canvas, element->x + kInset, element->y + kInset, element->width - 2 * kInset,
                         element->height - 2 * kInset, UIColourFromABGR(kBoxFrame), 1);
    } else if (style.lastFrame) {
      int32_t x = element->x + style.stripDx, y = element->y + style.stripDy;
      // The 80 step dial strips start at frame 10, so their range is frames 10 to 90; the 100 step
      // slider strip starts at 0.
      int32_t first = style.lastFrame == 100 ? 0 : 10;
      // The modulation layer goes first so that the main layer covers it where they overlap.
      DrawImage(canvas, SkinImageStripFrame(style.modulationStrip, DialFrame(modulated, style.lastFrame) + first), x, y);
      DrawImage(canvas, SkinImageStripFrame(style.mainStrip, DialFrame(value, style.lastFrame) + first), x, y);
    }
  }
  if (element->flags & UI_ELEMENT_USED_INDICATOR) {
    // The unused picture sits 3 units further right and down than the used one: offsets 6 and 7
    // instead of 3 and 4 when the style has no shift.
    int32_t k = used ? 0 : 1, c = style.indicatorShift;
    SkinImage *indicator = SkinImageGet(used ? SKIN_UsedIndicator : SKIN_UnusedIndicator);
    if (indicator) {
      UIDrawImageAlpha(canvas, indicator, element->x + c + 3 + 3 * k, element->y + c + 4 + 3 * k,
                       element->disabled ? 96 : 255);
    }
  }
  if (highContrast) {
    UIDrawString(canvas, WidgetLabel(element), element->x, element->y + element->height + 1, element->width, 1,
                 UIColourFromABGR(element->disabled ? kLabelDisabled : kLabel), UI_ALIGN_CENTRE, 0, nullptr);
  }
}

}  // namespace

// The element's value field selects the look: 1 normal dial, 2 small dial, 4 slider. Other values
// get image indices of -1 and a last frame of 0, which DialPaint treats as no picture.
DialStyle DialGetStyle(const UIElement *element) {
  bool bipolar = element->flags & UI_ELEMENT_BIPOLAR;
  if (element->value == 1.0f) {
    return {(int32_t)(bipolar ? SKIN_DialNormalBiMainLayer : SKIN_DialNormalUniMainLayer),
            (int32_t)(bipolar ? SKIN_DialNormalBiModLayer : SKIN_DialNormalUniModLayer), 80, 0, 1, SKIN_DialDisabledNormal,
            10, 10, 0};
  }
  if (element->value == 2.0f) {
    return {(int32_t)(bipolar ? SKIN_DialSmallBiMainLayer : SKIN_DialSmallUniMainLayer),
            (int32_t)(bipolar ? SKIN_DialSmallBiModLayer : SKIN_DialSmallUniModLayer), 80, 0, 0, SKIN_DialDisabledSmall, 6, 6,
            -2};
  }
  if (element->value == 4.0f) return {SKIN_Slider, SKIN_SliderModLayer, 100, -3, 1, SKIN_SliderDisabled, 0, 1, 0};
  return {-1, -1, 0, 0, 0, -1, 0, 0, 0};
}

// Limits are tested before the cast because converting an out of range float to an integer is
// undefined. The fraction is dropped, so of 80 frames 0.5 gives 40 and 0.999 gives 79; the last
// needs 1.0.
int32_t DialFrame(float value, int32_t lastFrame) {
  float scaled = FiniteOrZero(value) * (float)lastFrame;
  if (scaled <= 0.0f) return 0;
  if (scaled >= (float)lastFrame) return lastFrame;
  return (int32_t)scaled;
}

// An override wins over the parameter's identifier; with neither the result is null.
const char *WidgetLabel(const UIElement *element) {
  if (element->labelOverride) return element->labelOverride;
  if (element->parameter >= 0 && element->parameter < PARAMETER_COUNT) return parameterTable[element->parameter].identifier;
  return nullptr;
}

void WidgetDialInput(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                     void *data) {
  (void)synth;
  int32_t parameter = element->parameter;
  // Without an instance (a definition only being read) nothing is written.
  bool hasParameter = ui && parameter >= 0 && parameter < PARAMETER_COUNT;
  float live = hasParameter ? ui->synth.liveParameters[parameter] : 0.0f;
  // The type behind data depends on the message, so info may be read only in the pointer cases;
  // the rebase and role cases cast data themselves.
  UIPointerInfo *info = static_cast<UIPointerInfo *>(data);
  switch (message) {
    case UI_MSG_LEFT_DOWN:
      if (element->disabled) break;
      editor->dragStartY = Based(element, live);
      editor->dragged = element;
      break;
    case UI_MSG_RESET:
    case UI_MSG_DOUBLE_CLICK:
      ParameterResetToggle(ui, editor, element);
      if (info) info->result = 1;
      break;
    case UI_MSG_WHEEL:
      if (!element->disabled && hasParameter && info) {
        // The change is linear in the wheel value: 120 moves the parameter by 0.024.
        ParameterSet(ui, parameter, live + (float)info->wheel * kWheelSensitivity);
      }
      break;
    case UI_MSG_DRAG:
      if (info) DialDrag(editor, ui, element, info);
      break;
    case UI_MSG_DRAG_REBASE:
      // Later drag positions then count from what the parameter holds now, not from its value at
      // the press.
      if (data && *static_cast<uint8_t *>(data) == 1) editor->dragStartY = Based(element, live);
      break;
    case UI_MSG_STEP_UP:
      Step(editor, ui, element, 1.0f);
      break;
    case UI_MSG_STEP_DOWN:
      Step(editor, ui, element, -1.0f);
      break;
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = UI_ROLE_DIAL;
      break;
    default:
      break;
  }
}

// A paint without an instance also reaches WidgetDialInput, which ignores it, so DialPaint can
// rely on ui being set.
UI_HANDLER(WidgetDialMessage) {
  if (message == UI_MSG_PAINT && ui) DialPaint(editor, ui, element);
  else WidgetDialInput(synth, editor, ui, element, message, data);
}
