// The phase steps as the SSE4.2 variant compiles them, for phase_steps_test.cpp; this file alone is
// built for SSE4.2 (tests/engine/CMakeLists.txt).
#if defined(__SSE4_1__)
#define ENGINE_NS engine_phase_steps_sse42
#define PHASE_STEPS_VECTOR HalfLanes
#define PHASE_STEPS_ENTRY PhaseStepsSse42
#include "tests/engine/phase_steps_variant.h"
#endif
