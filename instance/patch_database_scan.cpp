// Filling the master list from patch files: the header check, one user file, the factory patches and
// the folder scan (instance/patch_database.h).
#include <cstdlib>
#include <cstring>

#include "engine/dispatch.h"
#include "engine/engine_stream.h"
#include "engine/instance.h"
#include "engine/patch_image.h"
#include "instance/patch_database.h"
#include "runtime/directory.h"
#include "runtime/factory_files.h"
#include "runtime/file.h"
#include "runtime/hash.h"

namespace {

constexpr char kFactoryPatchFolder[] = "patches/";
constexpr WideChar kPatchExtension[] = U".synthpatch";
// The array size counts the closing zero, hence the 1 taken off; the result is 11 cells.
constexpr size_t kPatchExtensionLength = sizeof kPatchExtension / sizeof kPatchExtension[0] - 1;
constexpr int kScanDepthLimit = 64;

// The folders a scan has entered, so that a link back up the tree ends it.
struct VisitedFolders {
  DirectoryId *items;
  uint64_t count, capacity;
};

// True only the first time a folder is met. Device and inode are compared because a link gives the
// same folder another path. It is also false when the identity cannot be read or the list cannot
// grow, so a folder that cannot be recorded is skipped and not risked.
bool VisitOnce(VisitedFolders *visited, const WideChar *folder) {
  DirectoryId identity;
  if (!DirectoryIdentity(folder, &identity)) return false;
  for (uint64_t i = 0; i < visited->count; i++) {
    if (visited->items[i].device == identity.device && visited->items[i].inode == identity.inode) return false;
  }
  if (!PatchDatabaseGrow((void **)&visited->items, &visited->capacity, visited->count + 1, sizeof(DirectoryId))) {
    return false;
  }
  visited->items[visited->count++] = identity;
  return true;
}

// Asks for at least one cell before the extension and compares case-sensitively: "a.synthpatch"
// passes, ".synthpatch" and "a.SYNTHPATCH" do not.
bool IsPatchFileName(const WideChar *name) {
  size_t length = WideStringLength(name);
  if (length < kPatchExtensionLength + 1) return false;
  return memcmp(name + length - kPatchExtensionLength, kPatchExtension, kPatchExtensionLength * sizeof(WideChar)) == 0;
}

// Walks depth first. The folder is recorded before its entries are read, so a link inside it that
// leads back is refused on entry. The starting folder has depth 0.
void Scan(const WideChar *folder, VisitedFolders *visited, int depth) {
  if (depth > kScanDepthLimit || !VisitOnce(visited, folder)) return;
  WideChar *pattern = WideStringConcat(folder, U"/*");
  WideChar *prefix = WideStringConcat(folder, U"/");
  if (!pattern || !prefix) {
    free(pattern);
    free(prefix);
    return;
  }
  DirectoryIterator iterator;
  DirectoryOpen(&iterator, pattern);
  free(pattern);
  const WideChar *name;
  bool isFolder, isFile;
  while (DirectoryNext(&iterator, &name, &isFolder, &isFile)) {
    // Skipping names that begin with a dot also skips "." and "..". The extension is asked of
    // files only; folders are entered whatever their name.
    if (name[0] == '.' || (!isFolder && !(isFile && IsPatchFileName(name)))) continue;
    WideChar *path = WideStringConcat(prefix, name);
    if (!path) continue;
    if (isFolder) Scan(path, visited, depth + 1);
    else PatchDatabaseAddUserFile(path, iterator.entryDate);
    free(path);
  }
  DirectoryClose(&iterator);
  free(prefix);
}

// Clears every cell and copies at most kPatchDateCells - 1, so the result always ends in a zero; a
// null date gives an empty one.
void CopyDate(WideChar *destination, const WideChar *date) {
  size_t length = date ? WideStringLength(date) : 0;
  if (length >= kPatchDateCells) length = kPatchDateCells - 1;
  memset(destination, 0, kPatchDateCells * sizeof(WideChar));
  if (length) memcpy(destination, date, length * sizeof(WideChar));
}

}  // namespace

// Accepts a buffer only if a full patch image starting with PATCH_MAGIC is there and the engine
// can read the sample data behind it. The hash covers the whole buffer, not just the image. On
// success the caller owns the returned text; on refusal the result is null and `hash` is not
// written.
WideChar *PatchReadHeader(MemoryStream *stream, uint64_t *hash) {
  if (stream->size - stream->position < PATCH_IMAGE_SIZE) return nullptr;
  uint64_t magic = 0;
  for (int i = 0; i < 8; i++) magic |= (uint64_t)stream->data[stream->position + i] << (8 * i);
  stream->position += PATCH_IMAGE_SIZE;
  if (magic != PATCH_MAGIC) return nullptr;

  // The sample is read into a zeroed throwaway instance, so checking a file does not disturb one
  // that is in use.
  SynthInstance *scratch = (SynthInstance *)calloc(1, sizeof(SynthInstance));
  if (!scratch) return nullptr;
  SynthStream reader = EngineStreamReader(stream);
  SynthDispatchMessage(scratch, SYNTH_MESSAGE_SAMPLE_READ, false, &reader);
  // Sent whether or not the read worked, and before the instance is freed, so that whatever a
  // partial read attached is released too.
  SynthDispatchMessage(scratch, SYNTH_MESSAGE_SAMPLE_FREE, false, nullptr);
  free(scratch);
  if (reader.error) return nullptr;
  *hash = HashFNV1a64(stream->data, stream->size, nullptr, 0);
  // The text is the same for each accepted file; the callers here test only that it is not null.
  return WideStringFromBytes("??", 2);
}

void PatchDatabaseAddUserFile(const WideChar *path, const WideChar *date) {
  // Only regular files are opened, so a FIFO or a device planted in the folder never is.
  if (!FileIsRegular(path)) return;
  FileHandle file = FileOpenRead(path);
  if (!FileIsValid(file)) return;
  uint64_t size = 0;
  uint8_t *bytes = nullptr;
  // The order matters: the size limits are tested before the allocation, so an oversized file
  // never asks for memory. After any failure `bytes` is either null or a block freed below.
  bool read = FileGetSize(file, &size) && size >= PATCH_FILE_SIZE_MINIMUM && size <= PATCH_FILE_SIZE_MAXIMUM &&
              (bytes = (uint8_t *)malloc(size)) && FileReadExact(file, bytes, size);
  FileClose(file);
  PatchEntry entry = {};
  MemoryStream stream = {bytes, 0, size};
  if (read) entry.infoText = PatchReadHeader(&stream, &entry.hash);
  free(bytes);
  if (!entry.infoText) return;
  entry.path = WideStringDuplicate(path, -1);
  CopyDate(entry.date, date);
  entry.stars = PatchRatingFind(entry.hash);
  // Unlike PatchDatabaseAddFactory this does not advance the counter, so files added while it
  // stands still share one order number.
  entry.order = patchDatabaseOrder;
  if (!entry.path || !PathSplitNameAndFolder(path, &entry.name, &entry.folder) || !PatchDatabaseAppendEntry(&entry)) {
    PatchEntryFree(&entry);
  }
}

// Leaves `path` null in each entry, which is what keeps factory patches out of
// PatchDatabaseEncode. A row that cannot be read or stored is skipped and the rest still load.
void PatchDatabaseAddFactory() {
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    const FactoryFile *file = &factoryFiles[row];
    size_t length = strlen(file->path);
    if (length <= sizeof kFactoryPatchFolder - 1 || strncmp(file->path, kFactoryPatchFolder, sizeof kFactoryPatchFolder - 1)) {
      continue;
    }
    const uint8_t *bytes = ResPackGetResource(row);
    if (!bytes) continue;
    PatchEntry entry = {};
    MemoryStream stream = {bytes, 0, file->size};
    entry.infoText = PatchReadHeader(&stream, &entry.hash);
    if (!entry.infoText) continue;
    const char *category = file->path + sizeof kFactoryPatchFolder - 1;
    const char *end = strchr(category, '/');
    // "patches/Bass/Deep.synthpatch" gives the folder "Bass". Without a second slash the length is
    // -1, for the text to its end.
    entry.folder = WideStringFromBytes(category, end ? end - category : -1);
    entry.name = WideStringDuplicate(file->displayName, -1);
    entry.factoryIndex = row;
    entry.stars = PatchRatingFind(entry.hash);
    entry.order = patchDatabaseOrder + 1;
    if (!entry.folder || !entry.name || !PatchDatabaseAppendEntry(&entry)) {
      PatchEntryFree(&entry);
      continue;
    }
    patchDatabaseOrder++;
  }
}

// The list of visited folders lives for one scan, so a later scan enters the same folders again.
void PatchDatabaseScanFolder(const WideChar *folder) {
  VisitedFolders visited = {};
  Scan(folder, &visited, 0);
  free(visited.items);
}
