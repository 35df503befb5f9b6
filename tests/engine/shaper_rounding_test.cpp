// The shaper's exponential with its own floors against the form every variant had before: with the
// SSE4.1 rounding instruction, on processors that have it, and without it (a masked subtraction and
// the truncation's integer). The generic variant's tests reach neither path as the variants compile
// it, so shaper_rounding_sse42.cpp and shaper_rounding_base.cpp compile their own copies of the maths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/cpu_features.h"

#if defined(__x86_64__)
int ShaperRoundingDifferences(const float *values, size_t count);
#endif
int ShaperFloorDifferences(const float *values, size_t count);

namespace {

float FromBits(uint32_t bits) {
  float x;
  memcpy(&x, &bits, sizeof x);
  return x;
}

// Every integer of the range with its neighbours (where a floor differs from truncation), both
// zeros and the smallest numbers, and every 509th float of the range between; a multiple of eight.
std::vector<float> ExponentialArguments() {
  std::vector<float> values = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-40f, -1e-40f, 1.17549435e-38f, -1.17549435e-38f};
  for (int k = -126; k <= 127; k++) {
    float x = (float)k;
    uint32_t bits;
    memcpy(&bits, &x, sizeof bits);
    for (int d = -3; d <= 3; d++) {
      float near = FromBits(bits + (uint32_t)d);
      if (near >= -126.0f && near < 128.0f) values.push_back(near);
    }
  }
  for (uint32_t bits = 0; bits < 0x43000000u; bits += 509) values.push_back(FromBits(bits));  // [0, 128)
  for (uint32_t bits = 0x80000000u; bits <= 0xC2FC0000u; bits += 509) values.push_back(FromBits(bits));  // [-126, -0]
  while (values.size() % 8) values.push_back(0.5f);
  return values;
}

// The differences `entry` counts, as they are and as the engine runs, denormals flushed and read as zero.
void ExpectNoDifferences(int (*entry)(const float *, size_t)) {
  CPUFeaturesDetect();  // for the float mode the engine enters
  std::vector<float> values = ExponentialArguments();
  EXPECT_EQ(entry(values.data(), values.size()), 0);
  uint32_t saved = EngineFloatModeEnter();
  int flushed = entry(values.data(), values.size());
  EngineFloatModeLeave(saved);
  EXPECT_EQ(flushed, 0);
}

TEST(ShaperRounding, ExponentialGivesWhatTheTruncatingFloorGivesBitForBit) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("sse4.2")) GTEST_SKIP() << "no SSE4.2 here";
  ExpectNoDifferences(ShaperRoundingDifferences);
#else
  GTEST_SKIP() << "the rounding instruction is x86's";
#endif
}

TEST(ShaperRounding, ExponentialWithoutRoundingGivesWhatTheSelectingFloorGivesBitForBit) {
  ExpectNoDifferences(ShaperFloorDifferences);
}

}  // namespace
