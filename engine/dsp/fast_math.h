// Fast single-precision approximations of exp2, log2, pow, arctangent, sine and cosine, used by every
// per-sample stage of the engine. The constants are fixed so that all processor variants agree bit for
// bit. None of them returns infinity or NaN, whatever it is given: the audio path must never be poisoned.
//
// FastFloor, FastExp2, FastSin and FastCos are templates over a float or eight `Lanes`, so that hot
// loops can run eight samples at a time with the very same arithmetic. Everything here has internal
// linkage: each processor variant keeps its own copy and none can pick up another's instructions.
#pragma once

#include <cstdint>

#include "engine/dsp/lanes.h"

namespace ENGINE_NS {

// floor(x) for |x| below 2^31 (the caller makes sure of it).
static inline float FloorSmall(float x) {
  float t = ToFloat(TruncateToInt(x));
  return t > x ? t - 1.0f : t;
}
// t - 1 where t > x, as the scalar form; t is never -0, so elsewhere it is t itself.
static inline Lanes FloorSmall(Lanes x) {
  Lanes t = ToFloat(TruncateToInt(x));
  return Select(IsGreater(t, x), t - 1.0f, t);
}
static inline HalfLanes FloorSmall(HalfLanes x) {
  HalfLanes t = ToFloat(TruncateToInt(x));
  return Select(t > x, t - 1.0f, t);
}

// floor(x), exact for every float (NaN stays NaN). Written out because the library floor is an
// out-of-line call unless trapping maths is switched off.
template <typename T> static inline T FastFloor(T x) {
  auto small = IsLess(Abs(x), 8388608.0f);  // from 2^23 on every float is an integer
  return Select(small, FloorSmall(Select(small, x, Splat<T>(0.0f))), x);
}

// 2^x for x from -126 to 127.99999 from n = floor(x) and its integer, with no test of the range.
template <typename T, typename I> static inline T FastExp2FromFloorAndInteger(T x, T n, I integer) {
  T r = x - n;
  T p = ((((0.0018965006f * r + 0.008942246f) * r + 0.055867314f) * r + 0.24013901f) * r + 0.69315493f) * r +
        0.9999999f;
  return AddToBits(p, integer * (1 << 23));
}

// 2^x for x from -126 to 127.99999 from n = floor(x), with no test of the range.
template <typename T> static inline T FastExp2FromFloor(T x, T n) {
  return FastExp2FromFloorAndInteger(x, n, TruncateToInt(n));
}

// 2^x for x from -126 to 127.99999, with no test of the range.
template <typename T> static inline T FastExp2Core(T x) { return FastExp2FromFloor(x, FloorSmall(x)); }

// floor(x) for |x| below 2^31, as FloorSmall gives it but for the sign of a zero: -0 may stay -0.
// With SSE4.1 one rounding instruction, which gives floor(x) itself.
template <typename T> static inline T FloorSmallAnySign(T x) { return FloorSmall(x); }
#if defined(__SSE4_1__)
template <> inline HalfLanes FloorSmallAnySign<HalfLanes>(HalfLanes x) { return __builtin_ia32_roundps(x, 9); }
#endif
#if defined(__AVX__)
template <> inline Lanes FloorSmallAnySign<Lanes>(Lanes x) { return __builtin_ia32_roundps256(x, 9); }
#elif defined(__SSE4_1__)
template <> inline Lanes FloorSmallAnySign<Lanes>(Lanes x) {
  HalfLanes low = __builtin_ia32_roundps(__builtin_shufflevector(x, x, 0, 1, 2, 3), 9);
  HalfLanes high = __builtin_ia32_roundps(__builtin_shufflevector(x, x, 4, 5, 6, 7), 9);
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
#endif

// FastExp2Core with the floor of FloorSmallAnySign: the very same result for every x of its range.
// The floors can differ only at x = -0 (-0 against +0); there r is ±0, the polynomial of either is
// 0.9999999 (each step adds a constant to ±0) and the integer of n is 0.
template <typename T> static inline T FastExp2CoreAnyFloor(T x) { return FastExp2FromFloor(x, FloorSmallAnySign(x)); }

// Without SSE4.1, FastExp2Core's own floor with fewer steps. t = x truncated, one less where t > x:
// t - (1 where t > x, else +0) is what FloorSmall selects, bit for bit (t - +0 is t), and the integer
// of the floor is the truncation's integer plus the mask (-1 where t > x), which is exactly
// TruncateToInt of that floor (an integer well within 2^24). So it needs no select and no second
// conversion. A one-off program compared it with FastExp2Core on every float of [-126, 128)
// (2,247,884,804 values, four and eight at a time, built for x86-64, with and without the engine's
// denormal modes): none differ. shaper_rounding_test.cpp guards it on a sample of them.
#if !defined(__SSE4_1__)
template <> inline HalfLanes FastExp2CoreAnyFloor<HalfLanes>(HalfLanes x) {
  HalfInts integer = TruncateToInt(x);
  HalfLanes t = ToFloat(integer);
  HalfInts above = t > x;
  HalfLanes n = t - __builtin_bit_cast(HalfLanes, above & __builtin_bit_cast(int32_t, 1.0f));
  return FastExp2FromFloorAndInteger(x, n, integer + above);
}
template <> inline Lanes FastExp2CoreAnyFloor<Lanes>(Lanes x) {
  HalfLanes low = FastExp2CoreAnyFloor(__builtin_shufflevector(x, x, 0, 1, 2, 3));
  HalfLanes high = FastExp2CoreAnyFloor(__builtin_shufflevector(x, x, 4, 5, 6, 7));
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
#endif

// 2^x for x from -126 to 127.99999, or NaN (which gives 0); FastExp2 below holds x to that range.
template <typename T> static inline T FastExp2Small(T x) {
  // Below -126 the exponent field would underflow into the sign bit (a NaN pattern at -128). NaN
  // fails the test too. Within the range floor(x) is FloorSmall(x).
  auto inRange = IsGreaterEqual(x, -126.0f);
  x = Select(inRange, x, Splat<T>(0.0f));
  return Select(inRange, FastExp2Core(x), Splat<T>(0.0f));
}

// 2^x. Results below 2^-126 flush to 0; x at or above 128 gives the largest value (at 128 the
// exponent field would reach the infinity pattern); NaN gives 0.
template <typename T> static inline T FastExp2(T x) {
  return FastExp2Small(Select(IsGreater(x, 127.99999f), Splat<T>(127.99999f), x));
}

// 2^x as FastExp2, also giving the integer part n of x scaled into the exponent field (n × 2^23).
static inline float FastExp2Split(float x, int32_t *exponentBits) {
  bool inRange = x >= -126.0f;
  float clamped = inRange ? (x > 127.99999f ? 127.99999f : x) : 0.0f;
  *exponentBits = inRange ? TruncateToInt(FastFloor(clamped)) * (1 << 23) : 0;
  return FastExp2(x);
}

// log2(x) for positive x; any other bit pattern still gives a finite number.
static inline float FastLog2(float x) {
  uint32_t bits = __builtin_bit_cast(uint32_t, x);
  float e = static_cast<float>(static_cast<int32_t>((bits >> 23) & 0xFF) - 127);
  float m = __builtin_bit_cast(float, (bits & 0x807FFFFFu) | 0x3F800000u);
  float p = ((((((-0.009099126f * m + 0.12405455f) * m - 0.7499014f) * m + 2.6447005f) * m - 6.0268226f) * m +
              9.304538f) * m - 10.022685f) * m + 8.162054f;
  return e - 3.4268389f + m * p;
}

// a^b as FastExp2(FastLog2(a) × b).
static inline float FastPow(float a, float b) { return FastExp2(FastLog2(a) * b); }

static inline float FastAtanCore(float c) {
  float c2 = c * c;
  return ((((0.066598296f * c2 - 0.13309622f) * c2 + 0.19901109f) * c2 - 0.3332919f) * c2 + 0.9999995f) * c;
}

// arctangent. The polynomial is only good near zero, so negative arguments use the odd symmetry; NaN
// gives 0.
static inline float FastAtan(float x) {
  float ax = Abs(x);
  ax = ax == ax ? ax : 0.0f;
  bool large = ax > 1.0f;
  float a = large ? 1.0f / ax : ax;
  float r = a >= 0.5f ? FastAtanCore((2.0f * a - 1.0f) / (a + 2.0f)) + 0.4636476f : FastAtanCore(a);
  r = large ? 1.5707963f - r : r;
  return x < 0.0f ? -r : r;
}

template <typename T> static inline T FastSinPiece(T d) {
  T d2 = d * d;
  return d * (1.0f - 0.16666651f * d2 + 0.0083319545f * d2 * d2 - 0.00019490719f * d2 * d2 * d2);
}

template <typename T> static inline T FastCosPiece(T e) {
  return 1.0f - 0.49999887f * e + 0.041655898f * e * e - 0.0013593435f * e * e * e;
}

// The sine of d from π/4 to π/2: the cosine piece of π/2 − d.
template <typename T> static inline T FastSinUpperPiece(T d) {
  const float halfPi = 1.5707963f;
  return FastCosPiece((halfPi - d) * (halfPi - d));
}

// |x| reduced modulo 2π and folded into [0, π/2]; `negative` and `falling` tell the half-cycle and
// the quarter it came from. A non-finite x, or rounding of a huge one that leaves the cycle, gives 0.
template <typename T, typename Mask> static inline T FastFold(T x, Mask *secondHalf, Mask *falling) {
  const float twoPi = 6.2831853f, pi = 3.1415927f, halfPi = 1.5707963f;
  T ax = Abs(x);
  ax = Select(IsLessEqual(ax, 3.4028235e38f), ax, Splat<T>(0.0f));
  T d = ax - FastFloor(ax * 0.15915494309189535f) * twoPi;
  d = Select(IsGreaterEqual(d, 0.0f), d, Splat<T>(0.0f));
  d = Select(IsLess(d, twoPi), d, Splat<T>(0.0f));
  *secondHalf = IsGreaterEqual(d, pi);
  T e = Select(*secondHalf, d - pi, d);
  *falling = IsGreater(e, halfPi);
  T f = Select(*falling, pi - e, e);
  return Select(IsGreaterEqual(f, 0.0f), f, Splat<T>(0.0f));
}

// sine of x radians; a non-finite x gives 0.
template <typename T> static inline T FastSin(T x) {
  const float quarterPi = 0.78539816f;
  decltype(IsLess(x, 0.0f)) secondHalf, falling;
  T d = FastFold(x, &secondHalf, &falling);
  T value = Select(IsLess(d, quarterPi), FastSinPiece(d), FastSinUpperPiece(d));
  return Select(Differ(secondHalf, IsLess(x, 0.0f)), -value, value);
}

// |FastSinSmall(x)| from d = |x|, at most π/2 (+0 for 0). Where every lane lies on one side of π/4,
// only that side's polynomial is worked out.
template <typename T> static inline T FastSinSmallMagnitude(T d) {
  const float quarterPi = 0.78539816f;
  auto low = IsLess(d, quarterPi);
  if (EveryLane(low)) return FastSinPiece(d);
  if (!AnyLane(low)) return FastSinUpperPiece(d);
  return Select(low, FastSinPiece(d), FastSinUpperPiece(d));
}

// FastSin for |x| at most π/2, where no reduction or folding changes x: the very same result.
template <typename T> static inline T FastSinSmall(T x) {
  T value = FastSinSmallMagnitude(Abs(x));
  return Select(IsLess(x, 0.0f), -value, value);
}

// cosine of x radians; a non-finite x gives 0.
template <typename T> static inline T FastCos(T x) {
  const float halfPi = 1.5707963f, quarterPi = 0.78539816f;
  decltype(IsLess(x, 0.0f)) secondHalf, falling;
  T d = FastFold(x, &secondHalf, &falling);
  T value = Select(IsLess(d, quarterPi), FastCosPiece(d * d), FastSinPiece(halfPi - d));
  return Select(Differ(secondHalf, falling), -value, value);
}

// x × P(x), which approximates sin(2πx) on [0, 1): the shape of the sine oscillator, the sine LFO and
// the equal-power pan law.
template <typename T> static inline T SinePolynomial(T x) {
  T p = (((-56.8889f * x + 142.2222f) * x - 103.1111f) * x + 12.4444f) * x + 5.3333f;
  return x * p;
}

// x limited to [0, 1]; NaN stays NaN.
static inline float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

}  // namespace ENGINE_NS
