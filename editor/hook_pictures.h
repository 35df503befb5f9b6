// What the editor hook paints: the main page's oscillator and scope pictures, and the value tooltip
// of a parameter's element (its box, value text, hint, description and, for the equaliser and the
// amplifier envelope, the response or envelope curve).
#pragma once

#include <cstddef>
#include <cstdint>

#include "instance/plugin.h"
#include "ui/rectangle.h"

void EditorPaintMainPictures(EditorState *editor, MyPlugin *ui);
void EditorPaintValueTooltip(EditorState *editor, MyPlugin *ui, int32_t parameter, const UIElement *element);
// The tooltip's value text (the equaliser's bands are spelled out) and its box in units.
void TooltipValueText(SynthInstance *synth, int32_t parameter, char *text, size_t size);
UIRectangle TooltipBox(SynthInstance *synth, int32_t parameter, const UIElement *element);
