// The installer's payload store: the files it installs, kept as runs of one byte pool that several
// files may share, with a directory that says which runs make up each file. This module reads the
// store and rebuilds and verifies its files; it knows nothing of Windows, so it builds and is tested
// on the build machine too. The store builder (store_builder.h) writes the same layout.
//
// Directory layout, packed without padding, integers little-endian: per entry a zero-terminated ASCII
// name, the u32 checksum, the u32 size and the extents as {u32 pool offset, u32 length} ended by
// {0, 0}; an empty name (one zero byte) ends the directory. A file is its extents' pool bytes in order.
//
// The directory is outside input as far as this module is concerned (a damaged download), so every
// read is bounded by the directory's length and every extent by the pool's length and the entry's
// size, in 64-bit arithmetic. A damaged store is reported, never read past.
#pragma once

#include <cstddef>
#include <cstdint>

// The checksum: the low 32 bits of the 64-bit FNV-1a hash, computed in 32 bits (the low halves of its
// offset basis and prime give the same low bits). Chain calls by passing the previous result as `h`.
constexpr uint32_t kPayloadChecksumStart = 0x84222325u;
uint32_t PayloadChecksum(const void *bytes, size_t length, uint32_t h = kPayloadChecksumStart);

// The store as the installer carries it: both blocks with their lengths.
struct PayloadStore {
  const uint8_t *pool;
  uint64_t poolLength;
  const uint8_t *directory;
  uint64_t directoryLength;
};

// One directory entry, pointing into the directory. `extents` holds `extentCount` pairs of u32 (read
// them with PayloadExtentAt); the entry's checks have not been made yet.
struct PayloadEntry {
  const char *name;
  uint32_t checksum;
  uint32_t size;
  const uint8_t *extents;
  uint32_t extentCount;
};

enum class PayloadStatus { Ok, Corrupted, Missing };

// Walks the directory: start with `*cursor` = 0; each call reads the entry at the cursor and moves it
// on. Returns Ok with the entry, Missing at the end marker, Corrupted when the directory ends before
// the entry (or the end marker) does.
PayloadStatus PayloadDirectoryNext(const PayloadStore *store, uint64_t *cursor, PayloadEntry *entry);

// The entry whose name equals `name` exactly.
PayloadStatus PayloadFind(const PayloadStore *store, const char *name, PayloadEntry *entry);

void PayloadExtentAt(const PayloadEntry *entry, uint32_t index, uint32_t *offset, uint32_t *length);

// Checks the entry without copying: every extent inside the pool, their lengths adding up to exactly
// the size, and the checksum of the bytes they name.
PayloadStatus PayloadVerify(const PayloadStore *store, const PayloadEntry *entry);

// Verifies the entry and copies its bytes into `out` (room for entry->size bytes). Nothing is written
// past `out + entry->size`, whatever the directory says.
PayloadStatus PayloadRebuild(const PayloadStore *store, const PayloadEntry *entry, uint8_t *out);

// What the installer needs from its platform to write a file. Paths are the platform's own strings
// (UTF-16 on Windows), passed through untouched.
struct PayloadSystem {
  void *owner;                                      // the window that owns the messages
  uint8_t *errorFlag;                               // the installer's error flag
  void (*showMessage)(void *owner, const char *text);
  void (*exitProcess)(int code);  // does not return
  // Creates every missing folder along the path; results are not checked (the write reports them).
  void (*createFoldersAlong)(const wchar_t *path);
  // Writes the bytes under a temporary name beside the path and moves it into place, so that a failed
  // write never leaves a truncated file under the real name. False when anything failed.
  bool (*writeFileReplacing)(const wchar_t *path, const uint8_t *bytes, size_t length);
};

extern const char kPayloadCorruptedMessage[];
extern const char kPayloadNoMemoryMessage[];
extern const char kPayloadInaccessibleMessage[];

// Verifies an entry before anything is written; a missing or damaged entry shows the corrupted message
// and ends the process with code 1. The install thread calls this for every selected entry first, so
// that a damaged installer installs nothing.
void PayloadRequireIntact(const PayloadSystem *system, const PayloadStore *store, const char *name);

// Rebuilds the named entry and writes it to `target`. A damaged or missing entry ends the process as
// above; no memory or an unwritable target shows its message and sets the error flag.
void PayloadExtract(const PayloadSystem *system, const PayloadStore *store, const wchar_t *target,
                    const char *name);

// The same, skipped while the error flag is set.
void PayloadExtractUnlessFailed(const PayloadSystem *system, const PayloadStore *store, const wchar_t *target,
                                const char *name);
