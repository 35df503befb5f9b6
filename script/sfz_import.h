// The SFZ import script's source text (script/sfz_import.script), embedded at build time. It calls the
// five host functions of the SFZ import (runtime/sample_import_sfz.h).
#pragma once

#include <stdint.h>

extern const char kScriptSFZImport[];
extern const uint64_t kScriptSFZImportLength;
