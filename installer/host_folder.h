// The FL Studio folder as the installer takes it from the host's per-user registry value, which names
// the host's program file. The value is someone else's data, so it is only trusted when it names an
// absolute drive path ("C:\...") without any ".." component; the folder is the value up to its last
// '\'. (Whether that folder exists is asked of the system by the caller.)
#pragma once

#include <cstddef>

// Writes the folder (zero-terminated, without a trailing '\') into `folder`; false when the value is
// not acceptable or the folder does not fit in `capacity` units with its terminator. `length` counts
// the value's units; a terminator within it ends the value.
bool InstallerHostFolderFromValue(const char16_t *value, size_t length, char16_t *folder, size_t capacity);
