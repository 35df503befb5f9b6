// Bank export and import (the file format is runtime/bank_file.h). The patch menu asks for the bank
// file; BankTransferStart then runs the job on the instance's bank worker thread while the busy page
// is open, and the editor takes the result up once the thread has ended (EditorPollBackgroundJob,
// editor/frame.h): the sample and patch databases are reloaded and the job's message is shown.
//
// One job at a time per instance. The worker reads the settings and the sample database, asks its
// one question through DialogShowQuestionFromWorkerThread and polls the instance's cancel flag between
// records and copied pieces, so PluginDestroy's join never waits long (the platform answers a pending
// question "No" when the instance goes).
//
// Export writes the bank through a temporary file renamed over the chosen file only when the whole
// bank was written, so a failed export leaves no half bank. Import checks the whole file before the
// question and every header again while it writes; it writes only inside a new folder of the user
// patch folder named after the bank file, and into the sample library; a patch it writes replaces a
// file through a temporary file too.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"

struct MyPlugin;

// The user value of the bank file dialog: an import (`exportFolder` null) or the export of
// `exportFolder` (a folder followed by "/*", copied). Only the latest request is kept; null when
// memory runs out.
void *BankRequestPrepare(const WideChar *exportFolder);

// The bank file dialog's callback: starts the job the request names on `path` (the handle is only
// closed) and opens the busy page. An invalid handle shows "The selected file could not be
// accessed."; nothing starts while a job runs or for a request that is not the latest.
void BankTransferStart(MyPlugin *ui, void *user, int file, const WideChar *path);

// The jobs themselves, run on the calling thread: each leaves its message (or none) in
// ui->workerMessage. The worker threads run these; tests may call them directly.
void BankExport(MyPlugin *ui, const WideChar *bankPath, const WideChar *folder);
void BankImport(MyPlugin *ui, const WideChar *bankPath);

// How long a finished job keeps the busy page up, in milliseconds (3 s; tests shorten it).
extern uint32_t bankFinishedPause;
