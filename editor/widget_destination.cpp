// The modulation-destination picker element: shows the destination its parameter holds and opens the
// picker (editor/widgets.h). A stored index outside the parameter table means no destination.
#include "editor/widgets.h"
#include "engine/parameters.h"
#include "ui/canvas.h"
#include "ui/editor_state.h"
#include "ui/palette.h"
#include "ui/text.h"

// Shows which parameter a modulation slot targets and toggles the picker that changes it. The
// slot's own parameter stores the target as an option index, which is decoded on each paint and
// turned into a name, a dimmed "(assign)" or a disabled look. The editor's pickerParameter is the
// shared state: negative means closed, otherwise it names the slot being assigned.
int32_t ModulationDestinationIndex(float value) {
  int32_t index = ParameterOptionIndex(FiniteOrZero(value));
  return index >= 0 && index < PARAMETER_COUNT ? index : -1;
}

// An open picker is closed by a press on a different slot too, not moved there. The area is
// centred below the element: x 200, width 60, y 100 and height 20 give 180, 124 and 100.
void ModulationDestinationPickerToggle(EditorState *editor, UIElement *element) {
  editor->pickerParameter = editor->pickerParameter < 0 ? element->parameter : -1;
  editor->pickerElement = element;
  editor->pickerRemoveArea = {element->x + element->width / 2 - 50, element->y + element->height + 4, 100};
}

UI_HANDLER(WidgetModulationDestinationPickerMessage) {
  (void)synth, (void)data;
  int32_t parameter = element->parameter;
  // Acts on the press itself, not on release, since this handler does not go through
  // WidgetBaseMessage.
  if (message == UI_MSG_LEFT_DOWN) ModulationDestinationPickerToggle(editor, element);
  if (message == UI_MSG_RESET) ParameterResetToggle(ui, editor, element);
  if (message != UI_MSG_PAINT || !ui) return;
  element->flags |= UI_ELEMENT_OWN_RIGHT_CLICK;
  Bitmap *canvas = &editor->canvas;
  bool highContrast = uiState.highContrast;
  if (highContrast) {
    UIDrawBorderScaled(canvas, element->x, element->y, element->width, element->height, UIColourFromABGR(0xFF00FF00), 1);
  }
  // While its own picker is open the slot draws no text, only the high contrast border above.
  if (parameter < 0 || parameter >= PARAMETER_COUNT || editor->pickerParameter == parameter) return;
  const float *live = ui->synth.liveParameters;
  int32_t destination = ModulationDestinationIndex(live[parameter]);
  UIElement *hovered = editor->hovered;
  // With the picker closed, hovering the control this slot modulates highlights the slot. The
  // larger block is drawn first, so 3 units of it remain around the fill as a frame.
  if (editor->pickerParameter < 0 && destination >= 0 && hovered && hovered->parameter == destination) {
    uint32_t border = highContrast ? UIColourFromABGR(0xFF0000FF) : uiState.palette[PAL_TARGET_HINT_BORDER];
    UIDrawBlockScaled(canvas, element->x - 3, element->y - 3, element->width + 6, element->height + 6, border);
    UIDrawBlockScaled(canvas, element->x, element->y, element->width, element->height,
                      uiState.palette[PAL_TARGET_HINT_FILL]);
  }
  UIRectangle clip;
  const UIRectangle *clipping = WidgetTextClip(editor, &clip);
  if (destination < 0) {
    UIDrawString(canvas, "(assign)", element->x, element->y, element->width, element->height,
                 uiState.palette[PAL_TXT_MAIN_LABEL_DIM], UI_ALIGN_CENTRE, 0, clipping);
    return;
  }
  // Only a switch index above 0 counts, so parameter 0 cannot act as an enabling switch. A target
  // is also disabled when the arpeggiator rules it out.
  int32_t enabling = parameterTable[destination].enablingSwitch;
  bool disabled = (enabling > 0 && live[enabling] < 0.5f) || ArpeggiatorDisables(live, destination);
  uint32_t colour = disabled       ? uiState.palette[PAL_TXT_MAIN_LABEL_DISABLED]
                    : highContrast ? UIColourFromABGR(0xFFFFFFFF)
                                   : uiState.palette[PAL_TXT_MAIN_LABEL];
  UIDrawString(canvas, parameterTable[destination].identifier, element->x, element->y, element->width,
               element->height, colour, UI_ALIGN_CENTRE, 0, clipping);
  if (disabled) {
    UIDrawBorderScaled(canvas, element->x, element->y, element->width, element->height,
                       uiState.palette[PAL_ASSIGN_INVALID_OUTLINE], 1);
  }
}
