#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/engine/voice_params_fixture.h"

namespace {

const float kRate = 48000.0f;

float Frac(float x) { return x - std::floor(x); }

// The band-limited sawtooth of every one of the eight lanes, sample by sample, times the lane gains
// (0 past the unison count) and summed in the engine's fixed lane order: the formula the rendering
// must give bit for bit, sign of a zero sum included, whichever lanes it leaves out.
void ReferenceSawtooth(const OscillatorSetup &setup, float *phases, float *left, float *right, int n) {
  for (int j = 0; j < n; j++) {
    float productsLeft[8], productsRight[8];
    for (int i = 0; i < 8; i++) {
      float f = setup.increments[i];
      float x0 = Frac(phases[i] + setup.phaseOffset);
      float y0 = 2.0f * x0 - 1.0f, y1 = 2.0f * Frac(x0 - f) - 1.0f, y2 = 2.0f * Frac(x0 - 2.0f * f) - 1.0f;
      float q0 = y0 * y0 * y0 - y0, q1 = y1 * y1 * y1 - y1, q2 = y2 * y2 * y2 - y2;
      float value = 0.2f * setup.sign * ((q0 - 2.0f * q1 + q2) * setup.inverseSquares[i]);
      productsLeft[i] = setup.gainLeft[i] * value;
      productsRight[i] = setup.gainRight[i] * value;
      phases[i] = Frac(phases[i] + f);
    }
    auto sum = [](const float *p) { return ((p[0] + p[4]) + (p[2] + p[6])) + ((p[1] + p[5]) + (p[3] + p[7])); };
    left[j] = sum(productsLeft);
    right[j] = sum(productsRight);
  }
}

// Every unison count from 1 to 7, spread and detuned, with and without a phase offset, against the
// formula over many sub-blocks; the hard-panned cases give one side all zero sums, the sign of which
// depends on the silent lanes.
TEST(Oscillator, LanesGiveTheEightLaneSumBitForBit) {
  struct Case {
    float voices, detune, spread, pan, phase;
  } cases[] = {
      {0.2f, 0.4f, 0.5f, 0.5f, 0.0f}, {0.3f, 0.9f, 1.0f, 0.3f, 0.2f}, {0.45f, 0.6f, 0.0f, 0.5f, 0.7f},
      {0.6f, 1.0f, 0.8f, 0.6f, 0.0f}, {0.75f, 0.3f, 1.0f, 0.5f, 0.5f}, {1.0f, 0.7f, 0.6f, 0.4f, 0.9f},
      {0.3f, 0.5f, 0.0f, 0.0f, 0.1f}, {1.0f, 0.8f, 0.0f, 1.0f, 0.3f}, {0.0f, 0.0f, 0.0f, 0.5f, 0.0f},
      {0.0f, 0.6f, 0.0f, 0.3f, 0.4f},  {0.0f, 0.2f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case &c : cases) {
    std::vector<float> p = InitialVoiceParams();
    p[P_Osc1Vol] = 0.8f;
    p[P_Osc1Wave] = OptionValue(WAVE_SAWTOOTH);
    p[P_Osc1Voic] = c.voices;
    p[P_Osc1Det] = c.detune;
    p[P_Osc1Ster] = c.spread;
    p[P_Osc1Pan] = c.pan;
    p[P_Osc1Phas] = c.phase;
    for (float hz : {55.0f, 440.0f, 3000.0f}) {
      OscillatorSetup setup;
      OscillatorSetupCompute(&setup, 0, std::log2(hz / kRate), p.data());
      ASSERT_TRUE(setup.narrow && !setup.lowFrequency);
      float phases[ENGINE_UNISON_LANES], reference[ENGINE_UNISON_LANES];
      for (int i = 0; i < ENGINE_UNISON_LANES; i++) phases[i] = reference[i] = Frac(0.37f * (float)i + 0.05f);
      for (int block = 0; block < 200; block++) {
        int n = block % 5 == 4 ? 11 : 32;
        float left[32], right[32], expectedLeft[32], expectedRight[32];
        OscillatorRender(&setup, phases, left, right, n);
        ReferenceSawtooth(setup, reference, expectedLeft, expectedRight, n);
        ASSERT_EQ(memcmp(left, expectedLeft, n * sizeof(float)), 0)
            << "count " << setup.unisonCount << " at " << hz << " Hz, block " << block;
        ASSERT_EQ(memcmp(right, expectedRight, n * sizeof(float)), 0)
            << "count " << setup.unisonCount << " at " << hz << " Hz, block " << block;
      }
      ASSERT_EQ(memcmp(phases, reference, sizeof phases), 0);
    }
  }
}

}  // namespace
