// What the bank export and import share: the cancel check, the copy of a payload in pieces, the
// job's message and the pause after a finished job.
#pragma once

#include <cstdint>

#include "runtime/file.h"

struct MyPlugin;

enum BankCopyResult {
  BANK_COPY_DONE,
  BANK_COPY_READ_FAILED,
  BANK_COPY_WRITE_FAILED,
  BANK_COPY_CANCELLED,
};

// The instance is going: the job stops where it is and leaves no message.
bool BankCancelled(MyPlugin *ui);
// Copies `size` bytes from the position of `from` to `to` in pieces of BANK_COPY_PIECE, checking the
// cancel flag before each piece.
BankCopyResult BankCopyPayload(MyPlugin *ui, FileHandle from, FileHandle to, uint64_t size);
// The job's result message (a copy), replacing any earlier one.
void BankSetMessage(MyPlugin *ui, const char *message);
// Keeps the busy page up after a finished job, ending early when the instance goes.
void BankPauseAfterSuccess(MyPlugin *ui);

// Sample identifiers met by a job, in the order met.
struct BankIdentifiers {
  uint64_t *items;
  uint64_t count, capacity;
};
bool BankIdentifiersHold(const BankIdentifiers *list, uint64_t identifier);
// False, with the list unchanged, when memory runs out.
bool BankIdentifiersAdd(BankIdentifiers *list, uint64_t identifier);
void BankIdentifiersFree(BankIdentifiers *list);
