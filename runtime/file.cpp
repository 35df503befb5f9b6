/*
 * Wraps the system's descriptor calls, narrowing wide paths into temporary copies first. The four
 * opens by wide path share FileOpenCounted, which counts the handle, while FileCreateUnique counts
 * its own. Where the fault hook is consulted, it comes before the system call, so an injected
 * failure leaves the file as it was. FileReadAll strings the wrappers together as open, size, read
 * and close.
 */
#include "runtime/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/platform.h"

std::atomic<int32_t> outstandingFileHandleCount;

namespace {

std::atomic<FileFaultHook> fileFaultHook;

bool FileFaultInjected(FileOperation operation, const char *path) {
  // Loaded once, so the pointer tested is the one called even if another thread changes the hook
  // meanwhile. The acquire pairs with the release in FileSetFaultHook, making what was written
  // before the hook was set visible here.
  FileFaultHook hook = fileFaultHook.load(std::memory_order_acquire);
  if (!hook || !hook(operation, path)) return false;
  errno = EIO;
  return true;
}

FileHandle FileOpenCounted(const WideChar *path, int flags) {
  char *narrow = WideStringToNarrow(path, -1);
  if (!narrow) return -1;
  FileHandle handle = -1;
  if (!FileFaultInjected(kFileOperationOpen, narrow)) {
    handle = open(narrow, flags | O_CLOEXEC, 0644);
  }
  int openError = errno;  // callers may ask why the open failed
  free(narrow);
  // free may have changed errno, so the saved value is put back.
  errno = openError;
  if (handle >= 0) outstandingFileHandleCount.fetch_add(1);
  return handle;
}

bool FileSeek(FileHandle handle, int64_t offset, int whence) {
  if (FileFaultInjected(kFileOperationSeek, nullptr)) return false;
  return lseek(handle, offset, whence) != -1;
}

}  // namespace

void FileSetFaultHook(FileFaultHook hook) { fileFaultHook.store(hook, std::memory_order_release); }

FileHandle FileOpenRead(const WideChar *path) { return FileOpenCounted(path, O_RDONLY | O_NONBLOCK); }
FileHandle FileOpenWrite(const WideChar *path) { return FileOpenCounted(path, O_WRONLY | O_CREAT | O_TRUNC); }
FileHandle FileOpenCreateNew(const WideChar *path) { return FileOpenCounted(path, O_WRONLY | O_CREAT | O_EXCL); }
FileHandle FileOpenAppend(const WideChar *path) { return FileOpenCounted(path, O_WRONLY | O_CREAT | O_APPEND); }

FileHandle FileCreateUnique(char *pathTemplate) {
  FileHandle handle = -1;
  // mkostemp writes the chosen name into pathTemplate, so it must be writable memory, and the
  // caller finds the file's name there afterwards.
  if (!FileFaultInjected(kFileOperationOpen, pathTemplate)) handle = mkostemp(pathTemplate, O_CLOEXEC);
  if (handle >= 0) outstandingFileHandleCount.fetch_add(1);
  return handle;
}

bool FileIsValid(FileHandle handle) { return handle >= 0; }

// Subtracts without looking at the handle, so call it exactly once per successful open and not for
// a failed one, or the count drifts.
void FileClose(FileHandle handle) {
  close(handle);
  outstandingFileHandleCount.fetch_sub(1);
}

bool FileGetSize(FileHandle handle, uint64_t *size) {
  *size = 0;
  if (FileFaultInjected(kFileOperationSeek, nullptr)) return false;
  off_t end = lseek(handle, 0, SEEK_END);
  // Going back to the start lets FileReadAll read from the first byte, but any earlier position is
  // lost.
  if (end < 0 || lseek(handle, 0, SEEK_SET) != 0) return false;
  *size = static_cast<uint64_t>(end);
  return true;
}

bool FileReadExact(FileHandle handle, void *buffer, uint64_t n) {
  bool complete = false;
  return FileRead(handle, buffer, n, &complete) && complete;
}

bool FileRead(FileHandle handle, void *buffer, uint64_t n, bool *complete) {
  *complete = false;
  if (FileFaultInjected(kFileOperationRead, nullptr)) return false;
  // A short read is not retried: asking for 4096 bytes with 100 left returns true with `complete`
  // false.
  ssize_t got = read(handle, buffer, n);
  if (got < 0) return false;
  *complete = static_cast<uint64_t>(got) == n;
  return true;
}

bool FileWrite(FileHandle handle, const void *bytes, uint64_t n) {
  if (FileFaultInjected(kFileOperationWrite, nullptr)) return false;
  ssize_t written = write(handle, bytes, n);
  // The sign is tested first, because -1 cast to unsigned would be a huge count. A false result
  // may still leave part of the bytes in the file.
  return written >= 0 && static_cast<uint64_t>(written) == n;
}

bool FileSync(FileHandle handle) {
  if (FileFaultInjected(kFileOperationSync, nullptr)) return false;
  return fsync(handle) == 0;
}

bool FileSeekStart(FileHandle handle, int64_t offset) { return FileSeek(handle, offset, SEEK_SET); }
bool FileSeekEnd(FileHandle handle, int64_t offset) { return FileSeek(handle, offset, SEEK_END); }
bool FileSeekRelative(FileHandle handle, int64_t offset) { return FileSeek(handle, offset, SEEK_CUR); }

void FileDelete(const WideChar *path) {
  char *narrow = WideStringToNarrow(path, -1);
  if (!narrow) return;
  if (!FileFaultInjected(kFileOperationDelete, narrow)) unlink(narrow);
  free(narrow);
}

bool FileIsRegular(const WideChar *path) {
  char *narrow = WideStringToNarrow(path, -1);
  if (!narrow) return false;
  struct stat status;
  bool regular = stat(narrow, &status) == 0 && S_ISREG(status.st_mode);
  free(narrow);
  return regular;
}

bool FileRenameNarrow(const char *from, const char *to) {
  // rename replaces an existing destination.
  return !FileFaultInjected(kFileOperationRename, from) && rename(from, to) == 0;
}

bool FileRename(const WideChar *from, const WideChar *to) {
  char *narrowFrom = WideStringToNarrow(from, -1);
  char *narrowTo = WideStringToNarrow(to, -1);
  bool renamed = narrowFrom && narrowTo && FileRenameNarrow(narrowFrom, narrowTo);
  free(narrowFrom);
  free(narrowTo);
  return renamed;
}

uint8_t *FileReadAll(MyPlugin *ui, const WideChar *path, uint64_t cap, const char *errorMessage,
                     uint64_t *size) {
  *size = 0;
  uint8_t *buffer = nullptr;
  FileHandle handle = FileOpenRead(path);
  if (FileIsValid(handle)) {
    uint64_t fileSize = 0;
    // The strict limit leaves room for the extra zero: with a cap of 100, a 99-byte file passes
    // and takes a 100-byte buffer.
    if (FileGetSize(handle, &fileSize) && fileSize < cap) {
      // The extra byte also gives an empty file a real buffer, so it counts as success with size
      // 0.
      buffer = static_cast<uint8_t *>(malloc(fileSize + 1));
      if (buffer) {
        buffer[fileSize] = 0;
        // A file that shrank after its size was taken fails here, and the buffer is dropped.
        if (FileReadExact(handle, buffer, fileSize)) {
          *size = fileSize;
        } else {
          free(buffer);
          buffer = nullptr;
        }
      }
    }
    FileClose(handle);
  }
  // Each failure above leaves the buffer null, so this one test reports them all, after the handle
  // is closed.
  if (!buffer && errorMessage) DialogShowError(ui, errorMessage);
  return buffer;
}
