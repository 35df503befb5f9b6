/*
 * Measures the equaliser's gain by playing a steady sine through the effects chain and comparing
 * the output amplitude with the input's 0.5. Each table case sets one band and probes at its
 * frequency or away from it; a separate test compares two widths of the mid band. Settings in Hz
 * go through FrequencyValue, because the frequency parameters are logarithmic.
 */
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
  FxParams p = FxParams::Only(P_EQEnbl);
  // The other bands parked far away at unity gain.
  p.Set(P_EQMidFrq, FrequencyValue(1000)).Set(P_EQLowFrq, FrequencyValue(40));
  p.Set(P_EQHiFrq, FrequencyValue(20000));
  // Must follow the parking lines, since it overwrites the tested band's own parked frequency.
  p.Set(c.frequencyParam, FrequencyValue(c.bandHz)).Set(c.gainParam, c.gainValue);
  FxState state;
  Stereo s = Sine(48000, float(c.probeHz), rate);
  ChainRender(state, p, rate, 24000, &s);
  // The first half second is left out so the filters can settle; the second holds whole periods of
  // each probe tone, for example 30 at 60 Hz.
  double gain = ToneAmplitude(s.left, c.probeHz, rate, 24000, 48000) / 0.5;
  EXPECT_NEAR(AmplitudeDb(gain), c.expectDb, 0.25);
  EXPECT_EQ(s.left, s.right);
}

// Gains follow (value - 0.5) × 40 dB: 0.8 gives 12, 0.1 gives -16. A shelf has half its dB at the
// corner, so 0.75 gives 10 well inside the shelf and 5 at the corner.
INSTANTIATE_TEST_SUITE_P(
    Bands, EqualiserGain,
    testing::Values(BandCase{"mid_boost", P_EQMidFrq, P_EQMidGn, 1000, 1000, 0.8f, 12},
                    BandCase{"mid_cut", P_EQMidFrq, P_EQMidGn, 2500, 2500, 0.1f, -16},
                    BandCase{"mid_unity", P_EQMidFrq, P_EQMidGn, 1000, 1000, 0.5f, 0},
                    BandCase{"mid_far_from_band", P_EQMidFrq, P_EQMidGn, 4000, 100, 1.0f, 0},
                    BandCase{"low_shelf_below", P_EQLowFrq, P_EQLowGn, 2000, 60, 0.75f, 10},
                    BandCase{"low_shelf_at_corner", P_EQLowFrq, P_EQLowGn, 500, 500, 0.75f, 5},
                    BandCase{"low_shelf_above", P_EQLowFrq, P_EQLowGn, 200, 10000, 0.0f, 0},
                    BandCase{"high_shelf_above", P_EQHiFrq, P_EQHiGn, 1000, 15000, 0.25f, -10},
                    BandCase{"high_shelf_at_corner", P_EQHiFrq, P_EQHiGn, 3000, 3000, 1.0f, 10},
                    BandCase{"high_shelf_below", P_EQHiFrq, P_EQHiGn, 8000, 100, 1.0f, 0}),
    [](const testing::TestParamInfo<BandCase> &info) { return std::string(info.param.name); });

// The probe sits one octave above a 12 dB boost at 1000 Hz: width 0.1 must leave under 2 dB there,
// width 1 over 6 dB.
TEST(Equaliser, NarrowerMidBandLeavesNeighboursAlone) {
  const float rate = 48000;
  double gainAtOctave[2];
  for (int wide = 0; wide < 2; wide++) {
    FxParams p = FxParams::Only(P_EQEnbl);
    p.Set(P_EQMidFrq, FrequencyValue(1000)).Set(P_EQMidGn, 0.8f).Set(P_EQMidWdh, wide ? 1.0f : 0.1f);
    p.Set(P_EQLowFrq, FrequencyValue(40)).Set(P_EQHiFrq, FrequencyValue(20000));
    FxState state;
    Stereo s = Sine(48000, 2000, rate);
    ChainRender(state, p, rate, 24000, &s);
    gainAtOctave[wide] = AmplitudeDb(ToneAmplitude(s.left, 2000, rate, 24000, 48000) / 0.5);
  }
  EXPECT_LT(gainAtOctave[0], 2.0);
  EXPECT_GT(gainAtOctave[1], 6.0);
}

}  // namespace
