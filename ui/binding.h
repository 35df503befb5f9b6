// What the toolkit knows of the synthesizer around it. The toolkit has no synthesizer types of its
// own: a parameter is an index into a table it cannot see, and the instance (MyPlugin) and its engine
// record (SynthInstance) are opaque pointers that it hands back to element handlers and to the
// platform. The UI's state holds it (uiState.binding, ui/ui_state.h); the layer that makes instances
// fills it in (instance/editor_binding.h), together with
// each editor's own view of its instance (EditorState: ui, synth, parameters). Until then no parameter
// name is known and no instance is reached.
#pragma once

#include <cstdint>

struct EditorState;
struct MyPlugin;

struct UIBinding {
  int32_t parameterCount;
  // The index of the parameter with exactly this long name, or -1.
  int32_t (*parameterFind)(const char *name, uint64_t length);
  // The switch that enables the parameter's control (0 for none), and whether it can be modulated.
  int32_t (*parameterEnablingSwitch)(int32_t parameter);
  bool (*parameterModulatable)(int32_t parameter);
  // The live instances, whose editors a program-wide change (skin, refresh interval) reaches.
  uint64_t (*instanceCount)();
  MyPlugin *(*instanceAt)(uint64_t index);
  EditorState *(*editorOf)(MyPlugin *ui);
};

