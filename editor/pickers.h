// The option pickers, the page switcher and the copy button with its menus and actions, made by the
// editor hook from the UI definition's kinds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/widgets.h"

UI_HANDLER(WidgetPickDistortionMessage);
UI_HANDLER(WidgetPickReverbMessage);
UI_HANDLER(WidgetPickModSourceMessage);
UI_HANDLER(WidgetPickArpTimeMessage);
UI_HANDLER(WidgetPickLFOWaveMessage);
UI_HANDLER(WidgetPageSwitcherMessage);

// The option menu of a picker: one item per name (a leading '-' puts a separator before it and is not
// shown), tagged by its index, the option in effect checked; sorted in natural order with 24 items a
// column when asked. Its callback is ParameterEnumSelected.
void WidgetShowOptionMenu(MyPlugin *ui, UIElement *element, const WideChar *const *names, int32_t count, bool sorted);
// Appends the item of a name, after a separator when the name begins with '-'; items must have room
// for both.
MenuItem &MenuAppendGrouped(MenuItem *items, size_t *used, const WideChar *name, int32_t tag);
// Writes the chosen option (tag + 1) / 65536 to the element's parameter; tag -1 writes nothing.
void ParameterEnumSelected(MenuContext context);
// The high-contrast box with a 1-unit green border on black and the label centred in it.
void WidgetPaintLabelledBox(EditorState *editor, UIElement *element, const char *label);
// The same box with another fill (0xAABBGGRR).
void WidgetPaintFilledBox(EditorState *editor, UIElement *element, const char *label, uint32_t fillColour);

// The copy menu: one item per text, tagged by its index; a leading '-' puts a separator before it and
// every '&' is dropped; items whose index is one of the four are checked.
void WidgetShowCopyMenu(MyPlugin *ui, UIElement *element, const WideChar *const *texts, int32_t count,
                        MenuCallback callback, void *user, const int32_t checked[4]);
void UnitCopyIntoOsc1Selected(MenuContext context);
void UnitCopyIntoOsc2Selected(MenuContext context);
void UnitCopyIntoModEnv1Selected(MenuContext context);
void UnitCopyIntoModEnv2Selected(MenuContext context);
void UnitCopyIntoLFO1Selected(MenuContext context);
void UnitCopyIntoLFO2Selected(MenuContext context);
