// The editor reads the status's counters and flags while the audio thread renders; run under the
// tsan preset this shows that they form no data race.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "synth_fixture.h"

TEST(SynthStatusThreads, TheEditorReadsCountersWhileTheEngineRenders) {
  TestSynth synth;
  SynthStatus *status = &synth.plugin->status;
  std::atomic<bool> done{false};
  std::thread editor([&] {
    int64_t seen = 0;
    while (!done.load()) {
      seen += StatusGet(status->voiceCount) + StatusGet(status->idle) + StatusGet(status->voicesActive) +
              StatusGet(status->sampleStatus) + StatusGet(status->tuningConnected);
      StatusSet(status->scopeCapture, 1);
      StatusSet(status->importMarker, 0);
    }
    EXPECT_GE(seen, 0);
  });
  for (int block = 0; block < 200; block++) {
    if (block % 20 == 0) synth.Midi(0x90, (uint8_t)(48 + block / 20), 100);
    if (block % 20 == 10) synth.Midi(0x80, (uint8_t)(48 + block / 20), 0);
    synth.Render(128);
  }
  done.store(true);
  editor.join();
}
