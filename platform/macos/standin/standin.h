// Scripting the stand-in frameworks: the fake device table behind the Core Audio hardware interface,
// the fake HAL output unit (with an optional I/O thread of its own), and the fake MIDI server with its
// sources. Tests and demonstrations set these up before calling the macOS layer; every reset returns
// to an empty system with no failures.
#pragma once

#include <AudioUnit/AudioUnit.h>
#include <CoreAudio/CoreAudio.h>
#include <CoreMIDI/CoreMIDI.h>

#include <string>
#include <vector>

// Audio devices.

struct StandinAudioDevice {
  AudioDeviceID id;
  const char *name;
  std::vector<UInt32> outputChannels;  // channel count of each output buffer
  bool failName;
  bool failConfigurationSize;
  bool failConfiguration;
};

void StandinAudioReset();
void StandinAudioAddDevice(const StandinAudioDevice &device);
void StandinAudioSetDefaultOutput(AudioDeviceID device);
void StandinAudioFailDeviceListSize();
void StandinAudioFailDeviceList();

// The output unit's operations, in the order an opening makes them; each may be made to fail.
enum StandinUnitStep {
  kStandinUnitFind,
  kStandinUnitNew,
  kStandinUnitInitialiseFirst,
  kStandinUnitDisableInput,
  kStandinUnitEnableOutput,
  kStandinUnitDevice,
  kStandinUnitCallback,
  kStandinUnitBufferSize,
  kStandinUnitInitialiseSecond,
  kStandinUnitFormat,
  kStandinUnitStart,
};
void StandinAudioFailUnitStep(StandinUnitStep step);

// The stream format the unit reports (default: 44100 Hz interleaved stereo 32-bit float).
void StandinAudioSetFormat(const AudioStreamBasicDescription &format);
// The buffers the I/O thread asks to be filled: the channel count of each (default one of 2).
void StandinAudioSetOutputBuffers(const std::vector<UInt32> &channels);
// Whether a started unit runs its own I/O thread (default off: tests render with StandinAudioRender).
void StandinAudioUseThread(bool on);

// One line per unit call: "new U", "initialise U", "uninitialise U", "set U PROPERTY SCOPE ELEMENT VALUE"
// (VALUE the first 32-bit word, or "callback"), "get U PROPERTY", "start U", "stop U", "dispose U".
std::string StandinAudioLog();
void StandinAudioClearLog();
// Calls the started unit's render callback once from the calling thread; false when no unit is started.
bool StandinAudioRender(AudioBufferList *buffers, UInt32 frames);
// Blocks the I/O threads have rendered since the reset, and the units not yet disposed of.
UInt64 StandinAudioThreadBlocks();
int StandinAudioUnitsAlive();
// The buffer size in frames last set on a unit (0 before).
UInt32 StandinAudioBufferFrames();

// MIDI.

void StandinMIDIReset();
// A source of the server; `name` null gives a source without a name. `unconvertible` gives a name whose
// conversion to UTF-8 fails; `missing` a null endpoint in the source list.
void StandinMIDIAddSource(const char *name, bool unconvertible = false, bool missing = false);

enum StandinMIDIStep { kStandinMIDIClient, kStandinMIDIPort, kStandinMIDIConnect };
void StandinMIDIFail(StandinMIDIStep step);
// 1: packets follow each other packed; 4: each packet starts at a multiple of 4 bytes.
void StandinMIDISetPacketAlignment(int alignment);
// Delivers one packet list holding these packets to every port connected to source `index`, on the
// calling thread (it stands for the MIDI server's thread).
void StandinMIDISend(ItemCount index, const std::vector<std::vector<Byte>> &packets);
// One line per call: "client NAME", "port NAME", "connect SOURCE", "dispose port", "dispose client".
std::string StandinMIDILog();
int StandinMIDIObjectsAlive();
