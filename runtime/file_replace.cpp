/*
 * Saves by filling a temporary file in the target's folder and renaming it over the target.
 * FileReplaceBegin settles the target and hands back an open handle, the caller writes through it,
 * and then one call of FileReplaceCommit or FileReplaceAbandon has to follow. Both finish in
 * FileReplaceEnd, which frees the two paths and resets the record.
 */
#include "runtime/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The path that is renamed over: the path itself, or the regular file a link to it resolves to.
// Null (errno set) for a target that is refused.
char *FileReplaceTarget(const char *path, mode_t *mode) {
  struct stat status;
  *mode = 0644;
  // lstat looks at a link itself, so a link that points nowhere is not mistaken for a new file
  // here and fails in realpath below.
  if (lstat(path, &status) != 0) return errno == ENOENT ? strdup(path) : nullptr;
  if (S_ISLNK(status.st_mode)) {
    char *resolved = realpath(path, nullptr);
    if (!resolved) return nullptr;
    if (stat(resolved, &status) != 0 || !S_ISREG(status.st_mode)) {
      free(resolved);
      errno = EINVAL;
      return nullptr;
    }
    *mode = status.st_mode & 07777;
    return resolved;
  }
  if (!S_ISREG(status.st_mode)) {
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  *mode = status.st_mode & 07777;
  return strdup(path);
}

void FileReplaceEnd(FileReplacement *replacement, bool deleteTemporary) {
  if (FileIsValid(replacement->handle)) FileClose(replacement->handle);
  if (deleteTemporary && replacement->temporary) unlink(replacement->temporary);
  free(replacement->temporary);
  free(replacement->target);
  *replacement = FileReplacement{-1, nullptr, nullptr};
}

}  // namespace

bool FileReplaceBegin(FileReplacement *replacement, const WideChar *path) {
  *replacement = FileReplacement{-1, nullptr, nullptr};
  char *narrow = WideStringToNarrow(path, -1);
  if (!narrow) return false;
  mode_t mode;
  char *target = FileReplaceTarget(narrow, &mode);
  free(narrow);
  if (!target) return false;
  const char *slash = strrchr(target, '/');
  int folderLength = slash ? (int)(slash - target) + 1 : 0;
  char *temporary = nullptr;
  // For "/a/b.ini" folderLength is 3, which gives "/a/.tamsine-XXXXXX"; without a slash it is 0
  // and the name is relative to the current folder.
  if (asprintf(&temporary, "%.*s%sXXXXXX", folderLength, target, kFileReplacePrefix) < 0) {
    free(target);
    return false;
  }
  FileHandle handle = FileCreateUnique(temporary);
  if (!FileIsValid(handle)) {
    // free may change errno, and the caller is promised the reason of the failed creation.
    int error = errno;
    free(temporary);
    free(target);
    errno = error;
    return false;
  }
  fchmod(handle, mode);
  *replacement = FileReplacement{handle, temporary, target};
  return true;
}

bool FileReplaceCommit(FileReplacement *replacement) {
  // The flush comes before the rename; otherwise a crash could leave the target's name on
  // incomplete data.
  bool synced = FileSync(replacement->handle);
  FileClose(replacement->handle);
  // Marks the handle as closed, so that FileReplaceEnd does not close it a second time.
  replacement->handle = -1;
  bool renamed = synced && FileRenameNarrow(replacement->temporary, replacement->target);
  FileReplaceEnd(replacement, !renamed);
  return renamed;
}

void FileReplaceAbandon(FileReplacement *replacement) { FileReplaceEnd(replacement, true); }

bool FileReplaceWithBytes(const WideChar *path, const void *bytes, uint64_t length) {
  FileReplacement replacement;
  if (!FileReplaceBegin(&replacement, path)) return false;
  if (!FileWrite(replacement.handle, bytes, length)) {
    FileReplaceAbandon(&replacement);
    return false;
  }
  return FileReplaceCommit(&replacement);
}
