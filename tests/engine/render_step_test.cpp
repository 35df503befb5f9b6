#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render_step.h"
#include "engine/sample_store.h"
#include "tests/engine/synth_fixture.h"

namespace {

int ThreadCount() {
  int count = 0;
  DIR *tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (dirent *entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

// The instance comes with everything its blocks need: the audio thread makes and starts nothing.
TEST(RenderStep, TheInstanceStartsItsLoaderAndTheBlocksStartNoThread) {
  int before = ThreadCount();
  TestSynth synth;
  SynthInstance &instance = synth.synth();
  ASSERT_NE(instance.renderState, nullptr);
  ASSERT_NE(instance.sampleLoader, nullptr);
  EXPECT_TRUE(instance.sampleLoader->running);
  // At least the loader's thread (a sanitizer may start one of its own with the first thread).
  int started = ThreadCount();
  EXPECT_GE(started, before + 1);

  SynthVoiceState *state = instance.renderState;
  synth.Midi(0x90, 60, 100);
  for (uint64_t wanted : {0x0123456789ABCDEFull, 0x93BDEE399AF80BD6ull, 0ull, 0x93BDEE399AF80BD6ull}) {
    *instance.sampleReference = wanted;
    for (int block = 0; block < 20; block++) {
      synth.Render(256);
      EXPECT_EQ(ThreadCount(), started);
      SampleLoaderJoin(&instance);
    }
  }
  EXPECT_EQ(instance.renderState, state);
}

// A reset starts the effects from silence in the memory they have.
TEST(RenderStep, AResetKeepsTheDelayAndReverbMemory) {
  TestSynth synth;
  SynthInstance &instance = synth.synth();
  synth.Set(P_DlyEnbl, 1.0f);
  synth.Set(P_RvbEnbl, 1.0f);
  synth.Set(P_DlyMix, 1.0f);
  synth.Midi(0x90, 60, 100);
  for (int block = 0; block < 8; block++) synth.Render(256);
  const float *delay = instance.renderState->delay.lines[0].data;
  const float *reverb = instance.renderState->reverb.reverb.lines[0].data;
  ASSERT_NE(delay, nullptr);
  ASSERT_NE(reverb, nullptr);
  PluginRequestReset(&instance);
  synth.Render(256);
  EXPECT_EQ(instance.reset, 0);
  EXPECT_EQ(instance.renderState->delay.lines[0].data, delay);
  EXPECT_EQ(instance.renderState->reverb.reverb.lines[0].data, reverb);
}

// With a clock the step sets the device's rate and the samples per beat, in double precision.
TEST(RenderStep, TheClockSetsTheRateAndTheSamplesPerBeat) {
  struct Case {
    double rate, tempo;
    float perBeat;
  } cases[] = {{48000, 135, (float)(48000 * 60.0 / 135)}, {44100, 97.5, (float)(44100 * 60.0 / 97.5)},
               {96000, 300, 19200.0f}};
  for (const Case &c : cases) {
    TestSynth synth;
    pthread_mutex_t host = PTHREAD_MUTEX_INITIALIZER;
    SynthRenderClock clock{&host, c.rate, &c.tempo};
    float buffer[64];
    SynthRenderStep(&synth.synth(), &clock, buffer, 32);
    EXPECT_EQ(synth.synth().sampleRate, (float)c.rate);
    EXPECT_EQ(synth.synth().samplesPerBeat, c.perBeat);
    // Both mutexes are free again afterwards.
    EXPECT_EQ(pthread_mutex_trylock(&host), 0);
    pthread_mutex_unlock(&host);
    EXPECT_EQ(pthread_mutex_trylock(&synth.synth().instanceMutex), 0);
    pthread_mutex_unlock(&synth.synth().instanceMutex);
  }
}

}  // namespace
