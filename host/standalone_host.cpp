// The standalone host: start-up, the render step and the choice of devices.
#include "host/standalone_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "editor/editor.h"
#include "engine/status.h"
#include "host/platform.h"
#include "host/settings_page.h"
#include "runtime/settings.h"
#include "script/formula.h"
#include "startup/startup.h"

// The label is also the text kept in the settings and matched at start-up. Changing one makes a
// stored choice unknown, and the default row is used instead.
const HostChoiceRow kHostSampleRates[kHostChoiceRowCount] = {
    {U"44.1 kHz", 44100}, {U"48 kHz", 48000}, {U"88.2 kHz", 88200}, {U"96 kHz", 96000}};
const HostChoiceRow kHostBufferSizes[kHostChoiceRowCount] = {
    {U"256 samples", 256}, {U"512 samples", 512}, {U"1024 samples", 1024}, {U"2048 samples", 2048}};

namespace {

// A longer stored text is cut to this length, not refused; a tempo as the host writes it, such as
// 120.00, needs six cells.
constexpr size_t kTempoTextCells = 15;

// Neither text may be null, since a view measures its text up to the terminator.
bool SameText(const WideChar *a, const WideChar *b) { return std::u32string_view(a) == std::u32string_view(b); }

// The row whose label the setting `key` holds, or `row` when it holds none of them.
int64_t StoredChoice(const WideChar *key, const HostChoiceRow *rows, int64_t row) {
  WideChar *stored = SettingsGetString(key, 0);
  if (!stored) return row;
  for (uint32_t i = 0; i < kHostChoiceRowCount; i++) {
    if (SameText(stored, rows[i].label)) {
      row = i;
      break;
    }
  }
  free(stored);
  return row;
}

// Chooses the first row named as the setting `key`; without one the chosen row stays, or is 0 when it
// is out of range. Then points the chosen name and handle at it.
void ChooseStored(HostDeviceList *list, const WideChar *key) {
  int64_t chosen = list->chosen;
  // A shorter list can leave the old number past its end: row 5 of a list of 2 becomes row 0. A
  // valid number stays, which keeps the system's default output when the stored name is not
  // listed.
  if (chosen < 0 || static_cast<size_t>(chosen) >= list->count) chosen = 0;
  if (WideChar *stored = SettingsGetString(key, 0)) {
    for (size_t i = 0; i < list->count; i++) {
      if (SameText(stored, list->rows[i].name)) {
        chosen = static_cast<int64_t>(i);
        break;
      }
    }
    free(stored);
  }
  HostDeviceListChoose(list, chosen);
}

}  // namespace

double StandaloneHostTempoFromText(const WideChar *text) {
  // Only a missing setting gives the default tempo; a stored text that does not evaluate gives the
  // lowest one.
  if (!text) return kHostTempoDefault;
  char *formula = WideStringToNarrow(text, std::min(WideStringLength(text), kTempoTextCells));
  double tempo = StandaloneHostTempoFromFormula(formula);
  free(formula);
  return tempo;
}

double StandaloneHostTempoFromFormula(const char *formula) {
  double tempo = formula ? ExpressionEvaluate(formula, 0) : 0;
  // The finite test is needed because a NaN compares false with everything and would pass the
  // range check. Infinity also ends at the lowest tempo, while a finite 500 is held to 300.
  if (!std::isfinite(tempo) || tempo < kHostTempoLowest) return kHostTempoLowest;
  return std::min(tempo, kHostTempoHighest);
}

void StandaloneHostSetTempo(double tempo) {
  if (!std::isfinite(tempo) || tempo < kHostTempoLowest) tempo = kHostTempoLowest;
  tempo = std::min(tempo, kHostTempoHighest);
  // The lock covers just the store; the formatting and the settings call below work on the local
  // copy.
  pthread_mutex_lock(&standaloneHost.mutex);
  standaloneHost.tempo = tempo;
  pthread_mutex_unlock(&standaloneHost.mutex);
  char text[32];
  snprintf(text, sizeof text, "%.2f", tempo);
  WideChar *wide = WideStringFromBytes(text, -1);
  if (wide) SettingsSetString(kSettingStandaloneHostBPM, wide);
  free(wide);
}

void StandaloneHostStartUp(void (*preInitialise)()) {
  if (preInitialise) preInitialise();
  EditorSetPopupPage(EDITOR_POPUP_AUDIO_SETTINGS, &kAudioSettingsPage);
  MyPlugin *ui = &standalonePlugin;
  PluginInitialise(ui);
  EditorInitialise(&ui->editor, ui);
  StatusSet(ui->status.scopeCapture, 1);
  // Must precede the opening of devices, since the MIDI callback and the release of held notes
  // both lock it.
  pthread_mutex_init(&standaloneHost.mutex, nullptr);
  HostDevices *devices = &standaloneHost.devices;
  // The callbacks are in place before anything is opened, because a device may call them from its
  // own thread as soon as it runs.
  devices->render = AudioRenderBlock;
  devices->midiMessage = StandaloneHostMIDIMessage;
  devices->midiUser = ui;
  StandaloneHostInitialise(ui);

  // Both listings come before the opening, which looks up the stored names in these lists.
  MIDIListSources();
  AudioListOutputDevices();

  WideChar *tempo = SettingsGetString(kSettingStandaloneHostBPM, 0);
  // Written without the mutex: no audio output or MIDI input has been opened yet.
  standaloneHost.tempo = StandaloneHostTempoFromText(tempo);
  free(tempo);

  // A stored "96 kHz" gives row 3; a missing or unknown text gives the default row.
  standaloneHost.sampleRateChosen =
      StoredChoice(kSettingStandaloneHostSampleRate, kHostSampleRates, kHostSampleRateDefault);
  standaloneHost.bufferSizeChosen =
      StoredChoice(kSettingStandaloneHostBufferSize, kHostBufferSizes, kHostBufferSizeDefault);

  // Comes last, as it uses the lists, the callbacks, the mutex and both chosen rows set above.
  StandaloneHostOpenDevices();
}

namespace {

// The chosen rate and buffer size, as the output opens with them.
void TakeChoices(HostDevices *devices) {
  // Read from the tables at each opening, so a newly chosen row takes effect then: buffer row 1
  // gives 512 frames.
  devices->sampleRate = kHostSampleRates[standaloneHost.sampleRateChosen].value;
  devices->bufferFrames = kHostBufferSizes[standaloneHost.bufferSizeChosen].value;
}

void OpenOutput(HostDevices *devices) {
  TakeChoices(devices);
  // The opening stores the rate in the record itself, before its output starts. After a failed one no
  // output runs, and the render step would give silence.
  if (AudioOutputOpen() == 0) devices->deviceSampleRate = 0;
}

void ReleaseHeldNotes() {
  // A MIDI message may arrive on its own thread meanwhile, and it changes the synth under this
  // same mutex.
  pthread_mutex_lock(&standaloneHost.mutex);
  SynthNotesReleaseAll(&standalonePlugin.synth);
  pthread_mutex_unlock(&standaloneHost.mutex);
}

bool Listed(const HostDeviceList *list, int64_t row) { return row >= 0 && static_cast<size_t>(row) < list->count; }

}  // namespace

void StandaloneHostOpenDevices() {
  HostDevices *devices = &standaloneHost.devices;
  // Done here as well as in OpenOutput, so the record holds the chosen values even when there is
  // no output to open.
  TakeChoices(devices);
  if (devices->outputs.count == 0) {
    HostDevicesWarn(devices, U"No audio output devices could be found (S1).");
  } else {
    ChooseStored(&devices->outputs, kSettingStandaloneHostAudioOutputDevice);
    OpenOutput(devices);
  }
  if (devices->midiInputs.count == 0) {
    HostDevicesWarn(devices, U"No MIDI input devices could be found (S2).");
  } else {
    ChooseStored(&devices->midiInputs, kSettingStandaloneHostMIDIInputDevice);
    MIDIInputOpen();
  }
  // Notes held while the devices changed (the computer keyboard plays without a MIDI input) would
  // otherwise hang.
  ReleaseHeldNotes();
}

void StandaloneHostChooseOutput(int64_t row) {
  HostDevices *devices = &standaloneHost.devices;
  if (!Listed(&devices->outputs, row)) return;
  HostDeviceListChoose(&devices->outputs, row);
  OpenOutput(devices);
  // The name is stored whether or not the output started, so the choice is tried again at the next
  // start.
  SettingsSetString(kSettingStandaloneHostAudioOutputDevice, devices->outputs.chosenName);
}

void StandaloneHostChooseMIDIInput(int64_t row) {
  HostDevices *devices = &standaloneHost.devices;
  if (!Listed(&devices->midiInputs, row)) return;
  HostDeviceListChoose(&devices->midiInputs, row);
  MIDIInputOpen();
  // The note-offs of keys held on the previous input can no longer arrive, so its notes are ended
  // here.
  ReleaseHeldNotes();
  SettingsSetString(kSettingStandaloneHostMIDIInputDevice, devices->midiInputs.chosenName);
}

void StandaloneHostChooseBufferSize(int64_t row) {
  if (row < 0 || row >= kHostChoiceRowCount) return;
  standaloneHost.bufferSizeChosen = row;
  // Without a chosen output the row is only remembered, and the next opening takes it.
  if (standaloneHost.devices.outputs.chosenName) OpenOutput(&standaloneHost.devices);
  SettingsSetString(kSettingStandaloneHostBufferSize, kHostBufferSizes[row].label);
}

void StandaloneHostRefreshDevices() {
  HostDevices *devices = &standaloneHost.devices;
  // Clearing keeps the chosen row number, which remains the fallback when the stored name is
  // missing from the new list.
  HostDeviceListClear(&devices->outputs);
  HostDeviceListClear(&devices->midiInputs);
  // Reset before the listings, which add warnings of their own. The sentences are constants, so
  // there is nothing to free.
  devices->warningCount = 0;
  MIDIListSources();
  AudioListOutputDevices();
  StandaloneHostOpenDevices();
}
