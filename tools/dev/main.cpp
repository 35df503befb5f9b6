// tamsine-dev: reaches each subsystem without a window, for tests, measurement and debugging.
#include "tools/dev/dev.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/text_escape.h"

namespace {

struct DevCommand {
  const char *name;
  int (*function)(int argc, char **argv);
  const char *usage;
};

const DevCommand devCommands[] = {
#define DEV_COMMAND(name, function, usage) {name, function, usage},
#include "tools/dev/commands.def"
#undef DEV_COMMAND
    {nullptr, nullptr, nullptr},
};

int DevUsage() {
  fprintf(stderr, "usage: tamsine-dev COMMAND [ARGUMENTS]\n");
  for (const DevCommand *command = devCommands; command->name; command++) {
    fprintf(stderr, "  %s\n", command->usage);
  }
  return 1;
}

}  // namespace

int DevFail(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  fprintf(stderr, "tamsine-dev: ");
  TextPrintEscapedV(stderr, format, arguments);
  fprintf(stderr, "\n");
  va_end(arguments);
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 2) return DevUsage();
  for (const DevCommand *command = devCommands; command->name; command++) {
    if (strcmp(command->name, argv[1]) == 0) return command->function(argc - 2, argv + 2);
  }
  DevFail("unknown command '%s'", argv[1]);
  return DevUsage();
}
