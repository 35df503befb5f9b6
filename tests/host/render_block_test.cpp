// The host's render block over the static instance: the device's rate and the tempo reach the engine,
// finished notes go at the end of their block, and nothing renders before an output has a rate.
#include <cmath>

#include "tests/host/host_fixture.h"

namespace {

std::string Keys(SynthInstance *synth) {
  std::string keys;
  for (uint64_t i = 0; i < synth->noteCount; i++) keys += std::to_string(synth->notes[i]->key) + " ";
  return keys;
}

TEST(HostRenderBlock, FinishedNotesAreFreedAtTheEndOfTheirBlockInOrder) {
  std::string report = RunInChild("StandaloneHostBPM=120\n", [] {
    fakeDevices.outputs = {"Out"};
    fakeDevices.openRate = 44100;
    StandaloneHostStartUp(StandaloneHostPreInitialise);
    MyPlugin *ui = &standalonePlugin;
    SynthInstance *synth = &ui->synth;
    for (uint8_t key : {60, 62, 64, 65, 67}) StandaloneHostMIDIMessage(ui, 0x90, key, 100);
    float buffer[2 * 256];
    AudioRenderBlock(buffer, 256);
    std::string report = Keys(synth) + "| ";
    StandaloneHostMIDIMessage(ui, 0x80, 62, 0);
    StandaloneHostMIDIMessage(ui, 0x80, 65, 0);
    for (int block = 0; block < 4000 && synth->noteCount > 3; block++) {
      AudioRenderBlock(buffer, 256);
      for (uint64_t i = 0; i < synth->noteCount; i++) {
        if (synth->notes[i]->finished) return std::string("a finished note outlived its block");
      }
    }
    char clock[64];
    snprintf(clock, sizeof clock, "| rate %.0f, %.0f per beat", synth->sampleRate, synth->samplesPerBeat);
    return report + Keys(synth) + clock;
  });
  EXPECT_EQ(report, "60 62 64 65 67 | 60 64 67 | rate 44100, 22050 per beat");
}

// An output that failed to open leaves no rate: a block then is silence, and the instance is left alone.
TEST(HostRenderBlock, WithoutARateABlockIsSilence) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {"Out"};
    fakeDevices.openRate = 0;
    StandaloneHostStartUp(StandaloneHostPreInitialise);
    StandaloneHostMIDIMessage(&standalonePlugin, 0x90, 60, 100);
    float buffer[2 * 64];
    for (float &sample : buffer) sample = 1;
    AudioRenderBlock(buffer, 64);
    for (float sample : buffer) {
      if (sample != 0) return std::string("not silent");
    }
    return "silent, rate " + std::to_string(standalonePlugin.synth.sampleRate) + ", voices started " +
           std::to_string(standalonePlugin.synth.notes[0]->voiceStarted);
  });
  EXPECT_EQ(report, "silent, rate 0.000000, voices started 0");
}

}  // namespace
