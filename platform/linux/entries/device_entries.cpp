// The standalone host's start-up preparation and MIDI input operations on Linux.
#include <X11/Xlib.h>

#include "host/devices.h"
#include "platform/linux/raw_midi.h"

// Xlib is called from the window's event thread and the main thread, so its locking is set up before
// the first instance opens a display.
void StandaloneHostPreInitialise() { XInitThreads(); }

void MIDIListSources() { LinuxMIDIListSources(StandaloneHostDevices(), kMIDIClassFolder, kMIDIDeviceFolder); }

void MIDIInputOpen() { LinuxMIDIInputOpen(&linuxMIDI, StandaloneHostDevices()); }
