#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cstring>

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

}  // namespace
