// The shaper's exponential as the variants without SSE4.1 compile it (x86-64, generic), for
// shaper_rounding_test.cpp: the entry of shaper_rounding_sse42.cpp, built for plain x86-64
// (tests/engine/CMakeLists.txt) or for whatever processor has no SSE4.1.
#if !defined(__SSE4_1__)
#define SHAPER_ROUNDING_WITHOUT_SSE41
#define SHAPER_ROUNDING_ENTRY ShaperFloorDifferences
#include "shaper_rounding_sse42.cpp"
#endif
