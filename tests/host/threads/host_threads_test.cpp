// The audio thread renders while the editor loads patches and changes the tempo, MIDI arrives on a
// thread of its own and the devices reopen. Under ThreadSanitizer (the tsan preset) this shows that the
// host shares the instance only under its locks and in one order; in every build, that nothing stalls
// and the first block of each output has its rate.
#include <atomic>
#include <cmath>
#include <thread>

#include "instance/patch.h"
#include "tests/host/host_fixture.h"

namespace {

TEST(HostThreads, TheAudioThreadRendersWhilePatchesLoadMIDIArrivesAndDevicesReopen) {
  fakeDevices.outputs = {"Out A", "Out B"};
  fakeDevices.midiInputs = {"Keys"};
  fakeDevices.audioThread = true;
  StartHostOnce();
  MyPlugin *ui = &standalonePlugin;

  std::atomic<bool> stop{false};
  std::thread midi([&] {
    for (uint32_t i = 0; !stop.load(); i++) {
      uint8_t key = (uint8_t)(36 + i * 7 % 48);
      StandaloneHostMIDIMessage(ui, 0x90, key, 100);
      StandaloneHostMIDIMessage(ui, 0xB0, 64, i % 3 ? 0 : 127);
      StandaloneHostMIDIMessage(ui, 0x80, key, 0);
      std::this_thread::yield();
    }
  });

  for (int i = 0; i < 40; i++) {
    PatchLoadInitial(ui);
    pthread_mutex_lock(&parameterMutex);
    ui->synth.liveParameters[P_FltCut] = ui->patch.values[P_FltCut] = (float)i / 40.0f;
    pthread_mutex_unlock(&parameterMutex);
    if (i % 10 == 0) StandaloneHostSetTempo(60 + i);
    if (i % 10 == 0) {
      fakeDevices.openRate = i % 20 ? 44100 : 48000;
      StandaloneHostOpenDevices();
      while (fakeDevices.blocks.load() < 2) std::this_thread::yield();
      EXPECT_EQ(fakeDevices.rateAtFirstBlock, fakeDevices.openRate);
    }
  }
  uint64_t seen = fakeDevices.blocks.load();
  while (fakeDevices.blocks.load() < seen + 2) std::this_thread::yield();
  stop = true;
  midi.join();
  FakeDevicesStop();
  EXPECT_EQ(fakeDevices.outputOpens, 5);
}

}  // namespace
