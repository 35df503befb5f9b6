// The patch database: one list of every factory and user patch for the whole process (the master
// list), sorted by each patch file's content hash so that identical files are neighbours, and the star
// ratings by content hash. Both are kept in "Patch Database.dat" in the user patch folder (setting
// "UserPatches"), with the same bytes in "Patch Database Backup.dat" beside it, so the patch browser
// never opens patch files to list them.
//
// File layout (little-endian): u64 version 1, then records up to the end of the file. A record is a
// 16-byte header {u64 hash; u8 stars; u8 kind (0 rating, 1 user patch); u16 0; u16 path length P;
// u8 info length T; u8 date length D}, followed for a user patch by P bytes of path relative to the
// folder (beginning with "/"), T bytes of info text and D bytes of date, without terminators. The
// writer stores every rating, then one record per master entry whose file lies inside the folder;
// the reader skips records of other kinds.
//
// What the reader trusts, and what it does not:
// - A stored path is taken only when it begins with "/", has no "." or ".." component, no zero byte
//   or backslash, and ends in ".synthpatch"; any other record is skipped, so a crafted file cannot
//   make the browser open files outside the folder.
// - A main file that cannot be read, is too short (under 8 bytes) or too large (30,000,000 bytes or
//   more), or ends inside a record, gives way to the backup; with neither, the folder is scanned.
// - A file of another version is never overwritten: writes are skipped until the next load, and the
//   first skipped write says so once ("...(P2).").
// Both files are written through a temporary file and a rename (runtime/file_replace.h); a failed
// write leaves the old file whole. Lengths too long for their fields are clamped (texts) or the
// record is left out (a path longer than 65,535 bytes), never wrapped.
//
// After every change of the master list, every open browser's list (which borrows the master list's
// strings) is rebuilt before anything can paint or a dialog can open (instance/patch_browser_list.h).
// The folder scan follows symbolic links but ends on loops: no folder is entered twice and it goes at
// most 64 folders deep.
//
// UI thread only, no locks.
#pragma once

#include <cstdint>

#include "runtime/buffer.h"
#include "runtime/wide_string.h"

struct MyPlugin;

constexpr const char *kPatchDatabaseMessageShortWrite = "The patch database could not be updated (P1).";
constexpr const char *kPatchDatabaseMessageNotOpened = "The patch database could not be updated (P2).";
constexpr const WideChar kPatchDatabaseFileName[] = U"/Patch Database.dat";
constexpr const WideChar kPatchDatabaseBackupFileName[] = U"/Patch Database Backup.dat";

constexpr uint64_t kPatchDatabaseVersion = 1;
constexpr uint64_t kPatchDatabaseReadCap = 30000000;  // files of this size or more are not read
constexpr int kPatchDateCells = 24;

// One patch. Copies of an entry (the browsers' lists) borrow its strings.
struct PatchEntry {
  WideChar *path;      // owned; the user file's full path, null for a factory patch
  WideChar *folder;    // owned; the folder holding a user file, the category of a factory patch
  WideChar *name;      // owned
  WideChar *infoText;  // owned; always "??"
  WideChar date[kPatchDateCells];  // "YYYY/MM/DD, hh:mm" local time; empty for a factory patch
  uint64_t factoryIndex;  // the row of the pack's file table; 0 for a user patch
  uint64_t hash;          // FNV-1a 64 of the whole file
  int32_t order;          // running number: the browser's last tie-break
  int32_t stars;          // 0 unrated, 1 to 5
};
static_assert(sizeof(PatchEntry) == 152, "a browser list copies 152-byte entries");

struct PatchEntryList {
  PatchEntry *items;
  uint64_t count, capacity;
};

struct PatchRating {
  uint64_t hash;
  uint8_t stars;
  uint8_t reserved[7];
};

struct PatchRatingList {
  PatchRating *items;
  uint64_t count, capacity;
};

// The process-wide lists and the order counter.
extern PatchEntryList patchDatabase;
extern PatchRatingList patchRatings;
extern int32_t patchDatabaseOrder;

// Reading and writing the files.

// Clears both lists, then reads the main file (or the backup, see above) and adds the factory
// patches, which are listed even when "UserPatches" is not set. Called by the first instance and
// whenever the user folders are chosen.
void PatchDatabaseLoad();
// Writes both files, the backup first; messages go to `ui` (which may be null). Nothing without
// "UserPatches".
void PatchDatabaseWrite(MyPlugin *ui);

// What reading one file's bytes found.
enum PatchDatabaseReadResult {
  PATCH_DATABASE_READ_COMPLETE,   // every record read
  PATCH_DATABASE_READ_TRUNCATED,  // the file ends inside a record: the records before it were read
  PATCH_DATABASE_READ_UNKNOWN_VERSION,
  PATCH_DATABASE_READ_TOO_SHORT,  // under 8 bytes
};
// Appends the file's user patches (their paths `folder` followed by the stored path) to the master
// list and its ratings to the rating list (unsorted).
PatchDatabaseReadResult PatchDatabaseReadBytes(const uint8_t *bytes, uint64_t size, const WideChar *folder);
// The file's bytes for the current lists; false without memory.
bool PatchDatabaseEncode(const WideChar *folder, ByteBuffer *bytes);

// Building the master list.

// Clears the master list, adds the factory patches and scans "UserPatches"; then writes the files.
// Called by "Rescan Files" and after bank jobs; `ui` (may be null) shows write errors.
void PatchDatabaseRebuild(MyPlugin *ui);
// Replaces the entry of the file just saved at `path` (the first entry with that path) by one read
// from the file, then writes the files.
void PatchDatabaseUpdateEntry(const WideChar *path);
// Gives `entry` (a master or browser entry), every entry with its hash and the hash's rating
// `stars` (clamped to 0-5); then writes the files, messages going to `ui`.
void PatchSetRating(MyPlugin *ui, PatchEntry *entry, int32_t stars);

// The info text "??" for a patch image this program can load (16,120 bytes or more, the patch magic,
// a sample reference after the image), with the hash of the whole image; null otherwise.
WideChar *PatchReadHeader(MemoryStream *stream, uint64_t *hash);
// Appends the patch file at `path` (16,120 to 16,777,215 bytes, a regular file with a sound header);
// anything else is left out silently.
void PatchDatabaseAddUserFile(const WideChar *path, const WideChar *date);
// Appends every patch of the pack's file table, in table order.
void PatchDatabaseAddFactory();
// Appends every "*.synthpatch" file (exact case) in and below `folder`, skipping names that begin
// with ".".
void PatchDatabaseScanFolder(const WideChar *folder);

// Frees the master list and zeroes the order counter; Free also frees the ratings. Browser lists
// must be rebuilt or destroyed before anything reads them again.
void PatchDatabaseClear();
void PatchDatabaseFree();

// Helpers.
// After any change of the master list: sorts it by hash and rebuilds every open browser list, before
// anything can paint or a dialog can open (a write may show one, during which the editor may paint).
void PatchDatabaseChanged();
void PatchEntryFree(PatchEntry *entry);
// The characters between the last "/" and the last "." after it (all of them without a "."), and
// between the second-to-last and the last "/". False without memory (nothing made).
bool PathSplitNameAndFolder(const WideChar *path, WideChar **name, WideChar **folder);
// The current local time in the entries' date form.
void PatchDatabaseFormatDate(WideChar *date);
int PatchEntryCompareHash(const void *a, const void *b);
int PatchRatingCompare(const void *a, const void *b);
// The stars of the hash's rating; 0 when it has none.
int32_t PatchRatingFind(uint64_t hash);
// Appends a copy of the record (the entry's strings then belong to the list); false, with nothing
// changed, without memory. The arrays double, or grow to the count needed when doubling is not enough.
bool PatchDatabaseAppendEntry(const PatchEntry *entry);
bool PatchDatabaseAppendRating(const PatchRating *rating);
bool PatchDatabaseGrow(void **items, uint64_t *capacity, uint64_t needed, size_t size);
// Whether a path stored in the file may be taken (see above); `length` bytes.
bool PatchDatabaseStoredPathIsSafe(const uint8_t *path, uint64_t length);
