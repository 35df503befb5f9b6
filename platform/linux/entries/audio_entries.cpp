// The standalone host's audio device operations on Linux and the settings page's sample-rate button,
// over the host's own device values and one program-wide output (audio_devices.h).
#include "platform/linux/audio_devices.h"
#include "platform/linux/sample_rate_menu.h"

void AudioListOutputDevices() { LinuxListOutputDevices(StandaloneHostDevices()); }

double AudioOutputOpen() {
  HostDevices *host = StandaloneHostDevices();
  host->render = AudioRenderBlock;
  return LinuxAudioOutputOpen(&linuxOutput, host);
}

const WideChar *SampleRateButtonLabel() { return LinuxSampleRateButtonLabel(); }
void SampleRateButtonPressed(MyPlugin *ui, UIElement *button) { LinuxSampleRateButtonPressed(ui, button); }
