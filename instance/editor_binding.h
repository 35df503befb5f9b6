// Gives the UI toolkit what the instance layer knows of the synthesizer (ui/binding.h): the parameter
// table, the live instances, and each editor's own instance, engine record and live parameter values.
// The editor's kinds, hook and popups are the editor's to fill in (EditorBindUI, editor/editor.h).
#pragma once

#include "instance/plugin.h"

// Fills in the toolkit's binding; main thread, before the toolkit reads a UI definition.
void PluginBindUI();

// The same, and the editor record's view of `plugin`; main thread, before its element tree is used.
void PluginBindEditor(MyPlugin *plugin);
