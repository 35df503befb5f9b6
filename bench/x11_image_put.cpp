// The Linux window's image put on the X server of DISPLAY: a full XPutImage of the editor's canvas
// (waited for with XSync, so the server has drawn it) at 100 % and 200 %, and a full paint plus put
// beside half the refresh interval. Targets: a put within 3 ms at 100 % and 10 ms at 200 %; paint
// plus put within half the refresh interval. The screen should hold the window at 200 % (2208 x
// 1392), or the server draws only the part on it.
#include <benchmark/benchmark.h>

#include <chrono>

#include "editor/frame.h"
#include "platform/linux/x11_window.h"
#include "tests/support/headless_editor.h"
#include "ui/ui_settings.h"
#include "ui/ui_state.h"

namespace {

// One editor with its window for the whole program, at the scale asked for.
PlatformWindow *Window(int32_t scale, MyPlugin **plugin) {
  static HeadlessEditor headless;
  static pthread_mutex_t hostMutex = PTHREAD_MUTEX_INITIALIZER;
  static bool opened = false;
  if (!opened) {
    opened = true;
    if (!headless.Open(100) || !X11WindowOpen(headless.ui, nullptr, &hostMutex)) return nullptr;
    X11WindowSetVisible(headless.ui, true);
  }
  if (!headless.ui || !headless.ui->window) return nullptr;
  if (uiState.scale != scale) {
    uiState.scale = scale;
    X11WindowResize(headless.ui);
  }
  *plugin = headless.ui;
  return headless.ui->window;
}

void BM_ImagePut(benchmark::State &state) {
  MyPlugin *ui = nullptr;
  PlatformWindow *window = Window(static_cast<int32_t>(state.range(0)), &ui);
  if (!window) return state.SkipWithError("no X server on DISPLAY");
  EditorPaint(&ui->synth, &ui->editor, ui, false);
  for (auto _ : state) {
    X11WindowPut(window);
    XSync(window->display, False);
  }
}
// Real time: most of a put is the server's work, which the calling thread waits for.
BENCHMARK(BM_ImagePut)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintAndPut(benchmark::State &state) {
  MyPlugin *ui = nullptr;
  PlatformWindow *window = Window(static_cast<int32_t>(state.range(0)), &ui);
  if (!window) return state.SkipWithError("no X server on DISPLAY");
  EditorPaint(&ui->synth, &ui->editor, ui, false);  // the pictures of this scale decoded and cached
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    EditorPaint(&ui->synth, &ui->editor, ui, false);
    X11WindowPut(window);
    XSync(window->display, False);
  }
  // The share of half the refresh interval that one paint and put take (target: at most 1).
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations()) {
    state.counters["share of half the interval"] =
        spent.count() / static_cast<double>(state.iterations()) / (UIGetRefreshInterval() / 2);
  }
}
BENCHMARK(BM_PaintAndPut)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
