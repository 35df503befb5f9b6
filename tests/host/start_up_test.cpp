// The host's start-up, each case a fresh program (a child process) with its own settings file.
#include <cstdio>

#include "tests/host/host_fixture.h"
#include "tests/support/test_platform.h"

namespace {

// Joins the start-up's warnings in the order they are stored, with " | " between them, so that a
// case can demand both their text and their order in one string. With no warnings the result is
// empty, and StartUpReport then leaves that part out.
std::string Warnings() {
  std::string text;
  HostDevices *devices = StandaloneHostDevices();
  for (size_t i = 0; i < devices->warningCount; i++) text += (i ? " | " : "") + Narrow(devices->warnings[i]);
  return text;
}

// What a start-up leaves: the tempo, the rate and buffer rows, the chosen devices and the warnings.
std::string StartUpReport() {
  // The fakes must be filled in before this call, since start-up picks and opens the devices
  // inside it. The lines after it only read what it left behind.
  StandaloneHostStartUp(StandaloneHostPreInitialise);
  HostDevices *devices = StandaloneHostDevices();
  char text[512];
  // Each chosen row is printed with its value in brackets, so a row that disagrees with the rate
  // or size in use shows up: rate row 3 must come with 96000. A device that was not chosen appears
  // as "(null)". The two open counts are the output's, then the MIDI input's.
  snprintf(text, sizeof text, "tempo %.2f rate %lld (%u) buffer %lld (%u) output %s midi %s opens %d/%d", standaloneHost.tempo,
           (long long)standaloneHost.sampleRateChosen, devices->sampleRate, (long long)standaloneHost.bufferSizeChosen,
           devices->bufferFrames, Narrow(devices->outputs.chosenName).c_str(),
           Narrow(devices->midiInputs.chosenName).c_str(), fakeDevices.outputOpens, fakeDevices.midiOpens);
  // The warnings are added outside the fixed buffer, so a long warning cannot be cut short by it.
  std::string warnings = Warnings();
  return text + (warnings.empty() ? "" : " warnings " + warnings);
}

// One start-up: the text of the settings file, the devices the fakes offer, and the beginning the
// report must have. defaultOutput is an index into outputs, and -1 stands for no default. An
// openRate of 0 makes the output fail to open.
struct Case {
  const char *name;
  std::string settings;
  std::vector<std::string> outputs, midiInputs;
  int64_t defaultOutput;
  double openRate;
  const char *wanted;
};

// Two outputs share a name, and "Spare" sits at index 3, which the cases with a default output of
// 3 rely on.
const std::vector<std::string> kOutputs = {"Built-in", "USB Out", "USB Out", "Spare"};
const std::vector<std::string> kInputs = {"Keys", "Pads"};
// The report after the tempo when the settings name no rate, buffer or device. It leaves the tempo
// out so that it fits cases with any tempo.
const char *kDefaults = "rate 1 (48000) buffer 2 (1024) output Built-in midi Keys opens 1/1";

// Without a stored tempo the result is 135. A stored one is evaluated as a formula and held
// between 30 and 300: 2*60.5 gives 121, 500 gives 300 and 0 gives 30. Text that is not one
// complete, finite formula also gives 30, not 135. An unknown label leaves the default row. A
// stored device name that exists wins over the system's default output, and the first device is
// the last resort.
const Case kCases[] = {
    {"no tempo", "", kOutputs, kInputs, -1, 48000, "tempo 135.00 rate 1 (48000) buffer 2 (1024) output Built-in midi Keys opens 1/1"},
    {"tempo above the range", "StandaloneHostBPM=500\n", kOutputs, kInputs, -1, 48000, "tempo 300.00 "},
    {"tempo 0", "StandaloneHostBPM=0\n", kOutputs, kInputs, -1, 48000, "tempo 30.00 "},
    {"a formula", "StandaloneHostBPM=2*60.5\n", kOutputs, kInputs, -1, 48000, "tempo 121.00 "},
    {"a bad formula", "StandaloneHostBPM=3 +* 4\n", kOutputs, kInputs, -1, 48000, "tempo 30.00 "},
    {"text after the formula", "StandaloneHostBPM=120 130\n", kOutputs, kInputs, -1, 48000, "tempo 30.00 "},
    {"an endless tempo", "StandaloneHostBPM=1/0\n", kOutputs, kInputs, -1, 48000, "tempo 30.00 "},
    // The first 15 of 20 cells give 200; all of them would give 188.30.
    {"a long text", "StandaloneHostBPM=100+50+25+12+13*0.10\n", kOutputs, kInputs, -1, 48000, "tempo 200.00 "},
    {"unknown labels", "StandaloneHostSampleRate=22 kHz\nStandaloneHostBufferSize=4096 samples\n", kOutputs, kInputs,
     -1, 48000, "tempo 135.00 rate 1 (48000) buffer 2 (1024) "},
    {"known labels", "StandaloneHostSampleRate=96 kHz\nStandaloneHostBufferSize=256 samples\n", kOutputs, kInputs, -1,
     48000, "tempo 135.00 rate 3 (96000) buffer 0 (256) "},
    {"a label in another case", "StandaloneHostSampleRate=48 KHZ\n", kOutputs, kInputs, -1, 48000, "tempo 135.00 rate 1 "},
    {"stored devices, the first of equal names",
     "StandaloneHostAudioOutputDevice=USB Out\nStandaloneHostMIDIInputDevice=Pads\n", kOutputs, kInputs, 3, 48000,
     "tempo 135.00 rate 1 (48000) buffer 2 (1024) output USB Out midi Pads opens 1/1"},
    {"the system's default output", "", kOutputs, kInputs, 3, 48000, "tempo 135.00 rate 1 (48000) buffer 2 (1024) output Spare midi Keys"},
    {"stored devices no longer there", "StandaloneHostAudioOutputDevice=Gone\nStandaloneHostMIDIInputDevice=Gone\n",
     kOutputs, kInputs, -1, 48000, "tempo 135.00 rate 1 (48000) buffer 2 (1024) output Built-in midi Keys"},
    {"a default output out of range", "", kOutputs, kInputs, 9, 48000, "tempo 135.00 rate 1 (48000) buffer 2 (1024) output Built-in"},
    {"no output", "", {}, kInputs, -1, 48000,
     "tempo 135.00 rate 1 (48000) buffer 2 (1024) output (null) midi Keys opens 0/1 warnings No audio output devices "
     "could be found (S1)."},
    {"no MIDI input", "", kOutputs, {}, -1, 48000,
     "tempo 135.00 rate 1 (48000) buffer 2 (1024) output Built-in midi (null) opens 1/0 warnings No MIDI input devices "
     "could be found (S2)."},
    {"no devices at all", "", {}, {}, -1, 48000,
     "tempo 135.00 rate 1 (48000) buffer 2 (1024) output (null) midi (null) opens 0/0 warnings No audio output devices "
     "could be found (S1). | No MIDI input devices could be found (S2)."},
    {"an output that fails", "StandaloneHostAudioOutputDevice=Spare\n", kOutputs, kInputs, -1, 0,
     "tempo 135.00 rate 1 (48000) buffer 2 (1024) output Spare midi Keys opens 1/1 warnings The fake output did not "
     "open."},
};

TEST(HostStartUp, SettingsAndDevicesGiveTheStartingValues) {
  for (const Case &c : kCases) {
    // Start-up fills globals such as standaloneHost, so a case run in the same process would see
    // the values of the one before. The checks stay in the parent and work on the returned string
    // alone.
    std::string report = RunInChild(c.settings, [&] {
      fakeDevices.outputs = c.outputs;
      fakeDevices.midiInputs = c.midiInputs;
      fakeDevices.defaultOutput = c.defaultOutput;
      fakeDevices.openRate = c.openRate;
      return StartUpReport();
    });
    // The wanted text is a prefix of the report. A report shorter than it fails too, because
    // substr then returns the whole report.
    EXPECT_EQ(report.substr(0, strlen(c.wanted)), c.wanted) << c.name;
    // A wanted text this short names only the tempo, as "tempo 300.00 " does with 13 characters,
    // so the rest of the report must still be the defaults. This shows that an odd tempo does not
    // disturb the rate, the buffer or the devices. "tempo 135.00 rate 1 " has exactly 20
    // characters and skips this check.
    if (strlen(c.wanted) < 20) {
      EXPECT_NE(report.find(kDefaults), std::string::npos) << c.name << ": " << report;
    }
  }
}

// The platform's hook runs before the instance exists; the platform's own start-up after the editor.
TEST(HostStartUp, ThePlatformIsPreparedFirstAndInitialisedAfterTheEditor) {
  std::string report = RunInChild("", [] {
    fakeDevices.outputs = kOutputs;
    StandaloneHostStartUp(StandaloneHostPreInitialise);
    std::string order;
    // Only the two calls whose order matters are kept, in the order they were recorded. Each name
    // is followed by a space, which is why the expected string ends in one.
    for (const TestPlatformCall &call : TestPlatformCalls()) {
      if (call.function == "PlatformGraphicsInitialiseInstance" || call.function == "StandaloneHostInitialise") {
        order += call.function + " ";
      }
    }
    char text[128];
    snprintf(text, sizeof text, "hook %d with %llu instances, scope %d, ", fakeDevices.preInitialised,
             (unsigned long long)fakeDevices.instancesWhenPreInitialised, standalonePlugin.status.scopeCapture);
    return text + order;
  });
  EXPECT_EQ(report, "hook 1 with 0 instances, scope 1, PlatformGraphicsInitialiseInstance StandaloneHostInitialise ");
}

// Notes held while the devices reopen are let go, with a MIDI input or without one (the computer
// keyboard plays without it).
TEST(HostStartUp, OpeningDevicesReleasesHeldNotes) {
  for (bool withMIDI : {true, false}) {
    std::string report = RunInChild("", [&] {
      fakeDevices.outputs = kOutputs;
      if (withMIDI) fakeDevices.midiInputs = kInputs;
      StandaloneHostStartUp(StandaloneHostPreInitialise);
      MyPlugin *ui = &standalonePlugin;
      StandaloneHostMIDIMessage(ui, 0xB0, 64, 127);  // the sustain pedal down
      // Key 60 stays down, while key 64 is lifted with the pedal down, so reopening the devices
      // meets one held note and one sustained note.
      StandaloneHostMIDIMessage(ui, 0x90, 60, 100);
      StandaloneHostMIDIMessage(ui, 0x90, 64, 100);
      StandaloneHostMIDIMessage(ui, 0x80, 64, 0);  // sustained by the pedal
      StandaloneHostOpenDevices();
      std::string notes;
      SynthInstance *synth = &ui->synth;
      // Released notes are still in the array here, so their flags can be read. Both must be
      // released and neither sustained, in the order they were played.
      for (uint64_t i = 0; i < synth->noteCount; i++) {
        SynthNote *note = synth->notes[i];
        notes += std::to_string(note->key) + (note->released ? " released" : " held") +
                 (note->sustained ? " sustained; " : "; ");
      }
      return notes;
    });
    EXPECT_EQ(report, "60 released; 64 released; ") << (withMIDI ? "with" : "without") << " a MIDI input";
  }
}

}  // namespace
