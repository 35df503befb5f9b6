// The elements dragged like a dial that show their value as a number or a bar: unison voice count,
// sequencer step pitch and step style; and the oscillator waveform buttons (editor/widgets.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/widgets.h"
#include "engine/parameters.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/skin.h"
#include "ui/skin_draw.h"
#include "ui/text.h"

namespace {

// Pitch indexes run 0 to 72 with 36 in the middle, so the shown range is -36 to +36. The sequencer
// scales with 72.9927 (73 × 0.9999) and 8.9991 (9 × 0.9999), so these counts have to change
// together with its factors or the display and the sound disagree.
constexpr int32_t kStepPitchSteps = 73;
constexpr int32_t kStepPitchCentre = 36;
constexpr int32_t kStepStyles = 9;
constexpr int32_t kGateLengths = 4;

// Checks the index before the array is read, so an element without a parameter, or an editor
// without an instance, shows the value 0. Non-finite values also become 0, because converting them
// to an integer later would be undefined.
float LiveOf(const MyPlugin *ui, const UIElement *element) {
  int32_t parameter = element->parameter;
  return ui && parameter >= 0 && parameter < PARAMETER_COUNT ? FiniteOrZero(ui->synth.liveParameters[parameter]) : 0.0f;
}

// A step index floor(v s 0.9999), limited to the steps.
int32_t StepIndex(float value, int32_t steps) {
  // The factor 0.9999 keeps a value of 1.0 inside the last step: with 73 steps it gives 72.99 and
  // so 72, where a plain product would give 73. The limits on the next line catch values outside
  // 0..1.
  int32_t index = (int32_t)floorf(value * (float)steps * 0.9999f);
  return index < 0 ? 0 : index >= steps ? steps - 1 : index;
}

// The number centred in the element; the unison voice count (`labelled`) also gets, in high contrast,
// a frame and its label. The sequencer steps stand in rows under one label each, so theirs would overlap.
void PaintNumber(EditorState *editor, UIElement *element, const char *text, bool labelled) {
  Bitmap *canvas = &editor->canvas;
  UIRectangle clip;
  uint32_t colour = uiState.palette[element->disabled ? PAL_TXT_BRIGHT_LABEL_DISABLED : PAL_TXT_BRIGHT_LABEL];
  UIDrawString(canvas, text, element->x, element->y, element->width, element->height, colour, UI_ALIGN_CENTRE, 1,
               WidgetTextClip(editor, &clip));
  if (!uiState.highContrast || !labelled) return;
  UIDrawBorderScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(0xFF00FFFF), 1);
  UIDrawString(canvas, WidgetLabel(element), element->x, element->y + element->height + 20, element->width, 1,
               UIColourFromABGR(0xFFFFFFFF), UI_ALIGN_CENTRE, 0, nullptr);
}

// Only sets the flag and never clears it. The paint handlers call it before they choose a colour,
// so the disabled look applies in the same paint; `ui` must not be null.
void ApplyStepRule(const MyPlugin *ui, UIElement *element) {
  if (ArpeggiatorStepsDisabled(ui->synth.liveParameters)) element->disabled = 1;
}

}  // namespace

// With 8 steps, 0.5 gives index 3 and so 4 voices, and 1.0 gives 8. Without a step count the value
// is used directly, so 0.0 gives 1 and 1.0 gives 2.
int32_t UnisonVoiceCount(float value, int32_t steps) {
  value = FiniteOrZero(value);
  if (steps <= 0) return (int32_t)(value + 1.0f);
  return StepIndex(value, steps) + 1;
}

void StepPitchText(float value, char *buffer, size_t size) {
  // 0.5 gives index 36 and the text "0", 1.0 gives "+36" and 0.0 gives "-36". The sign is written
  // separately, which is why the number goes through abs.
  int32_t pitch = StepIndex(FiniteOrZero(value), kStepPitchSteps) - kStepPitchCentre;
  if (pitch == 0) snprintf(buffer, size, "0");
  else snprintf(buffer, size, "%c%d", pitch > 0 ? '+' : '-', abs(pitch));
}

int32_t StepStyle(float value) { return StepIndex(FiniteOrZero(value), kStepStyles); }

UI_HANDLER(WidgetUnisonVoicesMessage) {
  if (message != UI_MSG_PAINT) {
    WidgetDialInput(synth, editor, ui, element, message, data);
    return;
  }
  int32_t parameter = element->parameter;
  // An element without a valid parameter gets 0 steps and a live value of 0, so it shows "1".
  int32_t steps = parameter >= 0 && parameter < PARAMETER_COUNT ? parameterSteps[parameter] : 0;
  char text[16];
  snprintf(text, sizeof text, "%d", (int)UnisonVoiceCount(LiveOf(ui, element), steps));
  PaintNumber(editor, element, text, true);
}

UI_HANDLER(WidgetSequencePitchMessage) {
  if (message != UI_MSG_PAINT) {
    WidgetDialInput(synth, editor, ui, element, message, data);
    return;
  }
  if (ui) ApplyStepRule(ui, element);
  char text[16];
  StepPitchText(LiveOf(ui, element), text, sizeof text);
  PaintNumber(editor, element, text, false);
}

UI_HANDLER(WidgetSequenceStyleMessage) {
  if (message != UI_MSG_PAINT) {
    WidgetDialInput(synth, editor, ui, element, message, data);
    return;
  }
  if (ui) ApplyStepRule(ui, element);
  int32_t style = StepStyle(LiveOf(ui, element));
  // Styles 1 to 4 and 5 to 8 both fill one to four quarters of the inner width; style 0 draws a
  // zero-width bar. With an element 44 wide, style 3 gives 3 × 40 / 4 = 30 and style 5 gives 10.
  // Multiplying before dividing avoids losing the remainder of the width too early.
  int32_t width = style == 0 ? 0 : ((style - 1) % kGateLengths + 1) * (element->width - 4) / kGateLengths;
  // Styles from 5 up are the accented ones in the sequencer and take the emphasis colour, unless
  // the element is disabled, which wins over both.
  uint32_t colour = uiState.palette[element->disabled ? PAL_SEQ_STYLE_DIAGRAM_DISABLED
                                    : style < 5       ? PAL_SEQ_STYLE_DIAGRAM_NORMAL
                                                      : PAL_SEQ_STYLE_DIAGRAM_EMPHASIS];
  UIDrawBlockScaled(&editor->canvas, element->x + 2, element->y + 2, width, element->height - 4, colour);
}

UI_HANDLER(WidgetOscWaveformMessage) {
  int32_t parameter = element->parameter;
  bool hasParameter = ui && parameter >= 0 && parameter < PARAMETER_COUNT;
  // The comparison is exact because activation writes this same element value. A live value that
  // lies between two buttons therefore selects neither.
  bool selected = hasParameter && ui->synth.liveParameters[parameter] == element->value;
  Bitmap *canvas = &editor->canvas;
  switch (message) {
    case UI_MSG_CUSTOM_PAINT:
      if (uiState.highContrast) {
        // The fill has to come first, since the border and the label are drawn on top of it.
        if (selected) {
          UIDrawBlockScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(0xFF007F00));
        }
        UIDrawBorderScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(0xFF00FF00), 1);
        UIDrawString(canvas, element->labelOverride, element->x, element->y, element->width, element->height,
                     UIColourFromABGR(element->disabled ? 0xFFAAAAAA : 0xFFFFFFFF), UI_ALIGN_CENTRE, 0, nullptr);
      } else if (selected) {
        int32_t frame = ParameterOptionIndex(FiniteOrZero(element->value));
        SkinImage *strip = SkinImageGet(SKIN_Waveforms);
        // A frame below 0 or past the strip draws nothing (the frame blit refuses rows outside it).
        if (strip && frame >= 0) UIDrawImageFrame(canvas, strip, element->x, element->y, frame, element->height, 0, 0);
      }
      break;
    case UI_MSG_ACTIVATE:
      if (hasParameter) ParameterSet(ui, parameter, element->value);
      break;
    case UI_MSG_ROLE:
      if (data) *static_cast<int32_t *>(data) = UI_ROLE_RADIO;
      break;
    default:
      WidgetBaseMessage(synth, editor, ui, element, message, data);
      break;
  }
}
