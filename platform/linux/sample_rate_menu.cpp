/*
 * Shows the sample rates as a menu and applies the chosen one. SampleRateMenuItems is the body
 * both for showing the menu and for running a choice; Choose then updates the shared host record,
 * reopens the output and stores the label.
 */
#include "platform/linux/sample_rate_menu.h"

#include "editor/editor.h"
#include "host/standalone_host.h"
#include "platform/linux/audio_devices.h"
#include "runtime/settings.h"

namespace {

void Choose(MyPlugin *ui, int64_t row) {
  standaloneHost.sampleRateChosen = row;
  HostDevices *devices = &standaloneHost.devices;
  // The rate and the render entry go into the device record first, since the output is opened from
  // it.
  devices->sampleRate = kHostSampleRates[row].value;
  devices->render = AudioRenderBlock;
  LinuxAudioOutputOpen(&linuxOutput, devices);
  SettingsSetString(kSettingStandaloneHostSampleRate, kHostSampleRates[row].label);
  EditorShowPopup(&ui->editor, EDITOR_POPUP_AUDIO_SETTINGS);
}

void SampleRateChosen(MenuContext context) { EditorMenuRun(context, SampleRateMenuItems); }

}  // namespace

void SampleRateMenuItems(MenuContext context) {
  for (uint32_t row = 0; row < kHostChoiceRowCount; row++) {
    uint32_t flags = standaloneHost.sampleRateChosen == row ? MENU_CHECKED : 0;
    // A true answer means that this row was chosen.
    if (MenuAddItem(&context, kHostSampleRates[row].label, flags)) Choose(context.ui, row);
  }
}

void LinuxSampleRateButtonPressed(MyPlugin *ui, UIElement *button) {
  EditorMenuShow(ui, button, SampleRateMenuItems, SampleRateChosen, nullptr);
}

// The chosen row indexes the table directly, so it must be a valid row.
const WideChar *LinuxSampleRateButtonLabel() { return kHostSampleRates[standaloneHost.sampleRateChosen].label; }
