// The walks the editor makes on every pointer event and refresh: hit testing, one focus step and a
// page-sized rescale, on a tree the size of the main page (about 300 elements in nested groups).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "editor/editor.h"
#include "ui/editor_state.h"
#include "ui/skin.h"

namespace {

struct Tree {
  MyPlugin *ui = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  std::string text;

  Tree() {
    EditorBind(ui);
    UIElementTreeInitialise(&ui->editor, ui);
    text = "macro group { null: x=$x y=$y w=260 h=160 { ";
    for (int i = 0; i < 24; i++) {
      text += "dial: x=$x+" + std::to_string(10 + (i % 6) * 40) + " y=$y+" + std::to_string(10 + (i / 6) * 36) +
              " w=36 h=32 page=" + std::to_string(i % 2) + "; ";
    }
    text += "} }\n";
    for (int g = 0; g < 12; g++) {
      text += "group: x=" + std::to_string((g % 4) * 270) + " y=" + std::to_string(40 + (g / 4) * 170) + ";\n";
    }
    ui->editor.definition = text.data();
    ui->editor.definitionLength = text.size();
    UILayoutParseSection(&ui->editor, "default", ui->editor.mainList);
  }
  ~Tree() {
    UIElementTreeDestroy(&ui->editor);
    free(ui);
  }
};

void BM_HitTest(benchmark::State &state) {
  Tree tree;
  int32_t x = 0;
  for (auto _ : state) {
    x = (x + 37) % 1104;
    benchmark::DoNotOptimize(UIElementFindAtRoot(x, (x * 7) % 696, &tree.ui->editor, &tree.ui->synth));
  }
}
BENCHMARK(BM_HitTest);

void BM_FocusStep(benchmark::State &state) {
  Tree tree;
  for (auto _ : state) UIHandleKeyCommand(tree.ui, UI_MSG_FOCUS_NEXT);
}
BENCHMARK(BM_FocusStep);

void BM_RescalePage(benchmark::State &state) {
  for (auto _ : state) {
    Bitmap page{static_cast<uint32_t *>(calloc(2208 * 1392, 4)), 2208, 1392};
    ImageRescale(&page, 200, 150);
    benchmark::DoNotOptimize(page.pixels);
    free(page.pixels);
  }
}
BENCHMARK(BM_RescalePage)->Unit(benchmark::kMillisecond);

}  // namespace
