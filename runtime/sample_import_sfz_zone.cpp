// The work behind the SFZ import's host functions: paths, presence, subfolders and zone writing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/directory.h"
#include "runtime/hash.h"
#include "runtime/text_escape.h"
#include "runtime/sample_import_sfz.h"
#include "runtime/wav_decode.h"

// SampleSFZImportZone carries written, runningHash and zoneCount from one zone to the next, so
// they must be set before the first call. A null folder counts as an empty prefix.
SampleSFZImportState sampleSFZImport;

namespace {

const char *const kZoneNotWritten =
    "The sample could not be written to the library.\r\nTry checking if your drive is low on free space.";
const char *const kZoneWaveNotLoaded = "A wave file referenced in the sfz file could not be loaded.";
const char *const kZoneTooLarge = "The imported sample is too large (more than 512 MB).";

// One byte short of 512 MiB, for the records and bodies of all zones together; the two limits
// below apply to a single zone.
constexpr uint64_t kZoneImportMaximumBytes = 0x1FFFFFFF;
constexpr uint64_t kZoneMaximumFrames = 100000000;
constexpr uint64_t kZoneWaveMaximumBytes = 0x10000000;

// Shifting keeps the record little-endian on any host: 0x01020304 is stored as 04 03 02 01.
void ZonePut32(uint8_t *at, uint32_t value) {
  for (int i = 0; i < 4; i++) at[i] = (uint8_t)(value >> (8 * i));
}

void ZonePutFloat(uint8_t *at, float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  ZonePut32(at, bits);
}

// Keeps only the pointer, so the sentence must outlive the import. The false result lets callers
// fail in one statement.
bool ZoneFail(const char *message) {
  sampleSFZImport.message = message;
  return false;
}

}  // namespace

WideChar *SampleSFZResolvePath(const char *path, size_t length) {
  // A zero byte would end the wide string early and so name a different file.
  if (memchr(path, 0, length)) return nullptr;
  // Components are copied one by one into `relative`; a ".." takes the last one back out.
  char *relative = (char *)malloc(length + 1);
  if (!relative) return nullptr;
  size_t kept = 0;
  size_t start = 0;
  // The bound includes length, so the empty piece after a final '/' is visited and skipped; start
  // then passes length and the loop ends.
  while (start <= length) {
    size_t end = start;
    while (end < length && path[end] != '/') end++;
    size_t part = end - start;
    if (part == 2 && path[start] == '.' && path[start + 1] == '.') {
      // With nothing left to remove, ".." would climb out of the folder: "a/../../b" is refused at
      // its second "..".
      if (kept == 0) {
        free(relative);
        return nullptr;
      }
      while (kept > 0 && relative[kept - 1] != '/') kept--;
      // For "drums/kick/.." the scan takes kept from 10 to 6, and this step to 5, leaving "drums".
      if (kept > 0) kept--;  // the separator before the removed component
    } else if (part > 0 && !(part == 1 && path[start] == '.')) {
      // Separators are written only between kept components, so "/a//b" becomes "a/b".
      if (kept > 0) relative[kept++] = '/';
      memcpy(relative + kept, path + start, part);
      kept += part;
    }
    start = end + 1;
  }
  // A path that ended in '/' keeps it, so that an inner folder path still names a folder.
  if (kept > 0 && length > 0 && path[length - 1] == '/') relative[kept++] = '/';

  const WideChar *folder = sampleSFZImport.folder;
  size_t folderLength = folder ? WideStringLength(folder) : 0;
  WideChar *resolved = (WideChar *)malloc((folderLength + kept + 1) * sizeof(WideChar));
  if (resolved) {
    for (size_t i = 0; i < folderLength; i++) resolved[i] = folder[i];
    for (size_t i = 0; i < kept; i++) resolved[folderLength + i] = WideCharFromByte(relative[i]);
    resolved[folderLength + kept] = 0;
  }
  free(relative);
  return resolved;
}

bool SampleSFZIsSamplePresent(const char *path, size_t length) {
  WideChar *resolved = SampleSFZResolvePath(path, length);
  if (!resolved) return false;
  // The type is tested first because opening a FIFO could block; the open that follows shows that
  // the file can be read.
  bool present = FileIsRegular(resolved);
  if (present) {
    FileHandle file = FileOpenRead(resolved);
    present = FileIsValid(file);
    if (present) FileClose(file);
  }
  free(resolved);
  return present;
}

// A directory lists its names in no fixed order, so every folder name is compared and the smallest
// kept. The caller frees the result.
char *SampleSFZFirstSubFolder(const char *innerPath, size_t length) {
  char *first = nullptr;
  WideChar *resolved = SampleSFZResolvePath(innerPath, length);
  if (resolved) {
    size_t resolvedLength = WideStringLength(resolved);
    // An empty folder means the working folder; the iterator wants the folder followed by "/*".
    WideChar *pattern = (WideChar *)malloc((resolvedLength + 4) * sizeof(WideChar));
    if (pattern) {
      WideStringCopy(pattern, resolvedLength ? resolved : U"./");
      size_t end = WideStringLength(pattern);
      if (pattern[end - 1] == '/') pattern[--end] = 0;
      WideStringAppend(pattern, U"/*");
      DirectoryIterator iterator;
      DirectoryOpen(&iterator, pattern);
      const WideChar *name;
      bool isFolder, isFile;
      while (DirectoryNext(&iterator, &name, &isFolder, &isFile)) {
        if (!isFolder || name[0] == '.') continue;
        char *narrow = WideStringToNarrow(name, -1);
        // The smaller name passes its ownership to first, and the loser is freed at once.
        if (narrow && (!first || strcmp(narrow, first) < 0)) {
          free(first);
          first = narrow;
        } else {
          free(narrow);
        }
      }
      DirectoryClose(&iterator);
      free(pattern);
    }
    free(resolved);
  }
  if (!first) first = (char *)calloc(1, 1);
  return first;
}

// The text is only printed; what stays in the state is the failed flag, while message is left
// unchanged.
void SampleSFZSetErrorMessage(const char *text, size_t length) {
  TextPrintEscaped(stdout, "SampleDatabaseSetErrorMessage('%.*s')\n", (int)length, text);
  sampleSFZImport.failed = true;
}

// Writes the record, then the decoded wave, and hashes the record in the same order. A failure
// after the record leaves it in the import file and does not raise zoneCount.
bool SampleSFZImportZone(const char *path, size_t pathLength, float minimumVelocity, float maximumVelocity,
                         float minimumPitch, float maximumPitch, int64_t rootNote, double dBGain, int64_t startPoint,
                         int64_t endPoint, int64_t loopStartPoint, int64_t loopEndPoint, bool disablePitchKeyTrack) {
  SampleSFZImportState *state = &sampleSFZImport;
  uint8_t record[kSampleZoneRecordSize] = {};
  ZonePut32(record, (uint32_t)kSampleZoneRecordMagic);
  ZonePut32(record + 4, (uint32_t)(kSampleZoneRecordMagic >> 32));
  ZonePutFloat(record + 16, minimumPitch);
  ZonePutFloat(record + 20, maximumPitch);
  ZonePutFloat(record + 24, minimumVelocity);
  ZonePutFloat(record + 28, maximumVelocity);
  ZonePut32(record + 48, disablePitchKeyTrack ? 1 : 0);
  // Note 72 gives 1200 cents and note 57 gives -300. Converting to double before subtracting
  // avoids signed overflow.
  ZonePutFloat(record + 52, (float)(((double)rootNote - 60) * 100));  // any int64 the script gives
  if (state->written + sizeof record > kZoneImportMaximumBytes) return ZoneFail(kZoneTooLarge);
  state->runningHash = HashFNV1a64Update(record, sizeof record, state->runningHash);
  if (!FileWrite(state->importFile, record, sizeof record)) return ZoneFail(kZoneNotWritten);
  state->written += sizeof record;

  WideChar *resolved = SampleSFZResolvePath(path, pathLength);
  uint64_t size = 0;
  uint8_t *wave = nullptr;
  if (resolved && FileIsRegular(resolved)) wave = FileReadAll(nullptr, resolved, kZoneWaveMaximumBytes, nullptr, &size);
  free(resolved);
  // A path that was refused, a file that is not regular and a failed read all end here with the
  // same sentence.
  if (!wave) return ZoneFail(kZoneWaveNotLoaded);

  // A loop end other than -1 replaces endPoint as the end of the zone.
  int64_t end = loopEndPoint == -1 ? endPoint : loopEndPoint;
  // A volume too large for a float gain would fill the zone with infinities; it counts as 0 dB.
  float gain = (float)pow(10.0, dBGain / 20.0);
  // This also catches NaN. Ordinary values pass: 20 dB gives a gain of 10, -20 dB gives 0.1.
  if (!std::isfinite(gain)) gain = 1.0f;
  // The subtraction cannot wrap, because the check before the record kept written within the
  // limit.
  SampleDecodeBounds bounds = {kZoneImportMaximumBytes - state->written, kZoneMaximumFrames, kZoneTooLarge, 0};
  const char *message =
      SampleDecodeWAVBounded(wave, size, false, kSampleResourceSample, state->rootKey, state->importFile, gain,
                             &state->runningHash, startPoint, end, loopStartPoint, &bounds);
  free(wave);
  if (message) return ZoneFail(message);
  state->written += bounds.written;
  state->zoneCount++;
  return true;
}
