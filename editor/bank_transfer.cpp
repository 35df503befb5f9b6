// Starting a bank job on the instance's worker thread, and what both jobs share (editor/bank.h,
// editor/bank_copy.h).
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "editor/bank.h"
#include "editor/bank_copy.h"
#include "editor/editor.h"
#include "host/platform.h"
#include "instance/plugin.h"
#include "runtime/bank_file.h"

// Carries a bank job from the editor to its worker thread. BankRequestPrepare keeps the export
// folder in one static request, whose address must come back as `user` when BankTransferStart
// receives the chosen path. That function copies both paths into a job block and starts an export
// if a folder is set, otherwise an import. The remaining functions serve the running job, which
// polls the cancel flag between steps and leaves its result text in `workerMessage`.
uint32_t bankFinishedPause = 3000;

namespace {

constexpr const char *kNotAccessed = "The selected file could not be accessed.";
constexpr uint32_t kPauseStep = 20;  // milliseconds between looks at the cancel flag

struct BankRequest {
  WideChar *exportFolder;  // null for an import
};

BankRequest latestRequest;

// The worker's argument, one heap block: the record, then the bank path and the folder path. The
// editor frees it once the worker has been joined.
struct BankJob {
  MyPlugin *ui;
  WideChar *bankPath;
  WideChar *folder;  // null for an import
};

// With a path of 5 characters and a folder of 3, the block holds 6 + 4 wide characters behind the
// record and the folder starts at index 6. One free releases it all.
BankJob *NewJob(MyPlugin *ui, const WideChar *bankPath, const WideChar *folder) {
  size_t bankLength = WideStringLength(bankPath) + 1;
  size_t folderLength = folder ? WideStringLength(folder) + 1 : 0;
  // Zeroed memory leaves `folder` null for an import.
  BankJob *job = (BankJob *)calloc(1, sizeof(BankJob) + (bankLength + folderLength) * sizeof(WideChar));
  if (!job) return nullptr;
  job->ui = ui;
  job->bankPath = (WideChar *)(job + 1);
  WideStringCopy(job->bankPath, bankPath);
  if (folder) {
    job->folder = job->bankPath + bankLength;
    WideStringCopy(job->folder, folder);
  }
  return job;
}

void BankExportThread(void *argument) {
  BankJob *job = (BankJob *)argument;
  BankExport(job->ui, job->bankPath, job->folder);
}

void BankImportThread(void *argument) {
  BankJob *job = (BankJob *)argument;
  BankImport(job->ui, job->bankPath);
}

}  // namespace

// Each call replaces the previous request. On failure it returns null, which BankTransferStart
// does not accept as a request.
void *BankRequestPrepare(const WideChar *exportFolder) {
  free(latestRequest.exportFolder);
  latestRequest.exportFolder = nullptr;
  if (!exportFolder) return &latestRequest;
  size_t length = WideStringLength(exportFolder);
  latestRequest.exportFolder = (WideChar *)malloc((length + 1) * sizeof(WideChar));
  if (!latestRequest.exportFolder) return nullptr;
  WideStringCopy(latestRequest.exportFolder, exportFolder);
  return &latestRequest;
}

void BankTransferStart(MyPlugin *ui, void *user, int file, const WideChar *path) {
  if (!FileIsValid(file)) {
    DialogShowError(ui, kNotAccessed);
    return;
  }
  // The job is given only the path, so this handle is not needed any longer.
  FileClose(file);
  BankWorker *worker = &ui->bankWorker;
  // One job at a time: `started` still being set refuses a second.
  if (user != &latestRequest || !path || worker->started) return;
  const WideChar *folder = latestRequest.exportFolder;
  // The job needs its own copy of the folder, because the next BankRequestPrepare frees the one in
  // the request.
  BankJob *job = NewJob(ui, path, folder);
  if (!job) return;
  // Cleared before the thread starts, since from then on the worker may set the message itself.
  free(ui->workerMessage);
  ui->workerMessage = nullptr;
  if (!ThreadStart(&worker->thread, folder ? BankExportThread : BankImportThread, job)) {
    // Without a thread there will be no join to free the block after.
    free(job);
    return;
  }
  worker->state = job;
  worker->started = 1;
  worker->joined = 0;
  EditorState *editor = &ui->editor;
  free(editor->backgroundJobText);
  editor->backgroundJobText =
      WideStringFromBytes(folder ? "Bank export in progress." : "Bank import in progress.", -1);
  EditorShowPopup(editor, EDITOR_POPUP_BLANK);
  editor->dirty = 1;
}

bool BankCancelled(MyPlugin *ui) { return ui->cancel.load() != 0; }

// Copies from the current position of both files. The flag is looked at before each piece, so a
// cancel waits for one piece at most; a size of 0 is done at once without a look.
BankCopyResult BankCopyPayload(MyPlugin *ui, FileHandle from, FileHandle to, uint64_t size) {
  uint8_t piece[BANK_COPY_PIECE];
  while (size > 0) {
    if (BankCancelled(ui)) return BANK_COPY_CANCELLED;
    uint64_t n = size < sizeof piece ? size : sizeof piece;
    if (!FileReadExact(from, piece, n)) return BANK_COPY_READ_FAILED;
    if (!FileWrite(to, piece, n)) return BANK_COPY_WRITE_FAILED;
    size -= n;
  }
  return BANK_COPY_DONE;
}

// Stores a copy, so literals may be passed; null clears the message.
void BankSetMessage(MyPlugin *ui, const char *message) {
  free(ui->workerMessage);
  ui->workerMessage = message ? strdup(message) : nullptr;
}

void BankPauseAfterSuccess(MyPlugin *ui) {
  // At 3000 and 20 this makes up to 150 short sleeps, so a cancel ends the wait after about one
  // step and not after the full pause.
  for (uint32_t waited = 0; waited < bankFinishedPause && !BankCancelled(ui); waited += kPauseStep) {
    usleep(kPauseStep * 1000);
  }
}

bool BankIdentifiersHold(const BankIdentifiers *list, uint64_t identifier) {
  for (uint64_t i = 0; i < list->count; i++) {
    if (list->items[i] == identifier) return true;
  }
  return false;
}

// Does not look for duplicates; callers ask BankIdentifiersHold first. Capacity goes 16, 32, 64,
// so the 17th identifier makes the list grow.
bool BankIdentifiersAdd(BankIdentifiers *list, uint64_t identifier) {
  if (list->count == list->capacity) {
    uint64_t capacity = list->capacity ? list->capacity * 2 : 16;
    void *grown = realloc(list->items, capacity * sizeof(uint64_t));
    // The old block and count are still valid after a failed realloc, so the list can be used and
    // freed as before.
    if (!grown) return false;
    list->items = (uint64_t *)grown;
    list->capacity = capacity;
  }
  list->items[list->count++] = identifier;
  return true;
}

void BankIdentifiersFree(BankIdentifiers *list) {
  free(list->items);
  *list = {};
}
