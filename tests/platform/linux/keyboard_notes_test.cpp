// Computer-keyboard notes in a real instance's note list.
#include "platform/linux/keyboard_notes.h"

#include <gtest/gtest.h>

#include <map>

#include "startup/startup.h"

namespace {

class KeyboardNotes : public ::testing::Test {
 protected:
  MyPlugin *ui = static_cast<MyPlugin *>(calloc(1, sizeof(MyPlugin)));
  pthread_mutex_t hostMutex = PTHREAD_MUTEX_INITIALIZER;

  void SetUp() override { PluginInitialise(ui); }
  void TearDown() override {
    PluginDestroy(ui);
    free(ui);
  }
  // The keyboard's sounding notes: pitch in cents to how many.
  std::map<int64_t, int> Sounding() const {
    std::map<int64_t, int> sounding;
    // Released notes can still be in the list; they are checked but not counted. The checks apply
    // to every note, so a test that adds one from another source must read synth.notes itself.
    for (uint64_t i = 0; i < ui->synth.noteCount; i++) {
      const SynthNote *note = ui->synth.notes[i];
      EXPECT_EQ(note->channel, kKeyboardNoteChannel);
      EXPECT_FLOAT_EQ(note->pitch, static_cast<float>(static_cast<int64_t>(note->key)));
      EXPECT_FLOAT_EQ(note->velocity, 0.8f);
      if (!note->released) sounding[static_cast<int64_t>(note->key)]++;
    }
    return sounding;
  }
};

TEST_F(KeyboardNotes, AHeldKeyRepeatingSoundsOneNote) {
  // Presses with no release between them, as a held key repeats; a second note would make the
  // count for -1200 2 instead of 1.
  for (int i = 0; i < 5; i++) KeyboardNotePress(ui, &hostMutex, -1200);
  EXPECT_EQ(Sounding(), (std::map<int64_t, int>{{-1200, 1}}));
  KeyboardNoteRelease(ui, &hostMutex, -1200);
  EXPECT_EQ(Sounding(), (std::map<int64_t, int>{}));
  KeyboardNoteRelease(ui, &hostMutex, -1200);  // released twice: nothing more
  // Still 1: releasing marks the note without removing it, and neither the repeats nor the second
  // release added another.
  EXPECT_EQ(ui->synth.noteCount, 1u);
}

TEST_F(KeyboardNotes, ReleasingOneKeyLeavesTheOtherSounding) {
  KeyboardNotePress(ui, &hostMutex, -1200);
  KeyboardNotePress(ui, &hostMutex, -1100);
  KeyboardNoteRelease(ui, &hostMutex, -1200);
  EXPECT_EQ(Sounding(), (std::map<int64_t, int>{{-1100, 1}}));
}

TEST_F(KeyboardNotes, ReleasingAllLeavesOtherNotesAlone) {
  KeyboardNotePress(ui, &hostMutex, 0);
  KeyboardNotePress(ui, &hostMutex, 700);
  SynthNoteCreate(ui, 60, NOTE_IDENTIFIER_MIDI, 0, 1.0f, 0);  // from MIDI
  KeyboardNotesReleaseAll(ui, &hostMutex);
  // Released notes stay listed, so all three count; the ASSERT ends the test before the indexes
  // below could run past the list.
  ASSERT_EQ(ui->synth.noteCount, 3u);
  EXPECT_TRUE(ui->synth.notes[0]->released && ui->synth.notes[1]->released);
  EXPECT_FALSE(ui->synth.notes[2]->released);
  // trylock gives 0 only if it could take the mutex, and fails at once instead of hanging if the
  // release had kept it.
  EXPECT_EQ(pthread_mutex_trylock(&hostMutex), 0);  // let go again
  pthread_mutex_unlock(&hostMutex);
}

}  // namespace
