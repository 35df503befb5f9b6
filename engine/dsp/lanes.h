// Eight floats as one vector (GCC/Clang vector extensions): the unison lanes of an oscillator, or
// eight samples of a sub-block. Each processor variant lowers the same arithmetic to its own
// instructions (two SSE registers, one AVX register), so results agree bit for bit.
//
// The overloads for plain floats let one template serve both forms (see fast_math.h). Everything
// here has internal linkage, as engine/CMakeLists.txt asks of per-variant headers.
#pragma once

#include <cstdint>

// Vectors pass only between inlined functions of one translation unit, never across an ABI boundary,
// so GCC's note that 32-byte vectors change the calling convention without AVX does not apply.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// For the helpers of hot loops that must be inlined: a vector passed to a function that is not
// would go through memory.
#define LANES_INLINE static inline __attribute__((always_inline))

namespace ENGINE_NS {

typedef float Lanes __attribute__((vector_size(32)));
typedef int32_t LaneInts __attribute__((vector_size(32)));
typedef uint32_t LaneBits __attribute__((vector_size(32)));
// Four floats: half the lanes, for stages that keep many vectors live and would run out of the
// sixteen 16-byte registers of the variants without AVX.
typedef float HalfLanes __attribute__((vector_size(16)));
typedef int32_t HalfInts __attribute__((vector_size(16)));
typedef uint32_t HalfBits __attribute__((vector_size(16)));

template <typename T> static inline T Splat(float c);
template <> inline float Splat<float>(float c) { return c; }
template <> inline Lanes Splat<Lanes>(float c) { return Lanes{} + c; }
template <> inline HalfLanes Splat<HalfLanes>(float c) { return HalfLanes{} + c; }

// a where the mask (a comparison) holds, else b.
static inline float Select(bool mask, float a, float b) { return mask ? a : b; }
static inline Lanes Select(LaneInts mask, Lanes a, Lanes b) {
  LaneInts bits = (mask & __builtin_bit_cast(LaneInts, a)) | (~mask & __builtin_bit_cast(LaneInts, b));
  return __builtin_bit_cast(Lanes, bits);
}
static inline HalfLanes Select(HalfInts mask, HalfLanes a, HalfLanes b) {
  HalfInts bits = (mask & __builtin_bit_cast(HalfInts, a)) | (~mask & __builtin_bit_cast(HalfInts, b));
  return __builtin_bit_cast(HalfLanes, bits);
}

// b where the sign bit of `sign` is set, else a, lane by lane: what the blend instructions of SSE4.1
// and AVX choose by, so that no comparison is needed where a sign tells the case apart.
static inline float SelectBySign(float sign, float a, float b) { return __builtin_signbit(sign) ? b : a; }
#if defined(__SSE4_1__)
static inline HalfLanes SelectBySign(HalfLanes sign, HalfLanes a, HalfLanes b) {
  return __builtin_ia32_blendvps(a, b, sign);
}
#else
static inline HalfLanes SelectBySign(HalfLanes sign, HalfLanes a, HalfLanes b) {
  return Select(__builtin_bit_cast(HalfInts, sign) < 0, b, a);
}
#endif
#if defined(__AVX__) && !defined(__AVX2__) && !defined(__clang__)
// GCC turns the 32-byte blend into a select on a comparison of 32-byte integers, which AVX lacks, and
// then picks each float apart with a branch: the instruction is written out here instead.
static inline Lanes SelectBySign(Lanes sign, Lanes a, Lanes b) {
  Lanes chosen;
  __asm__("vblendvps %3, %2, %1, %0" : "=x"(chosen) : "x"(a), "x"(b), "x"(sign));
  return chosen;
}
#elif defined(__AVX__)
static inline Lanes SelectBySign(Lanes sign, Lanes a, Lanes b) { return __builtin_ia32_blendvps256(a, b, sign); }
#else
static inline Lanes SelectBySign(Lanes sign, Lanes a, Lanes b) {
  HalfLanes low = SelectBySign(__builtin_shufflevector(sign, sign, 0, 1, 2, 3), __builtin_shufflevector(a, a, 0, 1, 2, 3),
                               __builtin_shufflevector(b, b, 0, 1, 2, 3));
  HalfLanes high = SelectBySign(__builtin_shufflevector(sign, sign, 4, 5, 6, 7), __builtin_shufflevector(a, a, 4, 5, 6, 7),
                                __builtin_shufflevector(b, b, 4, 5, 6, 7));
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
#endif

// Comparisons as masks (a true lane is -1), with the same overloads for plain floats. Without AVX a
// comparison of 32-byte vectors would be compiled one float at a time, so there the two 16-byte
// halves are compared separately, each with one vector instruction.
#if defined(__AVX__)
#define LANES_COMPARE(name, op)                                                     \
  static inline bool name(float a, float b) { return a op b; }                      \
  static inline HalfInts name(HalfLanes a, float b) { return a op b; }              \
  static inline LaneInts name(Lanes a, Lanes b) { return a op b; }                  \
  static inline LaneInts name(Lanes a, float b) { return a op b; }
#else
#define LANES_COMPARE(name, op)                                                     \
  static inline bool name(float a, float b) { return a op b; }                      \
  static inline HalfInts name(HalfLanes a, float b) { return a op b; }              \
  static inline LaneInts name(Lanes a, Lanes b) {                                   \
    HalfLanes aLow = __builtin_shufflevector(a, a, 0, 1, 2, 3);                     \
    HalfLanes aHigh = __builtin_shufflevector(a, a, 4, 5, 6, 7);                    \
    HalfLanes bLow = __builtin_shufflevector(b, b, 0, 1, 2, 3);                     \
    HalfLanes bHigh = __builtin_shufflevector(b, b, 4, 5, 6, 7);                    \
    HalfInts low = aLow op bLow, high = aHigh op bHigh;                             \
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);              \
  }                                                                                 \
  static inline LaneInts name(Lanes a, float b) { return name(a, Lanes{} + b); }
#endif
LANES_COMPARE(IsLess, <)
LANES_COMPARE(IsLessEqual, <=)
LANES_COMPARE(IsGreater, >)
LANES_COMPARE(IsGreaterEqual, >=)
LANES_COMPARE(IsEqual, ==)
#undef LANES_COMPARE

// a > b ? a : b and a < b ? a : b, lane by lane: b where either is NaN, as the x86 instructions give.
static inline float MaxOf(float a, float b) { return a > b ? a : b; }
static inline float MinOf(float a, float b) { return a < b ? a : b; }
#if defined(__SSE__)
static inline HalfLanes MaxOf(HalfLanes a, HalfLanes b) { return __builtin_ia32_maxps(a, b); }
static inline HalfLanes MinOf(HalfLanes a, HalfLanes b) { return __builtin_ia32_minps(a, b); }
#else
static inline HalfLanes MaxOf(HalfLanes a, HalfLanes b) { return Select(a > b, a, b); }
static inline HalfLanes MinOf(HalfLanes a, HalfLanes b) { return Select(a < b, a, b); }
#endif
#if defined(__AVX__)
static inline Lanes MaxOf(Lanes a, Lanes b) { return __builtin_ia32_maxps256(a, b); }
static inline Lanes MinOf(Lanes a, Lanes b) { return __builtin_ia32_minps256(a, b); }
#else
static inline Lanes MaxOf(Lanes a, Lanes b) {
  HalfLanes low = MaxOf(__builtin_shufflevector(a, a, 0, 1, 2, 3), __builtin_shufflevector(b, b, 0, 1, 2, 3));
  HalfLanes high = MaxOf(__builtin_shufflevector(a, a, 4, 5, 6, 7), __builtin_shufflevector(b, b, 4, 5, 6, 7));
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
static inline Lanes MinOf(Lanes a, Lanes b) {
  HalfLanes low = MinOf(__builtin_shufflevector(a, a, 0, 1, 2, 3), __builtin_shufflevector(b, b, 0, 1, 2, 3));
  HalfLanes high = MinOf(__builtin_shufflevector(a, a, 4, 5, 6, 7), __builtin_shufflevector(b, b, 4, 5, 6, 7));
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
#endif

// a, which is not negative, with the sign bit of b.
static inline float WithSignOf(float a, float b) {
  uint32_t sign = __builtin_bit_cast(uint32_t, b) & 0x80000000u;
  return __builtin_bit_cast(float, __builtin_bit_cast(uint32_t, a) ^ sign);
}
template <typename V> static inline V WithSignOf(V a, V b) {
  typedef uint32_t Bits __attribute__((vector_size(sizeof(V))));
  Bits sign = __builtin_bit_cast(Bits, b) & 0x80000000u;
  return __builtin_bit_cast(V, __builtin_bit_cast(Bits, a) ^ sign);
}

// Where exactly one of two masks holds.
static inline bool Differ(bool a, bool b) { return a != b; }
static inline LaneInts Differ(LaneInts a, LaneInts b) { return a ^ b; }
static inline HalfInts Differ(HalfInts a, HalfInts b) { return a ^ b; }

// The lanes of a mask that hold, as bits (lane i in bit i).
#if defined(__SSE__)
static inline int MaskBits(HalfInts mask) { return __builtin_ia32_movmskps(__builtin_bit_cast(HalfLanes, mask)); }
#else
static inline int MaskBits(HalfInts mask) {
  return (mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | (mask[3] & 8);
}
#endif
#if defined(__AVX__)
static inline int MaskBits(LaneInts mask) { return __builtin_ia32_movmskps256(__builtin_bit_cast(Lanes, mask)); }
#else
static inline int MaskBits(LaneInts mask) {
  return MaskBits(__builtin_shufflevector(mask, mask, 0, 1, 2, 3)) |
         MaskBits(__builtin_shufflevector(mask, mask, 4, 5, 6, 7)) << 4;
}
#endif
static inline int MaskBits(bool mask) { return mask ? 1 : 0; }

// Whether any lane of the mask holds, and whether every lane does.
template <typename Mask> static inline bool AnyLane(Mask mask) { return MaskBits(mask) != 0; }
template <typename Mask> static inline bool EveryLane(Mask mask) {
  return MaskBits(mask) == (1 << (sizeof(Mask) == 1 ? 1 : sizeof(Mask) / 4)) - 1;
}

// Conversion toward zero; the caller keeps |x| below 2^31.
static inline int32_t TruncateToInt(float x) { return static_cast<int32_t>(x); }
static inline LaneInts TruncateToInt(Lanes x) { return __builtin_convertvector(x, LaneInts); }
static inline float ToFloat(int32_t x) { return static_cast<float>(x); }
static inline Lanes ToFloat(LaneInts x) { return __builtin_convertvector(x, Lanes); }
static inline HalfInts TruncateToInt(HalfLanes x) { return __builtin_convertvector(x, HalfInts); }
static inline HalfLanes ToFloat(HalfInts x) { return __builtin_convertvector(x, HalfLanes); }

static inline float Abs(float x) { return __builtin_bit_cast(float, __builtin_bit_cast(uint32_t, x) & 0x7FFFFFFFu); }
static inline Lanes Abs(Lanes x) { return __builtin_bit_cast(Lanes, __builtin_bit_cast(LaneBits, x) & 0x7FFFFFFFu); }
static inline HalfLanes Abs(HalfLanes x) {
  return __builtin_bit_cast(HalfLanes, __builtin_bit_cast(HalfBits, x) & 0x7FFFFFFFu);
}

// The float whose bit pattern is that of x plus `add` (integer addition, wrapping).
static inline float AddToBits(float x, int32_t add) {
  return __builtin_bit_cast(float, __builtin_bit_cast(uint32_t, x) + static_cast<uint32_t>(add));
}
static inline Lanes AddToBits(Lanes x, LaneInts add) {
  return __builtin_bit_cast(Lanes, __builtin_bit_cast(LaneBits, x) + __builtin_bit_cast(LaneBits, add));
}
static inline HalfLanes AddToBits(HalfLanes x, HalfInts add) {
  return __builtin_bit_cast(HalfLanes, __builtin_bit_cast(HalfBits, x) + __builtin_bit_cast(HalfBits, add));
}

// Eight floats from and to memory, as one move each: a value stored whole and loaded whole again
// soon after is forwarded from the store, where eight single stores would have to finish first.
static inline Lanes LoadLanes(const float *p) {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

static inline void StoreLanes(float *p, Lanes v) { __builtin_memcpy(p, &v, sizeof v); }

// Sets n floats (a multiple of eight) to +0 with vector stores: the string instruction the compiler
// makes of an initialiser or a memset costs more to start than clearing a bus or a record does.
static inline void StoreZeros(float *p, int n) {
  for (int j = 0; j < n; j += 8) StoreLanes(p + j, Lanes{});
}

// Whether n 32-bit words at a and b are equal bit for bit, read a word at a time: values just stored
// a float at a time are then taken from the stores, where wider loads would wait until the stores are
// written.
static inline bool WordsEqual(const void *a, const void *b, int n) {
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  for (int i = 0; i < n; i++) {
    uint32_t x, y;
    __builtin_memcpy(&x, p + 4 * i, 4);
    __builtin_memcpy(&y, q + 4 * i, 4);
    if (x != y) return false;
  }
  return true;
}

// The eight values summed in a fixed order, the same in every processor variant: the two halves
// first, then pairs, which maps onto a few shuffles and adds.
static inline float SumLanes(Lanes v) {
  HalfLanes h = __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
  return (h[0] + h[2]) + (h[1] + h[3]);
}

}  // namespace ENGINE_NS
