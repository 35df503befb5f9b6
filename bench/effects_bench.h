// The effects benchmarks run the AVX2 variant, the one the performance targets name (the generic one
// off x86), on a zero-filled render state.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#if defined(__x86_64__)
#define ENGINE_NS engine_avx2
#else
#define ENGINE_NS engine_generic
#endif
#include "engine/dsp/effects.h"
#include "engine/parameters.h"

// False, with the benchmark skipped, when the processor cannot run the variant.
inline bool EffectsBenchVariantRuns(benchmark::State &state) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("the processor has no AVX2");
    return false;
  }
#endif
  (void)state;
  return true;
}

inline SynthVoiceState *EffectsBenchState() {
  return static_cast<SynthVoiceState *>(calloc(1, sizeof(SynthVoiceState)));
}
