// tamsine-dev: reaches each subsystem without a window, for tests, measurement and debugging.
#include "tools/dev/dev.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/text_escape.h"

namespace {

// Runs one tamsine-dev command per process: the first argument picks a row of a table filled from
// commands.def, and that row's function receives the remaining arguments and supplies the exit
// status. The same rows print the command list of the usage text, so dispatch and help cannot
// drift apart. The table ends in a row with a null name, and both loops over it stop there.
// Failures go through a shared function that prints to standard error and returns 1.
struct DevCommand {
  const char *name;
  // argc counts only the arguments after the command's name, and argv[0] is the first of them
  // rather than the program's name. The return value becomes the exit status of the process.
  int (*function)(int argc, char **argv);
  const char *usage;
};

// The include expands each DEV_COMMAND entry of commands.def into one row, so the macro must be
// defined just before it. The closing null row has to stay last: rows placed after it would be
// neither listed nor found.
const DevCommand devCommands[] = {
#define DEV_COMMAND(name, function, usage) {name, function, usage},
#include "tools/dev/commands.def"
#undef DEV_COMMAND
    {nullptr, nullptr, nullptr},
};

// What each argument is; the command lines themselves come from commands.def.
const char kDevArguments[] =
    "\n"
    "Arguments:\n"
    "  FILE.mid         a Standard MIDI File (format 0 or 1), at most 64 MB; its channel messages are\n"
    "                   played in time order with its tempo map\n"
    "  FILE.wav         written as 32-bit float stereo; a render holds at most one hour of audio\n"
    "                   (the MIDI file and --tail together) and at most 4 GB\n"
    "  FILE.synthpatch  a patch file; render and patch-dump also take factory:PATH, a factory patch\n"
    "                   (pack-list lists them under patches/)\n"
    "  IDENT            a parameter's identifier: the third column of 'params' (e.g. FltCut)\n"
    "  VALUE            a parameter value from 0 to 1 (format shows it as the editor would)\n"
    "  --set IDENT=VALUE  sets a parameter before the command runs; may be repeated\n"
    "  --rate HZ        sample rate, a whole number from 1000 to 1000000 (default 48000)\n"
    "  --block FRAMES   frames per render step, 1 to 65536 (default 256)\n"
    "  --tempo BPM      the host's tempo, above 0 (default 135)\n"
    "  --tail SECONDS   rendered after the last MIDI event, 0 to 3600 (default 2)\n"
    "  --variant NAME   an engine variant this processor runs ('variants' lists them)\n"
    "  sample-import FILE  a WAV file (below 256 MB) or an SFZ instrument (below 4 MB);\n"
    "                   --library DIR is the sample library folder (it must exist), --root KEY the\n"
    "                   MIDI key of its pitch (0-127, default 60), --subcategory N 0 to 9,\n"
    "                   --wavetable imports it as a wavetable; the new sample's identifier is printed\n"
    "  script FILE      a script (at most 16 MB) whose Start function is run; Log writes to stderr\n"
    "  formula TEXT     a formula of the script language, printed as a number\n"
    "  IN.png           a PNG image (at most 4,000,000 bytes, the size a skin's file may have)\n"
    "  OUT.pam          written as PAM: P7, RGB_ALPHA, 8 bits, not premultiplied\n"
    "  DOC NODE         a vector design document (INI text, at most 4,000,000 bytes) and the \"name\"\n"
    "                   of the node to render\n"
    "  --width W --height H  the picture's size, 0 to 1024 pixels each\n"
    "  --set VAR=VALUE  (vector) a render variable such as RENDER_SCALE, read where the document says $VAR\n"
    "  text TEXT        drawn with the font pack; --style N is 0 (small, 8 units), 1 (9 units) or\n"
    "                   2 (large, 11 units), --scale S the UI scale in percent, 1 to 1000 (default 100)\n"
    "  ui-parse FILE    a UI definition text; --section NAME builds that section (default \"default\")\n"
    "  --name NAME      (patch-write) the patch's name, at most 99 bytes\n"
    "\n"
    "Examples:\n"
    "  tamsine-dev render --midi song.mid --out song.wav --patch 'factory:patches/Arps/AR Bounce.synthpatch'\n"
    "  tamsine-dev format FltCut 0.5 --set FltMode=0.25\n"
    "  tamsine-dev patch-write lead.synthpatch --name Lead --set Osc1Wave=0.2\n"
    "  tamsine-dev text 'Filter' --style 2 --scale 200 --out filter.pam\n"
    "  tamsine-dev vector dial.ini Dial --width 64 --height 64 --set RENDER_SCALE=2 --out dial.pam\n"
    "\n"
    "Every failure prints one line \"tamsine-dev: REASON\" on standard error and exits 1. The engine\n"
    "also prints, by design: \"cpu features: B, S, A, A2, A5\" (stderr; 1 for each processor feature\n"
    "found: base, SSE4.2, AVX, AVX2, AVX-512, which choose the engine variant) and \"sample ready\" or\n"
    "\"sample error\" (stdout; a patch's sample was loaded, or could not be).\n";

// The stream also decides the exit status: help that was asked for goes to stdout and gives 0,
// while usage shown for a missing command goes to stderr and gives 1.
int DevUsage(FILE *stream) {
  fprintf(stream, "usage: tamsine-dev COMMAND [ARGUMENTS]\n       tamsine-dev help\n\nCommands:\n");
  for (const DevCommand *command = devCommands; command->name; command++) {
    fprintf(stream, "  %s\n", command->usage);
  }
  fputs(kDevArguments, stream);
  return stream == stdout ? 0 : 1;
}

}  // namespace

// Always returns 1, so a command can report and leave in one statement, return DevFail(...). The
// prefix and the line break are added here, so a message carries neither.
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
  // With no command there is no argv[1] to compare, so this check must stay ahead of the strcmp
  // calls.
  if (argc < 2) return DevUsage(stderr);
  if (strcmp(argv[1], "help") == 0 || strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
    return DevUsage(stdout);
  }
  for (const DevCommand *command = devCommands; command->name; command++) {
    // The program's name and the command's name are both dropped. For "tamsine-dev format FltCut
    // 0.5" the function gets argc 2, with argv[0] "FltCut" and argv[1] "0.5".
    if (strcmp(command->name, argv[1]) == 0) return command->function(argc - 2, argv + 2);
  }
  DevFail("unknown command '%s'; 'tamsine-dev help' lists the commands", argv[1]);
  return 1;
}
