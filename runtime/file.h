// Thin wrappers over the system's files. Paths are wide strings, narrowed just before each system call;
// every open is close-on-exec. A handle is the system's file descriptor, valid when >= 0.
//
// Every successful open adds 1 to outstandingFileHandleCount and every FileClose subtracts 1: a leak
// diagnostic, changed atomically because files are opened from the UI, sample loader and bank threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/wide_string.h"

struct MyPlugin;

typedef int FileHandle;

extern std::atomic<int32_t> outstandingFileHandleCount;

// Read-only. A FIFO is opened without waiting for a writer (it then reads as empty, and its size
// cannot be learnt), so no reader ever hangs on one.
FileHandle FileOpenRead(const WideChar *path);
// Write-only, created or truncated, mode 0644.
FileHandle FileOpenWrite(const WideChar *path);
// Write-only, created, failing when the file exists; mode 0644.
FileHandle FileOpenCreateNew(const WideChar *path);
// Read and write, created exclusively (never through a link) from `pathTemplate`, a path ending in
// "XXXXXX" that the six characters of the unique name replace; mode 0600. Saves use
// runtime/file_replace.h, which makes its temporary files with this.
FileHandle FileCreateUnique(char *pathTemplate);
// Write-only, created when missing, every write at the end; mode 0644.
FileHandle FileOpenAppend(const WideChar *path);
bool FileIsValid(FileHandle handle);
// Closes the file and uncounts it, whatever the close returns.
void FileClose(FileHandle handle);

// The file's size, learnt by seeking to the end and back to the start. False when either seek fails.
bool FileGetSize(FileHandle handle, uint64_t *size);
// One read of `n` bytes; true only when exactly `n` came.
bool FileReadExact(FileHandle handle, void *buffer, uint64_t n);
// One read of up to `n` bytes; false when the read failed, else `complete` tells whether all `n` came.
bool FileRead(FileHandle handle, void *buffer, uint64_t n, bool *complete);
// One write; true only when all `n` bytes were written.
bool FileWrite(FileHandle handle, const void *bytes, uint64_t n);
// Flushes the file's data to the disk, so that a rename that follows cannot outlive the data.
bool FileSync(FileHandle handle);
bool FileSeekStart(FileHandle handle, int64_t offset);
bool FileSeekEnd(FileHandle handle, int64_t offset);
bool FileSeekRelative(FileHandle handle, int64_t offset);
void FileDelete(const WideChar *path);
// Whether the path names a regular file (symbolic links followed), learnt without opening it, so
// that a FIFO or a device is never opened by a reader that only wants files.
bool FileIsRegular(const WideChar *path);
bool FileRename(const WideChar *from, const WideChar *to);
// The same for paths already narrowed (as the system gave them).
bool FileRenameNarrow(const char *from, const char *to);

// Reads a whole file whose size is strictly below `cap` into a new buffer with a zero byte after the
// last one (so text can be parsed in place); the caller frees it. On any failure (missing file, too
// large, no memory, short read) `*size` is 0, `errorMessage` (when given) is shown with
// DialogShowError(ui, ...), and the result is null.
uint8_t *FileReadAll(MyPlugin *ui, const WideChar *path, uint64_t cap, const char *errorMessage,
                     uint64_t *size);

// Test seam: when a hook is set, every wrapper asks it first and fails (errno EIO) when it answers true.
// `path` is the narrowed path for opens, deletes and renames (the source), null for the others.
enum FileOperation {
  kFileOperationOpen,
  kFileOperationRead,
  kFileOperationWrite,
  kFileOperationSync,
  kFileOperationSeek,
  kFileOperationDelete,
  kFileOperationRename,
};
typedef bool (*FileFaultHook)(FileOperation operation, const char *path);
void FileSetFaultHook(FileFaultHook hook);
