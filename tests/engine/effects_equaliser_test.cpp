#include <gtest/gtest.h>

#include "tests/engine/effects_support.h"

namespace {

using namespace effects_test;

// Frequency-parameter value for a frequency in Hz (inverse of 40 × 2^(9.070121 v)).
float FrequencyValue(double hz) { return float(log2(hz / 40.0) / 9.070121); }

struct BandCase {
  const char *name;
  int frequencyParam, gainParam;
  double bandHz;    // the band's frequency setting
  double probeHz;   // where the gain is measured
  float gainValue;
  double expectDb;
};

class EqualiserGain : public testing::TestWithParam<BandCase> {};

TEST_P(EqualiserGain, MeasuredGainMatchesTheBandSetting) {
  const BandCase &c = GetParam();
  const float rate = 48000;
  FxParams p = FxParams::Only(kFxEqEnable);
  // The other bands parked far away at unity gain.
  p.Set(kFxEqMidFrequency, FrequencyValue(1000)).Set(kFxEqLowFrequency, FrequencyValue(40));
  p.Set(kFxEqHighFrequency, FrequencyValue(20000));
  p.Set(c.frequencyParam, FrequencyValue(c.bandHz)).Set(c.gainParam, c.gainValue);
  EffectsState state = {};
  Stereo s = Sine(48000, float(c.probeHz), rate);
  ChainRender(&state, p, rate, 24000, &s);
  double gain = ToneAmplitude(s.left, c.probeHz, rate, 24000, 48000) / 0.5;
  EXPECT_NEAR(AmplitudeDb(gain), c.expectDb, 0.25);
  EXPECT_EQ(s.left, s.right);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, EqualiserGain,
    testing::Values(BandCase{"mid_boost", kFxEqMidFrequency, kFxEqMidGain, 1000, 1000, 0.8f, 12},
                    BandCase{"mid_cut", kFxEqMidFrequency, kFxEqMidGain, 2500, 2500, 0.1f, -16},
                    BandCase{"mid_unity", kFxEqMidFrequency, kFxEqMidGain, 1000, 1000, 0.5f, 0},
                    BandCase{"mid_far_from_band", kFxEqMidFrequency, kFxEqMidGain, 4000, 100, 1.0f, 0},
                    BandCase{"low_shelf_below", kFxEqLowFrequency, kFxEqLowGain, 2000, 60, 0.75f, 10},
                    BandCase{"low_shelf_at_corner", kFxEqLowFrequency, kFxEqLowGain, 500, 500, 0.75f, 5},
                    BandCase{"low_shelf_above", kFxEqLowFrequency, kFxEqLowGain, 200, 10000, 0.0f, 0},
                    BandCase{"high_shelf_above", kFxEqHighFrequency, kFxEqHighGain, 1000, 15000, 0.25f, -10},
                    BandCase{"high_shelf_at_corner", kFxEqHighFrequency, kFxEqHighGain, 3000, 3000, 1.0f, 10},
                    BandCase{"high_shelf_below", kFxEqHighFrequency, kFxEqHighGain, 8000, 100, 1.0f, 0}),
    [](const testing::TestParamInfo<BandCase> &info) { return std::string(info.param.name); });

TEST(Equaliser, NarrowerMidBandLeavesNeighboursAlone) {
  const float rate = 48000;
  double gainAtOctave[2];
  for (int wide = 0; wide < 2; wide++) {
    FxParams p = FxParams::Only(kFxEqEnable);
    p.Set(kFxEqMidFrequency, FrequencyValue(1000)).Set(kFxEqMidGain, 0.8f).Set(kFxEqMidWidth, wide ? 1.0f : 0.1f);
    p.Set(kFxEqLowFrequency, FrequencyValue(40)).Set(kFxEqHighFrequency, FrequencyValue(20000));
    EffectsState state = {};
    Stereo s = Sine(48000, 2000, rate);
    ChainRender(&state, p, rate, 24000, &s);
    gainAtOctave[wide] = AmplitudeDb(ToneAmplitude(s.left, 2000, rate, 24000, 48000) / 0.5);
  }
  EXPECT_LT(gainAtOctave[0], 2.0);
  EXPECT_GT(gainAtOctave[1], 6.0);
}

}  // namespace
