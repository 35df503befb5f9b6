// The standalone host's device values, shared with the platform layers: the lists that a platform's
// listing fills and its opening reads, the warnings, and the device operations each platform provides.
// The host owns the record (StandaloneHostDevices); a platform layer is handed it, so that tests can give
// the layer one of their own with fake render and MIDI functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/wide_string.h"

struct MyPlugin;
struct UIElement;

// Devices found by a listing: names as wide text, and beside each the platform's handle for opening it
// (macOS: an output's 32-bit device identifier in a block of its own, a MIDI source's name as UTF-8
// byte text; Linux: the sink name, the device path). The list owns both.
struct HostDevice {
  WideChar *name;
  void *handle;
};

struct HostDeviceList {
  HostDevice *rows;
  size_t count;
  size_t capacity;
  int64_t chosen;              // the chosen row; kept across listings
  const WideChar *chosenName;  // null when nothing is chosen
  const void *chosenHandle;
};

struct HostDevices {
  HostDeviceList outputs;
  HostDeviceList midiInputs;
  // Constant sentences, in the order the problems were found; the texts are not owned.
  const WideChar **warnings;
  size_t warningCount;
  size_t warningCapacity;
  uint32_t bufferFrames;    // the chosen buffer size
  uint32_t sampleRate;      // the chosen sample rate in Hz (the Linux output opens with it)
  double deviceSampleRate;  // set by an opening before its output starts
  // The render step: fills `frames` interleaved stereo frames. Called on the audio thread.
  void (*render)(float *buffer, uint32_t frames);
  // One channel message for the instance, taken under the host mutex. Called on the MIDI thread.
  void (*midiMessage)(void *user, uint8_t status, uint8_t data1, uint8_t data2);
  void *midiUser;
};

// Takes ownership of `name` and `handle` (both freed with free); on failure frees them and returns false.
bool HostDeviceListAdd(HostDeviceList *list, WideChar *name, void *handle);
// Frees every row and clears the chosen name and handle; the chosen row number stays.
void HostDeviceListClear(HostDeviceList *list);
// Points the chosen name and handle at row `chosen`, or at nothing when it is out of range.
void HostDeviceListChoose(HostDeviceList *list, int64_t chosen);
void HostDevicesWarn(HostDevices *host, const WideChar *sentence);

// Provided by the standalone host: its render step and its device values.
void AudioRenderBlock(float *buffer, uint32_t frames);
HostDevices *StandaloneHostDevices();

// Runs first in the standalone program, before the instance is set up: what the platform prepares
// before any window or thread exists. Main thread.
void StandaloneHostPreInitialise();

// The device operations, over StandaloneHostDevices(); each platform layer provides them (tests link
// fakes). Each adds its own sentences to the warnings when something fails. Main thread.
//
// Fills the output list; where the system names a default output, sets the chosen row to it.
void AudioListOutputDevices();
// Opens the chosen output with the chosen buffer size (and on Linux the chosen rate), stopping any
// previous output first; sets the device sample rate before the output starts and returns it, or 0
// when the output did not start.
double AudioOutputOpen();
// Fills the MIDI input list.
void MIDIListSources();
// Opens the chosen MIDI input, closing any previous one.
void MIDIInputOpen();

// The settings page's sample-rate button (host/settings_page.h): its label, and what pressing it shows
// below `button` (Linux: the four rates of the host; macOS: the system's own rate alone).
const WideChar *SampleRateButtonLabel();
void SampleRateButtonPressed(MyPlugin *ui, UIElement *button);
