/*
 * Checks the reverb through the effects chain for decay, length, smooth modulation, predelay,
 * algorithm choice and mix. WetReverb gives a reverb-only setting at full mix, and NoiseBurst a
 * repeatable input followed by silence, so what sounds well after the burst is the tail. The
 * predelay test also drives a bare ReverbState through ReverbSetup, ReverbProcess and ReverbFree,
 * to have an output without the chain to compare with.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/effects_support.h"

namespace {

using namespace effects_test;

constexpr float kRate = 48000;

FxParams WetReverb(int algorithm, float time = 1.0f) {
  FxParams p = FxParams::Only(P_RvbEnbl);
  p.Set(P_RvbAlgo, OptionOf(algorithm)).Set(P_RvbTime, time).Set(P_RvbMix, 1);
  return p;
}

Stereo NoiseBurst(size_t frames, size_t burst) {
  Stereo s(frames);
  uint32_t seed = 12345;
  // A fixed seed and unsigned wraparound give the same noise on each run, within ±0.5 on the left
  // and half that on the right. burst must not exceed frames.
  for (size_t i = 0; i < burst; i++) {
    seed = seed * 1103515245u + 12345u;
    s.left[i] = float(int32_t(seed) >> 8) / float(1 << 23) * 0.5f;
    s.right[i] = s.left[i] * 0.5f;
  }
  return s;
}

class ReverbTail : public testing::TestWithParam<int> {};

TEST_P(ReverbTail, DecaysAndStaysFiniteFor30Seconds) {
  FxState state;
  Stereo s = NoiseBurst(size_t(kRate * 31), size_t(kRate / 2));
  ChainRender(state, WetReverb(GetParam()), kRate, 24000, &s);
  for (const std::vector<float> *channel : {&s.left, &s.right}) {
    for (float x : *channel) {
      ASSERT_TRUE(std::isfinite(x));
      // Subnormal floats are slow on many processors, and a fading tail is where they would
      // appear.
      ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL);
    }
  }
  double early = Rms(s.left, size_t(kRate), size_t(kRate * 2));
  double late = Rms(s.left, size_t(kRate * 30), size_t(kRate * 31));
  // Shows that there is a tail at all, without which the ratio below would mean nothing. The late
  // second must then lie under 1/100 of the early one.
  EXPECT_GT(early, 1e-3);
  EXPECT_LT(AmplitudeDb(late / early), -40.0);
}

std::string AlgorithmName(const testing::TestParamInfo<int> &info) {
  static const char *const names[] = {"Hall", "Room", "Church", "Atmosphere"};
  // The parameter indexes the names directly, so a new value in the suite needs an entry here.
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Algorithms, ReverbTail, testing::Values(0, 1, 2, 3), AlgorithmName);

TEST(Reverb, LongerTimeRingsLonger) {
  double late[2];
  for (int i = 0; i < 2; i++) {
    FxState state;
    Stereo s = NoiseBurst(size_t(kRate * 4), size_t(kRate / 10));
    ChainRender(state, WetReverb(0, i == 0 ? 0.0f : 1.0f), kRate, 24000, &s);
    late[i] = Rms(s.left, size_t(kRate * 3), size_t(kRate * 4));
  }
  EXPECT_GT(AmplitudeDb(late[1] / late[0]), 10.0);
}

// The largest second difference of the output over [from, to) against the median of its 10 ms windows:
// a jump in a modulated read shows as a spike far above the signal's own curvature.
double ClickRatio(const std::vector<float> &x, size_t from, size_t to) {
  std::vector<double> windows;
  double worst = 0, windowWorst = 0;
  for (size_t i = from; i < to; i++) {
    // Reads two samples back, so from must be at least 2. A 220 Hz tone of amplitude 0.3 stays
    // near 0.00025 here, so a jump of 0.01 would stand out some 40 times.
    double d = fabs(double(x[i]) - 2.0 * x[i - 1] + x[i - 2]);
    worst = std::max(worst, d);
    windowWorst = std::max(windowWorst, d);
    // A last partial window counts towards worst but not the median. The range needs at least 480
    // samples, or windows stays empty.
    if ((i - from) % 480 == 479) {
      windows.push_back(windowWorst);
      windowWorst = 0;
    }
  }
  std::nth_element(windows.begin(), windows.begin() + windows.size() / 2, windows.end());
  return worst / windows[windows.size() / 2];
}

TEST(Reverb, ModulationSweepsWithoutClicksThroughManyCycles) {
  // Hall's modulation turns at 0.7 Hz: 12 s covers eight full cycles of the sweep.
  FxState state;
  Stereo s = Sine(size_t(kRate * 12), 220, kRate, 0.3f);
  ChainRender(state, WetReverb(0), kRate, 24000, &s);
  EXPECT_LT(ClickRatio(s.left, size_t(kRate * 2), s.left.size()), 4.0);
  EXPECT_LT(ClickRatio(s.right, size_t(kRate * 2), s.right.size()), 4.0);
  EXPECT_GE(state->reverb.reverb.modulationPhase, 0.0f);
  EXPECT_LT(state->reverb.reverb.modulationPhase, 1.0f);
}

TEST(Reverb, PredelayShiftsTheWetSignal) {
  // Church has no modulation, so the reverb alone is time-invariant and the predelay is a pure shift.
  struct Case {
    float predelay;
    // The time follows 16 v^4 seconds: 0.5 gives 1 s, or 48000 samples, plus the 2 samples present
    // even at 0.
    size_t shift;
  } cases[] = {{0.0f, 2}, {0.5f, size_t(0.0625f * 16 * kRate + 2)}};
  for (const Case &c : cases) {
    ReverbState bare = {};
    ReverbSetup(&bare, 2, kRate, 0.5f);
    std::vector<float> direct(20000);
    for (size_t i = 0; i < direct.size(); i++) {
      float l = i == 0 ? 1.0f : 0.0f, r = l;
      ReverbProcess(&bare, &l, &r);
      direct[i] = l;
    }
    ReverbFree(&bare);

    FxState state;
    FxParams p = WetReverb(2, 0.5f);
    p.Set(P_RvbPre, c.predelay);
    Stereo s(c.shift + direct.size());
    s.left[0] = s.right[0] = 1.0f;
    ChainRender(state, p, kRate, 24000, &s);
    for (size_t i = 0; i < c.shift; i++) ASSERT_EQ(s.left[i], 0.0f) << i;
    for (size_t i = 0; i < direct.size(); i++) ASSERT_EQ(s.left[c.shift + i], direct[i]) << i;
  }
}

// Run B changes after 9600 samples, when the burst is over, to a value that matches no option;
// equal output means the tail went on undisturbed.
TEST(Reverb, UnknownAlgorithmKeepsTheLastOne) {
  Stereo a = NoiseBurst(48000, 4800), b = a;
  FxState stateA, stateB;
  FxParams room = WetReverb(1);
  FxParams unknown = room;
  unknown.Set(P_RvbAlgo, 0.0f);
  ChainRender(stateA, room, kRate, 24000, &a);
  ChainRender(stateB, room, kRate, 24000, &b, 0, 9600);
  ChainRender(stateB, unknown, kRate, 24000, &b, 9600);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
}

// A mix of 0 returns the dry input exactly while the reverb keeps running, whereas the delay's
// lines stand still at zero mix.
TEST(Reverb, MixBlendsDryAndWet) {
  FxState state;
  FxParams p = WetReverb(1);
  p.Set(P_RvbMix, 0.0f);
  Stereo s = Sine(4800, 440, kRate);
  Stereo dry = s;
  ChainRender(state, p, kRate, 24000, &s);
  EXPECT_EQ(s.left, dry.left);
  EXPECT_NE(state->reverb.reverb.lines[0].data, nullptr) << "a silent mix still runs the reverb";
}

}  // namespace
