/*
 * Checks the effects chain as a whole: which switches run an effect, the order of the effects,
 * what bypass and reset do to stored sound, and when the engine must stay awake. The tests render
 * short signals through ChainRender or EffectsProcess, then compare samples or look into the
 * FxState that carries delay lines and filter history from block to block. A line is silenced by
 * setting its length to 0 while its memory stays allocated.
 */
#include <gtest/gtest.h>

#include "tests/engine/effects_support.h"

namespace {

using namespace effects_test;

// 24000 samples per beat at 48000 Hz is 120 beats a minute.
constexpr float kRate = 48000, kSpb = 24000;

FxParams AllOn() {
  FxParams p;
  for (int enable : {P_PhasEnbl, P_EQEnbl, P_DistEnbl, P_DlyEnbl, P_RvbEnbl}) {
    p.Set(enable, 1);
  }
  p.Set(P_EQMidGn, 0.8f).Set(P_RvbMix, 0.4f);
  return p;
}

TEST(EffectsChain, EachSwitchRunsOnlyAboveHalf) {
  const int enables[] = {P_PhasEnbl, P_EQEnbl, P_DistEnbl, P_DlyEnbl, P_RvbEnbl};
  for (int enable : enables) {
    for (float value : {0.5f, 0.51f}) {
      FxState state;
      FxParams p = FxParams::Only(enable);
      // The longest delay, 16/8 beats, is 48000 frames, far beyond the 9600 rendered, so the time
      // is set to 0 to let an echo be heard. The switch comes last so that it replaces the value
      // set by Only.
      p.Set(P_EQMidGn, 0.8f).Set(P_DlyTime, 0).Set(enable, value);
      Stereo s = Sine(9600, 440, kRate);
      Stereo dry = s;
      ChainRender(state, p, kRate, kSpb, &s);
      if (value > 0.5f) {
        EXPECT_NE(s.left, dry.left) << "switch " << enable;
      } else {
        EXPECT_EQ(s.left, dry.left) << "switch " << enable;
      }
    }
  }
}

TEST(EffectsChain, BypassRunsNothingSilencesTheLinesAndRestartsFromSilence) {
  FxState state;
  FxParams on = AllOn();
  on.Set(P_PhasEnbl, 0).Set(P_EQEnbl, 0).Set(P_DistEnbl, 0);  // their state carries on
  FxParams bypassed = AllOn();
  // Bypass already acts at 0.5, whereas the effect switches need more than that.
  bypassed.Set(P_BypassFX, 0.5f);

  Stereo s(48000);
  // A single impulse fills the lines with sound that would be heard later if bypass failed to
  // silence them.
  s.left[0] = 1.0f;
  ChainRender(state, on, kRate, kSpb, &s, 0, 1024);
  ASSERT_NE(state->delay.lines[0].data, nullptr);
  ASSERT_NE(state->reverb.predelay[0].data, nullptr);

  Stereo tone = Sine(4096, 440, kRate);
  Stereo dry = tone;
  ChainRender(state, bypassed, kRate, kSpb, &tone);
  EXPECT_EQ(tone.left, dry.left);
  EXPECT_EQ(tone.right, dry.right);
  // Silenced, but nothing is freed on the audio thread: the memory waits for the effects to come back.
  const float *delayMemory = state->delay.lines[0].data;
  EXPECT_NE(delayMemory, nullptr);
  EXPECT_EQ(state->delay.lines[0].length, 0);
  EXPECT_EQ(state->delay.lines[1].length, 0);
  EXPECT_EQ(state->reverb.predelay[0].length, 0);
  for (const DelayLine &line : state->reverb.reverb.lines) EXPECT_EQ(line.length, 0);

  // Back on: nothing of the impulse before the bypass comes back.
  Stereo after(48000);
  ChainRender(state, on, kRate, kSpb, &after);
  // The input is silent, so any level here could only come from what the lines still held.
  EXPECT_LT(Rms(after.left, 0, after.left.size()), 1e-7);
  EXPECT_LT(Rms(after.right, 0, after.right.size()), 1e-7);
  EXPECT_EQ(state->delay.lines[0].data, delayMemory);
}

TEST(EffectsChain, RunsInFixedOrder) {
  FxParams p = AllOn();
  Stereo chained = Sine(9600, 330, kRate);
  Stereo manual = chained;
  FxState state, parts;
  ChainRender(state, p, kRate, kSpb, &chained);
  // Each call takes a full sub-block, so the signal length must be a multiple of ENGINE_SUB_BLOCK.
  // The separate state starts out the same as the chain's, which lets the results be compared
  // exactly.
  for (size_t at = 0; at < manual.left.size(); at += ENGINE_SUB_BLOCK) {
    float *l = &manual.left[at], *r = &manual.right[at];
    PhaserProcess(&parts->phaser, p.v, kRate, l, r, ENGINE_SUB_BLOCK);
    EqualiserProcess(&parts->equaliser, p.v, kRate, l, r, ENGINE_SUB_BLOCK);
    DistortionProcess(p.v, l, r, ENGINE_SUB_BLOCK);
    DelayProcess(&parts->delay, p.v, kRate, kSpb, l, r, ENGINE_SUB_BLOCK);
    ReverbEffectProcess(&parts->reverb, p.v, kRate, l, r, ENGINE_SUB_BLOCK);
  }
  EXPECT_EQ(chained.left, manual.left);
  EXPECT_EQ(chained.right, manual.right);
}

// The return value tells whether the effects still need rendering on silent input; bypass
// overrides the switches.
TEST(EffectsChain, DelayAndReverbKeepTheEngineAwake) {
  struct Case {
    int enable;
    float bypass;
    bool awake;
  } cases[] = {{P_DlyEnbl, 0, true},  {P_RvbEnbl, 0, true},   {P_PhasEnbl, 0, false},
               {P_DlyEnbl, 1, false}, {P_RvbEnbl, 0.5f, false}};
  for (const Case &c : cases) {
    FxState state;
    FxParams p = FxParams::Only(c.enable);
    p.Set(P_BypassFX, c.bypass).Set(P_DlyMix, 0);  // a silent delay still counts
    float l[32] = {}, r[32] = {};
    EXPECT_EQ(EffectsProcess(state, p.v, kRate, kSpb, l, r, 32), c.awake) << c.enable << " " << c.bypass;
  }
}

// Length and filter history go to zero, while the pointer must stay the same, showing that reset
// did not replace the buffer.
TEST(EffectsChain, ResetSilencesTheLinesKeepingTheirMemoryAndClearsFilters) {
  FxState state;
  Stereo s = Sine(4800, 440, kRate);
  ChainRender(state, AllOn(), kRate, kSpb, &s);
  const float *delayMemory = state->delay.lines[0].data;
  EffectsReset(state);
  EXPECT_EQ(state->delay.lines[0].data, delayMemory);
  EXPECT_EQ(state->delay.lines[0].length, 0);
  EXPECT_EQ(state->reverb.reverb.lines[REVERB_MODULATED_B].length, 0);
  EXPECT_EQ(state->equaliser.mid.y1[0], 0.0f);
  for (float stage : state->phaser.channel[0].stages) EXPECT_EQ(stage, 0.0f);
}

}  // namespace
