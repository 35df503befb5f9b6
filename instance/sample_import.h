// Importing a WAV file (a recording or a wavetable) into the sample library: decode it into
// "import.dat" in the library folder, name it by its identifier (the FNV-1a hash of the file's bytes and
// the root key) and append its entry to "index.ini".
//
// Every check runs before "import.dat" is renamed into the library: a decoded sample larger than
// 0x1FFFFFFF bytes, or longer than the loader plays (100 million frames), is refused and never stored.
// An index entry that cannot be appended takes its sample file out of the library again, and a partly
// written entry is cut off, and every refusal deletes "import.dat", so a failed import leaves no orphan
// file and no damaged index.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"

// `rootKey` is a MIDI note, `subcategory` 0-9, `resourceType` 1 sample or 2 wavetable. A first pass
// (the import page's preview) writes the sample file of identifier 1 and no index entry. Returns null
// on success (`identifier` set) or the message to show; "already imported" also sets `identifier`.
const char *SampleDatabaseImport(const uint8_t *bytes, uint64_t length, const WideChar *name, int rootKey,
                                 int subcategory, int resourceType, uint64_t *identifier, bool firstPass,
                                 bool isSFZ, const WideChar *sfzFolder);

// The SFZ branch of an import: runs the import script over `bytes`, writing zones to `importFile` and
// continuing `runningHash` over them. Null on success, else the message.
const char *SampleImportSFZ(const uint8_t *bytes, uint64_t length, int rootKey, int importFile,
                            uint64_t *runningHash, const WideChar *sfzFolder);

struct MyPlugin;

// Whether an import path names an SFZ instrument: at least 5 characters ending in ".sfz" or ".SFZ"
// (other spellings of the case are WAV files).
bool SampleImportIsSFZ(const WideChar *path);
// The import page's default name: the file name after the last '/' or '\' up to its first '.', when
// that has 2 to 254 characters, else "untitled". `name` holds at least 256 cells.
void SampleImportDefaultName(const WideChar *path, WideChar *name);
// Reads a whole file chosen for import, checking its size first: null with `bytes` (owned by the
// caller) and `size` set, or the message to show.
const char *SampleImportReadFile(const WideChar *path, bool isSFZ, uint8_t **bytes, uint64_t *size);
// Reads the file and imports it into the library (SampleDatabaseImport with the file's folder); every
// refusal is shown with DialogShowError. `identifier` gets the new sample (1 on a first pass), or 0 when
// nothing was imported; "already imported" is shown and also gives the existing identifier, except on
// a first pass, where every refusal gives 0.
void SampleImportFile(MyPlugin *ui, const WideChar *path, const WideChar *name, int rootKey, int subcategory,
                      int resourceType, uint64_t *identifier, bool firstPass);
