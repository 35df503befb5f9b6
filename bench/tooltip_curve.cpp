// One value tooltip with its curve, as the editor paints it while a dial is dragged: the amplifier
// envelope and the equaliser's response (each at most 0.1 ms).
#include <benchmark/benchmark.h>

#include "editor/display.h"
#include "editor/hook_pictures.h"
#include "engine/dispatch.h"
#include "engine/status.h"
#include "engine/parameters.h"
#include "tests/support/headless_editor.h"

namespace {

HeadlessEditor &Editor() {
  static HeadlessEditor headless;
  if (!headless.ui) headless.Open(100);
  return headless;
}

void Tooltip(benchmark::State &state, int32_t parameter) {
  HeadlessEditor &headless = Editor();
  UIElement element = UIElementMakeDefault();
  element.x = 500, element.y = 200, element.width = 40, element.height = 40;
  element.parameter = (int16_t)parameter;
  for (auto _ : state) {
    EditorPaintValueTooltip(headless.editor(), headless.ui, parameter, &element);
    benchmark::DoNotOptimize(headless.pixels.data());
  }
}

void BM_TooltipAmpEnvelope(benchmark::State &state) { Tooltip(state, P_AmpAtt); }
void BM_TooltipEqualiser(benchmark::State &state) { Tooltip(state, P_EQMidGn); }
BENCHMARK(BM_TooltipAmpEnvelope)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TooltipEqualiser)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The parts of the equaliser's tooltip: the engine's response and the curve painter alone.
void BM_EqualiserResponse(benchmark::State &state) {
  HeadlessEditor &headless = Editor();
  for (auto _ : state) SynthDispatchDisplayCurve(&headless.ui->synth, 3);
}
void BM_CurvePainter(benchmark::State &state) {
  HeadlessEditor &headless = Editor();
  const float *curve = headless.ui->synth.status->displayCurve;
  for (auto _ : state) DisplayDrawCurve(headless.editor(), 420, 265, 200, 120, 1.0f, 1.0f, curve, false, true, 0xFF20C040, false);
}
BENCHMARK(BM_EqualiserResponse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurvePainter)->Unit(benchmark::kMicrosecond);

}  // namespace
