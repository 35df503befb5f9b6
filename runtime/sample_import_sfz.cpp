// SFZ instruments need the embedded import script; until it is part of the program every SFZ file is
// refused with the format message.
#include "runtime/sample_import.h"

const char *SampleImportSFZ(const uint8_t *, uint64_t, int, int, uint64_t *, const WideChar *) {
  return "The file is not in the standard SFZ format. (SC)";
}
