/*
 * Checks the distortion from two sides: a 440 Hz sine through the whole chain, judged by the
 * harmonics it gains, and single samples put straight into DistortionClip and DistortionFold.
 * Chain tests pick an algorithm by parameter value, where OptionOf counts from 0, while the direct
 * calls take curve numbers from 1 to 7.
 */
#include <gtest/gtest.h>

#include "tests/engine/effects_support.h"

namespace {

using namespace effects_test;

struct Spectrum {
  double fundamental, harmonics;  // amplitude of 440 Hz, summed amplitude of harmonics 2 to 8
};

Spectrum Distort(float algorithmValue, std::vector<float> *out = nullptr) {
  const float rate = 48000;
  FxParams p = FxParams::Only(P_DistEnbl);
  p.Set(P_DistAlgo, algorithmValue);
  FxState state;
  Stereo s = Sine(9600, 440, rate, 0.4f);
  ChainRender(state, p, rate, 24000, &s);
  // 9600 samples are 0.2 s, exactly 88 periods of 440 Hz, so the harmonics fit whole periods too,
  // as ToneAmplitude needs.
  Spectrum spectrum = {ToneAmplitude(s.left, 440, rate, 0, 9600), 0};
  for (int h = 2; h <= 8; h++) spectrum.harmonics += ToneAmplitude(s.left, 440.0 * h, rate, 0, 9600);
  if (out) *out = s.left;
  return spectrum;
}

TEST(Distortion, EveryAlgorithmAddsHarmonics) {
  std::vector<float> outputs[7];
  for (int algorithm = 0; algorithm < 7; algorithm++) {
    Spectrum s = Distort(OptionOf(algorithm), &outputs[algorithm]);
    EXPECT_GT(s.harmonics / s.fundamental, 0.05) << "algorithm " << algorithm;
    for (int other = 0; other < algorithm; other++) {
      EXPECT_NE(outputs[algorithm], outputs[other]) << algorithm << " sounds like " << other;
    }
  }
}

// OptionOf(0) is already 1/65536, so a value of 0 matches no option.
TEST(Distortion, ValueWithoutAnOptionFoldsAsTheLastAlgorithm) {
  std::vector<float> none, fold3;
  Distort(0.0f, &none);
  Distort(OptionOf(6), &fold3);
  EXPECT_EQ(none, fold3);
}

TEST(Distortion, ClipCurvesPassTheQuietestSamplesAndStayBounded) {
  for (int algorithm = 1; algorithm <= 4; algorithm++) {
    float samples[6] = {0.0005f, -0.0009f, 0.0f, 1.0f, -1.0f, 1000.0f};
    DistortionClip(algorithm, 1.0f, 0.5f, samples, 6);
    EXPECT_EQ(samples[0], 0.0005f);
    EXPECT_EQ(samples[1], -0.0009f);
    EXPECT_EQ(samples[2], 0.0f);
    EXPECT_GT(samples[3], 0.0f);
    EXPECT_LT(samples[4], 0.0f);
    EXPECT_TRUE(std::isfinite(samples[5]));
    EXPECT_LT(fabsf(samples[5]), 1.1f) << "arctangent saturates at pi/2 times the output gain";
  }
}

// In these cases curve 6 keeps the signed fraction: 1.25 gives 0.25 and -1.25 gives -0.25. Curve 7
// does so for 2.75, but turns -0.5 into sin(-0.5); curve 5 gives sin(π/2) = 1.
TEST(Distortion, FoldCurves) {
  struct Case {
    int algorithm;
    float in, expect;  // pre gain 0 (×1), post gain 0.5 (×1)
  } cases[] = {
      {6, 1.25f, 0.25f}, {6, -1.25f, -0.25f}, {6, 0.5f, 0.5f},
      {7, 2.75f, 0.75f}, {7, -0.5f, -0.479426f}, {5, 1.5707964f, 1.0f},
  };
  for (const Case &c : cases) {
    float x = c.in;
    DistortionFold(c.algorithm, 0.0f, 0.5f, &x, 1);
    EXPECT_NEAR(x, c.expect, 2e-4) << "algorithm " << c.algorithm << " input " << c.in;
  }
}

}  // namespace
