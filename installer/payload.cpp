/*
 * Finds named entries in a packed directory and rebuilds their bytes from runs of a shared pool.
 * Reading the directory checks only its own bounds; extents, size and checksum are checked later,
 * in the one walk that verifying and rebuilding share. The extracting functions turn a bad status
 * into a message: damage ends the process, while a lack of memory or a failed write sets the error
 * flag, which stops later PayloadExtractUnlessFailed calls.
 */
#include "installer/payload.h"

#include <cstdlib>
#include <cstring>

const char kPayloadCorruptedMessage[] = "The installer has been corrupted. Please download Tamsine again.";
const char kPayloadNoMemoryMessage[] = "Insufficient memory was available. Tamsine could not be installed.";
const char kPayloadInaccessibleMessage[] =
    "The installation folder was inaccessible. Tamsine could not be installed.";

uint32_t PayloadChecksum(const void *bytes, size_t length, uint32_t h) {
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  for (size_t i = 0; i < length; i++) h = (h ^ p[i]) * 0x1b3u;
  return h;
}

// Assembled byte by byte because names of any length precede the integers, which may therefore be
// unaligned.
static uint32_t ReadU32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

PayloadStatus PayloadDirectoryNext(const PayloadStore *store, uint64_t *cursor, PayloadEntry *entry) {
  const uint8_t *d = store->directory;
  const uint64_t end = store->directoryLength;
  uint64_t at = *cursor;
  // Reaching the end without an end marker is damage; the test also keeps `end - at` from wrapping
  // below.
  if (at >= end) return PayloadStatus::Corrupted;
  // Finding the terminator within the directory is what lets PayloadFind use strcmp on the name.
  const void *zero = memchr(d + at, 0, end - at);
  if (!zero) return PayloadStatus::Corrupted;
  const uint64_t nameEnd = uint64_t(static_cast<const uint8_t *>(zero) - d);
  if (nameEnd == at) {
    *cursor = at + 1;
    return PayloadStatus::Missing;
  }
  entry->name = reinterpret_cast<const char *>(d + at);
  at = nameEnd + 1;
  if (end - at < 8) return PayloadStatus::Corrupted;
  entry->checksum = ReadU32(d + at);
  entry->size = ReadU32(d + at + 4);
  at += 8;
  entry->extents = d + at;
  uint32_t count = 0;
  for (;;) {
    if (end - at < 8) return PayloadStatus::Corrupted;
    const uint32_t offset = ReadU32(d + at), length = ReadU32(d + at + 4);
    at += 8;
    // Both must be zero: {0, 64} is a real extent at the pool's start. An empty file has only the
    // terminator and a count of 0.
    if (offset == 0 && length == 0) break;
    if (count == UINT32_MAX) return PayloadStatus::Corrupted;
    count++;
  }
  // The cursor moves only once the whole entry has been read, so a Corrupted result leaves it
  // where it was.
  entry->extentCount = count;
  *cursor = at;
  return PayloadStatus::Ok;
}

// Takes the first of equal names. Damage before the wanted entry gives Corrupted, not Missing;
// damage after it goes unnoticed here.
PayloadStatus PayloadFind(const PayloadStore *store, const char *name, PayloadEntry *entry) {
  uint64_t cursor = 0;
  for (;;) {
    const PayloadStatus status = PayloadDirectoryNext(store, &cursor, entry);
    if (status != PayloadStatus::Ok) return status;
    if (strcmp(entry->name, name) == 0) return PayloadStatus::Ok;
  }
}

// The index is not checked and must be below `extentCount`. It is widened because index * 8 would
// wrap in 32 bits from 2^29 on.
void PayloadExtentAt(const PayloadEntry *entry, uint32_t index, uint32_t *offset, uint32_t *length) {
  const uint8_t *p = entry->extents + uint64_t(index) * 8;
  *offset = ReadU32(p);
  *length = ReadU32(p + 4);
}

// Walks the extents, checking each against the pool and the size; copies into `out` when given.
static PayloadStatus CheckExtents(const PayloadStore *store, const PayloadEntry *entry, uint8_t *out) {
  uint64_t filled = 0;
  uint32_t h = kPayloadChecksumStart;
  for (uint32_t i = 0; i < entry->extentCount; i++) {
    uint32_t offset, length;
    PayloadExtentAt(entry, i, &offset, &length);
    // In 32 bits, offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 and pass.
    if (uint64_t(offset) + length > store->poolLength) return PayloadStatus::Corrupted;
    // Has to come before the copy: with size 100 and 64 bytes filled, a run of 40 is refused
    // before it can write past `out`.
    if (filled + length > entry->size) return PayloadStatus::Corrupted;
    // Chained over the runs, this equals one pass over the whole file, which is how the store
    // builder computes it.
    h = PayloadChecksum(store->pool + offset, length, h);
    if (out) memcpy(out + filled, store->pool + offset, length);
    filled += length;
  }
  // The checksum is known only after the copying, so on failure `out` may hold bad bytes that the
  // caller must discard.
  if (filled != entry->size || h != entry->checksum) return PayloadStatus::Corrupted;
  return PayloadStatus::Ok;
}

PayloadStatus PayloadVerify(const PayloadStore *store, const PayloadEntry *entry) {
  return CheckExtents(store, entry, nullptr);
}

PayloadStatus PayloadRebuild(const PayloadStore *store, const PayloadEntry *entry, uint8_t *out) {
  return CheckExtents(store, entry, out);
}

// Ends the process; returns only where a test's platform lets it.
static void Corrupted(const PayloadSystem *system) {
  system->showMessage(system->owner, kPayloadCorruptedMessage);
  system->exitProcess(1);
}

void PayloadRequireIntact(const PayloadSystem *system, const PayloadStore *store, const char *name) {
  PayloadEntry entry;
  if (PayloadFind(store, name, &entry) == PayloadStatus::Ok && PayloadVerify(store, &entry) == PayloadStatus::Ok)
    return;
  Corrupted(system);
}

void PayloadExtract(const PayloadSystem *system, const PayloadStore *store, const wchar_t *target,
                    const char *name) {
  PayloadEntry entry;
  if (PayloadFind(store, name, &entry) != PayloadStatus::Ok) return Corrupted(system);
  // One byte more than the size, so that an empty file is a real allocation too.
  uint8_t *buffer = static_cast<uint8_t *>(malloc(size_t(entry.size) + 1));
  if (!buffer) {
    system->showMessage(system->owner, kPayloadNoMemoryMessage);
    *system->errorFlag = 1;
    return;
  }
  // The target's folders and file are touched only after this succeeds, so a damaged entry leaves
  // an installed file as it was.
  if (PayloadRebuild(store, &entry, buffer) != PayloadStatus::Ok) {
    free(buffer);
    return Corrupted(system);
  }
  system->createFoldersAlong(target);
  if (!system->writeFileReplacing(target, buffer, entry.size)) {
    system->showMessage(system->owner, kPayloadInaccessibleMessage);
    *system->errorFlag = 1;
  }
  free(buffer);
}

void PayloadExtractUnlessFailed(const PayloadSystem *system, const PayloadStore *store, const wchar_t *target,
                                const char *name) {
  // After a first failure the remaining files are skipped, without a further message for each.
  if (*system->errorFlag) return;
  PayloadExtract(system, store, target, name);
}
