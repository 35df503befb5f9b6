/*
 * Steps the LFO in sub-blocks and checks its two outputs, its phase and its random generator. Each
 * step takes the state, the rate and fade settings, a shape and a tempo, advances the state and
 * writes a unipolar and a bipolar value. Rate tests count phase wraps, while the shape and fade
 * tests set the rate to 0 so that the phase stays where they put it.
 */
#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cmath>

namespace {

const float kRate = 48000.0f;

struct ShapeCase {
  int32_t shape;
  float phase;
  float value;  // unipolar
};

TEST(LFO, ShapesAtKnownPhases) {
  // A pulse is high while the phase is below its width, so the 50 % pulse is already low at 0.5.
  // Shape numbers outside the list, 8 and −1, give 0 unipolar and −1 bipolar.
  const ShapeCase cases[] = {
      {LFO_TRIANGLE, 0.25f, 0.5f}, {LFO_TRIANGLE, 0.5f, 1.0f},  {LFO_TRIANGLE, 0.75f, 0.5f},
      {LFO_RAMP_UP, 0.3f, 0.3f},    {LFO_RAMP_DOWN, 0.3f, 0.7f},  {LFO_SINE, 0.25f, 1.0f},
      {LFO_SINE, 0.75f, 0.0f},     {LFO_PULSE_25, 0.2f, 1.0f},   {LFO_PULSE_25, 0.3f, 0.0f},
      {LFO_PULSE_50, 0.49f, 1.0f},  {LFO_PULSE_50, 0.5f, 0.0f},   {LFO_PULSE_75, 0.74f, 1.0f},
      {LFO_PULSE_75, 0.76f, 0.0f},  {8, 0.5f, 0.0f},             {-1, 0.5f, 0.0f},
  };
  for (const ShapeCase &c : cases) {
    LFOState state{c.phase, 0.0f, 0.0f, 0};
    LFOParameters params{0.0f, 0.0f};
    float uni, bi;
    LFOStep(&state, &params, false, c.shape, &uni, &bi, 32, 0, kRate);
    EXPECT_NEAR(uni, c.value, 1e-4) << "shape " << c.shape << " phase " << c.phase;
    // Bipolar is twice the unipolar value less 1, which doubles its error and so the tolerance.
    EXPECT_NEAR(bi, 2 * c.value - 1, 2e-4) << "shape " << c.shape << " phase " << c.phase;
  }
}

// Steps of 32 samples until the phase wraps `cycles` times; returns the samples taken per cycle.
double SamplesPerCycle(const LFOParameters &params, bool sync, float samplesPerBeat, int cycles) {
  LFOState state{};
  float uni, bi, last = 0.0f;
  int wraps = 0;
  double samples = 0;
  // The sample limit ends the loop if the phase never wraps.
  while (wraps < cycles && samples < 1e8) {
    LFOStep(&state, &params, sync, LFO_RAMP_UP, &uni, &bi, 32, samplesPerBeat, kRate);
    samples += 32;
    // A smaller phase means a wrap only while a step is shorter than a cycle; the shortest cycle
    // used here is 1172 samples against steps of 32.
    if (state.phase < last) wraps++;
    last = state.phase;
  }
  return samples / cycles;
}

TEST(LFO, FreeRateIs100TimesRateToTheFourthHz) {
  // 0.5 → 6.25 Hz, 0.8 → 40.96 Hz
  EXPECT_NEAR(SamplesPerCycle({0.5f, 0.0f}, false, 0, 20), kRate / 6.25, 32);
  EXPECT_NEAR(SamplesPerCycle({0.8f, 0.0f}, false, 0, 50), kRate / 40.96, 32);
}

TEST(LFO, SyncedCycleFollowsTheTempo) {
  float spb = kRate * 60 / 120;  // 120 BPM
  // Index 15 is one beat, index 12 two beats, index 26 a twelfth.
  EXPECT_NEAR(SamplesPerCycle({15.0f / 26.9973f + 1e-4f, 0.0f}, true, spb, 10), spb, 32);
  // The index is the rate times 26.9973, truncated. The added 1e-4 lifts the product to about
  // 12.003, so rounding cannot drop it to 11; a rate of 1 gives 26.
  EXPECT_NEAR(SamplesPerCycle({12.0f / 26.9973f + 1e-4f, 0.0f}, true, spb, 5), 2 * spb, 32);
  EXPECT_NEAR(SamplesPerCycle({1.0f, 0.0f}, true, spb, 40), spb / 12, 32);
}

TEST(LFO, RateZeroHoldsThePhase) {
  LFOState state{0.3f, 0.0f, 0.0f, 0};
  LFOParameters params{0.0f, 0.0f};
  float uni, bi;
  for (int i = 0; i < 1000; i++) LFOStep(&state, &params, false, LFO_RAMP_UP, &uni, &bi, 32, 0, kRate);
  EXPECT_EQ(state.phase, 0.3f);
  // A synced LFO without a tempo holds too, instead of running off to infinity.
  LFOStep(&state, &params, true, LFO_RAMP_UP, &uni, &bi, 32, 0, kRate);
  EXPECT_EQ(state.phase, 0.3f);
}

TEST(LFO, FadeInRisesOverItsTime) {
  // The triangle peaks at phase 0.5 and rate 0 keeps it there, so the unipolar output is the fade
  // level itself: 1500 steps of 32 samples make one second.
  LFOState state{0.5f, 0.0f, 0.0f, 0};
  LFOParameters params{0.0f, 0.5f};  // 1 s
  float uni = 0, bi = 0;
  int steps = 0;
  while (uni < 1.0f && steps < 100000) {
    LFOStep(&state, &params, false, LFO_TRIANGLE, &uni, &bi, 32, 0, kRate);
    steps++;
  }
  EXPECT_NEAR(steps * 32, kRate, 32);
}

TEST(LFO, SampleAndHoldDrawsAtEveryCycle) {
  LFOState state{0.9f, 1.0f, 0.25f, 1};
  LFOParameters params{0.0f, 0.0f};
  float uni, bi;
  // Index 0 is 32 beats of 64 samples: no wrap within this step.
  LFOStep(&state, &params, true, LFO_SAMPLE_AND_HOLD, &uni, &bi, 32, 64, kRate);
  EXPECT_EQ(uni, 0.25f);
  params.rate = 1.0f;  // a cycle of 64/12 samples: wraps every step
  // Copied before the step, because drawing a value advances the generator in the state.
  int32_t generator = state.generator;
  LFOStep(&state, &params, true, LFO_SAMPLE_AND_HOLD, &uni, &bi, 32, 64, kRate);
  float expected = SynthRandom(&generator);
  // The step spans 32 / (64 / 12) = 6 cycles yet draws a single value: the held one is the first
  // from the copied generator.
  EXPECT_EQ(state.held, expected);
  EXPECT_GE(state.phase, 0.0f);
  // Whole cycles must all come off: taking 1 from a phase near 6.9 would leave it far above the
  // range.
  EXPECT_LT(state.phase, 1.0f);
}

TEST(LFO, EngineGeneratorMatchesItsDefinition) {
  int32_t state = 0x12345678;
  // Unsigned arithmetic wraps modulo 2^32, where signed overflow would be undefined. The result
  // uses the low 16 bits, giving 0 up to but not including 1, while the state keeps all 32.
  uint32_t expected = 0x12345678u * 1103515245u + 12345u;
  EXPECT_EQ(SynthRandom(&state), (expected & 0xFFFF) / 65536.0f);
  EXPECT_EQ(static_cast<uint32_t>(state), expected);
}

}  // namespace
