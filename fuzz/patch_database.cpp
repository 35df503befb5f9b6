// Feeds arbitrary bytes to the patch database reader: every entry it takes has a path inside the
// folder that names a patch file, stars from 0 to 5 and a date that fits its cells, and writing what
// it read and reading that again gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "instance/patch_database.h"

namespace {

constexpr WideChar kFolder[] = U"/f";

bool PathIsInside(const WideChar *path) {
  size_t length = WideStringLength(path);
  if (length < 4 || path[0] != '/' || path[1] != 'f' || path[2] != '/') return false;
  for (size_t i = 0; i < length; i++) {
    if (path[i] == '\\') return false;
    if (path[i] != '/') continue;
    size_t end = i + 1;
    while (end < length && path[end] != '/') end++;
    size_t component = end - i - 1;
    if (component == 1 && path[i + 1] == '.') return false;
    if (component == 2 && path[i + 1] == '.' && path[i + 2] == '.') return false;
  }
  return true;
}

ByteBuffer Encode() {
  ByteBuffer bytes = {};
  if (!PatchDatabaseEncode(kFolder, &bytes)) abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  PatchDatabaseFree();
  PatchDatabaseReadBytes(data, size, kFolder);
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    const PatchEntry *entry = &patchDatabase.items[i];
    if (!entry->path || !PathIsInside(entry->path) || !entry->name || !entry->folder || !entry->infoText) abort();
    if (entry->stars < 0 || entry->stars > 5 || entry->date[kPatchDateCells - 1] != 0) abort();
  }
  for (uint64_t i = 0; i < patchRatings.count; i++) {
    if (patchRatings.items[i].stars > 5) abort();
  }
  uint64_t entries = patchDatabase.count, ratings = patchRatings.count;
  ByteBuffer first = Encode();
  PatchDatabaseFree();
  if (PatchDatabaseReadBytes(first.data, first.length, kFolder) != PATCH_DATABASE_READ_COMPLETE) abort();
  if (patchDatabase.count != entries || patchRatings.count != ratings) abort();
  ByteBuffer second = Encode();
  if (first.length != second.length || memcmp(first.data, second.data, first.length) != 0) abort();
  BufferFree(&first);
  BufferFree(&second);
  PatchDatabaseFree();
  return 0;
}
