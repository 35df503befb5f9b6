// The body of phase_steps_sse42.cpp and phase_steps_avx2.cpp: the narrow phase steps of
// engine/dsp/phase_steps.h as the variant with those instructions compiles them, applied to many
// values. The including file defines ENGINE_NS, PHASE_STEPS_VECTOR and PHASE_STEPS_ENTRY, and holds
// nothing else, so no shared inline code is emitted with those instructions.
#include <cstddef>

#include "engine/dsp/phase_steps.h"

using namespace ENGINE_NS;

// For each of the values (a multiple of eight): the phase step, frac() from above and from below.
void PHASE_STEPS_ENTRY(const float *values, size_t count, float *step, float *above, float *below) {
  typedef PHASE_STEPS_VECTOR V;
  for (size_t i = 0; i + sizeof(V) / sizeof(float) <= count; i += sizeof(V) / sizeof(float)) {
    V x;
    __builtin_memcpy(&x, values + i, sizeof x);
    V a = StepPhase<true>(x), b = FracFromAbove<true>(x), c = FracFromBelow<true>(x);
    __builtin_memcpy(step + i, &a, sizeof a);
    __builtin_memcpy(above + i, &b, sizeof b);
    __builtin_memcpy(below + i, &c, sizeof c);
  }
}
