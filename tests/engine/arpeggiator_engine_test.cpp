// The arpeggiator through the engine: notes played by MIDI, blocks rendered as the host does, and the
// voices it starts read back from the render state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/parameters.h"
#include "engine/render_state.h"
#include "tests/engine/synth_fixture.h"

namespace {

struct Started {
  int64_t frame;
  uint64_t key;
  float pitchOffset;
  float accent;
  bool operator==(const Started &o) const {
    return frame == o.frame && key == o.key && pitchOffset == o.pitchOffset && accent == o.accent;
  }
};

std::ostream &operator<<(std::ostream &out, const Started &s) {
  return out << "{frame " << s.frame << ", key " << s.key << ", offset " << s.pitchOffset << ", accent " << s.accent
             << "}";
}

// Renders `total` frames in blocks of `block` and lists every voice started, in order, with the frame
// it started at (the block's end less the voice's age).
std::vector<Started> RecordSteps(TestSynth &synth, int64_t total, int64_t block, int64_t *clock) {
  std::vector<Started> started;
  for (int64_t end = *clock + block; end <= *clock + total; end += block) {
    synth.Render(uint64_t(block));
    const SynthVoiceState *state = synth.synth().renderState;
    for (uint64_t i = 0; i < state->voiceCount; i++) {
      const SynthVoice &v = state->voices[i];
      Started s = {end - int64_t(v.age), v.note->key, v.pitchOffset, v.accent};
      bool known = false;
      for (const Started &seen : started) known |= seen.frame == s.frame;
      if (!known) started.push_back(s);
    }
  }
  *clock += total;
  return started;
}

struct ModeCase {
  const char *name;
  float mode, range;
  std::vector<int> keys;     // per step
  std::vector<int> octaves;  // per step
};

TEST(ArpeggiatorEngine, NoteTimesAndOrderForEachModeAndRangeAtTwoTempos) {
  const ModeCase cases[] = {
      {"up", 0.25f, 0.25f, {60, 64, 67, 60, 64, 67, 60}, {0, 0, 0, 0, 0, 0, 0}},
      {"up_two_octaves", 0.25f, 0.5f, {60, 64, 67, 60, 64, 67, 60}, {0, 0, 0, 1, 1, 1, 0}},
      {"down_three_octaves", 0.5f, 0.75f, {67, 64, 60, 67, 64, 60, 67}, {0, 0, 0, 1, 1, 1, 2}},
      {"alternate", 0.75f, 0.25f, {60, 64, 67, 64, 60, 64, 67}, {0, 0, 0, 0, 0, 0, 0}},
      {"alternate_four_octaves", 0.75f, 1.0f, {60, 64, 67, 64, 60, 64, 67}, {0, 0, 0, 1, 1, 1, 2}},
  };
  for (float tempo : {120.0f, 93.0f}) {
    for (const ModeCase &c : cases) {
      TestSynth synth(48000, tempo);
      synth.Set(P_ArpEnbl, 1);
      synth.Set(P_ArpMode, c.mode);
      synth.Set(P_ArpRange, c.range);
      // Played out of order: the pattern follows pitch, not the order of the keys.
      synth.Midi(0x90, 67, 100);
      synth.Midi(0x90, 60, 100);
      synth.Midi(0x90, 64, 100);
      int64_t clock = 0;
      double d = double(48000.0f * 60.0f / tempo) * 0.25;  // 1/16 notes
      std::vector<Started> started = RecordSteps(synth, int64_t(d * 6.5), 64, &clock);
      ASSERT_EQ(started.size(), c.keys.size()) << c.name << " at " << tempo;
      for (size_t k = 0; k < started.size(); k++) {
        Started expect = {int64_t(ceil(double(k) * d - 1e-9)), uint64_t(c.keys[k]), 1200.0f * float(c.octaves[k]), 0};
        EXPECT_EQ(started[k], expect) << c.name << " at " << tempo << " step " << k;
      }
    }
  }
}

TEST(ArpeggiatorEngine, SequencePitchesStylesAndAccents) {
  TestSynth synth(48000, 120);
  synth.Set(P_ArpEnbl, 1);
  synth.Set(P_ArpMode, 1.0f);
  synth.Set(P_ArpTime, 3.0f / 65536);  // 1/4 notes: 24000 samples
  const int styles[4] = {5, 0, 2, 8};    // 1/4 accented, off, 2/4, full accented
  const int pitches[4] = {12, 0, -5, 36};
  for (int k = 0; k < 16; k++) {
    synth.Set(P_Seq1Sty + k, (float(styles[k % 4]) + 0.5f) / 9.0f);
    synth.Set(P_Seq1Pit + k, (float(pitches[k % 4] + 36) + 0.5f) / 73.0f);
  }
  synth.Midi(0x90, 64, 100);
  synth.Midi(0x90, 57, 100);
  int64_t clock = 0;
  std::vector<Started> started = RecordSteps(synth, 24000 * 5, 256, &clock);
  std::vector<Started> expect = {
      {0, 57, 1200, 0.4f}, {48000, 57, -500, 0}, {72000, 57, 3600, 0.4f}, {96000, 57, 1200, 0.4f}};
  EXPECT_EQ(started, expect) << "the lowest held note, step 2 off";
}

TEST(ArpeggiatorEngine, ReleasedKeysStopThePatternAndTheNextPressStartsItAgain) {
  TestSynth synth(48000, 120);
  synth.Set(P_ArpEnbl, 1);
  synth.Midi(0x90, 60, 100);
  synth.Midi(0x90, 62, 100);
  int64_t clock = 0;
  std::vector<Started> first = RecordSteps(synth, 6000 * 3, 100, &clock);
  ASSERT_EQ(first.size(), 3u);
  synth.Midi(0x80, 60, 0);
  synth.Midi(0x80, 62, 0);
  EXPECT_TRUE(RecordSteps(synth, 6000 * 4, 100, &clock).empty()) << "released notes are no candidates";
  EXPECT_EQ(synth.synth().renderState->arpeggiator.stepCounter, 0u) << "neither notes nor voices remain";

  synth.Midi(0x90, 62, 100);
  synth.Midi(0x90, 60, 100);
  std::vector<Started> again = RecordSteps(synth, 6000 * 2, 100, &clock);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].key, 60u) << "the pattern starts again at its first step";
  EXPECT_EQ(again[0].frame, 6000 * 7);
  EXPECT_EQ(again[1].key, 62u);
}

TEST(ArpeggiatorEngine, GatedVoicesAreReleasedAtTheGatePoint) {
  TestSynth synth(48000, 120);
  synth.Set(P_ArpEnbl, 1);
  synth.Set(P_ArpGate, 0.5f);  // released 3000 samples into each 6000-sample step
  synth.Midi(0x90, 60, 100);
  synth.Render(2990);
  ASSERT_EQ(synth.synth().renderState->voiceCount, 1u);
  EXPECT_FALSE(synth.synth().renderState->voices[0].released);
  synth.Render(20);
  ASSERT_GE(synth.synth().renderState->voiceCount, 0u);
  for (uint64_t i = 0; i < synth.synth().renderState->voiceCount; i++) {
    EXPECT_TRUE(synth.synth().renderState->voices[i].released);
  }
}

double WindowRms(const std::vector<float> &stereo, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; i++) sum += double(stereo[2 * i]) * stereo[2 * i];
  return std::sqrt(sum / double(to - from));
}

TEST(ArpeggiatorEngine, WithoutRetriggerTheEnvelopesCarryOnThroughTheSteps) {
  // A 0.5 s attack over 1/16 steps of 6000 samples: retriggered, every step starts the attack again;
  // carried over, the third step (from 12000) is already well into it.
  double level[2];
  for (int retrigger = 0; retrigger < 2; retrigger++) {
    TestSynth synth(48000, 120);
    synth.Set(P_DlyEnbl, 0.0f);
    synth.Set(P_ArpEnbl, 1);
    synth.Set(P_ArpRtrgE, float(retrigger));
    synth.Set(P_ArpGate, 1.0f);
    synth.Set(P_AmpAtt, 0.42045f);  // 16 v^4 = 0.5 s
    synth.Midi(0x90, 60, 100);
    std::vector<float> out = synth.Render(13000);
    level[retrigger] = WindowRms(out, 12600, 13000);  // after the previous voice's short release
  }
  EXPECT_GT(level[0], 5.0 * level[1]);
}

}  // namespace
