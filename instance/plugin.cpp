// The list of live instances and the program-wide MIDI-learn settings (instance/plugin.h).
#include "instance/plugin.h"

#include <cstdlib>

PluginSettings pluginSettings;

namespace {

MyPlugin **instances;
uint64_t instanceCount;
uint64_t instanceCapacity;

}  // namespace

uint64_t PluginInstanceCount() { return instanceCount; }

MyPlugin *PluginInstanceAt(uint64_t index) { return index < instanceCount ? instances[index] : nullptr; }

bool PluginInstanceAdd(MyPlugin *plugin) {
  if (instanceCount == instanceCapacity) {
    // Capacity grows 1, 2, 4, 8.
    uint64_t capacity = instanceCapacity ? instanceCapacity * 2 : 1;
    // Kept apart from `instances` until it is known to be valid, so a failed growth loses nothing.
    void *grown = realloc(instances, capacity * sizeof(MyPlugin *));
    if (!grown) return false;
    instances = (MyPlugin **)grown;
    instanceCapacity = capacity;
  }
  instances[instanceCount++] = plugin;
  return true;
}

void PluginInstanceRemove(MyPlugin *plugin) {
  for (uint64_t i = 0; i < instanceCount; i++) {
    if (instances[i] == plugin) {
      // The last instance fills the gap: removing A from A, B, C leaves C, B. An index held across
      // a removal may therefore mean another instance.
      instances[i] = instances[--instanceCount];
      break;
    }
  }
  // The capacity is reset with the pointer, so the next add allocates afresh.
  if (instanceCount == 0) {
    free(instances);
    instances = nullptr;
    instanceCapacity = 0;
  }
}
