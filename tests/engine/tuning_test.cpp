#include <dlfcn.h>

#include <cmath>

#include <gtest/gtest.h>

#include "engine/tuning.h"
#include "synth_fixture.h"

namespace {

const char *const standinPaths[] = {TAMSINE_MTS_STANDIN, nullptr};
const char *const missingPaths[] = {"/nonexistent/libMTS.so", nullptr};

// The stand-in's controls, reached through the handle the client opened.
struct Standin {
  // This handle also keeps the library loaded after the last synth has let go of it, so its
  // counters can still be read.
  void *handle = dlopen(TAMSINE_MTS_STANDIN, RTLD_NOW);
  template <typename F>
  F Get(const char *name) {
    return (F)dlsym(handle, name);
  }
  ~Standin() {
    if (handle) dlclose(handle);
  }
};

class Tuning : public testing::Test {
 protected:
  void SetUp() override {
    MTSClientSetLibraryPaths(standinPaths);
    // A fatal failure here skips the test body, so no control is looked up through a null handle.
    ASSERT_NE(standin.handle, nullptr) << dlerror();
    standin.Get<void (*)()>("StandinReset")();
  }
  void TearDown() override { MTSClientSetLibraryPaths(nullptr); }
  void SetFrequency(int channel, int key, double hertz) {
    standin.Get<void (*)(int, int, double)>("StandinSetFrequency")(channel, key, hertz);
  }
  Standin standin;
};

}  // namespace

TEST_F(Tuning, NotesTakeTheMastersTuning) {
  TestSynth synth;
  ASSERT_TRUE(MTSClientLibraryLoaded());
  SetFrequency(-1, 69, 440.0 * pow(2.0, 0.5 / 12.0));  // a quarter tone sharp
  synth.Midi(0x90, 69, 100);
  synth.Midi(0x90, 70, 100);
  // 452.89 Hz against 440 Hz is 1200 * log2(1.0293) = 50 cents; key 70 was not set and stays at 0.
  EXPECT_NEAR(synth.synth().notes[0]->tuningOffset, 50.0f, 0.01f);
  EXPECT_NEAR(synth.synth().notes[1]->tuningOffset, 0.0f, 0.01f);
  EXPECT_TRUE(StatusGet(synth.plugin->status.tuningConnected));
}

TEST_F(Tuning, AChannelWithItsOwnTableUsesIt) {
  TestSynth synth;
  SetFrequency(2, 60, 261.6255653 * 2.0);
  standin.Get<void (*)(int, bool)>("StandinUseMultiChannel")(2, true);
  // Status 0x92 addresses channel index 2, where key 60 is doubled: one octave, 1200 cents.
  synth.Midi(0x92, 60, 100);
  synth.Midi(0x91, 60, 100);
  EXPECT_NEAR(synth.synth().notes[0]->tuningOffset, 1200.0f, 0.01f);
  EXPECT_NEAR(synth.synth().notes[1]->tuningOffset, 0.0f, 0.01f);
}

TEST_F(Tuning, UnusableFrequenciesLeaveTheNoteUntuned) {
  TestSynth synth;
  const double bad[] = {0.0, -440.0, INFINITY, NAN};
  for (double hertz : bad) {
    SetFrequency(-1, 64, hertz);
    synth.Midi(0x90, 64, 100);
    SynthNote *note = synth.synth().notes[synth.synth().noteCount - 1];
    EXPECT_EQ(note->tuningOffset, 0.0f) << hertz;
  }
}

TEST_F(Tuning, WithoutAMasterNothingIsRetuned) {
  TestSynth synth;
  // If applied, 300 Hz on key 60 would give about 237 cents, so an offset of 0 shows that it was
  // ignored.
  SetFrequency(-1, 60, 300.0);
  standin.Get<void (*)(bool)>("StandinSetMaster")(false);
  synth.Midi(0x90, 60, 100);
  EXPECT_EQ(synth.synth().notes[0]->tuningOffset, 0.0f);
  EXPECT_FALSE(StatusGet(synth.plugin->status.tuningConnected));
}

TEST_F(Tuning, OneRegistrationServesEveryInstance) {
  int registered = standin.Get<int (*)()>("StandinRegistrations")();
  int deregistered = standin.Get<int (*)()>("StandinDeregistrations")();
  auto *first = new TestSynth;
  auto *second = new TestSynth;
  // Two instances add one registration, and only deleting the second one undoes it.
  EXPECT_EQ(standin.Get<int (*)()>("StandinRegistrations")(), registered + 1);
  delete first;
  EXPECT_TRUE(MTSClientLibraryLoaded());
  EXPECT_EQ(standin.Get<int (*)()>("StandinDeregistrations")(), deregistered);
  delete second;
  EXPECT_FALSE(MTSClientLibraryLoaded());
  EXPECT_EQ(standin.Get<int (*)()>("StandinDeregistrations")(), deregistered + 1);
}

TEST(TuningAbsent, WithoutTheLibraryNotesAreUntuned) {
  MTSClientSetLibraryPaths(missingPaths);
  {
    // The inner block destroys the synth before the library paths are changed back.
    TestSynth synth;
    EXPECT_FALSE(MTSClientLibraryLoaded());
    synth.Midi(0x90, 60, 100);
    EXPECT_EQ(synth.synth().notes[0]->tuningOffset, 0.0f);
    EXPECT_FALSE(StatusGet(synth.plugin->status.tuningConnected));
  }
  MTSClientSetLibraryPaths(nullptr);
}
