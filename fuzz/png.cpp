// Fuzzes the PNG decoder: any bytes must decode or be refused, never read or write out of bounds.
#include <cstdint>
#include <cstdlib>

#include "ui/png.h"

namespace {
// Keeps the fuzzer from spending its memory budget on honest but huge images.
void *FuzzAllocate(uint64_t size) { return size > (64u << 20) ? nullptr : malloc(size); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  PNGStream stream = {};
  stream.data = data;
  stream.size = size;
  uint32_t width, height, *pixels;
  PNGReadSize(&stream, &width, &height);
  stream = {};
  stream.data = data;
  stream.size = size;
  if (PNGDecode(&stream, &pixels, &width, &height, FuzzAllocate, free)) {
    volatile uint32_t last = pixels[(uint64_t)width * height - 1];
    (void)last;
    free(pixels);
  }
  return 0;
}
