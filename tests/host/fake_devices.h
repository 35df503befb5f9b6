// Device operations of a scripted platform: the lists a test names, a default output, an output or
// MIDI input that fails to open with a sentence of its own, and optionally an audio thread that calls
// the host's render step until the output is opened again.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "host/devices.h"

struct FakeDevices {
  std::vector<std::string> outputs;
  std::vector<std::string> midiInputs;
  int64_t defaultOutput = -1;  // the system's default output row, or none
  double openRate = 48000;     // 0: the output fails to open
  bool midiFails = false;
  bool audioThread = false;    // run the render step on a thread of its own while the output is open
  int preInitialised = 0;      // calls of the pre-initialisation hook, and the instances then alive
  uint64_t instancesWhenPreInitialised = 99;
  int outputOpens = 0;
  int midiOpens = 0;
  double rateAtFirstBlock = -1;
  std::atomic<uint64_t> blocks{0};
};

extern FakeDevices fakeDevices;

// The fake's own sentences for a failed opening.
constexpr const WideChar *kFakeOutputFailed = U"The fake output did not open.";
constexpr const WideChar *kFakeMIDIFailed = U"The fake MIDI input did not open.";

// Stops the fake's audio thread, if one runs.
void FakeDevicesStop();
