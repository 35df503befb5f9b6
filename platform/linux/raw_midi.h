// Raw MIDI input on Linux: the devices the sound class lists (each entry named "midi..." with the
// identification text of its card) and the device nodes beside them, and the reading of the open
// device in the event loop.
//
// The device is read without blocking, as much as is there up to one piece per pass, through the
// framer of host/midi_framing.h (running status, real-time bytes inside messages, system-exclusive
// messages ended by their 0xF7 or the next status byte), so a long system-exclusive dump never stalls
// the editor. A device that hangs up (unplugged, or a FIFO whose writer left) is closed and the framer
// starts afresh; a message cut off by the hang-up is dropped. Main thread only.
#pragma once

#include <cstdint>

#include "host/devices.h"
#include "host/midi_framing.h"

// Where the system keeps the sound class and the raw MIDI device nodes.
constexpr const char *kMIDIClassFolder = "/sys/class/sound";
constexpr const char *kMIDIDeviceFolder = "/dev/snd";

// Bytes read in one pass at most.
constexpr size_t kMIDIReadPiece = 4096;

struct LinuxMIDIInput {
  int descriptor;       // the open device, counted as an open file handle; -1 when none
  uint32_t generation;  // counts the openings, so the loop sees a reopened input
  MIDIFramer framer;
};

// The program's input, closed at start.
extern LinuxMIDIInput linuxMIDI;

// Fills `host`'s MIDI list from `classFolder`, in the folder's order: names are the identification
// texts, handles the device paths in `deviceFolder`. Prints "found midi device '%s'" for each.
void LinuxMIDIListSources(HostDevices *host, const char *classFolder, const char *deviceFolder);
// Closes the open device and opens the chosen one read-only; warns "MIDI input could not be started."
// when it does not open.
void LinuxMIDIInputOpen(LinuxMIDIInput *input, HostDevices *host);
void LinuxMIDIInputClose(LinuxMIDIInput *input);
// Reads what the device holds, at most one piece, and hands each channel message to `host`'s MIDI
// entry. A hang-up, an error or the end of the stream closes the device. Answers whether bytes came.
bool LinuxMIDIInputRead(LinuxMIDIInput *input, HostDevices *host);
