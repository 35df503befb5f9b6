// The editor's frames as the refresh timer paints them: a full paint of each page at 100 % and 200 %
// with the pictures already cached, and the partial paint of a playing instance (which must not
// allocate). Allocations are counted by wrapping the C allocator of this program.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

#include "tests/support/headless_editor.h"

extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *pointer, size_t size);

namespace {

std::atomic<uint64_t> allocations;

}  // namespace

extern "C" void *malloc(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void *realloc(void *pointer, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}

namespace {

// One editor for the whole program: the instance, its pack and pictures are set up once.
HeadlessEditor &Editor(int32_t scale) {
  static HeadlessEditor headless;
  if (!headless.ui) headless.Open(scale);
  if (uiState.scale != scale) {
    uiState.scale = scale;
    headless.Resize();
  }
  return headless;
}

void BM_FullPaint(benchmark::State &state) {
  int32_t page = (int32_t)state.range(0), scale = (int32_t)state.range(1);
  HeadlessEditor &headless = Editor(scale);
  headless.editor()->currentPage = page;
  headless.Paint(false);  // decodes and caches the pictures of this scale
  uint64_t before = allocations.load();
  for (auto _ : state) headless.Paint(false);
  state.counters["allocations/paint"] =
      benchmark::Counter((double)(allocations.load() - before), benchmark::Counter::kAvgIterations);
  state.SetLabel(page ? "effects page" : "main page");
}
BENCHMARK(BM_FullPaint)->ArgsProduct({{0, 1}, {100, 200}})->Unit(benchmark::kMillisecond);

void BM_PartialPaint(benchmark::State &state) {
  HeadlessEditor &headless = Editor(100);
  headless.editor()->currentPage = 0;
  headless.Paint(false);
  uint64_t before = allocations.load();
  for (auto _ : state) headless.Paint(true);
  state.counters["allocations/paint"] =
      benchmark::Counter((double)(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PartialPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
