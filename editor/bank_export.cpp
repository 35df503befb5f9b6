// Bank export: a user patch folder tree, its patches and the user samples they use, into one bank
// file (editor/bank.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/bank.h"
#include "editor/bank_copy.h"
#include "instance/plugin.h"
#include "runtime/bank_file.h"
#include "runtime/directory.h"
#include "runtime/file_replace.h"
#include "runtime/sample_database.h"

namespace {

// Eleven characters, so sizeof gives 12 with the terminator. The minimum name length of 12 in
// WriteFolder therefore asks for at least one character before the suffix, and a file named just
// ".synthpatch" is no patch.
constexpr char kPatchSuffix[] = ".synthpatch";

// The flags are only ever set, never cleared, so a failure deep in the folder walk still decides
// the outcome at the end. The bank handle belongs to the FileReplacement in BankExport, which
// alone commits or abandons it.
struct ExportState {
  MyPlugin *ui;
  FileHandle bank;
  BankIdentifiers identifiers;  // used samples
  uint64_t patchCount;
  bool readError, writeError, missingSamples;
};

// A missing sample is not a reason to stop here: the folder walk goes on after one, and
// WriteSamples tests that flag itself.
bool Stopped(const ExportState *state) { return state->readError || state->writeError || BankCancelled(state->ui); }

// Keeps each identifier once, so a sample shared by several patches gets a single record.
void AddIdentifier(ExportState *state, uint64_t identifier) {
  // A sample that cannot be remembered would be missing from the bank.
  if (!BankIdentifiersHold(&state->identifiers, identifier) && !BankIdentifiersAdd(&state->identifiers, identifier)) {
    state->missingSamples = true;
  }
}

bool WriteHeader(ExportState *state, uint64_t type, const char *name, uint64_t payloadSize) {
  BankRecordHeader header = {};
  header.magic = BANK_MAGIC;
  header.type = type;
  header.payloadSize = payloadSize;
  // At most BANK_NAME_SIZE - 1 bytes are copied into the zeroed header, so the stored name always
  // ends in a zero.
  memcpy(header.name, name, strnlen(name, BANK_NAME_SIZE - 1));
  uint8_t bytes[BANK_HEADER_SIZE];
  BankHeaderEncode(&header, bytes);
  if (FileWrite(state->bank, bytes, sizeof bytes)) return true;
  state->writeError = true;
  return false;
}

// `folder` without its final '*', `name` and "/*".
WideChar *SubfolderPath(const WideChar *folder, const WideChar *name) {
  size_t folderLength = WideStringLength(folder) - 1;
  size_t nameLength = WideStringLength(name);
  WideChar *path = (WideChar *)malloc((folderLength + nameLength + 3) * sizeof(WideChar));
  if (!path) return nullptr;
  memcpy(path, folder, folderLength * sizeof(WideChar));
  memcpy(path + folderLength, name, nameLength * sizeof(WideChar));
  path[folderLength + nameLength] = '/';
  path[folderLength + nameLength + 1] = '*';
  path[folderLength + nameLength + 2] = 0;
  return path;
}

// Reads the whole patch into memory before its header goes out, so a file that cannot be read
// never leaves a header without its payload. A file of unsuitable size leaves `bytes` null and is
// skipped without an error or a count.
void WritePatch(ExportState *state, const WideChar *path, const char *recordName) {
  FileHandle file = FileOpenRead(path);
  if (!FileIsValid(file)) {
    state->readError = true;
    return;
  }
  uint64_t size = 0;
  uint8_t *bytes = nullptr;
  if (!FileGetSize(file, &size)) {
    state->readError = true;
  } else if (size >= BANK_PATCH_MINIMUM && size <= BANK_PATCH_MAXIMUM) {
    // Anything else is no patch an import would take, so it is left out.
    bytes = (uint8_t *)malloc(size);
    if (!bytes || !FileReadExact(file, bytes, size)) state->readError = true;
  }
  FileClose(file);
  if (bytes && !state->readError) state->patchCount++;
  if (bytes && !state->readError && WriteHeader(state, BANK_RECORD_PATCH, recordName, size)) {
    if (!FileWrite(state->bank, bytes, size)) {
      state->writeError = true;
    } else {
      uint64_t identifier = BankPatchSampleIdentifier(bytes, size);
      // Identifiers 0 and 1 are not collected, so such a patch asks for no sample record.
      if (identifier > 1) AddIdentifier(state, identifier);
    }
  }
  free(bytes);
}

// The records of one folder ("/*" at its end), then of its subfolders down to the depth limit.
// `prefix` is the record name of the folder with its separator ("" for the exported folder).
void WriteFolder(ExportState *state, const WideChar *folder, int depth, const char *prefix) {
  DirectoryIterator iterator;
  DirectoryOpen(&iterator, folder);
  size_t prefixLength = strlen(prefix);
  const WideChar *wideName;
  bool isFolder, isFile;
  while (!Stopped(state) && DirectoryNext(&iterator, &wideName, &isFolder, &isFile)) {
    // Besides hidden entries this keeps out "." and "..", which would lead the walk back into
    // folders it has already visited.
    if (wideName[0] == '.') continue;
    char *name = WideStringToNarrow(wideName, -1);
    if (!name) continue;
    size_t nameLength = strlen(name);
    // A name the import would read as two components is left out.
    bool plain = !strchr(name, BANK_SEPARATOR) && nameLength == WideStringLength(wideName);
    // Two bytes longer than a stored name, for the separator added before descending. Both
    // branches below accept at most BANK_NAME_SIZE - 2 characters of prefix and name, so
    // WriteHeader never has to shorten a record name.
    char recordName[BANK_NAME_SIZE + 2];
    bool fits = plain && prefixLength + nameLength + 1 < sizeof recordName - 1;
    if (fits) snprintf(recordName, sizeof recordName, "%s%s", prefix, name);
    if (fits && isFolder && depth < BANK_DEPTH_LIMIT && prefixLength + nameLength < BANK_NAME_SIZE - 1) {
      // The folder's record comes before those of its contents. A folder past the depth limit or
      // with too long a name is left out with everything in it, and no error is raised.
      if (WriteHeader(state, BANK_RECORD_FOLDER, recordName, 0)) {
        WideChar *subfolder = SubfolderPath(folder, wideName);
        size_t length = strlen(recordName);
        // Appended only after the header was written, so the record is named "Bass" while the
        // entries inside get "Bass" plus the separator as their prefix.
        recordName[length] = BANK_SEPARATOR;
        recordName[length + 1] = 0;
        if (subfolder) WriteFolder(state, subfolder, depth + 1, recordName);
        else state->readError = true;
        free(subfolder);
      }
    } else if (fits && isFile && nameLength >= 12 && prefixLength + nameLength <= BANK_NAME_SIZE - 2 &&
               strcmp(name + nameLength - (sizeof kPatchSuffix - 1), kPatchSuffix) == 0) {
      // The path helper is reused for a file, hence the ending that is cut off again below. The
      // suffix comparison is case-sensitive.
      WideChar *path = SubfolderPath(folder, wideName);
      if (path) {
        path[WideStringLength(path) - 2] = 0;  // the file itself, without "/*"
        WritePatch(state, path, recordName);
      } else {
        state->readError = true;
      }
      free(path);
    }
    free(name);
  }
  DirectoryClose(&iterator);
}

// Writes one sample as header and payload. The size is needed first because the header states it,
// and the payload is then copied in pieces rather than held in memory.
void WriteSample(ExportState *state, const SampleEntry *entry) {
  char fileName[32];
  SampleFileName(entry->identifier, fileName);
  WideChar *path = SampleLibraryPath(fileName);
  FileHandle file = path ? FileOpenRead(path) : -1;
  free(path);
  uint64_t size = 0;
  // A file that cannot be opened or measured, or that is too large for a record, counts as a
  // missing sample and so fails the whole export, unlike an unsuitable patch, which is merely
  // skipped.
  if (!FileIsValid(file) || !FileGetSize(file, &size) || size > BANK_PAYLOAD_MAXIMUM) {
    if (FileIsValid(file)) FileClose(file);
    state->missingSamples = true;
    return;
  }
  BankRecordHeader header = {};
  header.magic = BANK_MAGIC;
  header.type = BANK_RECORD_SAMPLE;
  header.payloadSize = size;
  header.sampleIdentifier = entry->identifier;
  // Only two values are written: category 1 stays 1 and every other category becomes 2.
  header.resourceType = entry->category == 1 ? 1 : 2;
  header.subcategory = (uint32_t)entry->subcategory;
  if (entry->name) memcpy(header.name, entry->name, strnlen(entry->name, BANK_NAME_SIZE - 1));
  uint8_t bytes[BANK_HEADER_SIZE];
  BankHeaderEncode(&header, bytes);
  if (!FileWrite(state->bank, bytes, sizeof bytes)) {
    state->writeError = true;
  } else {
    BankCopyResult copied = BankCopyPayload(state->ui, file, state->bank, size);
    // By now the header has promised `size` bytes, so a short read makes the bank unusable and
    // must set a flag. A cancelled copy sets none, because Stopped and BankExport ask for the
    // cancel state themselves.
    if (copied == BANK_COPY_READ_FAILED) state->missingSamples = true;
    if (copied == BANK_COPY_WRITE_FAILED) state->writeError = true;
  }
  FileClose(file);
}

// Runs after the folder walk, when the identifier list is complete. The first missing sample ends
// the loop, since the bank will be discarded anyway. Factory samples must exist in the database
// but get no record.
void WriteSamples(ExportState *state) {
  for (uint64_t i = 0; i < state->identifiers.count && !Stopped(state) && !state->missingSamples; i++) {
    const SampleEntry *entry = SampleDatabaseFindById(state->identifiers.items[i]);
    if (!entry) {
      state->missingSamples = true;
    } else if (!entry->factory) {
      WriteSample(state, entry);
    }
  }
}

// A failed write or read comes first: it may be why no patch was found.
const char *Outcome(const ExportState *state) {
  if (state->writeError) return "The selected output file could not be accessed. The bank was not saved.";
  if (state->readError) return "The selected patch folder could not be accessed. The bank was not saved.";
  if (state->patchCount == 0) return "No patches were found in the folder. The bank was not saved.";
  if (state->missingSamples) return "You are missing samples used by the patches. The bank was not saved.";
  // Null means that no failure was recorded. It does not rule out a cancelled job, which
  // BankExport checks separately.
  return nullptr;
}

}  // namespace

// Writes folders and patches first, collecting the sample identifiers on the way, then the
// samples, all into the temporary file. Only a run with no message and no cancel is committed.
void BankExport(MyPlugin *ui, const WideChar *bankPath, const WideChar *folder) {
  ExportState state = {};
  state.ui = ui;
  FileReplacement replacement;
  bool begun = FileReplaceBegin(&replacement, bankPath);
  if (begun) {
    state.bank = replacement.handle;
    WriteFolder(&state, folder, 0, "");
    WriteSamples(&state);
  } else {
    // No temporary file exists in this case, so nothing is walked and neither commit nor abandon
    // may be called below.
    state.writeError = true;
  }
  BankIdentifiersFree(&state.identifiers);
  // Read once, so that abandoning the file and staying silent rest on the same answer. A cancel
  // arriving later no longer stops the commit.
  bool cancelled = BankCancelled(ui);
  const char *message = Outcome(&state);
  if (begun) {
    if (message || cancelled) {
      FileReplaceAbandon(&replacement);
    } else if (!FileReplaceCommit(&replacement)) {
      message = "The selected output file could not be accessed. The bank was not saved.";
    }
  }
  // A cancelled walk may have ended before its first patch, and Outcome would then report that
  // none were found. Returning here keeps that misleading message from being stored.
  if (cancelled) return;
  BankSetMessage(ui, message);
  if (!message) BankPauseAfterSuccess(ui);
}
