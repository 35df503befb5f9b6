// The shaper's exponential with the SSE4.1 rounding instruction for its floor against the form every
// variant had before, on processors that have it. The generic variant's tests cannot reach that path,
// so shaper_rounding_sse42.cpp compiles its own copy of the maths for SSE4.2.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/cpu_features.h"

#if defined(__x86_64__)
int ShaperRoundingDifferences(const float *values, size_t count);
#endif

namespace {

float FromBits(uint32_t bits) {
  float x;
  memcpy(&x, &bits, sizeof x);
  return x;
}

TEST(ShaperRounding, ExponentialGivesWhatTheTruncatingFloorGivesBitForBit) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("sse4.2")) GTEST_SKIP() << "no SSE4.2 here";
  // Every integer of the range with its neighbours (where a floor differs from truncation), both
  // zeros and the smallest numbers, and every 509th float of the range between.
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
  EXPECT_EQ(ShaperRoundingDifferences(values.data(), values.size()), 0);
  // And as the engine runs it, with denormals flushed and read as zero.
  uint32_t saved = EngineFloatModeEnter();
  int flushed = ShaperRoundingDifferences(values.data(), values.size());
  EngineFloatModeLeave(saved);
  EXPECT_EQ(flushed, 0);
#else
  GTEST_SKIP() << "the rounding instruction is x86's";
#endif
}

}  // namespace
