/*
 * Walks a folder's entries with opendir and readdir, and creates or identifies folders with mkdir
 * and stat. An iterator goes through DirectoryOpen, then DirectoryNext until it returns false,
 * then DirectoryClose. The close is needed even when the folder could not be opened, because the
 * iterator may still own the narrowed path.
 */
#include "runtime/directory.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

void DirectoryOpen(DirectoryIterator *iterator, const WideChar *path) {
  iterator->entryName[0] = 0;
  iterator->entryDate[0] = 0;
  iterator->handle = nullptr;
  iterator->folderPath = WideStringToNarrow(path, -1);
  if (!iterator->folderPath) return;
  size_t length = strlen(iterator->folderPath);
  if (length < 2) return;
  iterator->folderPath[length - 2] = 0;
  iterator->handle = opendir(iterator->folderPath);
}

bool DirectoryNext(DirectoryIterator *iterator, const WideChar **name, bool *isFolder, bool *isFile) {
  *isFolder = false;
  *isFile = false;
  if (!iterator->handle) return false;
  struct dirent *entry = readdir(iterator->handle);
  if (!entry) return false;

  size_t length = strnlen(entry->d_name, 255);
  for (size_t i = 0; i < length; i++) {
    iterator->entryName[i] = WideCharFromByte(entry->d_name[i]);
  }
  iterator->entryName[length] = 0;
  iterator->entryDate[0] = 0;
  *name = iterator->entryName;

  char *fullPath = nullptr;
  // Entry names are relative to the folder, not to the working directory, so stat needs the joined
  // path. If joining fails, the entry is still returned, with both flags false.
  if (asprintf(&fullPath, "%s/%s", iterator->folderPath, entry->d_name) < 0) return true;
  struct stat status;
  if (stat(fullPath, &status) == 0) {
    *isFolder = S_ISDIR(status.st_mode);
    *isFile = S_ISREG(status.st_mode);
    DirectoryFormatDate(status.st_mtime, iterator->entryDate);
  }
  free(fullPath);
  return true;
}

void DirectoryFormatDate(time_t time, WideChar *date) {
  date[0] = 0;
  struct tm local;
  if (!localtime_r(&time, &local)) return;
  // The text holds 24 cells; an out-of-range year would only make it longer, and is cut.
  char text[64];
  snprintf(text, sizeof text, "%.4d/%.2d/%.2d, %.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           local.tm_hour, local.tm_min);
  // Guarantees a zero within the 24 cells, which ends the loop below; an ordinary date takes 17
  // characters.
  text[23] = 0;
  for (size_t i = 0; i < 24; i++) {
    date[i] = WideCharFromByte(text[i]);
    if (!text[i]) break;
  }
}

bool DirectoryIdentity(const WideChar *path, DirectoryId *identity) {
  char *narrow = WideStringToNarrow(path, -1);
  struct stat status;
  bool found = narrow && stat(narrow, &status) == 0;
  free(narrow);
  if (found) *identity = {(uint64_t)status.st_dev, (uint64_t)status.st_ino};
  return found;
}

void DirectoryClose(DirectoryIterator *iterator) {
  if (iterator->handle) closedir(iterator->handle);
  free(iterator->folderPath);
  iterator->handle = nullptr;
  iterator->folderPath = nullptr;
}

void DirectoryCreate(const WideChar *path) {
  char *narrow = WideStringToNarrow(path, -1);
  if (!narrow) return;
  mkdir(narrow, 0775);
  free(narrow);
}

void DirectoryCreatePath(const WideChar *path) {
  char *narrow = WideStringToNarrow(path, -1);
  if (!narrow) return;
  char partial[4096];
  for (size_t i = 0; i < sizeof partial - 1; i++) {
    char c = narrow[i];
    if (c == '/' || c == 0) {
      // Ends the prefix here for mkdir; the '/' is put back below. "/a/b" creates "/a", then
      // "/a/b", and the empty prefix before the first '/' is skipped.
      partial[i] = 0;
      if (i > 0) mkdir(partial, 0775);
      if (c == 0) break;
    }
    partial[i] = c;
  }
  free(narrow);
}
