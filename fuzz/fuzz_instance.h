// The one instance a fuzz target keeps across its inputs: allocated zero-filled and initialised on first
// use, never destroyed.
#pragma once

#include <cstdlib>

#include "startup/startup.h"

inline MyPlugin *FuzzInstance() {
  static MyPlugin *plugin = [] {
    MyPlugin *created = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    PluginInitialise(created);
    return created;
  }();
  return plugin;
}
