// The patch database and browser at size: a rebuild from 1,000 and 10,000 user patch files on a warm
// cache (targets 0.5 s and 5 s), writing both files for 10,000 entries (30 ms), rebuilding and sorting
// a browser list of 10,000 entries (15 ms), and a paint of the browser page with 100 and with 10,000
// entries, which must cost the same: only the visible rows are painted.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/patch_browser.h"
#include "instance/patch_browser_list.h"
#include "runtime/settings.h"
#include "tests/support/headless_editor.h"
#include "tests/support/patch_file_builder.h"

namespace {

// A home of its own whose patch folder holds `count` distinct patch files in 20 banks.
struct PatchFolder {
  std::string home, patches;
  explicit PatchFolder(int count) {
    char pattern[] = "/tmp/tamsine-bench.XXXXXX";
    home = mkdtemp(pattern);
    setenv("HOME", home.c_str(), 1);
    mkdir((home + "/.config").c_str(), 0775);
    patches = home + "/Patches";
    mkdir(patches.c_str(), 0775);
    WideChar *folder = WideStringFromBytes(patches.c_str(), -1);
    SettingsSetString(kSettingUserPatches, folder);
    free(folder);
    PatchFileBuilder patch;
    for (int bank = 0; bank < 20; bank++) mkdir((patches + "/Bank " + std::to_string(bank)).c_str(), 0775);
    for (int i = 0; i < count; i++) {
      patch.values[0] = (float)i / (float)count;
      patch.values[1] = (float)(i % 7) / 7.0f;
      std::string bytes = patch.Bytes();
      std::string path = patches + "/Bank " + std::to_string(i % 20) + "/XY Patch " + std::to_string(i) + ".synthpatch";
      if (FILE *file = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
      }
    }
  }
  ~PatchFolder() { std::filesystem::remove_all(home); }
};

HeadlessEditor &Editor() {
  static HeadlessEditor headless;
  if (!headless.ui) headless.Open(100);
  return headless;
}

void BM_RebuildFromUserPatches(benchmark::State &state) {
  PatchFolder folder((int)state.range(0));
  HeadlessEditor &headless = Editor();
  PatchDatabaseRebuild(nullptr);  // warms the cache
  for (auto _ : state) PatchDatabaseRebuild(nullptr);
  state.counters["entries"] = (double)patchDatabase.count;
  (void)headless;
}
BENCHMARK(BM_RebuildFromUserPatches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A master list of `count` user entries inside the configured folder, without files behind them.
void FillMasterList(const std::string &patches, int count) {
  PatchDatabaseClear();
  for (int i = 0; i < count; i++) {
    std::string path = patches + "/Bank " + std::to_string(i % 20) + "/AB Entry " + std::to_string(i) + ".synthpatch";
    PatchEntry entry = {};
    entry.path = WideStringFromBytes(path.c_str(), -1);
    PathSplitNameAndFolder(entry.path, &entry.name, &entry.folder);
    entry.infoText = WideStringFromBytes("??", 2);
    PatchDatabaseFormatDate(entry.date);
    entry.hash = 0x9E3779B97F4A7C15ull * (uint64_t)(i + 1);
    entry.stars = i % 6;
    entry.order = i;
    PatchDatabaseAppendEntry(&entry);
  }
  PatchDatabaseChanged();
}

void BM_WriteBothFiles(benchmark::State &state) {
  PatchFolder folder(0);
  Editor();
  FillMasterList(folder.patches, (int)state.range(0));
  for (auto _ : state) PatchDatabaseWrite(nullptr);
}
BENCHMARK(BM_WriteBothFiles)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BrowserRebuildAndSort(benchmark::State &state) {
  PatchFolder folder(0);
  HeadlessEditor &headless = Editor();
  FillMasterList(folder.patches, (int)state.range(0));
  PatchBrowserReset(headless.ui);
  patchBrowserSettings.sortColumn = (uint32_t)state.range(1);
  for (auto _ : state) PatchBrowserRebuildList(headless.ui);
  patchBrowserSettings = {};
}
BENCHMARK(BM_BrowserRebuildAndSort)
    ->Args({10000, PATCH_BROWSER_COLUMN_NAME})
    ->Args({10000, PATCH_BROWSER_COLUMN_FOLDER})
    ->Args({10000, PATCH_BROWSER_COLUMN_DATE})
    ->Args({10000, PATCH_BROWSER_COLUMN_RATING})
    ->Unit(benchmark::kMillisecond);

void BM_BrowserPaint(benchmark::State &state) {
  PatchFolder folder(0);
  HeadlessEditor &headless = Editor();
  FillMasterList(folder.patches, (int)state.range(0));
  PatchBrowserOpen(headless.ui);
  headless.Paint();
  // Half way down the list.
  headless.ui->patchBrowser->scroll = (int32_t)(headless.ui->patchBrowser->list.count * 19 / 2);
  for (auto _ : state) headless.Paint();
  EditorShowPopup(headless.editor(), EDITOR_POPUP_NONE);
}
BENCHMARK(BM_BrowserPaint)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
