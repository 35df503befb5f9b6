// The base library's source text (script/base_library.script), embedded at build time.
#pragma once

#include <stdint.h>

extern const char kScriptBaseLibrary[];
extern const uint64_t kScriptBaseLibraryLength;
