// Builds the element tree from arbitrary definition text, then walks it as the editor does: hit
// tests, focus traversal both ways and destruction must end and stay inside the tree's memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "editor/editor.h"
#include "ui/editor_state.h"
#include "ui/element.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static MyPlugin *ui = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  EditorState *editor = &ui->editor;
  *editor = EditorState{};
  EditorBind(ui);
  if (!UIElementTreeInitialise(editor, ui)) return 0;
  editor->definition = reinterpret_cast<const char *>(data);
  editor->definitionLength = size;
  UILayoutParseSection(editor, "default", editor->mainList);
  UILayoutParseSection(editor, "about", editor->popupList);
  for (int32_t y = 0; y < 700; y += 97) UIElementFindAtRoot(y * 3 / 2, y, editor, &ui->synth);
  if (editor->mainList->count) UIFocusSetElement(editor, editor->mainList->items[editor->mainList->count - 1]);
  for (int32_t command : {17, 17, 18, 19, 20, 18}) UIHandleKeyCommand(ui, command);
  UIElementTreeDestroy(editor);
  return 0;
}
