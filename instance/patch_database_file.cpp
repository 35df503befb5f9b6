// The two database files: reading with the backup as fallback, writing through temporary files
// (instance/patch_database.h).
#include <cstdlib>
#include <cstring>

#include "host/platform.h"
#include "instance/patch_database.h"
#include "runtime/file.h"
#include "runtime/file_replace.h"
#include "runtime/natural_order.h"
#include "runtime/settings.h"

namespace {

// Both kinds of record begin with this header: the hash in bytes 0-7, the stars in 8 and the kind
// in 9. A user patch also keeps its path length in 12-13, info length in 14 and date length in 15,
// and the three texts follow in that order.
constexpr uint64_t kRecordHeaderSize = 16;
constexpr uint8_t kKindRating = 0;
constexpr uint8_t kKindUserPatch = 1;
constexpr char kStoredPathEnd[] = ".synthpatch";

// Set when the loaded file has a version this program does not write: its files are then left alone.
bool writesRefused;
// Limits the refusal message to one showing per load: the first refused write sets it and
// PatchDatabaseLoad clears it.
bool refusalShown;

// Takes the lowest byte first, so the result does not depend on the host's byte order: the bytes
// 34 12 (hex) with `count` 2 give 0x1234. `count` must not exceed 8.
uint64_t ReadLittle(const uint8_t *bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; i++) value |= (uint64_t)bytes[i] << (8 * i);
  return value;
}

// The inverse of ReadLittle. Bits that do not fit in `count` bytes are dropped, so the caller has
// to check the range first, as PatchDatabaseEncode does for the path length.
void WriteLittle(uint8_t *bytes, uint64_t value, int count) {
  for (int i = 0; i < count; i++) bytes[i] = (uint8_t)(value >> (8 * i));
}

// One user patch record, whose P + T + D bytes are known to follow the header.
void AddStoredEntry(const uint8_t *header, const WideChar *folder, size_t folderLength) {
  uint64_t pathLength = ReadLittle(header + 12, 2);
  uint64_t infoLength = header[14], dateLength = header[15];
  const uint8_t *stored = header + kRecordHeaderSize;
  // A refused path costs only this record; PatchDatabaseReadBytes still steps over its bytes and
  // goes on.
  if (!PatchDatabaseStoredPathIsSafe(stored, pathLength)) return;
  PatchEntry entry = {};
  entry.path = (WideChar *)malloc((folderLength + pathLength + 1) * sizeof(WideChar));
  if (entry.path) {
    memcpy(entry.path, folder, folderLength * sizeof(WideChar));
    for (uint64_t i = 0; i < pathLength; i++) entry.path[folderLength + i] = WideCharFromByte((char)stored[i]);
    entry.path[folderLength + pathLength] = 0;
  }
  entry.infoText = WideStringFromBytes(stored + pathLength, (int64_t)infoLength);
  // A date that would leave no cell for its zero is dropped whole. A shorter one is ended by the
  // zeros the entry started with.
  if (dateLength < kPatchDateCells) {
    const uint8_t *date = stored + pathLength + infoLength;
    for (uint64_t i = 0; i < dateLength; i++) entry.date[i] = WideCharFromByte((char)date[i]);
  }
  entry.hash = ReadLittle(header, 8);
  entry.stars = header[8] > 5 ? 5 : header[8];
  // The number is taken one ahead and the counter moves only after the append has worked, so a
  // failed record uses up no number.
  entry.order = patchDatabaseOrder + 1;
  // The null checks stand before the split, which therefore never gets a null path. The append
  // comes last: until it succeeds the entry's strings belong to this function and are freed here.
  if (!entry.path || !entry.infoText || !PathSplitNameAndFolder(entry.path, &entry.name, &entry.folder) ||
      !PatchDatabaseAppendEntry(&entry)) {
    PatchEntryFree(&entry);
    return;
  }
  patchDatabaseOrder++;
}

// Reads one of the two files into the lists; false, with the lists empty, when it cannot be read,
// is too short, or (unless `truncatedToo`) ends inside a record.
bool ReadAccepted(const WideChar *folder, const WideChar *name, bool truncatedToo, PatchDatabaseReadResult *result) {
  WideChar *path = WideStringConcat(folder, name);
  uint64_t size = 0;
  uint8_t *bytes = path ? FileReadAll(nullptr, path, kPatchDatabaseReadCap, nullptr, &size) : nullptr;
  free(path);
  if (!bytes) return false;
  *result = PatchDatabaseReadBytes(bytes, size, folder);
  free(bytes);
  // An unknown version counts as accepted although it adds no records: it ends the search for a
  // readable file, and PatchDatabaseLoad then turns writing off.
  bool accepted = *result == PATCH_DATABASE_READ_COMPLETE || *result == PATCH_DATABASE_READ_UNKNOWN_VERSION ||
                  (truncatedToo && *result == PATCH_DATABASE_READ_TRUNCATED);
  // A truncated read has already added the records before the cut. They must go before the next
  // attempt, or that attempt would add to them.
  if (!accepted) PatchDatabaseFree();
  return accepted;
}

// Sorts the ratings by hash and keeps the first of each hash in file order.
void SortRatings() {
  // Keeping the first in file order depends on the sort leaving equal hashes in their original
  // order.
  SortMerge(patchRatings.items, patchRatings.count, sizeof(PatchRating), PatchRatingCompare);
  uint64_t kept = 0;
  // Compacts in place: for the hashes 3, 3, 7 the second 3 is skipped, the 7 moves to slot 1 and
  // the count becomes 2. `kept` never passes `i`, so no unread item is overwritten.
  for (uint64_t i = 0; i < patchRatings.count; i++) {
    if (kept && patchRatings.items[kept - 1].hash == patchRatings.items[i].hash) continue;
    patchRatings.items[kept++] = patchRatings.items[i];
  }
  patchRatings.count = kept;
}

// Writes `bytes` as `folder` + `name`, showing what failed.
void WriteFile(MyPlugin *ui, const WideChar *folder, const WideChar *name, const ByteBuffer *bytes) {
  WideChar *path = WideStringConcat(folder, name);
  FileReplacement replacement;
  if (!path || !FileReplaceBegin(&replacement, path)) {
    free(path);
    DialogShowError(ui, kPatchDatabaseMessageNotOpened);
    return;
  }
  free(path);
  // A failed write must end in the abandon and not the commit, or a shortened file would take the
  // place of the old one.
  if (!FileWrite(replacement.handle, bytes->data, bytes->length)) {
    FileReplaceAbandon(&replacement);
    DialogShowError(ui, kPatchDatabaseMessageShortWrite);
  } else if (!FileReplaceCommit(&replacement)) {
    DialogShowError(ui, kPatchDatabaseMessageShortWrite);
  }
}

}  // namespace

// Accepts a path that starts with '/', is longer than the ending it must have, and holds no zero
// byte, backslash or component that is exactly "." or "..". So "/a/../b.synthpatch" is refused
// while "/a..b.synthpatch" passes. The text is appended directly to the patch folder, hence the
// leading slash.
bool PatchDatabaseStoredPathIsSafe(const uint8_t *path, uint64_t length) {
  uint64_t endLength = sizeof kStoredPathEnd - 1;
  if (length <= endLength || path[0] != '/' || memcmp(path + length - endLength, kStoredPathEnd, endLength) != 0) {
    return false;
  }
  uint64_t componentStart = 1;
  // Runs one step past the last byte so that the final component, which no slash follows, is
  // checked too. In "/../x.synthpatch" the slash at 3 closes a component of length 2 that began at
  // 1, and the path is refused.
  for (uint64_t i = 1; i <= length; i++) {
    if (i < length && (path[i] == 0 || path[i] == '\\')) return false;
    if (i < length && path[i] != '/') continue;
    uint64_t componentLength = i - componentStart;
    const uint8_t *component = path + componentStart;
    if ((componentLength == 1 && component[0] == '.') ||
        (componentLength == 2 && component[0] == '.' && component[1] == '.')) {
      return false;
    }
    componentStart = i + 1;
  }
  return true;
}

// Adds records to the global lists as it goes, so a truncated result leaves those before the cut
// in place; ReadAccepted decides whether they stay.
PatchDatabaseReadResult PatchDatabaseReadBytes(const uint8_t *bytes, uint64_t size, const WideChar *folder) {
  if (size < 8) return PATCH_DATABASE_READ_TOO_SHORT;
  if (ReadLittle(bytes, 8) != kPatchDatabaseVersion) return PATCH_DATABASE_READ_UNKNOWN_VERSION;
  size_t folderLength = WideStringLength(folder);
  uint64_t position = 8;
  // `position` never exceeds `size`, so the subtraction cannot wrap. Comparing what is left, here
  // and for the body below, also avoids a sum that could overflow.
  while (size - position >= kRecordHeaderSize) {
    const uint8_t *header = bytes + position;
    position += kRecordHeaderSize;
    if (header[9] == kKindRating) {
      PatchRating rating = {ReadLittle(header, 8), (uint8_t)(header[8] > 5 ? 5 : header[8]), {}};
      PatchDatabaseAppendRating(&rating);
    } else if (header[9] == kKindUserPatch) {
      // At most 65535 + 255 + 255 = 66045 bytes. They must be known to be present before
      // AddStoredEntry, which does not check again.
      uint64_t length = ReadLittle(header + 12, 2) + header[14] + header[15];
      if (size - position < length) return PATCH_DATABASE_READ_TRUNCATED;
      AddStoredEntry(header, folder, folderLength);
      position += length;
    }
  }
  // Between 1 and 15 bytes left over are the start of a cut header and count as truncation.
  return position == size ? PATCH_DATABASE_READ_COMPLETE : PATCH_DATABASE_READ_TRUNCATED;
}

bool PatchDatabaseEncode(const WideChar *folder, ByteBuffer *bytes) {
  uint8_t version[8];
  WriteLittle(version, kPatchDatabaseVersion, 8);
  bool ok = BufferAppend(bytes, version, 8);
  for (uint64_t i = 0; ok && i < patchRatings.count; i++) {
    uint8_t header[kRecordHeaderSize] = {};
    WriteLittle(header, patchRatings.items[i].hash, 8);
    header[8] = patchRatings.items[i].stars;
    header[9] = kKindRating;
    ok = BufferAppend(bytes, header, sizeof header);
  }
  char *narrowFolder = WideStringToNarrow(folder, -1);
  ok = ok && narrowFolder;
  size_t folderLength = ok ? strlen(narrowFolder) : 0;
  for (uint64_t i = 0; ok && i < patchDatabase.count; i++) {
    const PatchEntry *entry = &patchDatabase.items[i];
    // Factory patches are added without a path, so they are not stored; each load adds them anew
    // from the resource pack.
    if (!entry->path) continue;
    char *path = WideStringToNarrow(entry->path, -1);
    char *info = WideStringToNarrow(entry->infoText, -1);
    char *date = WideStringToNarrow(entry->date, -1);
    ok = path && info && date;
    // Inside the folder: the folder's text, then "/" and something more.
    size_t pathLength = ok ? strlen(path) : 0;
    // With the folder "/p", "/p/a.synthpatch" is stored as the 13 bytes "/a.synthpatch", while
    // "/pq/a.synthpatch" fails on the slash test. An entry outside the folder is left out without
    // making the result false.
    bool inside = ok && pathLength > folderLength + 1 && memcmp(path, narrowFolder, folderLength) == 0 &&
                  path[folderLength] == '/';
    // May wrap when the path is shorter than the folder, which is why it is used only after
    // `inside` has been tested.
    uint64_t storedLength = pathLength - folderLength;
    if (inside && storedLength <= 0xFFFF) {
      size_t infoLength = strlen(info), dateLength = strlen(date);
      // Each of these lengths has a single header byte, so longer texts are cut to 255 bytes.
      if (infoLength > 0xFF) infoLength = 0xFF;
      if (dateLength > 0xFF) dateLength = 0xFF;
      uint8_t header[kRecordHeaderSize] = {};
      WriteLittle(header, entry->hash, 8);
      header[8] = (uint8_t)(entry->stars < 0 ? 0 : entry->stars > 5 ? 5 : entry->stars);
      header[9] = kKindUserPatch;
      WriteLittle(header + 12, storedLength, 2);
      header[14] = (uint8_t)infoLength;
      header[15] = (uint8_t)dateLength;
      ok = BufferAppend(bytes, header, sizeof header) && BufferAppend(bytes, path + folderLength, storedLength) &&
           BufferAppend(bytes, info, infoLength) && BufferAppend(bytes, date, dateLength);
    }
    free(path);
    free(info);
    free(date);
  }
  free(narrowFolder);
  return ok;
}

void PatchDatabaseLoad() {
  PatchDatabaseFree();
  writesRefused = refusalShown = false;
  WideChar *folder = SettingsGetString(kSettingUserPatches, 0);
  if (folder) {
    // The first that reads whole: the main file, the backup; else the records before the cut of either.
    PatchDatabaseReadResult result = PATCH_DATABASE_READ_TOO_SHORT;
    bool fromBackup = false;
    bool loaded = ReadAccepted(folder, kPatchDatabaseFileName, false, &result);
    // Set only when the backup is accepted by this stricter read; records salvaged from a cut
    // backup do not trigger the rewrite below.
    if (!loaded) loaded = fromBackup = ReadAccepted(folder, kPatchDatabaseBackupFileName, false, &result);
    if (!loaded) loaded = ReadAccepted(folder, kPatchDatabaseFileName, true, &result);
    if (!loaded) loaded = ReadAccepted(folder, kPatchDatabaseBackupFileName, true, &result);
    if (!loaded) {
      free(folder);
      PatchDatabaseRebuild(nullptr);
      return;
    }
    writesRefused = result == PATCH_DATABASE_READ_UNKNOWN_VERSION;
    // Ratings are reduced to one per hash before PatchDatabaseAddFactory looks up stars by hash.
    SortRatings();
    PatchDatabaseAddFactory();
    PatchDatabaseChanged();
    // A main file the backup stood in for is made whole again.
    if (fromBackup && result == PATCH_DATABASE_READ_COMPLETE) PatchDatabaseWrite(nullptr);
    free(folder);
    return;
  }
  PatchDatabaseAddFactory();
  PatchDatabaseChanged();
}

void PatchDatabaseWrite(MyPlugin *ui) {
  WideChar *folder = SettingsGetString(kSettingUserPatches, 0);
  if (!folder) return;
  if (writesRefused) {
    if (!refusalShown) DialogShowError(ui, kPatchDatabaseMessageNotOpened);
    refusalShown = true;
  } else {
    ByteBuffer bytes = {};
    // The whole content is built in memory first, so running out of memory here leaves both files
    // untouched.
    if (!PatchDatabaseEncode(folder, &bytes)) {
      DialogShowError(ui, kPatchDatabaseMessageShortWrite);
    } else {
      // Backup first, main file second: a stop between the two leaves the main file as it was.
      // Both get the same bytes, and the second is tried even if the first fails.
      WriteFile(ui, folder, kPatchDatabaseBackupFileName, &bytes);
      WriteFile(ui, folder, kPatchDatabaseFileName, &bytes);
    }
    BufferFree(&bytes);
  }
  free(folder);
}
