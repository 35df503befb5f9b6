// tamsine-dev: shared declarations of the subcommands and the small helpers they use.
#pragma once

#define DEV_COMMAND(name, function, usage) int function(int argc, char **argv);
#include "tools/dev/commands.def"
#undef DEV_COMMAND

// Prints "tamsine-dev: <reason>" on standard error and returns 1, the exit code of every failure.
int DevFail(const char *format, ...) __attribute__((format(printf, 1, 2)));
