// The narrow phase steps that choose by a sign bit (SSE4.1 and AVX, engine/dsp/phase_steps.h)
// against the comparisons the other variants make, bit for bit: every float of [0.5, 2) and the
// smallest 2^24 of either sign, where the cases meet, every 251st float of the rest, and the zeros,
// infinities and quiet NaNs; as they are, and with denormals flushed and read as zero, as the engine runs.
// From below, -0 and the denormals are left out: no argument from below is either (see the header).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/cpu_features.h"

#if defined(__x86_64__)
void PhaseStepsSse42(const float *values, size_t count, float *step, float *above, float *below);
void PhaseStepsAvx(const float *values, size_t count, float *step, float *above, float *below);
void PhaseStepsAvx2(const float *values, size_t count, float *step, float *above, float *below);
#endif

namespace {

uint32_t Bits(float x) {
  uint32_t bits;
  memcpy(&bits, &x, sizeof bits);
  return bits;
}

float FromBits(uint32_t bits) {
  float x;
  memcpy(&x, &bits, sizeof x);
  return x;
}

// Whether a float can be an argument: every argument is the result of an addition or subtraction,
// so a NaN among them is quiet.
bool CanOccur(uint32_t bits) { return (bits & 0x7FC00000u) != 0x7F800000u || (bits & 0x003FFFFFu) == 0; }

// The values, a block at a time.
template <typename Visit> void ForEachBlock(Visit visit) {
  std::vector<float> block;
  auto add = [&](uint32_t bits) {
    if (!CanOccur(bits)) return;
    block.push_back(FromBits(bits));
    if (block.size() == 1 << 16) visit(block), block.clear();
  };
  for (uint32_t bits = Bits(0.5f); bits != Bits(2.0f); bits++) add(bits);
  for (uint32_t bits = 0; bits != 0x01000000u; bits++) add(bits), add(bits | 0x80000000u);
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 251) add((uint32_t)bits);
  for (uint32_t bits : {0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007FFFFFu, 0x807FFFFFu, 0x00800000u,
                        0x80800000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7FC12345u, 0xFFC54321u})
    add(bits);
  while (block.size() % 8) block.push_back(0.5f);
  visit(block);
}

// How many values a variant's steps give otherwise than the comparisons.
typedef void (*PhaseSteps)(const float *, size_t, float *, float *, float *);
int Differences(PhaseSteps steps) {
  int differences = 0;
  std::vector<float> step(1 << 16), above(1 << 16), below(1 << 16);
  ForEachBlock([&](const std::vector<float> &values) {
    steps(values.data(), values.size(), step.data(), above.data(), below.data());
    for (size_t i = 0; i < values.size(); i++) {
      float x = values[i];
      differences += Bits(step[i]) != Bits(x >= 1.0f ? x - 1.0f : x);
      differences += Bits(above[i]) != Bits(x >= 1.0f ? x - 1.0f : x + 0.0f);
      bool belowCanOccur = (Bits(x) & 0x7F800000u) != 0 || Bits(x) == 0;  // not -0, not denormal
      if (belowCanOccur) differences += Bits(below[i]) != Bits(x < 0.0f ? x + 1.0f : x);
    }
  });
  return differences;
}

TEST(PhaseSteps, ChoosingBySignGivesWhatTheComparisonsGiveBitForBit) {
#if defined(__x86_64__)
  struct Variant {
    const char *feature;
    bool supported;
    PhaseSteps steps;
  } variants[] = {{"sse4.2", __builtin_cpu_supports("sse4.2") != 0, PhaseStepsSse42},
                  {"avx", __builtin_cpu_supports("avx") != 0, PhaseStepsAvx},
                  {"avx2", __builtin_cpu_supports("avx2") != 0, PhaseStepsAvx2}};
  CPUFeaturesDetect();  // for the float mode the engine enters
  int ran = 0;
  for (const Variant &variant : variants) {
    if (!variant.supported) continue;
    ran++;
    EXPECT_EQ(Differences(variant.steps), 0) << variant.feature;
    uint32_t saved = EngineFloatModeEnter();
    int flushed = Differences(variant.steps);
    EngineFloatModeLeave(saved);
    EXPECT_EQ(flushed, 0) << variant.feature << ", denormals flushed";
  }
  if (!ran) GTEST_SKIP() << "no SSE4.2 here";
#else
  GTEST_SKIP() << "the blend instructions are x86's";
#endif
}

}  // namespace
