// The program's instance and host values, and what the platform's audio and MIDI threads call.
#include <cstring>

#include "engine/render_step.h"
#include "host/standalone_host.h"

// Passes the platform's audio and MIDI calls on to the program's one instance: a render gets the
// host mutex and the tempo by pointer through its clock, while a MIDI message is handled wholly
// under that mutex.
MyPlugin standalonePlugin;
StandaloneHost standaloneHost;

HostDevices *StandaloneHostDevices() { return &standaloneHost.devices; }

void AudioRenderBlock(float *buffer, uint32_t frames) {
  double rate = standaloneHost.devices.deviceSampleRate;
  // Written as a negation so that NaN is caught as well as zero.
  if (!(rate > 0)) {
    memset(buffer, 0, frames * 2 * sizeof(float));
    return;
  }
  SynthRenderClock clock = {&standaloneHost.mutex, rate, &standaloneHost.tempo};
  SynthRenderStep(&standalonePlugin.synth, &clock, buffer, frames);
}

void StandaloneHostMIDIMessage(void *user, uint8_t status, uint8_t data1, uint8_t data2) {
  pthread_mutex_lock(&standaloneHost.mutex);
  MIDIProcessMessage(static_cast<MyPlugin *>(user), status, data1, data2);
  pthread_mutex_unlock(&standaloneHost.mutex);
}
