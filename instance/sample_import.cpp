#include "instance/sample_import.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file.h"
#include "runtime/hash.h"
#include "runtime/ini.h"
#include "runtime/sample_database.h"
#include "runtime/wav_decode.h"

namespace {

const char *const kImportNoLibrary = "The sample library has not been created yet. (I2)";
const char *const kImportNoLibraryAfter = "The sample library has not been created yet.";
const char *const kImportNotModified = "The sample library could not be modified. (I1)";
const char *const kImportSFZFormat = "The file is not in the standard SFZ format. (SC)";
const char *const kImportNotWritten =
    "The sample could not be written to the library.\r\nTry checking if your drive is low on free space.";
const char *const kImportAlready = "The sample has already been imported into the library.";
const char *const kImportNotMovedI4 = "The imported sample could not be moved into the library. (I4)";
const char *const kImportNotMovedI5 = "The imported sample could not be moved into the library. (I5)";
const char *const kImportTooLarge = "The imported sample is too large (more than 512 MB).";
const char *const kIndexNotModified = "The sample library index could not be modified.";
const char *const kIndexNotUpdated =
    "The sample library index could not be updated.\r\nTry checking if your drive is low on free space.";

constexpr uint64_t kImportMaximumSize = 0x1FFFFFFF;
constexpr uint32_t kImportMaximumFrames = 100000000;

// Measures the decoded sample: false with the message when it cannot be read or is too large to play.
const char *ImportCheckSize(const WideChar *importPath) {
  FileHandle file = FileOpenRead(importPath);
  if (!FileIsValid(file)) return kImportNotMovedI4;
  uint64_t size = 0;
  uint8_t header[kSampleZoneBodyHeaderSize];
  bool measured = FileGetSize(file, &size) && FileReadExact(file, header, sizeof header);
  FileClose(file);
  if (!measured) return kImportNotMovedI4;
  if (size > kImportMaximumSize) return kImportTooLarge;
  // A file of zones (an SFZ import) had each zone checked as it was written; only a single body is
  // measured here.
  uint64_t magic = 0;
  for (int i = 7; i >= 0; i--) magic = magic << 8 | header[i];
  uint32_t frames = header[16] | (uint32_t)header[17] << 8 | (uint32_t)header[18] << 16 | (uint32_t)header[19] << 24;
  if (magic == kSampleZoneBodyMagic && frames > kImportMaximumFrames) return kImportTooLarge;
  return nullptr;
}

// Appends `entry` to the library's index; a partly written entry is cut off again.
const char *ImportAppendEntry(const char *entry) {
  WideChar *indexPath = SampleLibraryPath("index.ini");
  if (!indexPath) return kIndexNotModified;
  // A damaged index may end inside a section header that no ']' closes; the entry's own header would
  // then become part of that name and the sample would never be listed, so the old header is closed.
  uint64_t indexSize = 0;
  char *index = (char *)FileReadAll(nullptr, indexPath, kSampleUserIndexCap, nullptr, &indexSize);
  bool close = index && INIEndsInOpenHeader(index, indexSize);
  free(index);
  FileHandle file = FileOpenAppend(indexPath);
  free(indexPath);
  if (!FileIsValid(file)) return kIndexNotModified;
  uint64_t before = 0;
  bool measured = FileGetSize(file, &before);
  bool written = measured && (!close || FileWrite(file, "]", 1)) && FileWrite(file, entry, strlen(entry));
  if (!written && measured) {
    // Should the cut fail too, the next entry still starts on a line of its own, and a partial section
    // without a name adds nothing when the index is read.
    int cut = ftruncate(file, (off_t)before);
    (void)cut;
  }
  FileClose(file);
  return written ? nullptr : kIndexNotUpdated;
}

// A refused import takes its scratch file out of the library again and hands back `message`.
const char *ImportAbandon(WideChar *importPath, const char *message) {
  FileDelete(importPath);
  free(importPath);
  return message;
}

}  // namespace

const char *SampleDatabaseImport(const uint8_t *bytes, uint64_t length, const WideChar *name, int rootKey,
                                 int subcategory, int resourceType, uint64_t *identifier, bool firstPass,
                                 bool isSFZ, const WideChar *sfzFolder) {
  SampleDatabaseFree();
  SampleDatabaseLoad();

  WideChar *importPath = SampleLibraryPath("import.dat");
  if (!importPath) return kImportNoLibrary;
  FileDelete(importPath);
  FileHandle importFile = FileOpenCreateNew(importPath);
  if (!FileIsValid(importFile)) {
    free(importPath);
    return kImportNotModified;
  }

  int32_t rootBytes = rootKey;
  uint64_t newIdentifier;
  const char *message;
  if (isSFZ && resourceType == kSampleResourceSample) {
    newIdentifier = HashFNV1a64(&rootBytes, 4, nullptr, 0);
    message = SampleImportSFZ(bytes, length, rootKey, importFile, &newIdentifier, sfzFolder);
    if (!message && newIdentifier == 0) message = kImportSFZFormat;
  } else {
    // Refused before anything is written, so that a sample too large to keep never fills the drive.
    SampleDecodeBounds bounds = {kImportMaximumSize, kImportMaximumFrames, kImportTooLarge, 0};
    message = SampleDecodeWAVBounded(bytes, length, true, resourceType, rootKey, importFile, 1.0f, nullptr, -1, -1,
                                     -1, &bounds);
    newIdentifier = HashFNV1a64(bytes, length, &rootBytes, 4);
  }
  // On the disk before it is renamed into the library, so that a crash cannot leave an empty sample.
  if (!message && !FileSync(importFile)) message = kImportNotWritten;
  FileClose(importFile);
  if (message) return ImportAbandon(importPath, message);

  if (newIdentifier != 0 && SampleDatabaseFindById(newIdentifier)) {
    *identifier = newIdentifier;
    return ImportAbandon(importPath, kImportAlready);
  }

  char *narrowName = WideStringToNarrow(name, -1);
  char uniqueName[kSampleNameBufferSize];
  SampleDatabaseUniqueName(uniqueName, sizeof uniqueName, narrowName ? narrowName : "");
  free(narrowName);
  char entry[kSampleNameBufferSize + 96];
  snprintf(entry, sizeof entry, "\n[%.16" PRIX64 "]\ncategory=%s\nsubcategory=%d\nname=%s\n", newIdentifier,
           resourceType == kSampleResourceSample ? "sample" : "wavetable", subcategory, uniqueName);

  uint64_t target = firstPass ? 1 : newIdentifier;
  char sampleName[24];
  SampleFileName(target, sampleName);
  WideChar *samplePath = SampleLibraryPath(sampleName);
  if (!samplePath) return ImportAbandon(importPath, kImportNoLibraryAfter);
  if (firstPass) FileDelete(samplePath);
  message = ImportCheckSize(importPath);
  if (!message && !FileRename(importPath, samplePath)) message = kImportNotMovedI5;
  if (message) {
    free(samplePath);
    return ImportAbandon(importPath, message);
  }
  free(importPath);

  if (firstPass) {
    free(samplePath);
    *identifier = 1;
    return nullptr;
  }
  message = ImportAppendEntry(entry);
  if (message) FileDelete(samplePath);
  free(samplePath);
  if (message) return message;
  SampleDatabaseFree();
  SampleDatabaseLoad();
  *identifier = newIdentifier;
  return nullptr;
}
