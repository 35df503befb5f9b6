// The helpers the parameter widgets share: the one write path of a parameter, the reset toggle, the
// kind in effect, the arpeggiator's disabling rule, the dial's styles and input, and the base
// behaviour of pressable elements (pressed flag, overlay, activation).
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/editor.h"
#include "editor/menu.h"
#include "ui/rectangle.h"

// Writes a value to the live array and the current patch slot under the parameter mutex, clamped to
// 0..1 (a value that is not finite becomes 0); an index outside the table is not written.
void ParameterSet(MyPlugin *ui, int32_t parameter, float value);
// Sets the element's parameter to its default, or, when it was the last one reset and still holds
// its default, back to the value it had; nothing without a parameter or while disabled.
void ParameterResetToggle(MyPlugin *ui, EditorState *editor, UIElement *element);
// The display kind in effect (the LFO rates' alternate kind while their switch is on).
int32_t ParameterGetActiveKind(const float *liveParameters, int32_t parameter);
// Whether the arpeggiator's state disables the parameter (Arp Gate, Range, Retrigger Envelopes).
bool ArpeggiatorDisables(const float *liveParameters, int32_t parameter);
// Whether the sequencer step elements are disabled (unless Arp Mode is exactly 1, the sequence).
bool ArpeggiatorStepsDisabled(const float *liveParameters);
// The live value with step snapping (floor(u s 0.9999) / (s - 1)), for a value already inverted.
float ParameterSnapToSteps(const float *liveParameters, int32_t parameter, float value);

// One class of dial: the film strips, their frame count and offsets.
struct DialStyle {
  int32_t mainStrip, modulationStrip;  // SkinImageIndex, -1 for none
  int32_t lastFrame;                   // 80 or 100; 0 for none
  int32_t stripDx, stripDy;
  int32_t disabledImage, disabledDx, disabledDy;  // -1 for none
  int32_t indicatorShift;
};
DialStyle DialGetStyle(const UIElement *element);
// The frame of a film strip for a value: trunc(q N) limited to 0..N.
int32_t DialFrame(float value, int32_t lastFrame);

// The input of dials and the elements dragged like one: press, reset, wheel, drag, re-base, steps.
void WidgetDialInput(SynthInstance *synth, EditorState *editor, MyPlugin *ui, UIElement *element, int32_t message,
                     void *data);
// The pressable element's behaviour: custom paint and overlay, pressed flag, activation.
UI_HANDLER(WidgetBaseMessage);
// The label under a high-contrast control: its hc_label, else the parameter's identifier.
const char *WidgetLabel(const UIElement *element);
// A value that is not finite as 0.
inline float FiniteOrZero(float value) { return value - value == 0.0f ? value : 0.0f; }
// The text clip element's rectangle in `clip`, or null when there is none.
const UIRectangle *WidgetTextClip(const EditorState *editor, UIRectangle *clip);

// The destination a picker's value holds: trunc(v 65536 - 1), or -1 for none and for any index
// outside the parameter table.
int32_t ModulationDestinationIndex(float value);
// Opens the destination picker for the element's parameter, or closes it; either way the element is
// remembered and the remove area put under it.
void ModulationDestinationPickerToggle(EditorState *editor, UIElement *element);
// The polyphony display's maximum (1 in mono, else the option 2..32, else 32) and its "A/M" text.
int32_t PolyphonyMaximum(const float *liveParameters);
void PolyphonyText(const MyPlugin *ui, char *buffer, size_t size);
// The number texts: unison voices (1 to the step count), step pitch ("0", "+n", "-n"), step style 0..8.
int32_t UnisonVoiceCount(float value, int32_t steps);
void StepPitchText(float value, char *buffer, size_t size);
int32_t StepStyle(float value);
// The pressed overlay of the header's wide buttons (settings, bypass): {2, 5, 74, 21}, radius 2.
void WidgetHeaderButtonOverlay(UIPressedRectangle *overlay);
// Shows an immediate-mode menu for the element; the body is also the callback.
void ElementShowMenu(MyPlugin *ui, UIElement *element, MenuBody body);
// Appends an element made in code to `list` (units); null when it cannot be made.
UIElement *EditorAddElement(UIElementList *list, int32_t x, int32_t y, int32_t width, int32_t height,
                            UIMessageHandler handler, float value);
// The highlight over a checked radio button made in code (a category or root note button).
void WidgetPaintCheckedBox(EditorState *editor, const UIElement *element);
// The high-contrast look of a popup's text button: a box and the label centred in white (grey while
// disabled). Nothing outside high contrast.
void WidgetPaintHighContrastButton(EditorState *editor, const UIElement *element, const char *label);
