/*
 * Computes elementary functions by reducing the argument to a short range, evaluating a polynomial
 * there and undoing the reduction. The exponential and logarithm do this through the exponent
 * field of the float, and FastPow chains the two. Arctangent, sine and cosine use symmetries and
 * angle identities instead. No state is kept between calls.
 */
#include "engine/fast_math.h"

#include <cmath>
#include <cstring>

static uint32_t BitsOf(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

static float FloatOf(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

float FastExp2Split(float x, int32_t *exponentBits) {
  // Below -126 the exponent field would underflow into the sign bit (a NaN pattern at -128);
  // at 128 and above it would reach the infinity pattern.
  if (!(x >= -126.0f)) {
    *exponentBits = 0;
    return 0.0f;
  }
  // The cap keeps n at 127 or less, so the exponent field stays below the infinity pattern.
  if (x > 127.99999f) x = 127.99999f;
  float n = std::floor(x);
  float r = x - n;
  // p approximates 2^r for r in [0, 1). For x = 3.5, n is 3 and p about 1.414; adding 3 to the
  // exponent gives about 11.31.
  float p = ((((0.0018965006f * r + 0.008942246f) * r + 0.055867314f) * r + 0.24013901f) * r + 0.69315493f) * r +
            0.9999999f;
  // Multiplying also handles a negative n; the unsigned addition below then wraps and lowers the
  // exponent.
  int32_t shifted = static_cast<int32_t>(n) * (1 << 23);
  *exponentBits = shifted;
  return FloatOf(BitsOf(p) + static_cast<uint32_t>(shifted));
}

float FastExp2(float x) {
  int32_t unused;
  return FastExp2Split(x, &unused);
}

float FastLog2(float x) {
  uint32_t bits = BitsOf(x);
  float e = static_cast<float>(static_cast<int32_t>((bits >> 23) & 0xFF) - 127);
  // Forcing the exponent to 127 leaves m in [1, 2) for positive x. For x = 8, e is 3 and m is 1,
  // where the polynomial cancels the constant and the result is 3.
  float m = FloatOf((bits & 0x807FFFFFu) | 0x3F800000u);
  float p = ((((((-0.009099126f * m + 0.12405455f) * m - 0.7499014f) * m + 2.6447005f) * m - 6.0268226f) * m +
              9.304538f) * m - 10.022685f) * m + 8.162054f;
  return e - 3.4268389f + m * p;
}

// FastLog2(0) is about -127, so a zero base gives 0 for b of 1 or more, but a tiny positive number
// for smaller positive b.
float FastPow(float a, float b) { return FastExp2(FastLog2(a) * b); }

static float AtanCore(float c) {
  float c2 = c * c;
  return ((((0.066598296f * c2 - 0.13309622f) * c2 + 0.19901109f) * c2 - 0.3332919f) * c2 + 0.9999995f) * c;
}

float FastAtan(float x) {
  if (x != x) return 0.0f;
  // The polynomial is only good near zero; negative arguments use the odd symmetry.
  float ax = std::fabs(x);
  float a = ax > 1.0f ? 1.0f / ax : ax;
  float r;
  if (a >= 0.5f) {
    // Uses atan(a) = atan(0.5) + atan((a - 0.5) / (1 + a / 2)), which keeps c within 0 to 1/3. For
    // a = 1, c is 1/3 and the sum is about 0.7854.
    float c = (2.0f * a - 1.0f) / (a + 2.0f);
    r = AtanCore(c) + 0.4636476f;
  } else {
    r = AtanCore(a);
  }
  if (ax > 1.0f) r = 1.5707963f - r;
  return x < 0.0f ? -r : r;
}

static const float kTwoPi = 6.2831853f;
static const float kPi = 3.1415927f;
static const float kHalfPi = 1.5707963f;
static const float kQuarterPi = 0.78539816f;

static float SinPiece(float d) {
  float d2 = d * d;
  return d * (1.0f - 0.16666651f * d2 + 0.0083319545f * d2 * d2 - 0.00019490719f * d2 * d2 * d2);
}

static float CosPiece(float e) { return 1.0f - 0.49999887f * e + 0.041655898f * e * e - 0.0013593435f * e * e * e; }

// Reduces |x| into [0, 2π) and folds it into [0, π/2]; returns the quadrant 0 to 3.
static int FoldQuadrant(float x, float *folded) {
  float ax = std::fabs(x);
  float d = ax - std::floor(ax * 0.15915494309189535f) * kTwoPi;
  // Rounding of very large arguments can leave d slightly outside one cycle.
  if (!(d >= 0.0f) || d >= kTwoPi) d = 0.0f;
  // For x = 4 the division gives 2.54, so quadrant 2 and a folded angle of about 0.858.
  int quadrant = static_cast<int>(d / kHalfPi);
  if (quadrant > 3) quadrant = 3;
  switch (quadrant) {
  case 0: *folded = d; break;
  case 1: *folded = kPi - d; break;
  case 2: *folded = d - kPi; break;
  default: *folded = kTwoPi - d; break;
  }
  if (*folded < 0.0f) *folded = 0.0f;
  if (*folded > kHalfPi) *folded = kHalfPi;
  return quadrant;
}

float FastSin(float x) {
  if (!std::isfinite(x)) return 0.0f;
  float d;
  int quadrant = FoldQuadrant(x, &d);
  // Past π/4 the cosine of the complement is used, so both polynomials stay on short arguments;
  // CosPiece takes the square of its angle.
  float value = d < kQuarterPi ? SinPiece(d) : CosPiece((kHalfPi - d) * (kHalfPi - d));
  bool negative = (quadrant >= 2) != (x < 0.0f);
  return negative ? -value : value;
}

float FastCos(float x) {
  if (!std::isfinite(x)) return 0.0f;
  float d;
  int quadrant = FoldQuadrant(x, &d);
  float value = d < kQuarterPi ? CosPiece(d * d) : SinPiece(kHalfPi - d);
  // Cosine is even, so unlike in FastSin the sign of x plays no part.
  bool negative = quadrant == 1 || quadrant == 2;
  return negative ? -value : value;
}
