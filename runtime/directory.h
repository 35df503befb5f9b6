// Folders: an iterator over one folder's entries, and folder creation.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <ctime>

#include "runtime/wide_string.h"

struct DirectoryIterator {
  WideChar entryName[256];  // the current entry's name, cut to 255 cells
  char *folderPath;         // owned, narrowed
  DIR *handle;              // null when the folder could not be opened
  WideChar entryDate[24];   // the current entry's modification time, "YYYY/MM/DD, hh:mm" in local time
};

// `path` is a folder followed by "/*". A folder that cannot be opened leaves the handle null, and the
// first DirectoryNext then returns false.
void DirectoryOpen(DirectoryIterator *iterator, const WideChar *path);

// The next entry ("." and ".." included), or false at the end. `name` points into the iterator and
// stays valid until the next call. When the entry's status cannot be queried both flags are false and
// the date is empty; symbolic links are followed.
bool DirectoryNext(DirectoryIterator *iterator, const WideChar **name, bool *isFolder, bool *isFile);

void DirectoryClose(DirectoryIterator *iterator);

// What tells one folder from another whatever path leads to it (symbolic links followed).
struct DirectoryId {
  uint64_t device;
  uint64_t inode;
};
// False when the path cannot be queried.
bool DirectoryIdentity(const WideChar *path, DirectoryId *identity);

// `time` as "YYYY/MM/DD, hh:mm" in local time into 24 cells (at most 23 characters and the terminator);
// empty when the time cannot be converted.
void DirectoryFormatDate(time_t time, WideChar *date);

// Creates one folder (mode 0775); an existing folder is fine and failures are not reported.
void DirectoryCreate(const WideChar *path);

// Creates every folder along the path (its first 4095 characters), ignoring failures.
void DirectoryCreatePath(const WideChar *path);
