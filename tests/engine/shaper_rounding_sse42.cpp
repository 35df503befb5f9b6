// The shaper's exponential as the SSE4.2 variant compiles it, for shaper_rounding_test.cpp: this file
// alone is built for SSE4.2 (tests/engine/CMakeLists.txt) and holds nothing but engine maths of
// internal linkage and the one entry below, so no shared inline code is emitted with those
// instructions. shaper_rounding_base.cpp builds the same entry under another name without SSE4.1.
#include <cstddef>
#include <cstdint>

#if !defined(SHAPER_ROUNDING_ENTRY)
#define SHAPER_ROUNDING_ENTRY ShaperRoundingDifferences
#endif

#if defined(__SSE4_1__) || defined(SHAPER_ROUNDING_WITHOUT_SSE41)
#define ENGINE_NS engine_rounding_test
#include "engine/dsp/fast_math.h"

using namespace engine_rounding_test;

// How many of the values (a multiple of eight) FastExp2CoreAnyFloor gives otherwise than
// FastExp2Core, eight and four at a time.
int SHAPER_ROUNDING_ENTRY(const float *values, size_t count) {
  int differences = 0;
  for (size_t i = 0; i + 8 <= count; i += 8) {
    Lanes x;
    __builtin_memcpy(&x, values + i, sizeof x);
    HalfLanes low = __builtin_shufflevector(x, x, 0, 1, 2, 3), high = __builtin_shufflevector(x, x, 4, 5, 6, 7);
    Lanes full = FastExp2Core(x), rounded = FastExp2CoreAnyFloor(x);
    HalfLanes fullLow = FastExp2Core(low), roundedLow = FastExp2CoreAnyFloor(low);
    HalfLanes fullHigh = FastExp2Core(high), roundedHigh = FastExp2CoreAnyFloor(high);
    differences += __builtin_memcmp(&full, &rounded, sizeof full) != 0;
    differences += __builtin_memcmp(&fullLow, &roundedLow, sizeof fullLow) != 0;
    differences += __builtin_memcmp(&fullHigh, &roundedHigh, sizeof fullHigh) != 0;
  }
  return differences;
}
#endif
