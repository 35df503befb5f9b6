/*
 * Sends raw three-byte MIDI messages to a test synth and reads the outcome straight from the
 * instance: its note list, its note events, its render state and the plugin's atomics. A message
 * acts on the note list at once, while the voices catch up when Render runs, so tests about voices
 * render before they look. Every test builds its own TestSynth, but pluginSettings is global, and
 * the tests that assign a controller there set it back to 0. The later tests follow a note from
 * key press to the end of its voice, then check odd rates, idling and the sample grid.
 */
#include <gtest/gtest.h>

#include "tests/engine/synth_fixture.h"

namespace {

// Matches on the key alone, whatever the channel, and gives the first hit in list order, or null.
// A released note stays listed until a render finishes it, so by default it counts as found.
SynthNote *FindNote(TestSynth &synth, uint64_t key, bool releasedToo = true) {
  for (uint64_t i = 0; i < synth.synth().noteCount; i++) {
    SynthNote *note = synth.synth().notes[i];
    if (note->key == key && (releasedToo || !note->released)) return note;
  }
  return nullptr;
}

}  // namespace

TEST(MIDI, SustainHoldsANoteUntilThePedalRises) {
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  synth.Midi(0xb0, 64, 127);
  // With the pedal down the note-off only marks the note as sustained; it counts as held until
  // controller 64 falls.
  synth.Midi(0x80, 60, 0);
  SynthNote *note = FindNote(synth, 60);
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(note->released);
  EXPECT_TRUE(note->sustained);
  synth.Midi(0xb0, 64, 0);
  EXPECT_TRUE(note->released);
  EXPECT_FALSE(note->sustained);
}

TEST(MIDI, TheSameKeyWhileSustainedReplacesTheNote) {
  TestSynth synth;
  synth.Midi(0xb0, 64, 127);
  synth.Midi(0x90, 60, 100);
  synth.Midi(0x80, 60, 0);
  synth.Midi(0x90, 60, 80);
  // Nothing has been rendered, so the replaced note is still listed: the old one at index 0,
  // released, and its successor at index 1.
  ASSERT_EQ(synth.synth().noteCount, 2u);
  EXPECT_TRUE(synth.synth().notes[0]->released);
  EXPECT_FALSE(synth.synth().notes[1]->released);
  EXPECT_FLOAT_EQ(synth.synth().notes[1]->velocity, 80.0f / 127.0f);
}

TEST(MIDI, SostenutoHoldsOnlyNotesPressedBeforeIt) {
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  // The pedal catches the notes held at this moment. Key 60 is down and gets caught; key 64 comes
  // later, so its note-off releases it at once.
  synth.Midi(0xb0, 66, 127);
  synth.Midi(0x90, 64, 100);
  synth.Midi(0x80, 60, 0);
  synth.Midi(0x80, 64, 0);
  SynthNote *before = FindNote(synth, 60), *during = FindNote(synth, 64);
  EXPECT_FALSE(before->released);
  EXPECT_TRUE(before->sostenutoHeld);
  EXPECT_TRUE(during->released);
  synth.Midi(0xb0, 66, 0);
  EXPECT_TRUE(before->released);
}

TEST(MIDI, VelocityZeroIsANoteOffPedalsIncluded) {
  TestSynth synth;
  synth.Midi(0x90, 62, 100);
  synth.Midi(0xb0, 64, 100);
  // This takes the note-off path, so the pedal holds the note, and the count of 1 shows that no
  // second note was made.
  synth.Midi(0x90, 62, 0);
  EXPECT_TRUE(FindNote(synth, 62)->sustained);
  EXPECT_FALSE(FindNote(synth, 62)->released);
  EXPECT_EQ(synth.synth().noteCount, 1u);
}

// A press is a step from below 64 to 64 or more, or from 32 or more to below 32. So 63 to 64 and
// 32 to 31 count, while 20 to 40 passes only 32, upwards, and does not.
TEST(MIDI, ControllerPressesAreCrossingsOf64UpAnd32Down) {
  struct Case {
    uint8_t before, value;
    bool pressed;
  } cases[] = {{0, 64, true}, {70, 100, false}, {40, 20, true}, {20, 40, false}, {63, 64, true}, {32, 31, true},
               {31, 30, false}};
  for (const Case &row : cases) {
    TestSynth synth;
    pluginSettings.nextPatchController.store(20);
    // The earlier value is planted directly, because sending it could itself be a press: 0 to 70
    // crosses 64.
    synth.plugin->controllerValues[20] = row.before;
    synth.Midi(0xb0, 20, row.value);
    EXPECT_EQ(synth.plugin->nextPatchRequest.load(), row.pressed ? 1 : 0) << int(row.before) << "->" << int(row.value);
    EXPECT_EQ(synth.plugin->controllerValues[20], row.value);
  }
  pluginSettings.nextPatchController.store(0);
}

TEST(MIDI, ControllerZeroNeverPresses) {
  TestSynth synth;
  synth.plugin->midiLearnAction.store(MIDI_LEARN_PRIOR_PATCH);
  // 99 is a marker: if controller 0 were learned, it would be overwritten with 0.
  synth.plugin->learnedController.store(99);
  synth.Midi(0xb0, 0, 127);
  EXPECT_EQ(synth.plugin->learnedController.load(), 99);
}

TEST(MIDI, LearningCapturesTheControllerInsteadOfRequestingAPatch) {
  TestSynth synth;
  pluginSettings.priorPatchController.store(21);
  synth.plugin->midiLearnAction.store(MIDI_LEARN_NEXT_PATCH);
  // While an action is being learned, the crossing from 0 to 127 is stored as the learned
  // controller and makes no request, although 21 is already assigned to the prior patch.
  synth.Midi(0xb3, 21, 127);
  EXPECT_EQ(synth.plugin->learnedController.load(), 21);
  EXPECT_EQ(synth.plugin->priorPatchRequest.load(), 0);
  synth.plugin->midiLearnAction.store(MIDI_LEARN_NONE);
  // The fall from 127 to 0 crosses 32, so it is a press too, and with learning off it reaches the
  // request.
  synth.Midi(0xb3, 21, 0);
  EXPECT_EQ(synth.plugin->priorPatchRequest.load(), 1);
  pluginSettings.priorPatchController.store(0);
}

TEST(MIDI, PitchBendPressureAndModWheel) {
  struct Case {
    uint8_t low, high;
    // The bend is (low + 128 * high - 8192) / 8192. The centre, 0 and 64, gives 0; the top, 16383,
    // gives 8191 / 8192, so +1 is not reached.
    float bend;
  } cases[] = {{0, 0, -1.0f}, {0, 64, 0.0f}, {127, 127, 8191.0f / 8192.0f}};
  for (const Case &row : cases) {
    TestSynth synth;
    synth.Midi(0xe5, row.low, row.high);
    EXPECT_EQ(synth.synth().pitchBend, row.bend);
  }
  TestSynth synth;
  synth.Midi(0xd0, 127, 0);
  synth.Midi(0xb0, 1, 127);
  EXPECT_EQ(synth.synth().channelPressure, 1.0f);
  EXPECT_EQ(synth.synth().modWheel, 1.0f);
  synth.Midi(0x90, 60, 10);
  synth.Midi(0xa0, 60, 127);
  synth.Midi(0xa1, 60, 3);  // another channel: no effect
  EXPECT_EQ(FindNote(synth, 60)->expressions[2], 1.0f);
}

TEST(MIDI, NotesCarryKeyChannelPitchAndEvents) {
  TestSynth synth;
  synth.Midi(0x93, 72, 127);
  SynthNote *note = FindNote(synth, 72);
  EXPECT_EQ(note->channel, 3u);
  // Key 72 lies 12 semitones above key 60, and 12 * 100 = 1200.
  EXPECT_EQ(note->pitch, 1200.0f);
  EXPECT_EQ(note->identifier, NOTE_IDENTIFIER_MIDI);
  synth.Midi(0x83, 72, 0);
  synth.Midi(0x83, 72, 0);  // a second note-off adds no event
  ASSERT_EQ(synth.synth().noteEventCount, 2u);
  EXPECT_EQ(synth.synth().noteEvents[0].kind, (uint64_t)NOTE_EVENT_CREATED);
  EXPECT_EQ(synth.synth().noteEvents[1].kind, (uint64_t)NOTE_EVENT_RELEASED);
  SynthNotesRemoveMatching(&synth.synth(), [](SynthInstance *, SynthNote *, void *) { return true; }, nullptr);
  // A removal adds a third event after the two above. Its kind is the enum value plus 256, so
  // comparing with the enum alone would not match.
  EXPECT_EQ(synth.synth().noteEvents[2].kind, (uint64_t)NOTE_EVENT_REMOVED + 256);
  EXPECT_EQ(synth.synth().noteCount, 0u);
}

TEST(MIDI, ProgramChangeAndSystemMessagesAreIgnored) {
  TestSynth synth;
  synth.Midi(0xc0, 5, 0);
  synth.Midi(0xf8, 0, 0);
  EXPECT_EQ(synth.synth().noteCount, 0u);
  EXPECT_EQ(synth.synth().noteEventCount, 0u);
}

// Note life cycle through the engine.

TEST(NoteLifeCycle, AHeldNoteIsNeverFinished) {
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  for (int block = 0; block < 400; block++) synth.Render(256);
  ASSERT_EQ(synth.synth().noteCount, 1u);
  EXPECT_TRUE(synth.synth().notes[0]->voiceStarted);
  EXPECT_EQ(synth.synth().renderState->voiceCount, 1u);
}

TEST(NoteLifeCycle, AReleasedNoteFinishesWhenItsVoiceDies) {
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  synth.Render(256);
  synth.Midi(0x80, 60, 0);
  int blocks = 0;
  // The limit of 1000 blocks turns a voice that does not die into a failed check below instead of
  // an endless loop.
  while (synth.synth().noteCount > 0 && blocks < 1000) {
    synth.Render(256);
    blocks++;
    // A note is finished in the block in which its voice goes, never while one plays it.
    EXPECT_EQ(synth.synth().noteCount, synth.synth().renderState->voiceCount);
  }
  EXPECT_EQ(synth.synth().noteCount, 0u);
  EXPECT_EQ(StatusGet(synth.plugin->status.voiceCount), 0);
}

TEST(NoteLifeCycle, AZeroFrameRenderRemovesVoicesOfVanishedNotes) {
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  synth.Midi(0x90, 62, 100);
  synth.Render(64);
  ASSERT_EQ(synth.synth().renderState->voiceCount, 2u);
  SynthNotesRemoveMatching(
      &synth.synth(), [](SynthInstance *, SynthNote *note, void *) { return note->key == 60; }, nullptr);
  // Removing a note leaves its voice in the render state until the next render; one of 0 frames is
  // enough to drop it.
  synth.Render(0);
  ASSERT_EQ(synth.synth().renderState->voiceCount, 1u);
  EXPECT_EQ(synth.synth().renderState->voices[0].note->key, 62u);
}

TEST(NoteLifeCycle, MonoSoundsTheNewestAndFallsBackToTheHeldOnes) {
  TestSynth synth;
  synth.Set(P_MstMono, 1.0f);
  synth.Midi(0x90, 60, 100);
  synth.Midi(0x90, 64, 100);
  synth.Midi(0x90, 67, 100);
  synth.Render(256);
  // Each held note keeps a voice, but the status counts only the one that sounds. The sounding
  // voice is the last in the array, which is where key 64 is looked for after 67 is released.
  EXPECT_EQ(synth.synth().renderState->voiceCount, 3u);
  EXPECT_EQ(StatusGet(synth.plugin->status.voiceCount), 1);
  synth.Midi(0x80, 67, 0);
  synth.Render(256);
  SynthVoiceState *state = synth.synth().renderState;
  ASSERT_EQ(state->voiceCount, 2u);
  EXPECT_EQ(state->voices[state->voiceCount - 1].note->key, 64u);
  EXPECT_EQ(synth.synth().noteCount, 2u);
}

TEST(NoteLifeCycle, WithTheArpeggiatorOnOnlyReleasedNotesFinish) {
  TestSynth synth;
  synth.Set(P_ArpEnbl, 1.0f);
  synth.Midi(0x90, 60, 100);
  synth.Midi(0x90, 64, 100);
  synth.Midi(0x80, 64, 0);
  synth.Render(256);
  for (int block = 0; block < 20; block++) synth.Render(256);
  ASSERT_EQ(synth.synth().noteCount, 1u);
  EXPECT_EQ(synth.synth().notes[0]->key, 60u);
}

TEST(Render, ARateOrTempoOfZeroRendersSilenceWithoutFault) {
  struct Case {
    float rate, perBeat;
  } cases[] = {{0.0f, 0.0f}, {48000.0f, 0.0f}, {48000.0f, 1.0f / 0.0f}, {0.0f / 0.0f, 100.0f}};
  for (const Case &row : cases) {
    TestSynth synth;
    synth.Set(P_DlyEnbl, 1.0f);
    synth.Set(P_ArpEnbl, 1.0f);
    synth.Midi(0x90, 60, 100);
    synth.synth().sampleRate = row.rate;
    synth.synth().samplesPerBeat = row.perBeat;
    std::vector<float> out = synth.Render(300);
    // NaN is the one float value that differs from itself, so this fails if a NaN reaches the
    // output.
    for (float sample : out) ASSERT_TRUE(sample == sample) << row.rate << " " << row.perBeat;
  }
}

TEST(Render, ASilentEngineGoesIdleAfterAQuarterSecondAndWritesZeros) {
  TestSynth synth;
  synth.Set(P_DlyEnbl, 0.0f);
  synth.Set(P_RvbEnbl, 0.0f);
  for (int block = 0; block < 47; block++) synth.Render(256);
  EXPECT_FALSE(StatusGet(synth.plugin->status.idle));  // 46 x 256 < 12000 samples before the last block
  // Now 47 x 256 = 12032 samples lie before this block, past the 12000 that make a quarter second
  // at 48000.
  synth.Render(256);
  EXPECT_TRUE(StatusGet(synth.plugin->status.idle));
  std::vector<float> out = synth.Render(256);
  for (float sample : out) EXPECT_EQ(sample, 0.0f);
}

TEST(Render, DelayOrReverbKeepsTheEngineAwake) {
  TestSynth synth;
  synth.Set(P_DlyEnbl, 1.0f);
  for (int block = 0; block < 100; block++) synth.Render(256);
  EXPECT_FALSE(StatusGet(synth.plugin->status.idle));
}

TEST(Render, SubBlocksFallOnAGridOf32SamplesAcrossBlocks) {
  TestSynth synth;
  synth.Midi(0x90, 60, 100);
  // After each block, the samples of the last grid cell that are done.
  struct Case {
    uint64_t frames;
    int filled;
  } cases[] = {{20, 20}, {20, 8}, {24, 32}, {100, 4}, {28, 32}, {1, 1}, {31, 32}};
  for (const Case &row : cases) {
    synth.Render(row.frames);
    EXPECT_EQ(synth.synth().renderState->subBlockLength, row.filled) << row.frames;
  }
}
