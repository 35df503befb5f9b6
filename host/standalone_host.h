// The standalone program's host: the one instance it keeps for the life of the process, the device
// values (host/devices.h), the sample-rate and buffer-size choices, the tempo and the host mutex.
//
// The host mutex serialises the render step, MIDI input (and on Linux the computer keyboard), tempo
// changes and the release of held notes after devices are opened. Lock order: the instance mutex, then
// the host mutex; the parameter mutex is taken alone (the render step copies the parameters under it
// before it takes the other two), and a patch load takes it inside the instance mutex.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "host/devices.h"
#include "instance/plugin.h"

// A row of the sample-rate or buffer-size choice: its label and its value (Hz, frames).
struct HostChoiceRow {
  const WideChar *label;
  uint32_t value;
};

constexpr uint32_t kHostChoiceRowCount = 4;
extern const HostChoiceRow kHostSampleRates[kHostChoiceRowCount];  // "48 kHz" by default
extern const HostChoiceRow kHostBufferSizes[kHostChoiceRowCount];  // "1024 samples" by default
constexpr int64_t kHostSampleRateDefault = 1;
constexpr int64_t kHostBufferSizeDefault = 2;

constexpr double kHostTempoDefault = 135;
constexpr double kHostTempoLowest = 30;
constexpr double kHostTempoHighest = 300;

struct StandaloneHost {
  HostDevices devices;
  int64_t sampleRateChosen;  // row of kHostSampleRates
  int64_t bufferSizeChosen;  // row of kHostBufferSizes
  double tempo;              // beats per minute, within 30..300; written and read under the mutex
  pthread_mutex_t mutex;
};

// The program's instance and host values; zero until StandaloneHostStartUp.
extern MyPlugin standalonePlugin;
extern StandaloneHost standaloneHost;

// The program's start-up, up to the message loop: `preInitialise` (the platform's, may be null) runs
// before the instance is set up; then the instance, its editor, the scope capture, the host mutex,
// StandaloneHostInitialise, the device lists, the tempo and the stored rate and buffer size, and the
// devices opened; the settings page is popup -7 from the start. Main thread.
void StandaloneHostStartUp(void (*preInitialise)());

// The tempo a stored text gives: its first 15 cells as one formula of the formula evaluator; 135
// without a text, 30 for a formula that fails or is not finite, else held within 30..300.
double StandaloneHostTempoFromText(const WideChar *text);
// The tempo a whole formula gives (null counts as failed): 30 when it fails or is not finite, else
// held within 30..300.
double StandaloneHostTempoFromFormula(const char *formula);
// Stores the tempo (held within 30..300) under the host mutex, and in the settings as "%.2f".
void StandaloneHostSetTempo(double tempo);

// Chooses and opens the output and the MIDI input from the lists (the stored names first, by exact
// comparison, the first of equal names winning), then releases every held note. Main thread.
void StandaloneHostOpenDevices();

// What the settings page changes: each choice opens the device again and is stored (the output's name,
// the MIDI input's name, the buffer size's label); a new MIDI input also releases every held note. A
// row out of range changes nothing. Main thread.
void StandaloneHostChooseOutput(int64_t row);
void StandaloneHostChooseMIDIInput(int64_t row);
void StandaloneHostChooseBufferSize(int64_t row);
// Lists the devices afresh and opens them again, with the warnings emptied first.
void StandaloneHostRefreshDevices();

// One channel message for the instance, under the host mutex: the MIDI input's entry (and the Linux
// computer keyboard's). `user` is the instance.
void StandaloneHostMIDIMessage(void *user, uint8_t status, uint8_t data1, uint8_t data2);
