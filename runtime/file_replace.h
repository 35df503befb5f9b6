// Saving a file without ever losing what it held: the new bytes go into a temporary file beside the
// target, which is flushed to the disk and renamed over the target only once it is complete. Every
// save of the program goes through here (patches, settings, the sample index, and the patch database
// and banks to come); a new save should too, rather than opening its target for writing.
//
// - The temporary file is created exclusively, so it is never an existing file and never reached
//   through a symbolic link planted at its name, with a short unique name in the target's folder
//   (kFileReplacePrefix followed by six random characters): a target name of any legal length
//   leaves room for it, and the rename stays within one file system.
// - A target that exists and is not a regular file (a folder, a device, a FIFO, a socket) is refused
//   and left as it is.
// - A target that is a symbolic link to a regular file is written through: the file it points to is
//   replaced in that file's folder and the link stays. A link that points nowhere, or to anything
//   but a regular file, is refused.
// - A replaced file keeps its permission bits; a new one gets 0644.
//
//   FileReplacement replacement;
//   if (!FileReplaceBegin(&replacement, path)) ... refuse: nothing was created ...
//   ok = FileWrite(replacement.handle, ...) && ...;
//   if (!ok) FileReplaceAbandon(&replacement); else ok = FileReplaceCommit(&replacement);
#pragma once

#include <cstdint>

#include "runtime/file.h"

// Every temporary file's name starts with this.
constexpr char kFileReplacePrefix[] = ".tamsine-";

struct FileReplacement {
  FileHandle handle;  // the temporary file, open for writing (and reading, to patch a header in place)
  char *temporary;    // its path
  char *target;       // the path it is renamed to, a link already resolved
};

// Checks the target and creates the temporary file. False (errno set, nothing created, nothing to
// end) when the target is refused or the temporary file cannot be made.
bool FileReplaceBegin(FileReplacement *replacement, const WideChar *path);
// Flushes the temporary file, closes it and renames it over the target. False when any step fails;
// the temporary file is then deleted and the target is as it was. Ends the replacement either way.
bool FileReplaceCommit(FileReplacement *replacement);
// Closes and deletes the temporary file; the target is untouched. Ends the replacement.
void FileReplaceAbandon(FileReplacement *replacement);

// The whole save of `length` bytes in one call.
bool FileReplaceWithBytes(const WideChar *path, const void *bytes, uint64_t length);
