// The UI toolkit's binding to the parameter table and the instances (instance/editor_binding.h).
#include "instance/editor_binding.h"

#include <cstring>

#include "engine/parameters.h"
#include "ui/ui_state.h"

namespace {

// Connects the UI toolkit to the parameter table and the plugin instances by storing function
// pointers in the shared uiState.binding. ParameterFind turns a name of given length into a table
// index, or -1; the other parameter functions use such an index unchecked, so -1 must not reach
// them.
int32_t ParameterFind(const char *name, uint64_t length) {
  for (int32_t i = 0; i < PARAMETER_COUNT; i++) {
    const char *candidate = parameterTable[i].name;
    if (strlen(candidate) == length && (length == 0 || memcmp(candidate, name, length) == 0)) return i;
  }
  return -1;
}

int32_t ParameterEnablingSwitch(int32_t parameter) { return parameterTable[parameter].enablingSwitch; }

bool ParameterModulatable(int32_t parameter) { return parameterTable[parameter].modulatable; }

EditorState *EditorOf(MyPlugin *plugin) { return &plugin->editor; }

}  // namespace

void PluginBindUI() {
  uiState.binding.parameterCount = PARAMETER_COUNT;
  uiState.binding.parameterFind = ParameterFind;
  uiState.binding.parameterEnablingSwitch = ParameterEnablingSwitch;
  uiState.binding.parameterModulatable = ParameterModulatable;
  uiState.binding.instanceCount = PluginInstanceCount;
  uiState.binding.instanceAt = PluginInstanceAt;
  uiState.binding.editorOf = EditorOf;
}

void PluginBindEditor(MyPlugin *plugin) {
  PluginBindUI();
  plugin->editor.ui = plugin;
  // This points into the plugin object itself, so the plugin must stay at the same address while
  // its editor is in use.
  plugin->editor.synth = &plugin->synth;
  plugin->editor.parameters = plugin->synth.liveParameters;
}
