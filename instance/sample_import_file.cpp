// A file chosen or dropped for import: its kind, its default name, the checks of its size and the
// import itself, as the sample import page runs it (instance/sample_import.h).
#include <cstdlib>

#include "host/platform.h"
#include "instance/sample_import.h"
#include "runtime/file.h"

namespace {

constexpr uint64_t kImportSmallest = 16;          // this size and below is refused
constexpr uint64_t kImportSFZLargest = 0x400000;  // 4 MB
constexpr uint64_t kImportLargest = 0x10000000;   // 256 MB
constexpr size_t kDefaultNameShortest = 2, kDefaultNameLongest = 254;

const char *const kImportNotAccessed = "The selected file could not be accessed.";

// Compares cell by cell and exactly, so case matters. A text shorter than the suffix is refused
// first, because the unsigned subtraction below would wrap.
bool EndsWith(const WideChar *text, size_t length, const char *suffix, size_t suffixLength) {
  if (length < suffixLength) return false;
  for (size_t i = 0; i < suffixLength; i++) {
    if (text[length - suffixLength + i] != (WideChar)(unsigned char)suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool SampleImportIsSFZ(const WideChar *path) {
  // A null path counts as empty and so is not an SFZ file; asking for 5 characters also refuses a
  // bare ".sfz".
  size_t length = path ? WideStringLength(path) : 0;
  return length >= 5 && (EndsWith(path, length, ".sfz", 4) || EndsWith(path, length, ".SFZ", 4));
}

void SampleImportDefaultName(const WideChar *path, WideChar *name) {
  const WideChar *start = path;
  // "/kits/kick.v2.wav" gives "kick": the scan leaves `start` after the last separator and the
  // count stops at the first dot. ".wav" counts 0 and "a.wav" counts 1, so both become "untitled".
  for (const WideChar *p = path; *p; p++) {
    if (*p == '/' || *p == '\\') start = p + 1;
  }
  size_t length = 0;
  while (start[length] && start[length] != '.') length++;
  if (length < kDefaultNameShortest || length > kDefaultNameLongest) {
    WideStringCopy(name, U"untitled");
    return;
  }
  // At most 254 characters and the terminator are written, 255 cells in all.
  for (size_t i = 0; i < length; i++) name[i] = start[i];
  name[length] = 0;
}

const char *SampleImportReadFile(const WideChar *path, bool isSFZ, uint8_t **bytes, uint64_t *size) {
  *bytes = nullptr;
  *size = 0;
  FileHandle file = FileOpenRead(path);
  if (!FileIsValid(file)) return kImportNotAccessed;
  uint64_t length = 0;
  const char *message = nullptr;
  uint8_t *data = nullptr;
  // The chain stops at the first failed check, so memory is allocated only for a length already
  // within the limits, and an SFZ file meets its own lower limit first.
  if (!FileGetSize(file, &length)) {
    message = kImportNotAccessed;
  } else if (length <= kImportSmallest) {
    message = "The file is too small to import.";
  } else if (isSFZ && length > kImportSFZLargest) {
    message = "The file is too large to import.\r\nOnly SFZ files less than 4 MB are supported.";
  } else if (length > kImportLargest) {
    message = "The file is too large to import.\r\nSamples must be less than 256 MB.";
  } else if (!(data = (uint8_t *)malloc(length))) {
    message = "Insufficient memory is available. Try again later.";
  } else if (!FileReadExact(file, data, length)) {
    message = "The selected file could not be read.";
  }
  FileClose(file);
  // Every failure after opening comes through here with the file closed. `data` is still null
  // unless the read itself failed, and free accepts null.
  if (message) {
    free(data);
    return message;
  }
  *bytes = data;
  *size = length;
  return nullptr;
}

void SampleImportFile(MyPlugin *ui, const WideChar *path, const WideChar *name, int rootKey, int subcategory,
                      int resourceType, uint64_t *identifier, bool firstPass) {
  *identifier = 0;
  if (!path) return;
  bool isSFZ = SampleImportIsSFZ(path);
  uint8_t *bytes;
  uint64_t size;
  const char *message = SampleImportReadFile(path, isSFZ, &bytes, &size);
  if (message) {
    DialogShowError(ui, message);
    return;
  }
  // Keeps the path up to and including its last '/': "/a/b.sfz" gives length 3 and "/a/". A path
  // without one gives an empty folder.
  size_t folderLength = 0;
  for (size_t i = 0; path[i]; i++) {
    if (path[i] == '/') folderLength = i + 1;
  }
  WideChar *folder = (WideChar *)malloc((folderLength + 1) * sizeof(WideChar));
  // Without this memory the import still goes on with a null folder, which SampleImportSFZ takes
  // as an empty one.
  if (folder) {
    for (size_t i = 0; i < folderLength; i++) folder[i] = path[i];
    folder[folderLength] = 0;
  }
  message = SampleDatabaseImport(bytes, size, name, rootKey, subcategory, resourceType, identifier, firstPass, isSFZ,
                                 folder);
  free(folder);
  free(bytes);
  if (!message) return;
  DialogShowError(ui, message);
  // A first pass that was refused (also as already imported) wrote no pending file to play.
  if (firstPass) *identifier = 0;
}
