/*
 * Checks the stereo delay with single-sample impulses and, for unusable tempos, a sine, looking at
 * where, on which side and how strongly the sound returns. EchoParams sets up a lone delay,
 * ChainRender runs it in 32-frame sub-blocks, and PeakIndex or Rms reads the result. An FxState
 * holds the delay lines between calls, so the tests that change mix or tempo render one signal in
 * consecutive ranges with the same state. Tempo is passed as samples per beat: 24000 is 120 BPM at
 * 48 kHz.
 */
#include <gtest/gtest.h>

#include "tests/engine/effects_support.h"

namespace {

using namespace effects_test;

// A dry delay setting: full wet mix, no feedback, no modulation, lowest high-pass.
FxParams EchoParams(int timeStep, float ratio) {
  FxParams p = FxParams::Only(P_DlyEnbl);
  // StepValue aims at the middle of one of 16 steps, away from its edges. In the cases below step
  // k means (k + 1) / 8 of a beat: step 0 is an eighth, step 15 two beats.
  p.Set(P_DlyTime, StepValue(timeStep, 16)).Set(P_DlyRatio, ratio).Set(P_DlyMix, 1);
  p.Set(P_DlyFdbk, 0).Set(P_DlyMod, 0).Set(P_DlyHP, 0);
  return p;
}

struct EchoCase {
  const char *name;
  float rate, bpm;
  int timeStep;
  float ratio;
  // The right echo takes the full time, the left that time multiplied by 1, 1/2 or 3/4 for ratio
  // values 0, 0.5 and 1. At 90 BPM one beat is 48000 × 60 / 90 = 32000 samples, so the left
  // expects 24000.
  size_t expectRight, expectLeft;  // echo of a left impulse on the right, of a right impulse on the left
};

class DelayEcho : public testing::TestWithParam<EchoCase> {};

TEST_P(DelayEcho, EchoesArriveOnTheOtherSideAtTheBeatDivision) {
  const EchoCase &c = GetParam();
  float spb = c.rate * 60.0f / c.bpm;
  for (int side = 0; side < 2; side++) {
    FxState state;
    Stereo s(size_t(c.rate * 3));
    (side == 0 ? s.left : s.right)[0] = 1.0f;
    ChainRender(state, EchoParams(c.timeStep, c.ratio), c.rate, spb, &s);
    const std::vector<float> &wet = side == 0 ? s.right : s.left;
    const std::vector<float> &same = side == 0 ? s.left : s.right;
    size_t expect = side == 0 ? c.expectRight : c.expectLeft;
    EXPECT_EQ(PeakIndex(wet, 0, wet.size()), expect) << (side == 0 ? "left impulse" : "right impulse");
    // Three eighths at 100 BPM is 9922.5 samples, so the echo falls on two neighbours and their
    // sum is checked.
    EXPECT_GT(fabsf(wet[expect]) + fabsf(wet[expect + 1]), 0.9f) << "a fractional time splits the echo";
    EXPECT_LT(Rms(same, 1, same.size()), 1e-6) << "no echo on the impulse's own side";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DelayEcho,
    testing::Values(EchoCase{"eighth_120bpm_1to1", 48000, 120, 0, 0.0f, 3000, 3000},
                    EchoCase{"half_120bpm_2to1", 48000, 120, 3, 0.5f, 12000, 6000},
                    EchoCase{"beat_90bpm_3to4", 48000, 90, 7, 1.0f, 32000, 24000},
                    EchoCase{"two_beats_147bpm_3to4", 44100, 147, 15, 1.0f, 36000, 27000},
                    EchoCase{"three_eighths_100bpm_2to1", 44100, 100, 2, 0.5f, 9922, 4961}),
    [](const testing::TestParamInfo<EchoCase> &info) { return std::string(info.param.name); });

TEST(Delay, FeedbackEchoesRepeatAndDecay) {
  const float rate = 48000, spb = 24000;  // 120 BPM, echo every 3000 samples
  for (float feedbackValue : {0.5f, 1.0f}) {
    FxState state;
    FxParams p = EchoParams(0, 0.0f);
    p.Set(P_DlyFdbk, feedbackValue).Set(P_DlyDamp, 0);
    Stereo s(20000);
    s.left[0] = 1.0f;
    ChainRender(state, p, rate, spb, &s);
    // Just an upper bound for the first echo; ratios count from the second, once a measured level
    // exists.
    double previous = 1.0;
    for (int echo = 1; echo <= 5; echo++) {
      size_t at = size_t(echo) * 3000;
      double level = Rms(s.right, at - 100, at + 100);
      EXPECT_LT(level, previous) << "echo " << echo;
      if (echo > 1) {
        // The damping low-pass at its top still softens each pass a little.
        double f = feedbackValue * 0.95;
        EXPECT_GT(level / previous, 0.8 * f) << "echo " << echo;
        EXPECT_LT(level / previous, 1.01 * f) << "echo " << echo;
      }
      EXPECT_GT(level, 0.0) << "echo " << echo;
      previous = level;
    }
  }
}

// 8000 samples pass at zero mix without moving the lines, so the echo due at 3000 comes at 11000.
// The cuts at 1024 and 9024 are multiples of 32, which keeps the sub-blocks whole.
TEST(Delay, ZeroMixFreezesTheLinesAndTheEchoReturnsLater) {
  const float rate = 48000, spb = 24000;
  FxState state;
  FxParams on = EchoParams(0, 0.0f);
  FxParams off = on;
  off.Set(P_DlyMix, 0);
  Stereo s(16000);
  s.left[0] = 1.0f;
  ChainRender(state, on, rate, spb, &s, 0, 1024);
  ChainRender(state, off, rate, spb, &s, 1024, 9024);
  ChainRender(state, on, rate, spb, &s, 9024);
  EXPECT_LT(Rms(s.right, 0, 9024), 1e-9);
  EXPECT_EQ(PeakIndex(s.right, 0, s.right.size()), 3000u + 8000u);
}

TEST(Delay, TempoChangeStartsTheLinesFromSilence) {
  const float rate = 48000;
  FxState state;
  FxParams p = EchoParams(0, 0.0f);
  Stereo s(12000);
  s.left[0] = 1.0f;
  ChainRender(state, p, rate, 24000, &s, 0, 1024);
  ChainRender(state, p, rate, 20000, &s, 1024, 2048);
  // Head room of 0.006 s is 288 samples; an eighth of 20000 brings the line to 2788, and the
  // return to 24000 makes it 3288.
  EXPECT_EQ(state->delay.lines[0].length, int32_t(rate * 0.006f + 2500));
  // Back to the first tempo: the line grows again inside the memory it had, which must read as silence.
  ChainRender(state, p, rate, 24000, &s, 2048);
  EXPECT_LT(Rms(s.right, 0, s.right.size()), 1e-9) << "the pending echo was dropped with the old line";
  EXPECT_EQ(state->delay.lines[0].length, int32_t(rate * 0.006f + 3000));
}

TEST(Delay, UnusableTempoLeavesTheDelaySilentAndRecovers) {
  const float rate = 48000;
  for (float badSpb : {1e12f, -1.0f, NAN, INFINITY}) {
    FxState state;
    FxParams p = EchoParams(0, 0.0f);
    Stereo s = Sine(4096, 440, rate);
    Stereo dry = s;
    ChainRender(state, p, rate, badSpb, &s);
    // Exact equality: even at full wet mix the input passes unchanged.
    EXPECT_EQ(s.left, dry.left) << badSpb;
    EXPECT_EQ(s.right, dry.right) << badSpb;

    Stereo t(8000);
    t.left[0] = 1.0f;
    ChainRender(state, p, rate, 24000, &t);
    EXPECT_EQ(PeakIndex(t.right, 0, t.right.size()), 3000u) << badSpb;
  }
}

TEST(Delay, ZeroTempoDelaysByTheLineAloneWithoutFailing) {
  // Samples per beat of 0 leaves only the 6 ms head room: the taps read the oldest sample.
  FxState state;
  Stereo s(1000);
  s.left[0] = 1.0f;
  ChainRender(state, EchoParams(0, 0.0f), 48000, 0.0f, &s);
  EXPECT_EQ(state->delay.lines[0].length, 288);
  EXPECT_EQ(PeakIndex(s.right, 0, s.right.size()), 288u);
}

}  // namespace
