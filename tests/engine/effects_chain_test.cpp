#include <gtest/gtest.h>

#include "tests/engine/effects_support.h"

namespace {

using namespace effects_test;

constexpr float kRate = 48000, kSpb = 24000;

FxParams AllOn() {
  FxParams p;
  for (int enable : {kFxPhaserEnable, kFxEqEnable, kFxDistortionEnable, kFxDelayEnable, kFxReverbEnable}) {
    p.Set(enable, 1);
  }
  p.Set(kFxEqMidGain, 0.8f).Set(kFxReverbMix, 0.4f);
  return p;
}

TEST(EffectsChain, EachSwitchRunsOnlyAboveHalf) {
  const int enables[] = {kFxPhaserEnable, kFxEqEnable, kFxDistortionEnable, kFxDelayEnable, kFxReverbEnable};
  for (int enable : enables) {
    for (float value : {0.5f, 0.51f}) {
      EffectsState state = {};
      FxParams p = FxParams::Only(enable);
      p.Set(kFxEqMidGain, 0.8f).Set(kFxDelayTime, 0).Set(enable, value);
      Stereo s = Sine(9600, 440, kRate);
      Stereo dry = s;
      ChainRender(&state, p, kRate, kSpb, &s);
      if (value > 0.5f) {
        EXPECT_NE(s.left, dry.left) << "switch " << enable;
      } else {
        EXPECT_EQ(s.left, dry.left) << "switch " << enable;
      }
      EffectsReset(&state);
    }
  }
}

TEST(EffectsChain, BypassRunsNothingFreesTheLinesAndRestartsFromSilence) {
  EffectsState state = {};
  FxParams on = AllOn();
  on.Set(kFxPhaserEnable, 0).Set(kFxEqEnable, 0).Set(kFxDistortionEnable, 0);  // their state carries on
  FxParams bypassed = AllOn();
  bypassed.Set(kFxBypass, 0.5f);

  Stereo s(48000);
  s.left[0] = 1.0f;
  ChainRender(&state, on, kRate, kSpb, &s, 0, 1024);
  ASSERT_NE(state.delay.line[0].data, nullptr);
  ASSERT_NE(state.reverb.predelay[0].data, nullptr);

  Stereo tone = Sine(4096, 440, kRate);
  Stereo dry = tone;
  ChainRender(&state, bypassed, kRate, kSpb, &tone);
  EXPECT_EQ(tone.left, dry.left);
  EXPECT_EQ(tone.right, dry.right);
  EXPECT_EQ(state.delay.line[0].data, nullptr);
  EXPECT_EQ(state.delay.line[1].data, nullptr);
  EXPECT_EQ(state.reverb.predelay[0].data, nullptr);
  for (const EffectsLine &line : state.reverb.reverb.line) EXPECT_EQ(line.data, nullptr);

  // Back on: nothing of the impulse before the bypass comes back.
  Stereo after(48000);
  ChainRender(&state, on, kRate, kSpb, &after);
  EXPECT_LT(Rms(after.left, 0, after.left.size()), 1e-7);
  EXPECT_LT(Rms(after.right, 0, after.right.size()), 1e-7);
  EffectsReset(&state);
}

TEST(EffectsChain, RunsInFixedOrder) {
  FxParams p = AllOn();
  Stereo chained = Sine(9600, 330, kRate);
  Stereo manual = chained;
  EffectsState state = {}, parts = {};
  ChainRender(&state, p, kRate, kSpb, &chained);
  for (size_t at = 0; at < manual.left.size(); at += kEffectsMaxFrames) {
    float *l = &manual.left[at], *r = &manual.right[at];
    PhaserProcess(&parts.phaser, p.v, kRate, l, r, kEffectsMaxFrames);
    EqualiserProcess(&parts.equaliser, p.v, kRate, l, r, kEffectsMaxFrames);
    DistortionProcess(p.v, l, r, kEffectsMaxFrames);
    DelayProcess(&parts.delay, p.v, kRate, kSpb, l, r, kEffectsMaxFrames);
    ReverbEffectProcess(&parts.reverb, p.v, kRate, l, r, kEffectsMaxFrames);
  }
  EXPECT_EQ(chained.left, manual.left);
  EXPECT_EQ(chained.right, manual.right);
  EffectsReset(&state);
  EffectsReset(&parts);
}

TEST(EffectsChain, DelayAndReverbKeepTheEngineAwake) {
  struct Case {
    int enable;
    float bypass;
    bool awake;
  } cases[] = {{kFxDelayEnable, 0, true},  {kFxReverbEnable, 0, true},   {kFxPhaserEnable, 0, false},
               {kFxDelayEnable, 1, false}, {kFxReverbEnable, 0.5f, false}};
  for (const Case &c : cases) {
    EffectsState state = {};
    FxParams p = FxParams::Only(c.enable);
    p.Set(kFxBypass, c.bypass).Set(kFxDelayMix, 0);  // a silent delay still counts
    float l[32] = {}, r[32] = {};
    EXPECT_EQ(EffectsProcess(&state, p.v, kRate, kSpb, l, r, 32), c.awake) << c.enable << " " << c.bypass;
    EffectsReset(&state);
  }
}

TEST(EffectsChain, ResetFreesLinesAndClearsFilters) {
  EffectsState state = {};
  Stereo s = Sine(4800, 440, kRate);
  ChainRender(&state, AllOn(), kRate, kSpb, &s);
  EffectsReset(&state);
  EXPECT_EQ(state.delay.line[0].data, nullptr);
  EXPECT_EQ(state.reverb.reverb.line[kReverbModulatedB].data, nullptr);
  EXPECT_EQ(state.equaliser.mid.y1[0], 0.0f);
  for (float stage : state.phaser.channel[0].stages) EXPECT_EQ(stage, 0.0f);
}

}  // namespace
