// Note messages cost the same however many released notes are still waiting for the next block: a
// block of 600,000 note messages (a quadratic path would take many minutes) is taken in at once.
#include <gtest/gtest.h>

#include "tests/engine/synth_fixture.h"

TEST(MIDIScale, ABlockOfManyNoteMessagesIsTakenInLinearly) {
  TestSynth synth;
  const uint64_t pairs = 300000;
  for (uint64_t i = 0; i < pairs; i++) {
    synth.Midi(0x90, 60 + i % 2, 100);
    synth.Midi(0x80, 60 + i % 2, 0);
  }
  ASSERT_EQ(synth.synth().noteCount, pairs);
  for (uint64_t i = 0; i < pairs; i++) ASSERT_TRUE(synth.synth().notes[i]->released) << i;
  synth.Render(256);
  EXPECT_LT(synth.synth().noteCount, 64u);  // only notes with a voice left
}

// The index of held notes follows every way a note ends: replaced, released, pedals, removed.
TEST(MIDIScale, HeldNotesAreThoseNotReleased) {
  TestSynth synth;
  auto held = [&](uint64_t channel, uint64_t key) {
    int count = 0;
    for (SynthNote *note = SynthNotesHeld(&synth.synth(), channel, key); note; note = note->heldNext) {
      EXPECT_FALSE(note->released);
      count++;
    }
    return count;
  };
  synth.Midi(0x90, 60, 100);
  synth.Midi(0x91, 60, 100);
  EXPECT_EQ(held(0, 60), 1);
  EXPECT_EQ(held(1, 60), 1);
  synth.Midi(0x90, 60, 90);  // replaces the first
  EXPECT_EQ(held(0, 60), 1);
  synth.Midi(0xb0, 64, 127);
  synth.Midi(0x80, 60, 0);
  EXPECT_EQ(held(0, 60), 1);  // sustained
  synth.Midi(0xb0, 64, 0);
  EXPECT_EQ(held(0, 60), 0);
  EXPECT_EQ(held(1, 60), 1);
  synth.Midi(0x81, 60, 0);
  synth.Render(64);
  for (int i = 0; i < 400 && synth.synth().noteCount; i++) synth.Render(4096);
  EXPECT_EQ(synth.synth().noteCount, 0u);
  EXPECT_EQ(held(1, 60), 0);
  EXPECT_EQ(SynthNotesHeld(&synth.synth(), 16, 60), nullptr);
  EXPECT_EQ(SynthNotesHeld(&synth.synth(), 0, 128), nullptr);
}
