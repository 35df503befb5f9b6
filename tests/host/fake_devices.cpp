/*
 * Plays the part of the platform's audio and MIDI layer: listing copies a test's names into the
 * host's lists, and opening counts the call and sets the rate. If asked, opening also starts a
 * thread that calls the host's render step until the stop flag is set. Tests set fakeDevices
 * before the host lists or opens.
 */
#include "tests/host/fake_devices.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/settings_page.h"
#include "instance/plugin.h"
#include "tests/support/wide.h"

FakeDevices fakeDevices;

namespace {

std::thread audio;
std::atomic<bool> stopAudio{false};

void Fill(HostDeviceList *list, const std::vector<std::string> &names) {
  HostDeviceListClear(list);
  for (const std::string &name : names) {
    HostDeviceListAdd(list, WideStringFromBytes(name.data(), (int64_t)name.size()), strdup(name.c_str()));
  }
}

void AudioLoop(HostDevices *host, uint32_t frames) {
  std::vector<float> buffer(2 * frames);
  while (!stopAudio.load()) {
    // Keeps the rate that the first block after an opening sees, which shows whether it was set
    // before rendering began.
    if (fakeDevices.blocks++ == 0) fakeDevices.rateAtFirstBlock = host->deviceSampleRate;
    host->render(buffer.data(), frames);
  }
}

}  // namespace

void FakeDevicesStop() {
  if (!audio.joinable()) return;
  stopAudio = true;
  audio.join();
  // Cleared after the join, or the next thread would leave its loop at once.
  stopAudio = false;
}

void StandaloneHostPreInitialise() {
  fakeDevices.preInitialised++;
  fakeDevices.instancesWhenPreInitialised = PluginInstanceCount();
}

void AudioListOutputDevices() {
  HostDevices *host = StandaloneHostDevices();
  Fill(&host->outputs, fakeDevices.outputs);
  if (fakeDevices.defaultOutput >= 0) host->outputs.chosen = fakeDevices.defaultOutput;
}

double AudioOutputOpen() {
  HostDevices *host = StandaloneHostDevices();
  // The old thread reads the rate and counts blocks, so it has to end before either is set again.
  FakeDevicesStop();
  fakeDevices.outputOpens++;
  fakeDevices.blocks = 0;
  host->deviceSampleRate = fakeDevices.openRate;
  if (fakeDevices.openRate == 0) {
    HostDevicesWarn(host, kFakeOutputFailed);
    return 0;
  }
  if (fakeDevices.audioThread) audio = std::thread(AudioLoop, host, host->bufferFrames);
  return fakeDevices.openRate;
}

void MIDIListSources() { Fill(&StandaloneHostDevices()->midiInputs, fakeDevices.midiInputs); }

void MIDIInputOpen() {
  fakeDevices.midiOpens++;
  if (fakeDevices.midiFails) HostDevicesWarn(StandaloneHostDevices(), kFakeMIDIFailed);
}

const WideChar *SampleRateButtonLabel() { return kNativeSampleRateLabel; }
void SampleRateButtonPressed(MyPlugin *ui, UIElement *button) { NativeSampleRateButtonPressed(ui, button); }
