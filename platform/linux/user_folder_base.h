// The folder below which the user content folders have their defaults on Linux: the documents folder.
#pragma once

#include "runtime/wide_string.h"

// "XDG_DOCUMENTS" when set; else "HOME" followed by "/Documents"; else ".". An empty variable counts
// as unset. Owned by the caller (free); null without memory.
WideChar *LinuxUserFolderBase();
