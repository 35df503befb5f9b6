// The host's audio device operations on Linux, over a device record handed in (host/devices.h): the
// output list from pacmd's sinks, and the PulseAudio output opened on the chosen one at the chosen
// rate. Main thread only.
//
// Where pacmd lists no sink (a desktop whose sound server speaks the PulseAudio protocol without
// being PulseAudio answers pacmd with nothing), the list holds the one row "Default output", which
// connects to the server's default sink; only when that connection fails too is there "No audio output
// devices could be found (S1)." on the warnings.
#pragma once

#include "host/devices.h"
#include "platform/linux/pulse_output.h"

// Empties host->outputs and fills it: names are the sinks' descriptions, handles their names ("??"
// where pacmd gave fewer names than descriptions). The default sink's pacmd index becomes the chosen
// row. pacmd's problems go to the warnings.
void LinuxListOutputDevices(HostDevices *host);

// Stops the current output; with a row chosen, connects to its sink at host->sampleRate with
// host->bufferFrames and starts `output` calling host->render. Returns the device sample rate (stored in
// host->deviceSampleRate before the output starts), or 0 when nothing plays. A failed connection shows
// "Audio playback could not be started." through zenity, without waiting for it.
double LinuxAudioOutputOpen(PulseOutput *output, HostDevices *host);

// The program's one output.
extern PulseOutput linuxOutput;
