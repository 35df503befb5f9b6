/*
 * Measures the engine's filter through its output and compares its variants with one another.
 * Coefficients come from cutoff, resonance, key tracking, key pitch and sample rate; a mode number
 * then picks the response while a block is filtered in place, and the state array carries the
 * filter from one block to the next. The response tests send sines through and read the level of
 * the settled part. The last two tests demand that the stereo and four-voice paths give the same
 * bits as the simpler path each one stands for.
 */
#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/engine/audio_measure.h"

namespace {

const float kRate = 48000.0f;
// 40 × 537.5^v = 1 kHz
const float kCutoff1k = static_cast<float>(std::log(25.0) / std::log(537.5));

// Gain in dB of a sine at `hz` through the filter (after the transient has died).
double GainAt(int32_t mode, double hz, float resonance = 0.0f) {
  float states[2][2] = {};
  float c[4];
  FilterCoefficientsCompute(c, kCutoff1k, resonance, 0.0f, 0.0f, kRate);
  // Half a second of signal, the first half of which is dropped. The 12000 samples kept hold whole
  // periods of the frequencies tested, 25 of them at 100 Hz, so no cut period skews the mean
  // power.
  std::vector<float> x(24000);
  for (size_t i = 0; i < x.size(); i++) x[i] = static_cast<float>(std::sin(2 * M_PI * hz * i / kRate));
  // 24000 is 750 × 32, so the last block ends exactly at the end of the vector.
  for (size_t p = 0; p < x.size(); p += 32) FilterProcess(states, c, mode, &x[p], 32);
  std::vector<float> tail(x.begin() + 12000, x.end());
  // A sine of amplitude 1 has a mean power of 0.5, so an unchanged signal reads 0 dB.
  return Decibels(MeanPower(tail) / 0.5);
}

TEST(Filter, CutoffFollowsItsParameter) {
  // Low-pass through two stages at resonance 0 is −12 dB at the cutoff (two −6 dB stages, k = 2).
  EXPECT_NEAR(GainAt(3, 1000), -12.0, 0.3);
  EXPECT_NEAR(GainAt(0, 1000), -6.0, 0.2);
}

struct ResponseCase {
  const char *name;
  int32_t mode;
  double hz;
  double minDb, maxDb;
};

TEST(Filter, Responses) {
  // Modes 3 to 5 run two stages in series, so the decibels of the stages add up: the band-pass at
  // 100 Hz gives about −20 dB in mode 1 and −40 dB in mode 4.
  const ResponseCase cases[] = {
      {"low-pass passes lows", 0, 100, -0.2, 0.1},
      {"low-pass cuts highs", 0, 8000, -38, -34},
      {"high-pass cuts lows", 2, 100, -41, -39},
      {"high-pass passes highs", 2, 10000, -0.2, 0.1},
      {"band-pass peaks at the cutoff", 1, 1000, -6.2, -5.8},
      {"band-pass cuts below", 1, 100, -20.5, -19.5},
      {"band-pass cuts above", 1, 10000, -22, -20.5},
      {"24 dB low-pass cuts harder", 3, 8000, -76, -68},
      {"24 dB high-pass cuts harder", 5, 100, -82, -78},
      {"24 dB band-pass", 4, 100, -41, -39},
  };
  for (const ResponseCase &c : cases) {
    double db = GainAt(c.mode, c.hz);
    EXPECT_GE(db, c.minDb) << c.name;
    EXPECT_LE(db, c.maxDb) << c.name;
  }
}

TEST(Filter, TwelveAgainstTwentyFourDecibelsPerOctave) {
  // Two and three octaves above the cutoff the slope has nearly settled. The tolerance for two
  // stages is doubled because a deviation of one stage counts twice.
  double single = GainAt(0, 4000) - GainAt(0, 8000);
  double dual = GainAt(3, 4000) - GainAt(3, 8000);
  EXPECT_NEAR(single, 12.0, 1.5);
  EXPECT_NEAR(dual, 24.0, 3.0);
}

TEST(Filter, ResonanceRaisesTheCutoff) {
  // A gain of 1/0.2 = 5 is about 14 dB, the middle of the two limits.
  EXPECT_GT(GainAt(0, 1000, 1.0f), 12.0);
  EXPECT_LT(GainAt(0, 1000, 1.0f), 16.0);  // k = 0.2: a gain of 1/k at the cutoff
}

struct ModeCase {
  float mode;
  float steep;
  int32_t number;
};

TEST(Filter, ModeNumbers) {
  // The stored mode counts in steps of 1/65536 and the number is one less, plus 3 when steep. A
  // stored 0 therefore gives −1, but −1 + 3 = 2 when steep; a steepness of exactly 0.5 does not
  // yet count as steep.
  const ModeCase cases[] = {
      {1 / 65536.0f, 0, 0}, {2 / 65536.0f, 0, 1}, {3 / 65536.0f, 0, 2}, {1 / 65536.0f, 1, 3},
      {3 / 65536.0f, 1, 5}, {0.0f, 0, -1},        {0.0f, 1, 2},         {3 / 65536.0f, 0.5f, 2},
  };
  for (const ModeCase &c : cases)
    EXPECT_EQ(FilterModeNumber(c.mode, c.steep), c.number) << c.mode * 65536 << " steep " << c.steep;
}

TEST(Filter, UnknownModeIsSilent) {
  float states[2][2] = {};
  float c[4];
  FilterCoefficientsCompute(c, 0.5f, 0.0f, 0.0f, 0.0f, kRate);
  float x[4] = {1, 1, 1, 1};
  FilterProcess(states, c, -1, x, 4);
  FilterProcess(states, c, 6, x, 4);
  for (float v : x) EXPECT_EQ(v, 0.0f);
}

TEST(Filter, KeyTrackingFollowsTheKeyOctaveForOctave) {
  // Full key tracking: 1200 cents of key pitch move the cutoff by one octave.
  // g = a2 / a1 = tan(π × cutoff / rate)
  auto cutoffHz = [](float cutoff, float keyTrack, float keyPitch) {
    float c[4];
    FilterCoefficientsCompute(c, cutoff, 0.0f, keyTrack, keyPitch, kRate);
    return std::atan(c[FILTER_A2] / c[FILTER_A1]) / M_PI * kRate;
  };
  // The two pitches are one octave apart. Taking their ratio keeps the test independent of the key
  // at which tracking leaves the cutoff alone.
  EXPECT_NEAR(cutoffHz(0.3f, 1.0f, 4800.0f) / cutoffHz(0.3f, 1.0f, 3600.0f), 2.0, 0.01);
  // Without tracking, a high key must leave the cutoff at its own value, about 264 Hz.
  EXPECT_NEAR(cutoffHz(0.3f, 0.0f, 4800.0f), 40 * std::pow(537.5, 0.3), 0.5);
}

TEST(Filter, CutoffBeyondNyquistStaysStable) {
  float c[4];
  // The cutoff alone is 40 × 537.5 = 21500 Hz, already above the 4000 Hz Nyquist limit, and 2^(1e9
  // / 1200) overflows a float.
  FilterCoefficientsCompute(c, 1.0f, 0.0f, 1.0f, 1e9f, 8000.0f);
  for (float v : c) EXPECT_TRUE(std::isfinite(v));
  // NaN fails every ordered comparison, so a plain range check can let it through; once in a
  // recursive filter's state it would stay there.
  FilterCoefficientsCompute(c, std::nanf(""), 0.0f, 0.0f, 0.0f, kRate);
  for (float v : c) EXPECT_TRUE(std::isfinite(v));
}

TEST(Filter, StereoRunIsTwoChannelRunsBitForBit) {
  // Every mode, including the silent ones, a resonant cutoff and states carried across sub-blocks.
  float c[4];
  FilterCoefficientsCompute(c, 0.55f, 0.9f, 0.0f, 0.0f, kRate);
  for (int32_t mode = -1; mode <= 6; mode++) {
    // The first index is the channel, which lets the two mono states be compared with the stereo
    // state as one piece of memory.
    float mono[2][2][2] = {}, stereo[2][2][2] = {};
    uint32_t seed = 12345;
    for (int block = 0; block < 20; block++) {
      float left[32], right[32], monoLeft[32], monoRight[32];
      // Lengths run from 8 to 32 and are often odd, so leftover samples after any grouping are
      // covered too.
      int n = block % 3 == 0 ? 32 : 7 + block;
      for (int j = 0; j < n; j++) {
        seed = seed * 1664525u + 1013904223u;
        left[j] = monoLeft[j] = (float)(int32_t)seed / 2147483648.0f;
        // Every fourth block has equal channels; in the others the right one differs, so swapped
        // or shared channels would show.
        right[j] = monoRight[j] = block % 4 == 0 ? left[j] : -0.5f * left[j] + 0.25f;
      }
      FilterProcess(mono[0], c, mode, monoLeft, n);
      FilterProcess(mono[1], c, mode, monoRight, n);
      FilterProcessStereo(stereo, c, mode, left, right, n);
      ASSERT_EQ(memcmp(left, monoLeft, n * sizeof(float)), 0) << "mode " << mode << " block " << block;
      ASSERT_EQ(memcmp(right, monoRight, n * sizeof(float)), 0) << "mode " << mode << " block " << block;
      ASSERT_EQ(memcmp(stereo, mono, sizeof mono), 0) << "mode " << mode << " block " << block;
    }
  }
}

TEST(Filter, FourVoicesAtOnceAreStereoRunsBitForBit) {
  // Four voices of their own cutoffs, resonances and inputs, in sub-blocks of groups of eight samples
  // and a short last one, every mode; the states carry across groups and sub-blocks.
  float c[4][4];
  for (int v = 0; v < 4; v++) FilterCoefficientsCompute(c[v], 0.2f + 0.2f * (float)v, 0.3f * (float)v, 0.0f, 0.0f, kRate);
  for (int32_t mode = -1; mode <= 6; mode++) {
    float alone[4][2][2][2] = {}, together[4][2][2][2] = {};
    uint32_t seed = 99;
    for (int block = 0; block < 6; block++) {
      FilterVoice voices[FILTER_VOICES];
      for (int v = 0; v < 4; v++) voices[v] = {together[v], c[v], nullptr, nullptr};
      FilterGroup group;
      // The buffers are still null here: loading comes first, the runs follow, and the states in
      // `together` are compared only after the store.
      FilterGroupLoad(&group, voices);
      for (int piece = 0; piece < 3; piece++) {
        // Odd blocks end in a piece of 3 samples, giving 8 + 8 + 3; even blocks are 3 × 8.
        int n = piece == 2 && block % 2 ? 3 : 8;
        // Cleared for each piece, so the comparison over all eight places also shows that a run of
        // 3 leaves the other five at zero.
        float left[4][8] = {}, right[4][8] = {}, aloneLeft[4][8] = {}, aloneRight[4][8] = {};
        for (int v = 0; v < 4; v++) {
          for (int j = 0; j < n; j++) {
            seed = seed * 1664525u + 1013904223u;
            left[v][j] = aloneLeft[v][j] = (float)(int32_t)seed / 2147483648.0f;
            right[v][j] = aloneRight[v][j] = 0.5f * left[v][j] - 0.125f * (float)v;
          }
          FilterProcessStereo(alone[v], c[v], mode, aloneLeft[v], aloneRight[v], n);
          voices[v].left = left[v];
          voices[v].right = right[v];
        }
        FilterGroupRun(&group, mode, voices, n);
        ASSERT_EQ(memcmp(left, aloneLeft, sizeof left), 0) << "mode " << mode << " block " << block;
        ASSERT_EQ(memcmp(right, aloneRight, sizeof right), 0) << "mode " << mode << " block " << block;
      }
      FilterGroupStore(&group, voices);
      ASSERT_EQ(memcmp(together, alone, sizeof alone), 0) << "mode " << mode << " block " << block;
    }
  }
}

}  // namespace
