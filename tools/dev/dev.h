// tamsine-dev: shared declarations of the subcommands and the small helpers they use.
#pragma once

#include <cstdint>

#define DEV_COMMAND(name, function, usage) int function(int argc, char **argv);
#include "tools/dev/commands.def"
#undef DEV_COMMAND

// Prints "tamsine-dev: <reason>" on standard error and returns 1, the exit code of every failure.
int DevFail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Reads a whole regular file of at most `cap` bytes into a new block with a zero byte after the last
// one; the caller frees it. A path that is missing or is not a regular file (a folder, a FIFO, a
// device) fails with "cannot read 'PATH'", a larger file with "too large"; each prints its one line
// with DevFail and returns null.
uint8_t *DevReadFile(const char *path, uint64_t cap, uint64_t *size);
// For subcommands whose file is opened by the program's own loaders: false, after printing
// "cannot read 'PATH': not a regular file", when the path names a folder, a FIFO, a device or a socket.
// A missing path passes, so that the loader's own message says so.
bool DevRefuseIrregularFile(const char *path);
