// The headless editor: an instance set up as the standalone program sets it up (PluginInitialise,
// then EditorInitialise with the pack's UI definition), with its editor on an in-memory canvas of the
// window's size at the chosen UI scale. It is driven only through the frame's platform entries
// (editor/frame.h); the platform is whichever the program links (the recording test platform for
// tests and benchmarks, tamsine-dev's own for `tamsine-dev paint`).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/editor.h"
#include "editor/frame.h"
#include "startup/startup.h"
#include "ui/ui_settings.h"
#include "ui/ui_state.h"

struct HeadlessEditor {
  MyPlugin *ui = nullptr;
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;

  // Sets up the instance and its editor at UI scale `scale`; false without memory.
  bool Open(int32_t scale = 100) {
    ui = (MyPlugin *)calloc(1, sizeof(MyPlugin));
    if (!ui) return false;
    PluginInitialise(ui);
    uiState.scale = scale;
    EditorInitialise(&ui->editor, ui);
    if (!ui->editor.initialised) return false;
    Resize();
    return true;
  }

  // A new canvas of the window's size at the current scale, as the platform makes after a change.
  void Resize() {
    UIGetWindowSize(&ui->synth, &width, &height);
    pixels.assign((size_t)width * height, 0);
    EditorSetCanvas(ui, pixels.data(), width, height);
  }

  void Close() {
    if (!ui) return;
    PluginDestroy(ui);
    free(ui);
    ui = nullptr;
  }

  ~HeadlessEditor() { Close(); }

  EditorState *editor() const { return &ui->editor; }
  SynthInstance *synth() const { return &ui->synth; }
  uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels[(size_t)y * width + x]; }

  void Paint(bool partial = false) { EditorPaint(&ui->synth, &ui->editor, ui, partial); }
  void Move(int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0, bool control = false, bool shift = false) {
    EditorMouseMoved(ui, x, y, dx, dy, control, shift);
  }
  bool Button(int32_t x, int32_t y, int32_t button, bool pressed, bool shift = false, bool option = false) {
    return EditorMouseButton(ui, x, y, button, pressed, shift, option);
  }
};
