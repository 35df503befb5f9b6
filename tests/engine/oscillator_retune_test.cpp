#include <gtest/gtest.h>

#include "tests/engine/dsp_generic.h"

#include <cstring>
#include <vector>

#include "tests/engine/voice_params_fixture.h"

namespace {

// A setup given another frequency must be, byte for byte, the setup worked out at that frequency:
// across the oscillators, unison counts, detunes, phase offsets and waveforms, and across the bounds
// the frequency decides (the plain waveforms below 0.001 cycles per sample, the narrow steps below
// half a cycle, the upper limit).
TEST(Oscillator, RetuningGivesTheSetupWorkedOutAtTheNewFrequency) {
  struct Case {
    int oscillator;
    float voices, detune, phase, wave;
  } cases[] = {
      {0, 0.0f, 0.0f, 0.0f, OptionValue(2)}, {0, 1.0f, 1.0f, 0.3f, OptionValue(2)},
      {1, 0.5f, 0.7f, 0.0f, OptionValue(4)}, {1, 0.9f, 0.2f, 1.0f, OptionValue(0)},
      {2, 0.0f, 0.0f, 0.0f, OptionValue(3)}, {0, 0.3f, 0.5f, 0.5f, OptionValue(1)},
  };
  // log2 of cycles per sample: low and plain, around 0.001, ordinary, around half a cycle for the
  // widest lane, past the upper limit.
  const float frequencies[] = {-14.0f, -9.97f, -9.96f, -6.5f, -1.1f, -0.9f, 17.0f};
  for (const Case &c : cases) {
    std::vector<float> params = InitialVoiceParams();
    params[P_Osc1Vol + c.oscillator] = 0.7f;
    params[P_Osc1Wave + c.oscillator] = c.wave;
    if (c.oscillator < 2) {
      params[P_Osc1Voic + c.oscillator] = c.voices;
      params[P_Osc1Det + c.oscillator] = c.detune;
      params[P_Osc1Phas + c.oscillator] = c.phase;
    }
    for (float from : frequencies) {
      for (float to : frequencies) {
        OscillatorSetup retuned, workedOut;
        memset(&retuned, 0, sizeof retuned);
        memset(&workedOut, 0, sizeof workedOut);
        OscillatorSetupCompute(&retuned, c.oscillator, from, params.data());
        OscillatorSetupRetune(&retuned, to);
        OscillatorSetupCompute(&workedOut, c.oscillator, to, params.data());
        EXPECT_EQ(memcmp(&retuned, &workedOut, sizeof retuned), 0)
            << "oscillator " << c.oscillator << " voices " << c.voices << " from " << from << " to " << to;
      }
    }
  }
}

}  // namespace
