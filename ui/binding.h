// What the toolkit knows of the synthesizer around it. The toolkit has no synthesizer types of its
// own: a parameter is an index into a table it cannot see, the instance (MyPlugin) and its engine
// record (SynthInstance) are opaque pointers that it hands back to element handlers and to the
// platform, and the editor's element kinds, hook and popups are reached through the table below. The UI's state holds it (uiState.binding, ui/ui_state.h); the layer that makes instances
// fills it in (instance/editor_binding.h), together with
// each editor's own view of its instance (EditorState: ui, synth, parameters). Until then no parameter
// name is known and no instance is reached.
#pragma once

#include <cstdint>

#include "ui/element.h"

struct EditorState;
struct MyPlugin;

// One element kind of the UI definition that the editor handles.
struct UIElementKind {
  const char *kind;
  UIMessageHandler handler;
};

// The toolkit treats three of the editor's kinds in particular: "dial" (sizes), "hc_group" (the F6
// focus groups) and "polyphony" (the polyphony-only paint).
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
  // The editor: its element kinds, its hook (ui/element_handlers.h gives the commands) and its popup
  // switch (id 0 closes the open popup). Without them the editor's kinds are refused and Escape
  // closes nothing.
  const UIElementKind *editorKinds;
  uint64_t editorKindCount;
  int32_t (*hook)(float *liveParameters, EditorState *editor, MyPlugin *ui, char command, int32_t parameter,
                  void *record);
  void (*showPopup)(EditorState *editor, int32_t popupId);
};

// The editor's handler of the definition kind `kind`, or null.
UIMessageHandler UIBindingKindHandler(const char *kind);

