// The editor's artwork as the pack holds it: one dial or slider frame rendered from its design
// document at 100 % and 200 % (aim: at most 1 ms and 3 ms), and the first full paint after a scale or
// skin change (aim: at most 250 ms), measured as what exists of it: decoding, rendering and rescaling
// every picture a page needs at that scale, from empty caches, with the controls at the initial
// patch's values.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <set>

#include "engine/parameters.h"
#include "host/platform.h"
#include "resources/pack_locations.h"
#include "tools/art/art_layout.h"
#include "ui/palette.h"
#include "ui/skin.h"

namespace {

const SkinImageRow *Row(uint32_t image, int32_t resolution) {
  for (uint32_t i = 0; i < skinImagePackRowCount; i++) {
    const SkinImageRow &row = skinImagePackRows[i];
    if (row.image == image && row.resolution == resolution && row.skin == SKIN_CLASSIC) return &row;
  }
  return nullptr;
}

void VectorFrame(benchmark::State &state) {
  const SkinImageRow *row = Row((uint32_t)state.range(0), (int32_t)state.range(1));
  if (!row) return state.SkipWithError("no such row");
  for (auto _ : state) {
    Bitmap bitmap{};
    SkinImageDecode(&bitmap, ResPack(row->start), row->end - row->start, true);
    benchmark::DoNotOptimize(bitmap.pixels);
    free(bitmap.pixels);
  }
}
BENCHMARK(VectorFrame)
    ->ArgNames({"picture", "resolution"})
    ->Args({SKIN_DialNormalUniMainLayer + 40, 100})
    ->Args({SKIN_DialNormalUniMainLayer + 40, 200})
    ->Args({SKIN_DialSmallBiModLayer + 60, 100})
    ->Args({SKIN_DialSmallBiModLayer + 60, 200})
    ->Args({SKIN_Slider + 50, 100})
    ->Args({SKIN_Slider + 50, 200})
    ->Unit(benchmark::kMicrosecond);

int32_t ParameterIndex(const std::string &name) {
  for (int32_t i = 0; i < PARAMETER_COUNT; i++) {
    if (name == parameterTable[i].name) return i;
  }
  return -1;
}

// The pictures a page shows: its background, the header's pictures and, for every control, the
// pictures of its state at the initial patch's values.
std::set<uint32_t> PagePictures(int32_t page) {
  static ArtLayout layout =
      ArtLayoutRead(reinterpret_cast<const char *>(ResPack(resPackDefinitionOffset)), resPackDefinitionSize);
  std::set<uint32_t> pictures = {page ? SKIN_PageEffects : SKIN_PageMain, page ? SKIN_PageSwitchOnEffects : SKIN_PageSwitchOnMain,
                                 SKIN_SettingsButton, SKIN_BypassFXOff, SKIN_PitchBendButton, SKIN_HelpButton};
  for (const ArtElement *e : ArtLayoutPage(layout, "default", page)) {
    int32_t p = ParameterIndex(e->Value("param"));
    float v = p >= 0 ? parameterTable[p].initialValue : 0;
    if (e->kind == "dial" || e->kind == "slider") {
      bool slider = e->kind == "slider", small = e->Has("small"), bipolar = e->Has("bipolar");
      uint32_t main = slider ? SKIN_Slider
                      : small ? (bipolar ? SKIN_DialSmallBiMainLayer : SKIN_DialSmallUniMainLayer)
                              : (bipolar ? SKIN_DialNormalBiMainLayer : SKIN_DialNormalUniMainLayer);
      int32_t last = slider ? 100 : 80;
      uint32_t frame = (uint32_t)std::min(last, (int32_t)(v * (float)last));
      pictures.insert(main + frame);
      pictures.insert(main + (uint32_t)(last + 1) + frame);  // the modulation layer, at the same value
      if (e->Has("has_used_indicator")) pictures.insert(SKIN_UnusedIndicator);
    } else if (e->kind == "toggle" || e->kind == "radio") {
      pictures.insert(SKIN_CheckboxOff);
      pictures.insert(SKIN_CheckboxOn);
    } else if (e->kind == "oscillator_waveform") {
      pictures.insert(SKIN_Waveforms);
    } else if (e->kind == "pick_lfo_waveform") {
      pictures.insert(SKIN_LFOShapes);
    }
  }
  return pictures;
}

void FirstPaintAfterChange(benchmark::State &state) {
  int32_t page = (int32_t)state.range(0);
  std::set<uint32_t> pictures = PagePictures(page);
  uiState.skin = (int32_t)state.range(2);
  uiState.scale = (int32_t)state.range(1);
  for (auto _ : state) {
    PaletteLoad();  // what a skin or scale change does: every cache emptied
    for (uint32_t picture : pictures) benchmark::DoNotOptimize(UIImageGetForScale(SkinImageGet(picture)).pixels);
  }
  state.counters["pictures"] = (double)pictures.size();
  uiState.skin = SKIN_CLASSIC;
  uiState.scale = 100;
  PaletteLoad();
}
BENCHMARK(FirstPaintAfterChange)
    ->ArgNames({"page", "scale", "skin"})
    ->ArgsProduct({{0, 1}, {100, 150, 200}, {SKIN_CLASSIC, SKIN_GRAY}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
