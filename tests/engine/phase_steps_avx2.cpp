// The phase steps as the AVX2 variant compiles them, for phase_steps_test.cpp; this file alone is
// built for AVX2 (tests/engine/CMakeLists.txt).
#if defined(__AVX2__)
#define ENGINE_NS engine_phase_steps_avx2
#define PHASE_STEPS_VECTOR Lanes
#define PHASE_STEPS_ENTRY PhaseStepsAvx2
#include "tests/engine/phase_steps_variant.h"
#endif
