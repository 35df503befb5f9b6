// The instance's life cycle: PluginInitialise and PluginDestroy. The first instance also sets up what
// the whole program shares (UI settings, the resource pack, the font, the palette, the parameter mutex,
// the sample and patch databases); the last one destroyed frees it again.
#pragma once

#include "instance/plugin.h"

// Sets up a zero-filled MyPlugin in place; main thread, before audio starts.
void PluginInitialise(MyPlugin *plugin);

// Tears the instance down; true when it was the last one.
bool PluginDestroy(MyPlugin *plugin);
