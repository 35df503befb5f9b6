// The SFZ branch of a sample import: the embedded import script (script/sfz_import.script) reads the
// instrument and calls the five host functions below, which append one zone (a 64-byte zone record and
// a zone body) per region to "import.dat".
//
// The state of the import is program-wide, filled by SampleImportSFZ for the script's run; imports never
// overlap (they run on the UI thread, one at a time).
//
// Sample paths from the instrument are relative to its folder, whatever they look like: a leading '/'
// names no root, "." and empty components are dropped, and ".." may climb back only as far as the
// instrument's folder. A path that would leave the folder, or that holds a zero byte, names nothing.
// Only regular files are read: a FIFO, a device or a folder is refused without being opened.
//
// The import's size limit (0x1FFFFFFF bytes, 100 million frames a zone) is checked before each record
// and each body is written, so that a large instrument is refused before it can fill the disk. An
// instrument that gives no zone is refused, never stored as an empty sample.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/file.h"
#include "runtime/wide_string.h"

struct ExecutionContext;

struct SampleSFZImportState {
  const uint8_t *bytes;  // the instrument's text
  uint64_t length;
  FileHandle importFile;
  int rootKey;           // the root key chosen for the import, written into every zone body
  uint64_t runningHash;  // the sample identifier being built
  const WideChar *folder;  // the instrument's folder, ending in '/'
  uint64_t written;        // bytes written to the import file so far
  uint32_t zoneCount;
  bool failed;
  const char *message;  // the import's message, or null
};
extern SampleSFZImportState sampleSFZImport;

// The zone record ahead of each zone body (all little-endian):
//   0 u64 magic kSampleZoneRecordMagic   16 f32 minimum pitch   20 f32 maximum pitch (cents from note 60)
//   24 f32 minimum velocity   28 f32 maximum velocity (0..1)   48 u32 key tracking disabled   52 f32 root pitch
constexpr uint32_t kSampleZoneRecordSize = 64;

// The path from the script resolved against the instrument's folder: a new wide string, or null when
// the path leaves the folder or holds a zero byte (or memory runs out).
WideChar *SampleSFZResolvePath(const char *path, size_t length);

// The host functions' work, callable without a script. The zone import leaves its sentence in the state
// on failure and returns false.
bool SampleSFZImportZone(const char *path, size_t pathLength, float minimumVelocity, float maximumVelocity,
                         float minimumPitch, float maximumPitch, int64_t rootNote, double dBGain, int64_t startPoint,
                         int64_t endPoint, int64_t loopStartPoint, int64_t loopEndPoint, bool disablePitchKeyTrack);
bool SampleSFZIsSamplePresent(const char *path, size_t length);
// The first subfolder, in byte order of the names, of the folder that `innerPath` names (names beginning
// with '.' skipped): a new byte string, empty when there is none; null only when memory runs out.
char *SampleSFZFirstSubFolder(const char *innerPath, size_t length);
void SampleSFZSetErrorMessage(const char *text, size_t length);
