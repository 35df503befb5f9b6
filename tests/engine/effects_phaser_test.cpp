/*
 * Checks the phaser in two ways: held still, by counting the notches in its impulse response, and
 * sweeping, by following the level of a 600 Hz tone. CountNotches evaluates the response one
 * frequency at a time, which is meaningful only while the phaser does not move during the render.
 */
#include <gtest/gtest.h>

#include "tests/engine/effects_support.h"

namespace {

using namespace effects_test;

// Notches below 23.9 kHz in the response of a phaser held still (no LFO sweep, no feedback, full mix).
int CountNotches(float stepsValue) {
  const float rate = 48000;
  FxParams p = FxParams::Only(P_PhasEnbl);
  p.Set(P_PhasStep, stepsValue).Set(P_PhasGain, 0).Set(P_PhasFeed, 0.5f).Set(P_PhasMix, 1);
  p.Set(P_PhasBase, 1.0f);
  FxState state;
  Stereo s(8192);
  s.left[0] = s.right[0] = 1.0f;
  ChainRender(state, p, rate, 24000, &s);
  std::vector<double> db;
  for (double hz = 50; hz < 23900; hz *= 1.01) {
    double re = 0, im = 0;
    for (size_t i = 0; i < s.left.size(); i++) {
      re += s.left[i] * cos(2 * M_PI * hz * double(i) / rate);
      im += s.left[i] * sin(2 * M_PI * hz * double(i) / rate);
    }
    // The tiny offset keeps the logarithm finite if both sums are 0.
    db.push_back(AmplitudeDb(sqrt(re * re + im * im) + 1e-12));
  }
  int notches = 0;
  for (size_t i = 1; i + 1 < db.size(); i++) {
    // Strict on the left but not on the right, so a flat bottom counts once; the -12 dB limit
    // drops shallow ripples.
    if (db[i] < db[i - 1] && db[i] <= db[i + 1] && db[i] < -12) notches++;
  }
  return notches;
}

TEST(Phaser, StageCountSetsTheNumberOfNotches) {
  struct Case {
    float steps;
    int stages;
  } cases[] = {{0.0f, 1}, {StepValue(1, 6), 2}, {0.5f, 3}, {StepValue(3, 6), 4}, {1.0f, 6}};
  // Two stages make one notch, and integer division drops an odd stage: 3 gives 1, and 1 gives 0.
  for (const Case &c : cases) EXPECT_EQ(CountNotches(c.steps), c.stages / 2) << "steps value " << c.steps;
}

TEST(Phaser, StereoOffsetsTheRightChannelAndTheLfoSweeps) {
  const float rate = 48000;
  FxParams p = FxParams::Only(P_PhasEnbl);
  p.Set(P_PhasSter, 1.0f).Set(P_PhasRate, 1.0f);
  FxState state;
  Stereo s = Sine(96000, 600, rate);
  ChainRender(state, p, rate, 24000, &s);
  EXPECT_NE(s.left, s.right);
  // The sweep moves the notches across the tone: its level changes over an LFO period (0.5 s).
  double low = 1e9, high = 0;
  // Windows of 50 ms hold 30 whole periods of 600 Hz and are short against the 0.5 s sweep.
  for (size_t at = 0; at + 2400 <= s.left.size(); at += 2400) {
    double level = ToneAmplitude(s.left, 600, rate, at, at + 2400);
    low = std::min(low, level);
    high = std::max(high, level);
  }
  EXPECT_GT(AmplitudeDb(high / low), 6.0);
}

}  // namespace
