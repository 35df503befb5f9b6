// What the settings page changes on the host: a chosen output, MIDI input or buffer size opens again and
// is stored; refreshing lists afresh with the warnings emptied first.
#include "runtime/settings.h"
#include "tests/host/host_fixture.h"

namespace {

std::string Stored(const WideChar *key) {
  // The value comes back as an allocation that is freed here, so its text is narrowed into a
  // std::string first.
  WideChar *value = SettingsGetString(key, 0);
  std::string text = Narrow(value);
  free(value);
  return text;
}

// Start-up opens each device once. Output row 1 and then buffer size row 0 bring the output to 3
// opens, and MIDI row 1 brings the input to 2. Output row 2 and size row 4 lie past the ends of
// their lists and open nothing.
TEST(HostDeviceChoice, ChoicesOpenAgainAndAreStored) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = {"Built-in", "USB Out"};
    fakeDevices.midiInputs = {"Keys", "Pads"};
    StandaloneHostStartUp(StandaloneHostPreInitialise);
    MyPlugin *ui = &standalonePlugin;
    StandaloneHostChooseOutput(1);
    StandaloneHostChooseOutput(2);  // not listed: nothing happens
    // Played after the output choice, so its release has to come from one of the choices below.
    StandaloneHostMIDIMessage(ui, 0x90, 60, 100);
    StandaloneHostChooseMIDIInput(1);
    StandaloneHostChooseBufferSize(0);
    StandaloneHostChooseBufferSize(4);
    HostDevices *devices = StandaloneHostDevices();
    return Narrow(devices->outputs.chosenName) + ", " + Narrow(devices->midiInputs.chosenName) + ", " +
           std::to_string(devices->bufferFrames) + " frames, opens " + std::to_string(fakeDevices.outputOpens) + "/" +
           std::to_string(fakeDevices.midiOpens) + ", note " +
           (ui->synth.notes[0]->released ? "released" : "held") + "; stored " +
           Stored(kSettingStandaloneHostAudioOutputDevice) + ", " + Stored(kSettingStandaloneHostMIDIInputDevice) +
           ", " + Stored(kSettingStandaloneHostBufferSize);
  });
  EXPECT_EQ(report, "USB Out, Pads, 256 frames, opens 3/2, note released; stored USB Out, Pads, 256 samples");
}

// Two empty lists give one warning each, and the refresh must leave 2, not 4. Once outputs appear
// the MIDI warning alone remains, and the stored name picks USB Out although Built-in is the first
// row.
TEST(HostDeviceChoice, RefreshingGivesTheSameWarningsOnceAndTheNewDevices) {
  std::string report = RunInChild("StandaloneHostAudioOutputDevice=USB Out\n", [] {
    fakeDevices.outputs = {};
    fakeDevices.midiInputs = {};
    StandaloneHostStartUp(StandaloneHostPreInitialise);
    StandaloneHostRefreshDevices();
    HostDevices *devices = StandaloneHostDevices();
    std::string report = std::to_string(devices->warningCount) + " warnings; ";
    fakeDevices.outputs = {"Built-in", "USB Out"};
    StandaloneHostRefreshDevices();
    return report + std::to_string(devices->warningCount) + " warning, output " + Narrow(devices->outputs.chosenName);
  });
  EXPECT_EQ(report, "2 warnings; 1 warning, output USB Out");
}

}  // namespace
