// The standalone host's start-up preparation and MIDI input operations on Linux.
#include <X11/Xlib.h>

#include "host/devices.h"

// Xlib is called from the window's event thread and the main thread, so its locking is set up before
// the first instance opens a display.
void StandaloneHostPreInitialise() { XInitThreads(); }

// Raw MIDI devices are read by a later layer; until then the list is empty and nothing is opened.
void MIDIListSources() { HostDeviceListClear(&StandaloneHostDevices()->midiInputs); }

void MIDIInputOpen() {}
