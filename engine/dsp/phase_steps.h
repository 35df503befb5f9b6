// The steps that keep an oscillator's phases within one cycle: frac() of a lane phase plus its
// increment, and of the points one and two samples back that the band-limited waveforms read. Every
// form here gives the float that x − floor(x) gives (for the narrow forms, on the arguments they
// are given), in every processor variant. Internal linkage throughout, as engine/CMakeLists.txt asks
// of per-variant headers.
#pragma once

#include "engine/dsp/fast_math.h"
#include "engine/dsp/lanes.h"

namespace ENGINE_NS {

// x − floor(x) of each lane; the frequency limit keeps every lane argument far below 2^31.
template <typename V> LANES_INLINE V Frac(V x) { return x - FloorSmall(x); }

// While every lane steps less than half a cycle per sample ("narrow"), the arguments of frac() stay
// within one cycle of [0, 1), and a single conditional add or subtract of 1 takes the place of the
// conversions. That is the arithmetic frac() does: x - (-1) is x + 1, x - 0 is x, and x + (-1) is
// x - 1; only x + 0 differs from x, for x = -0, so it stays.
//
// With SSE4.1 or AVX the blend instruction chooses by the sign bit, so no comparison is needed:
// - From above (phase + increment, or phase + offset): x - 1 is negative exactly where x < 1, so its
//   sign chooses between x - 1 and x. For 0.5 <= x < 1, x - 1 is exact (Sterbenz) and not zero; below
//   0.5 it is below -0.5; at 1 it is +0, as round-to-nearest gives a difference of equal values.
//   Nothing rounds to zero, so flushing tiny results changes nothing either, nor does reading tiny
//   inputs as zero (x then stands for a zero, and x - 1 is -1). A NaN's result is that NaN on both
//   sides: x - 1 of a quiet NaN is the NaN itself.
// - From below (x0 - f, x0 - 2f with the increment f > 0): the sign of x itself chooses x + 1 where
//   the comparison x < 0 would, except at -0, which the comparison does not count as below zero. A
//   difference a - b is -0 only where a is -0 and b is +0, and f is not zero (the band-limited forms
//   run only from 0.001 cycles per sample on), so no argument is -0. Nor is one denormal, which the
//   comparison reads as zero where denormals are: x0 - f is 0 where x0 is f, and otherwise at least
//   the spacing of floats near f (f > 2^-11, so 2^-35) from it.
// tests/engine/phase_steps_test.cpp holds both against the comparisons on every float.
//
// Without SSE4.1 there is no blend instruction, and a select takes three logic steps. There the
// masked constant (`c` where the mask holds, else +0) is taken away instead, which gives the same
// float for every x: x - (-1) is x + 1, x - 1 is x - 1, and x - (+0) is x, -0 included.
#if defined(__SSE4_1__)
constexpr bool BLEND = true;
#else
constexpr bool BLEND = false;
#endif
template <typename V, typename M> LANES_INLINE V MaskedConstant(M mask, float c) {
  return __builtin_bit_cast(V, mask & __builtin_bit_cast(M, Splat<V>(c)));
}
template <bool Narrow, typename V> LANES_INLINE V FracFromBelow(V x) {  // x in (-1, 1), not -0
  if constexpr (Narrow && BLEND) return SelectBySign(x, x, x + 1.0f);
  else if constexpr (Narrow) return x - MaskedConstant<V>(IsLess(x, 0.0f), -1.0f);
  else return Frac(x);
}
template <bool Narrow, typename V> LANES_INLINE V FracFromAbove(V x) {  // x in [0, 2]
  if constexpr (Narrow && BLEND) return SelectBySign(x - 1.0f, x - 1.0f, x + 0.0f);
  else if constexpr (Narrow) return (x + 0.0f) - MaskedConstant<V>(IsGreaterEqual(x, 1.0f), 1.0f);
  else return Frac(x);
}

// One step of a lane phase: FracFromAbove of phase + increment. Neither is ever -0 (phases start
// at +0 or from the engine's generator, which gives +0 to 1, and every step gives +0 or more;
// increments are a positive frequency times a positive factor, or +0), so neither is the sum, and
// x + 0 is x itself: the narrow form needs no such add.
template <bool Narrow, typename V> LANES_INLINE V StepPhase(V x) {
  if constexpr (Narrow && BLEND) return SelectBySign(x - 1.0f, x - 1.0f, x);
  else if constexpr (Narrow) return x - MaskedConstant<V>(IsGreaterEqual(x, 1.0f), 1.0f);
  else return Frac(x);
}

}  // namespace ENGINE_NS
