// The parameter context menu: typed values, the kind's own rows, "Reset", "Copy" and "Paste"
// (editor/menu.h).
#include <cmath>
#include <cstdint>

#include "editor/editor.h"
#include "editor/frame.h"
#include "editor/menu.h"
#include "engine/parameters.h"

namespace {

// The copied value, for every instance of the program.
float parameterClipboard;

// Serves both EditorMenuShow and EditorMenuRun, which keeps the rows and their actions in one
// place.
void ContextMenuBody(MenuContext context) {
  ParameterContextMenu(&context, context.editor->contextMenuParameter, true);
}

}  // namespace

// Adds each row and, where MenuAddItem returns true, carries out its action on the spot. `full`
// adds the three general rows.
void ParameterContextMenu(MenuContext *context, int32_t parameter, bool full) {
  if (parameter < 0 || parameter >= PARAMETER_COUNT) return;
  MyPlugin *ui = context->ui;
  SynthInstance *synth = context->synth;
  const DisplayKind *kind = &displayKinds[ParameterResolveKind(synth, parameter)];
  if (kind->promptLabel && kind->promptLabel[0]) {
    if (MenuAddItem(context, kind->promptLabel, 0) && kind->promptInitialText) {
      char text[500];
      kind->promptInitialText(synth, text, sizeof text, synth->liveParameters[parameter]);
      // The parameter number travels in the user pointer and comes back as `context.user`.
      DialogShowTextPrompt(ui, kind->promptText, text, ParameterValueTyped, (void *)(intptr_t)parameter, nullptr);
    }
    MenuAddItem(context, nullptr, MENU_SEPARATOR);
  }
  if (kind->contextMenuHook) kind->contextMenuHook();
  if (full) {
    if (MenuAddItem(context, U"&Reset", 0)) EditorParameterSet(ui, parameter, parameterTable[parameter].defaultValue);
    if (MenuAddItem(context, U"&Copy", 0)) parameterClipboard = synth->liveParameters[parameter];
    // Pastes the raw number, whichever parameter it was copied from; before any copy that is 0.
    if (MenuAddItem(context, U"&Paste", 0)) EditorParameterSet(ui, parameter, parameterClipboard);
  }
  MenuAddItem(context, nullptr, MENU_SEPARATOR);
}

void EditorShowContextMenu(MyPlugin *ui, int32_t parameter) {
  // The body receives only a context, so the parameter is kept in the editor for it.
  ui->editor.contextMenuParameter = parameter;
  EditorMenuShow(ui, nullptr, ContextMenuBody, ParameterContextMenuCallback, nullptr);
}

void ParameterContextMenuCallback(MenuContext context) { EditorMenuRun(context, ContextMenuBody); }

// Handles the prompt's answer; a null text changes nothing. The kind is resolved afresh from the
// current state, and one without a parser ignores the text.
void ParameterValueTyped(const char *text, MenuContext context) {
  intptr_t parameter = (intptr_t)context.user;
  if (!text || !context.ui || parameter < 0 || parameter >= PARAMETER_COUNT) return;
  const DisplayKind *kind = &displayKinds[ParameterResolveKind(&context.ui->synth, (int)parameter)];
  if (kind->parse) EditorParameterSet(context.ui, (int32_t)parameter, kind->parse(&context.ui->synth, text));
}
