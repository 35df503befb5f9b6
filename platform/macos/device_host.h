// What the macOS device layer shares with the standalone host: the host's device record and the
// device operations (host/devices.h), which device_entries.cpp implements over Core Audio and Core MIDI.
#pragma once

#include "host/devices.h"
