// The standalone host's audio device operations on Linux, over the host's own device values and one
// program-wide output (audio_devices.h).
#include "platform/linux/audio_devices.h"

void AudioListOutputDevices() { LinuxListOutputDevices(StandaloneHostDevices()); }

double AudioOutputOpen() {
  HostDevices *host = StandaloneHostDevices();
  host->render = AudioRenderBlock;
  return LinuxAudioOutputOpen(&linuxOutput, host);
}
