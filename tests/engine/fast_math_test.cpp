/*
 * Compares the fast math approximations with the standard library over wide ranges, then checks
 * what must hold at the edges: finite results for extreme input, and a short sine that equals the
 * full one bit for bit. FastExp2 and FastPow are held to a relative error, since their results
 * span many magnitudes, and the others to an absolute one.
 */
#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FastMath, ApproximatesTheExactFunctions) {
  for (float x = -20.0f; x <= 20.0f; x += 0.0137f) {
    EXPECT_NEAR(FastExp2(x) / std::exp2(x), 1.0, 2e-6) << x;
    EXPECT_NEAR(FastSin(x), std::sin(x), 2e-6) << x;
    EXPECT_NEAR(FastCos(x), std::cos(x), 2e-6) << x;
    EXPECT_NEAR(FastAtan(x), std::atan(x), 2e-6) << x;
  }
  for (float x = 1e-6f; x < 1e6f; x *= 1.37f) {
    EXPECT_NEAR(FastLog2(x), std::log2(x), 2e-5) << x;
    EXPECT_NEAR(FastPow(x, 0.37f) / std::pow(x, 0.37f), 1.0, 5e-5) << x;
  }
  // SinePolynomial takes its phase in turns, from 0 to 1, and is held to a far looser 0.03.
  for (float x = 0.0f; x < 1.0f; x += 0.01f) EXPECT_NEAR(SinePolynomial(x), std::sin(2 * M_PI * x), 0.03) << x;
}

// Comparing bits tells 0.0 from -0.0, which == treats as equal.
uint32_t Bits(float x) { return __builtin_bit_cast(uint32_t, x); }

TEST(FastMath, ShortSineGivesTheFullResultBitForBit) {
  for (float x : {1.5707963f, -1.5707963f, 0.78539816f, -0.78539816f, 0.0f, -0.0f})
    EXPECT_EQ(Bits(FastSinSmall(x)), Bits(FastSin(x))) << x;
  for (float x = -1.5707963f; x <= 1.5707963f; x += 1.0e-5f) ASSERT_EQ(Bits(FastSinSmall(x)), Bits(FastSin(x))) << x;
  // Four at a time (as the shaper runs without AVX): vectors with every lane on one side of π/4,
  // and with lanes on both.
  for (float x = -1.5707963f; x + 4.0e-3f <= 1.5707963f; x += 1.0e-3f) {
    for (float spread : {1.0e-3f, -0.9f, 0.9f}) {
      HalfLanes v;
      // Odd lanes move by spread. At x = 0 and spread 0.9 the lanes are 0, 0.901, 0.002 and 0.903,
      // on both sides of π/4 (0.785). The clamp keeps them within ±π/2, the range over which
      // FastSinSmall is compared.
      for (int k = 0; k < 4; k++) v[k] = std::clamp(x + spread * (float)(k % 2) + 1.0e-3f * (float)k, -1.5707963f, 1.5707963f);
      HalfLanes y = FastSinSmall(v);
      for (int k = 0; k < 4; k++) ASSERT_EQ(Bits(y[k]), Bits(FastSin(v[k]))) << v[k];
    }
  }
}

TEST(FastMath, KeyPitchOfTheInitialPatch) {
  // Key 60 with Master Octave 1/4: 2^(log2(1046.5023 / 4)) Hz.
  EXPECT_NEAR(FastExp2(std::log2(1046.5023f * 0.25f)), 261.6256, 1e-3);
}

TEST(FastMath, NeverInfiniteOrNaN) {
  const float inputs[] = {kInf, -kInf, kNaN, 1e38f, -1e38f, 128.0f, 127.9f, -126.5f, -127.5f, -128.0f,
                          -129.0f, 0.0f, -0.0f, 1e-40f, -1e-40f, std::numeric_limits<float>::max()};
  for (float x : inputs) {
    for (float y : {FastExp2(x), FastLog2(x), FastPow(x, 3.0f), FastPow(2.0f, x), FastAtan(x), FastSin(x),
                    FastCos(x)})
      EXPECT_TRUE(std::isfinite(y)) << "input " << x;
  }
  EXPECT_EQ(FastExp2(-kInf), 0.0f);
  EXPECT_EQ(FastExp2(kNaN), 0.0f);
  // Far past the float range the result stays finite but very large, instead of wrapping to a
  // small number.
  EXPECT_GT(FastExp2(1000.0f), 1e38f);
  // Just below the smallest normal exponent the bit trick would set the sign bit.
  EXPECT_GE(FastExp2(-127.5f), 0.0f);
  EXPECT_GE(FastExp2(-128.0f), 0.0f);
}

TEST(FastMath, SplitGivesTheExponentBits) {
  int32_t bits = 0;
  float y = FastExp2Split(3.25f, &bits);
  EXPECT_EQ(bits, 3 << 23);
  EXPECT_FLOAT_EQ(y, FastExp2(3.25f));
  FastExp2Split(-2.5f, &bits);
  // The whole part is rounded down, so -2.5 splits into -3 and 0.5. bits holds it shifted to a
  // float's exponent position, above the 23 mantissa bits.
  EXPECT_EQ(bits, -3 * (1 << 23));
}

}  // namespace
