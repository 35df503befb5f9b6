// tamsine-dev: reading the files that subcommands are given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdlib>

#include "tools/dev/dev.h"

uint8_t *DevReadFile(const char *path, uint64_t cap, uint64_t *size) {
  *size = 0;
  // A FIFO is opened without waiting for a writer, and then refused like a device or a folder.
  int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status;
  if (file < 0 || fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (file >= 0) close(file);
    DevFail("cannot read '%s'%s", path, file >= 0 ? ": not a regular file" : "");
    return nullptr;
  }
  if ((uint64_t)status.st_size > cap) {
    close(file);
    DevFail("'%s' is too large: this format allows at most %" PRIu64 " bytes", path, cap);
    return nullptr;
  }
  // The file may change while it is read: never more than the size learnt, and a short read fails.
  uint64_t length = (uint64_t)status.st_size;
  uint8_t *bytes = (uint8_t *)malloc(length + 1);
  uint64_t done = 0;
  while (bytes && done < length) {
    ssize_t got = read(file, bytes + done, length - done);
    if (got <= 0) break;
    done += (uint64_t)got;
  }
  close(file);
  if (!bytes || done != length) {
    free(bytes);
    DevFail(bytes ? "cannot read '%s'" : "out of memory reading '%s'", path);
    return nullptr;
  }
  bytes[length] = 0;
  *size = length;
  return bytes;
}

bool DevRefuseIrregularFile(const char *path) {
  struct stat status;
  if (stat(path, &status) != 0 || S_ISREG(status.st_mode)) return true;
  DevFail("cannot read '%s': not a regular file", path);
  return false;
}
