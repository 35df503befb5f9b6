// The effects chain inside the engine: which settings let the engine go idle, and what Bypass FX frees.
#include <gtest/gtest.h>

#include "engine/parameters.h"
#include "engine/render_state.h"
#include "engine/status.h"
#include "tests/engine/synth_fixture.h"

namespace {

// One switch setting for a fresh synth, with the idle state expected after its single note has
// been released.
struct IdleCase {
  const char *name;
  float delay, reverb, bypass;
  bool idle;  // after a second without voices
};

TEST(EffectsEngine, OnlyARunningDelayOrReverbKeepsTheEngineAwake) {
  const IdleCase cases[] = {
      {"delay", 1, 0, 0, false},          {"reverb", 0, 1, 0, false},
      {"neither", 0, 0, 0, true},         {"both_bypassed", 1, 1, 1, true},
      {"delay_at_half_is_off", 0.5f, 0, 0, true},
  };
  for (const IdleCase &c : cases) {
    TestSynth synth(48000, 120);
    synth.Set(P_DlyEnbl, c.delay);
    synth.Set(P_RvbEnbl, c.reverb);
    synth.Set(P_BypassFX, c.bypass);
    synth.Midi(0x90, 60, 100);
    synth.Render(512);
    synth.Midi(0x80, 60, 0);
    // 200 blocks of 256 frames are 51200 samples, about 1.07 s at 48 kHz, which gives the released
    // note time to end.
    for (int block = 0; block < 200; block++) synth.Render(256);
    EXPECT_EQ(StatusGet(synth.plugin->status.idle) != 0, c.idle) << c.name;
    const SynthVoiceState *state = synth.synth().renderState;
    // A switch counts as on only above 0.5, so exactly 0.5 is off. The line pointers must agree:
    // an effect that is off or bypassed has no first line allocated.
    bool delayRuns = c.delay > 0.5f && c.bypass < 0.5f;
    EXPECT_EQ(state->delay.lines[0].data != nullptr, delayRuns) << c.name;
    EXPECT_EQ(state->reverb.predelay[0].data != nullptr, c.reverb > 0.5f && c.bypass < 0.5f) << c.name;
  }
}

}  // namespace
