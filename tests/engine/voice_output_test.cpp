#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

// A voice output stage with `drive`, filter `mode` and states all set to `state`, fed a silent filter
// bus and a direct bus that is not silent.
void MixSilentFilterBus(int mode, float drive, bool warm, float state, float *mixLeft, float *mixRight, int n) {
  float coefficients[4];
  FilterCoefficientsCompute(coefficients, 0.4f, 0.8f, 0.0f, 0.0f, 48000.0f);
  float states[2][2][2];
  float *flat = &states[0][0][0];
  for (int i = 0; i < 8; i++) flat[i] = state;
  VoiceOutputJob job = {};
  for (int j = 0; j < 32; j++) {
    job.directLeft[j] = 0.01f * (float)j;
    job.directRight[j] = -0.02f * (float)j;
  }
  job.setup = VoiceOutputSetup{coefficients, mode, drive, warm ? 0.5f : 0.1f, 0.3f, 0.7f, 1.0f, 0.9f};
  job.filterStates = states;
  for (int j = 0; j < 32; j++) mixLeft[j] = mixRight[j] = 0.0f;
  VoiceOutputJob *jobs[1] = {&job};
  VoiceOutputMix(jobs, 1, mixLeft, mixRight, n);
}

TEST(VoiceOutput, SilentFilterBusGivesWhatTheFilterAndShaperGive) {
  // States of -0 make the stage run the filter and the shaper; +0 lets it take the shortcut. The
  // filter turns both into the same +0s, so the two mixes must agree bit for bit (the shaper of 0
  // is not 0, so the mix carries its value).
  for (int mode = -1; mode <= 6; mode++) {
    for (float drive : {0.0f, 0.35f, 1.0f}) {
      for (bool warm : {false, true}) {
        for (int n : {32, 5}) {
          float shortLeft[32], shortRight[32], fullLeft[32], fullRight[32];
          MixSilentFilterBus(mode, drive, warm, 0.0f, shortLeft, shortRight, n);
          MixSilentFilterBus(mode, drive, warm, -0.0f, fullLeft, fullRight, n);
          ASSERT_EQ(memcmp(shortLeft, fullLeft, sizeof fullLeft), 0) << mode << " " << drive << " " << n;
          ASSERT_EQ(memcmp(shortRight, fullRight, sizeof fullRight), 0) << mode << " " << drive << " " << n;
        }
      }
    }
  }
}


// The shaper as first written: both range tests of the exponential, and the sine's sign by comparison.
float ShapeAsWritten(float x, float drive, float warm) {
  float driveGain = 1.0f + 20.0f * drive * drive;
  float inverse = 1.0f - drive;
  float makeUp = 3.4f * inverse * inverse * inverse + 0.6f;
  float h = x * driveGain;
  h = h < -50.0f ? -50.0f : h;
  h = h > 50.0f ? 50.0f : h;
  float e = FastExp2Small(h);
  float t = (e - 1.0f) / (e + 1.0f);
  return (FastSinSmall(1.3f * t) * warm + t * (1.0f - warm)) * makeUp;
}

TEST(VoiceOutput, ShaperGivesWhatItsFormulaGivesBitForBit) {
  // Every sample value a filter can give, the held ends of the range and what lies beyond them,
  // NaN and the infinities.
  std::vector<float> inputs = {0.0f, -0.0f, 50.0f, -50.0f, 1e30f, -1e30f, 1e-40f, -1e-40f,
                               std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  for (float x = -60.0f; x <= 60.0f; x += 0.00731f) inputs.push_back(x);
  while (inputs.size() % 8) inputs.push_back(0.5f);
  for (float drive : {0.0f, 0.35f, 1.0f}) {
    for (float warm : {0.1f, 0.5f}) {
      std::vector<float> shaped = inputs;
      VoiceOutputShape(shaped.data(), drive, warm, (int)shaped.size());
      for (size_t i = 0; i < inputs.size(); i++) {
        float expected = ShapeAsWritten(inputs[i], drive, warm);
        ASSERT_EQ(memcmp(&shaped[i], &expected, sizeof expected), 0) << inputs[i] << " drive " << drive;
      }
    }
  }
}

}  // namespace
