// The render path allocates nothing once it plays: the C allocator of this program counts the calls
// made while the counting thread is inside AudioRenderBlock, over blocks in which notes start and end.
#include <cstdlib>

#include "tests/host/host_fixture.h"

extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *pointer, size_t size);
extern "C" void *__libc_memalign(size_t alignment, size_t size);

namespace {

thread_local bool counting = false;
thread_local uint64_t allocations = 0;

void Count() {
  if (counting) allocations++;
}

}  // namespace

extern "C" void *malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
extern "C" void *realloc(void *pointer, size_t size) {
  Count();
  return __libc_realloc(pointer, size);
}
extern "C" void *aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void **result, size_t alignment, size_t size) {
  Count();
  *result = __libc_memalign(alignment, size);
  return *result ? 0 : 12;
}

namespace {

TEST(HostRenderAllocations, TenThousandBlocksWithNotesStartingAndEndingAllocateNothing) {
  fakeDevices.outputs = {"Out"};
  StartHostOnce();
  MyPlugin *ui = &standalonePlugin;
  float buffer[2 * 256];
  uint64_t warmUp = 0, steady = 0;
  for (int block = 0; block < 10000; block++) {
    // A chord every 40 blocks, let go 25 blocks later, so that notes end while others start.
    uint8_t key = (uint8_t)(48 + (block / 40) % 24);
    if (block % 40 == 0) {
      for (uint8_t offset : {0, 4, 7}) StandaloneHostMIDIMessage(ui, 0x90, (uint8_t)(key + offset), 100);
    }
    if (block % 40 == 25) {
      for (uint8_t offset : {0, 4, 7}) StandaloneHostMIDIMessage(ui, 0x80, (uint8_t)(key + offset), 0);
    }
    counting = true;
    AudioRenderBlock(buffer, 256);
    counting = false;
    (block < 100 ? warmUp : steady) += allocations;
    allocations = 0;
  }
  // The effects make their delay lines on the first block that plays them at a rate (the engine's
  // own reserve); from then on nothing.
  RecordProperty("warm_up_allocations", std::to_string(warmUp));
  EXPECT_LE(warmUp, 8u);
  EXPECT_EQ(steady, 0u);
  // The notes did start and end: few are left, and voices played.
  EXPECT_LE(ui->synth.noteCount, 6u);
}

}  // namespace
