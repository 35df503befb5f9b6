// The phase steps as the AVX variant compiles them, for phase_steps_test.cpp; this file alone is
// built for AVX without AVX2 (tests/engine/CMakeLists.txt), where the 32-byte blend is written out.
#if defined(__AVX__)
#define ENGINE_NS engine_phase_steps_avx
#define PHASE_STEPS_VECTOR Lanes
#define PHASE_STEPS_ENTRY PhaseStepsAvx
#include "tests/engine/phase_steps_variant.h"
#endif
