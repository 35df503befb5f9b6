/*
 * Checks the envelope by stepping it in 32-sample sub-blocks at 48 kHz and timing its stages.
 * EnvelopeStart picks the first stage, EnvelopeStep moves the state on and returns the level
 * before and after, and EnvelopeRelease begins the fade from the level held at that moment. The
 * state carries over between calls, while times and sustain are passed in again at each step, so a
 * test can change them midway.
 */
#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

namespace {

const float kRate = 48000.0f;
const float kStep = 32.0f / kRate;

// Steps in sub-blocks of 32 samples until `done` holds; returns the elapsed seconds.
template <typename Done>
double RunUntil(EnvelopeState *state, const EnvelopeParameters &params, bool square, Done done) {
  double t = 0;
  // done is asked before each step, so a state that already meets it takes 0 s. The cap of 30000
  // steps, or 20 s, turns a stage that never ends into a failed time check instead of a hang.
  for (int i = 0; i < 48000 * 20 / 32 && !done(*state); i++) {
    EnvelopeStep(state, &params, square, kStep);
    t += kStep;
  }
  return t;
}

struct TimeCase {
  float value;    // time parameter
  double seconds; // the time the display shows for it: 16 v^4
};

class EnvelopeTimes : public testing::TestWithParam<TimeCase> {};

TEST_P(EnvelopeTimes, AttackDecayAndReleaseTakeTheDisplayedTime) {
  TimeCase c = GetParam();
  ASSERT_NEAR(EnvelopeTime(c.value), c.seconds, 1e-6);

  EnvelopeState state{};
  // The fields run attack, decay, release, sustain. A zeroed state is an attack at level 0.
  EnvelopeParameters attack{c.value, 0.0f, 0.0f, 1.0f};
  double t = RunUntil(&state, attack, false, [](const EnvelopeState &s) { return s.level >= 1.0f; });
  // Time is counted in whole steps, so 0.0016 s, or 2.4 steps, ends after 3; one step of tolerance
  // covers this.
  EXPECT_NEAR(t, c.seconds, kStep);

  state = EnvelopeState{};
  EnvelopeStart(&state, 0.0f);
  EnvelopeParameters decay{0.0f, c.value, 0.0f, 0.25f};
  t = RunUntil(&state, decay, false, [](const EnvelopeState &s) { return s.stage == ENVELOPE_SUSTAIN; });
  EXPECT_NEAR(t, c.seconds, kStep);
  EXPECT_FLOAT_EQ(state.level, 0.25f);

  // Goes on from the decay above, so the release falls from 0.25 and must still take the full
  // time.
  EnvelopeRelease(&state);
  EnvelopeParameters release{0.0f, c.value, c.value, 0.25f};
  t = RunUntil(&state, release, false, [](const EnvelopeState &s) { return s.level <= 0.0f; });
  EXPECT_NEAR(t, c.seconds, kStep);
}

INSTANTIATE_TEST_SUITE_P(Values, EnvelopeTimes,
                         testing::Values(TimeCase{0.1f, 0.0016}, TimeCase{0.3f, 0.1296}, TimeCase{0.5f, 1.0},
                                         TimeCase{0.6f, 2.0736}));

TEST(Envelope, AttackOfZeroStartsFullInDecay) {
  EnvelopeState state;
  EnvelopeStart(&state, 0.0f);
  EXPECT_EQ(state.level, 1.0f);
  EXPECT_EQ(state.stage, ENVELOPE_DECAY);
  EnvelopeStart(&state, 1e-6f);
  EXPECT_EQ(state.level, 0.0f);
  EXPECT_EQ(state.stage, ENVELOPE_ATTACK);
}

TEST(Envelope, ZeroAttackAndDecayGoStraightToSustain) {
  EnvelopeState state;
  EnvelopeStart(&state, 0.0f);
  EnvelopeParameters params{0.0f, 0.0f, 0.5f, 0.6f};
  EnvelopeLevels levels = EnvelopeStep(&state, &params, false, kStep);
  EXPECT_EQ(levels.before, 1.0f);
  EXPECT_FLOAT_EQ(levels.after, 0.6f);
  EXPECT_EQ(state.stage, ENVELOPE_SUSTAIN);
}

TEST(Envelope, SustainFollowsItsParameterAndTheAmplifierSquaresIt) {
  EnvelopeState state;
  EnvelopeStart(&state, 0.0f);
  EnvelopeParameters params{0.0f, 0.0f, 0.5f, 0.5f};
  // Squaring is chosen at each call: sustain 0.5 is held at 0.25 and 0.8 at 0.64, but the plain
  // call gives 0.8.
  EnvelopeStep(&state, &params, true, kStep);
  EXPECT_FLOAT_EQ(state.level, 0.25f);
  params.sustain = 0.8f;
  EXPECT_FLOAT_EQ(EnvelopeStep(&state, &params, true, kStep).after, 0.64f);
  EXPECT_FLOAT_EQ(EnvelopeStep(&state, &params, false, kStep).after, 0.8f);
}

TEST(Envelope, ReleaseDuringAttackStartsFromTheCurrentLevel) {
  EnvelopeState state{};
  EnvelopeParameters params{0.5f, 0.0f, 0.5f, 1.0f};  // 1 s attack and release
  for (int i = 0; i < 750; i++) EnvelopeStep(&state, &params, false, kStep);  // half a second
  EXPECT_NEAR(state.level, 0.5f, 1e-3);
  EnvelopeRelease(&state);
  EnvelopeRelease(&state);  // a second release changes nothing
  EXPECT_NEAR(state.releaseStart, 0.5f, 1e-3);
  // Quadratic release: after half its time (1 − 0.5)² of the start level is left.
  for (int i = 0; i < 750; i++) EnvelopeStep(&state, &params, false, kStep);
  EXPECT_NEAR(state.level, 0.125f, 1e-3);
}

TEST(Envelope, ZeroReleaseEndsAtOnce) {
  EnvelopeState state;
  EnvelopeStart(&state, 0.0f);
  EnvelopeRelease(&state);
  EnvelopeParameters params{0.0f, 0.0f, 0.0f, 1.0f};
  // With release time and step both 0, the level must still reach 0, although elapsed time over
  // release time would be 0 / 0.
  EXPECT_EQ(EnvelopeStep(&state, &params, false, 0.0f).after, 0.0f);
}

}  // namespace
