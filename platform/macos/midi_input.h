// MIDI input through Core MIDI: listing the sources and connecting the chosen one to an input port
// whose read callback frames the incoming bytes (midi_framing.h) into channel messages for the host.
// Problems become sentences on the host's warnings list (device_host.h).
//
// Listing and opening run on the main thread; the read callback runs on Core MIDI's thread and alone
// touches the framer, which keeps an unfinished message across packet lists and across a change of
// source.
#pragma once

#include <CoreMIDI/CoreMIDI.h>

#include "platform/macos/device_host.h"
#include "host/midi_framing.h"

// A zeroed record has no client or port.
struct CoreMIDIInput {
  MIDIClientRef client;
  MIDIPortRef port;
  MIDIFramer framer;
  HostDevices *host;  // whose midiMessage receives the messages
};

// Fills host->midiInputs (emptied first) with every source that has a name.
void CoreMIDIListSources(HostDevices *host);
// Disposes of the current port and client and connects the chosen source.
void CoreMIDIInputOpen(CoreMIDIInput *input, HostDevices *host);
void CoreMIDIInputClose(CoreMIDIInput *input);

void MIDIInputReadCallback(const MIDIPacketList *packets, void *input, void *source);
