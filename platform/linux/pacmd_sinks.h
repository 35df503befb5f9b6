// The output devices as the PulseAudio server's `pacmd list-sinks` describes them: each sink's
// description (shown to the user) and name (what a connection asks for), and the default sink's index.
// pacmd is found on PATH and started with an argument vector. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/wide_string.h"

// The most of pacmd's output that is read.
constexpr size_t kPacmdOutputLimit = 1048576;

// Byte texts, each its own allocation. A zeroed record is empty.
struct PacmdSinks {
  char **descriptions;
  size_t descriptionCount;
  char **names;
  size_t nameCount;
  int64_t defaultIndex;  // pacmd's index of the default sink; -1 when the output names none
};

// Reads `text` (terminated, as pacmd printed it) into `sinks`, which must be empty. The default is the
// number after the first "  * index: "; a description runs from two tabs, "device.description = " and a
// double quote to the next double quote followed by a line feed; a name from a tab and "name: <" to the
// next ">" followed by a line feed. Each find is also printed on standard output. False only when
// memory ran out (what was read so far stays).
bool PacmdParseSinks(const char *text, PacmdSinks *sinks);

// Runs `pacmd list-sinks` and parses its output into `sinks` (emptied first). Adds to `warnings` (room
// for two) "pacmd could not be invoked." when it cannot be started, and "The output of pacmd did not
// fit the buffer." when its output filled the whole buffer (the text is then cut at its last byte).
void PacmdListSinks(PacmdSinks *sinks, const WideChar **warnings, size_t *warningCount);

void PacmdSinksFree(PacmdSinks *sinks);
