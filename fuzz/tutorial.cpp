// Plays arbitrary bytes as a tutorial resource in an editor on a canvas: every step that the reader
// finds (up to a few) is shown with its successor, painted, and stepped back from, whatever its page,
// popup id, rectangle, text or flags.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/frame.h"
#include "editor/tutorial.h"
#include "fuzz/fuzz_instance.h"
#include "ui/editor_state.h"
#include "ui/ui_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::vector<uint32_t> pixels;
  static MyPlugin *ui = [] {
    MyPlugin *plugin = FuzzInstance();
    EditorInitialise(&plugin->editor, plugin);
    uint32_t width, height;
    UIGetWindowSize(&plugin->synth, &width, &height);
    pixels.assign((size_t)width * height, 0);
    EditorSetCanvas(plugin, pixels.data(), width, height);
    return plugin;
  }();
  EditorState *editor = &ui->editor;
  int64_t count = TutorialStepCount(data, size);
  if (count < 0) return 0;
  editor->tutorialStepCount = count < 6 ? (int32_t)count : 6;
  for (int32_t index = 0; index < editor->tutorialStepCount; index++) {
    TutorialStep step, next;
    if (!TutorialReadStep(data, size, index, &step)) abort();
    bool hasNext = TutorialReadStep(data, size, index + 1, &next);
    editor->tutorialStepIndex = index;
    TutorialShowStep(ui, editor, &step, hasNext ? &next : nullptr);
    if (editor->tutorialStepIndex < index || editor->tutorialStepIndex >= editor->tutorialStepCount) abort();
    EditorPaint(&ui->synth, editor, ui, false);
  }
  TutorialEnd(editor);
  EditorShowPopup(editor, EDITOR_POPUP_NONE);
  return 0;
}
