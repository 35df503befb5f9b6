// Bank import: the whole file checked first, one question, then the folders, patches and samples
// written into a new folder of the user patch folder and the sample library (editor/bank.h).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/bank.h"
#include "editor/bank_copy.h"
#include "host/platform.h"
#include "instance/plugin.h"
#include "runtime/bank_file.h"
#include "runtime/directory.h"
#include "runtime/file_replace.h"
#include "runtime/sample_database.h"
#include "runtime/settings.h"

namespace {

// Turns a bank file into folders, patches and samples in two passes over the same open file. Scan
// reads only headers and totals them, so a refused header ends the import before anything is
// written. Once Ask gets a yes, Extract rewinds and writes record by record, with samples going to
// the shared library and the rest below the target folder. Both passes get their headers from
// NextHeader, which reads at the current file position, so whoever handles a record must leave the
// bank at the next header. BankImport owns what ImportState holds and releases it on every
// outcome.
enum ImportResult {
  IMPORT_DONE,
  IMPORT_INVALID,
  IMPORT_READ_ERROR,
  IMPORT_WRITE_ERROR,
  IMPORT_CANCELLED,
};

// Sums from Scan, used for the question and to tell an empty bank. `folders` counts folder records
// only, without the target folder itself.
struct BankCounts {
  uint64_t patches, patchBytes, folders, samples, sampleBytes;
};

struct ImportState {
  MyPlugin *ui;
  FileHandle bank;
  uint64_t size;
  char *target;  // the new folder, ending in '/'
  BankIdentifiers written;  // samples this import has added
};

// The next header at `*offset`: false at the clean end of the file (`*result` IMPORT_DONE) or on a
// header that is short, unreadable or refused.
bool NextHeader(ImportState *state, uint64_t *offset, BankRecordHeader *header, ImportResult *result) {
  *result = IMPORT_DONE;
  // Offsets move by whole records, so equality is the only clean end. An empty file ends here at
  // once with IMPORT_DONE and is refused later by its zero counts.
  if (*offset == state->size) return false;
  uint8_t bytes[BANK_HEADER_SIZE];
  bool complete = false;
  // A failed read is an access error, while a read that works but comes up short means a damaged
  // bank and gives IMPORT_INVALID below.
  if (!FileRead(state->bank, bytes, sizeof bytes, &complete)) {
    *result = IMPORT_READ_ERROR;
    return false;
  }
  BankHeaderDecode(bytes, header);
  if (!complete || !BankHeaderCheck(header, *offset, state->size)) {
    *result = IMPORT_INVALID;
    return false;
  }
  *offset += BANK_HEADER_SIZE + header->payloadSize;
  // `*offset` now names the next header, but the file itself stands at the start of this record's
  // payload.
  return true;
}

ImportResult Scan(ImportState *state, BankCounts *counts) {
  uint64_t offset = 0;
  BankRecordHeader header;
  ImportResult result;
  while (!BankCancelled(state->ui) && NextHeader(state, &offset, &header, &result)) {
    if (header.type == BANK_RECORD_PATCH) {
      counts->patches++;
      counts->patchBytes += header.payloadSize;
    } else if (header.type == BANK_RECORD_FOLDER) {
      counts->folders++;
    } else {
      counts->samples++;
      counts->sampleBytes += header.payloadSize;
    }
    // Skips the payload. NextHeader reads from the file position and not from `offset`, so the two
    // must agree before the next round.
    if (!FileSeekStart(state->bank, (int64_t)offset)) return IMPORT_READ_ERROR;
  }
  // The flag is looked at first because a cancel before the first header leaves `result` unset.
  return BankCancelled(state->ui) ? IMPORT_CANCELLED : result;
}

bool Ask(MyPlugin *ui, const BankCounts &counts, const char *target) {
  char question[1024];
  // The folder count includes the target folder, so no folder records reads "1 folder" and two
  // read "3 folders". Megabytes are decimal: 2500000 bytes show as 2.50 MB.
  snprintf(question, sizeof question,
           "This bank contains %d patch%s (%.2f MB), %d folder%s and %d sample%s (%.2f MB). "
           "The bank will be imported to: %s\r\nContinue?",
           (int)counts.patches, counts.patches == 1 ? "" : "es", counts.patchBytes / 1000000.0,
           (int)(counts.folders + 1), counts.folders == 0 ? "" : "s", (int)counts.samples,
           counts.samples == 1 ? "" : "s", counts.sampleBytes / 1000000.0, target);
  WideChar *wide = WideStringFromBytes(question, -1);
  // Without memory for the wide text the answer counts as no, and Import then treats the bank as
  // declined.
  bool yes = wide && DialogShowQuestionFromWorkerThread(ui, wide);
  free(wide);
  return yes;
}

// The target folder followed by a record's relative path, its separators turned into '/'.
WideChar *TargetPath(const ImportState *state, const char *name) {
  size_t targetLength = strlen(state->target);
  size_t nameLength = strlen(name);
  char *path = (char *)malloc(targetLength + nameLength + 1);
  if (!path) return nullptr;
  memcpy(path, state->target, targetLength);
  // Runs up to and including `nameLength`, so the terminator is copied too.
  for (size_t i = 0; i <= nameLength; i++) path[targetLength + i] = name[i] == BANK_SEPARATOR ? '/' : name[i];
  WideChar *wide = WideStringFromBytes(path, -1);
  free(path);
  return wide;
}

ImportResult FromCopy(BankCopyResult copied) {
  switch (copied) {
    case BANK_COPY_DONE:
      return IMPORT_DONE;
    case BANK_COPY_READ_FAILED:
      return IMPORT_READ_ERROR;
    case BANK_COPY_WRITE_FAILED:
      return IMPORT_WRITE_ERROR;
    // What remains is BANK_COPY_CANCELLED.
    default:
      return IMPORT_CANCELLED;
  }
}

// Writes the payload into `path` through a temporary file, so that nothing half written stays.
ImportResult WriteFile(ImportState *state, const WideChar *path, uint64_t size) {
  FileReplacement replacement;
  // A null path comes from a failed TargetPath and is reported like any other failure to write.
  if (!path || !FileReplaceBegin(&replacement, path)) return IMPORT_WRITE_ERROR;
  ImportResult result = FromCopy(BankCopyPayload(state->ui, state->bank, replacement.handle, size));
  if (result != IMPORT_DONE) {
    // Taken for a cancel as well as for errors; only a complete payload reaches the commit.
    FileReplaceAbandon(&replacement);
    return result;
  }
  return FileReplaceCommit(&replacement) ? IMPORT_DONE : IMPORT_WRITE_ERROR;
}

// Whether the file at `path` holds exactly the payload; the bank is left after the payload.
ImportResult SameContent(ImportState *state, const WideChar *path, uint64_t size, bool *same) {
  *same = false;
  FileHandle file = FileOpenRead(path);
  uint64_t existingSize = 0;
  // A library file that cannot be opened cannot be compared, so the import stops as if it could
  // not write there.
  if (!FileIsValid(file)) return IMPORT_WRITE_ERROR;
  bool sizes = FileGetSize(file, &existingSize) && existingSize == size;
  uint8_t mine[BANK_COPY_PIECE], theirs[BANK_COPY_PIECE];
  ImportResult result = IMPORT_DONE;
  *same = sizes;
  // Goes through the whole payload even when the sizes differ, because the caller needs the bank
  // to stand after it.
  for (uint64_t left = size; left > 0;) {
    if (BankCancelled(state->ui)) {
      result = IMPORT_CANCELLED;
      break;
    }
    uint64_t n = left < sizeof mine ? left : sizeof mine;
    if (!FileReadExact(state->bank, mine, n)) {
      result = IMPORT_READ_ERROR;
      break;
    }
    // After the first difference the library file is no longer read, while the bank still advances
    // piece by piece.
    if (*same && (!FileReadExact(file, theirs, n) || memcmp(mine, theirs, n) != 0)) *same = false;
    left -= n;
  }
  FileClose(file);
  return result;
}

ImportResult AppendIndexEntry(const BankRecordHeader &header) {
  char name[BANK_NAME_SIZE];
  snprintf(name, sizeof name, "%s", header.name);
  // The index is text with one key per line, so a line break inside the name would cut it off and
  // start a line of its own.
  for (char *c = name; *c; c++) {
    if (*c == '\r' || *c == '\n') *c = ' ';
  }
  // Subcategories run from 0 to 9; 9 is kept and 10 becomes 0. This also holds the number to one
  // digit in the buffer below.
  uint32_t subcategory = header.subcategory <= 9 ? header.subcategory : 0;
  // The text around the name takes at most 59 characters, so the 96 extra bytes always hold it and
  // the terminator.
  char entry[BANK_NAME_SIZE + 96];
  // The section name is the identifier in 16 upper-case hex digits, so 0x1F gives
  // [000000000000001F]. The leading line break keeps the section on its own line even if the index
  // does not end in one.
  int length = snprintf(entry, sizeof entry, "\n[%.16" PRIX64 "]\ncategory=%s\nsubcategory=%u\nname=%s\n",
                        header.sampleIdentifier, header.resourceType == 1 ? "sample" : "wavetable", subcategory,
                        name);
  WideChar *path = SampleLibraryPath("index.ini");
  FileHandle index = path ? FileOpenAppend(path) : -1;
  free(path);
  if (!FileIsValid(index)) return IMPORT_WRITE_ERROR;
  bool ok = length > 0 && FileWrite(index, entry, (uint64_t)length);
  FileClose(index);
  return ok ? IMPORT_DONE : IMPORT_WRITE_ERROR;
}

// Brings in one sample in a fixed order: file, index entry, then the list of written identifiers.
// The entry is added only when the content is in place, so a failed copy leaves no entry behind.
ImportResult ImportSample(ImportState *state, const BankRecordHeader &header) {
  const SampleEntry *known = SampleDatabaseFindById(header.sampleIdentifier);
  // A database entry without a name does not count as present. The `written` list catches an
  // identifier that occurs twice in the bank, which would otherwise get a second index entry.
  if ((known && known->name) || BankIdentifiersHold(&state->written, header.sampleIdentifier)) {
    // The payload still has to be passed over, or the next header would be read from the middle of
    // it.
    return FileSeekRelative(state->bank, (int64_t)header.payloadSize) ? IMPORT_DONE : IMPORT_READ_ERROR;
  }
  char fileName[32];
  SampleFileName(header.sampleIdentifier, fileName);
  WideChar *path = SampleLibraryPath(fileName);
  if (!path) return IMPORT_WRITE_ERROR;
  ImportResult result;
  if (FileIsRegular(path)) {
    // Only the same file may stand under the sample's name; it then just gains its index entry.
    bool same = false;
    result = SameContent(state, path, header.payloadSize, &same);
    if (result == IMPORT_DONE && !same) result = IMPORT_WRITE_ERROR;
  } else {
    result = WriteFile(state, path, header.payloadSize);
  }
  free(path);
  // A cancel here leaves the sample file without an index entry. A later import finds that file,
  // compares it and adds the entry.
  if (result == IMPORT_DONE && BankCancelled(state->ui)) result = IMPORT_CANCELLED;
  if (result == IMPORT_DONE) result = AppendIndexEntry(header);
  if (result == IMPORT_DONE && !BankIdentifiersAdd(&state->written, header.sampleIdentifier)) {
    result = IMPORT_WRITE_ERROR;
  }
  return result;
}

ImportResult Extract(ImportState *state) {
  // Scan left the file at its end.
  if (!FileSeekStart(state->bank, 0)) return IMPORT_READ_ERROR;
  uint64_t offset = 0;
  BankRecordHeader header;
  ImportResult result = IMPORT_DONE;
  // Nothing in this loop seeks to `offset`, so ImportSample and WriteFile must each use up exactly
  // the payload of their record.
  while (result == IMPORT_DONE && !BankCancelled(state->ui)) {
    // `result` is then IMPORT_DONE at the clean end or the reason the header was refused.
    if (!NextHeader(state, &offset, &header, &result)) break;
    // Samples are filed by identifier in the library, so their name is never made into a path.
    if (header.type == BANK_RECORD_SAMPLE) {
      result = ImportSample(state, header);
      continue;
    }
    WideChar *path = TargetPath(state, header.name);
    if (header.type == BANK_RECORD_FOLDER) {
      if (path) DirectoryCreate(path);
      else result = IMPORT_WRITE_ERROR;
    } else {
      result = WriteFile(state, path, header.payloadSize);
    }
    free(path);
  }
  // A cancel outranks an error met at the same time, so no message appears for a job the user
  // stopped.
  return BankCancelled(state->ui) ? IMPORT_CANCELLED : result;
}

// "UserPatches", '/', the bank's folder name and '/'; null without the setting.
char *TargetFolder(const WideChar *bankPath) {
  WideChar *patches = SettingsGetString(kSettingUserPatches, 0);
  char *folder = patches ? WideStringToNarrow(patches, -1) : nullptr;
  free(patches);
  char *bank = WideStringToNarrow(bankPath, -1);
  char *target = nullptr;
  // An empty setting counts as a missing one and leaves the target null.
  if (folder && bank && folder[0]) {
    size_t length = strlen(folder);
    while (length > 1 && folder[length - 1] == '/') folder[--length] = 0;
    // With the setting "/a/b//" and the folder name "Bass" the result is "/a/b/Bass/".
    char name[BANK_NAME_SIZE];
    BankTargetFolderName(bank, name, sizeof name);
    // After a failure asprintf leaves the pointer undefined, so it is set back to null for the
    // caller's test and free.
    if (asprintf(&target, "%s/%s/", folder, name) < 0) target = nullptr;
  }
  free(folder);
  free(bank);
  return target;
}

// The text for a failed import, or null when there is nothing to report. The strings are literals,
// which BankSetMessage copies.
const char *Outcome(ImportResult result) {
  switch (result) {
    case IMPORT_WRITE_ERROR:
      return "The files to extract could not be saved. The bank was not imported.";
    case IMPORT_READ_ERROR:
      return "The bank file could not be accessed. The bank was not imported.";
    case IMPORT_INVALID:
      return "The selected file does not contain a valid Tamsine bank.\r\nMaybe it was saved by a newer version?";
    default:
      return nullptr;
  }
}

// Runs the stages in order and may return at any point without closing the file, which BankImport
// does.
ImportResult Import(ImportState *state, const WideChar *bankPath, bool *declined) {
  state->bank = FileOpenRead(bankPath);
  if (!FileIsValid(state->bank)) return IMPORT_READ_ERROR;
  if (!FileGetSize(state->bank, &state->size)) return IMPORT_READ_ERROR;
  BankCounts counts = {};
  ImportResult result = Scan(state, &counts);
  if (result != IMPORT_DONE) return result;
  if (counts.patches + counts.folders + counts.samples == 0) return IMPORT_INVALID;
  // Tested after the scan, so a damaged bank is reported as such even when there is no patch
  // folder.
  if (!state->target) return IMPORT_WRITE_ERROR;
  if (!Ask(state->ui, counts, state->target)) {
    *declined = true;
    // A refusal is no error; `declined` tells it apart from a finished import, which would be
    // followed by the pause.
    return IMPORT_DONE;
  }
  // From here on the disk is written to.
  WideChar *target = WideStringFromBytes(state->target, -1);
  if (target) DirectoryCreate(target);
  free(target);
  return Extract(state);
}

}  // namespace

void BankImport(MyPlugin *ui, const WideChar *bankPath) {
  ImportState state = {};
  state.ui = ui;
  state.bank = -1;
  state.target = TargetFolder(bankPath);
  bool declined = false;
  ImportResult result = Import(&state, bankPath, &declined);
  if (FileIsValid(state.bank)) FileClose(state.bank);
  free(state.target);
  BankIdentifiersFree(&state.written);
  // A refused or cancelled import leaves the worker's message alone and does not pause.
  if (declined || result == IMPORT_CANCELLED || BankCancelled(ui)) return;
  const char *message = Outcome(result);
  BankSetMessage(ui, message);
  if (!message) BankPauseAfterSuccess(ui);
}
