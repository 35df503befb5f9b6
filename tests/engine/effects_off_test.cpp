// A switched-off delay or reverb does no work: once its lines are silenced, later blocks leave every
// byte of its state as it is (no clearing, no freeing) and the audio passes untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/engine/effects_support.h"

using namespace effects_test;

TEST(EffectsOff, ASwitchedOffDelayAndReverbAreNotTouchedAgain) {
  FxState state;
  FxParams on;
  on.Set(P_RvbEnbl, 1);
  FxParams off;
  off.Set(P_DlyEnbl, 0);
  Stereo impulse(4096);
  impulse.left[0] = 1.0f;
  ChainRender(state, on, 48000, 24000, &impulse);
  Stereo first(256);
  ChainRender(state, off, 48000, 24000, &first);  // silences the lines, once
  // Marks in the state that silencing would clear.
  state->delay.lfoPhase[0] = 0.25f;
  state->reverb.reverb.lines[0].position = 7;
  std::vector<unsigned char> before(sizeof(SynthVoiceState));
  memcpy(before.data(), (SynthVoiceState *)state, before.size());
  for (int block = 0; block < 1000; block++) {
    Stereo tone = Sine(64, 440, 48000);
    Stereo dry = tone;
    ChainRender(state, off, 48000, 24000, &tone);
    ASSERT_EQ(tone.left, dry.left);
  }
  EXPECT_EQ(memcmp(before.data(), (SynthVoiceState *)state, before.size()), 0);
}
