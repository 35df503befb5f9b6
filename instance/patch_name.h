// The rules that turn file paths into patch names.
#pragma once

#include "runtime/wide_string.h"

struct MyPlugin;

// The current patch's name; borrowed, valid until the next load or rename.
const char *PatchGetName(MyPlugin *ui);

// Factory patches: the text after the last '/' of the pack path, cut at its first '.', at most 99 bytes.
void PatchSetNameFromNarrowPath(MyPlugin *ui, const char *path);

// User files: the text after the last '/' or '\', at most 99 cells, ending at a '.' that begins a
// final ".synthpatch" (case-sensitive; any other '.' stays). Each cell is stored as its low byte, so
// widened UTF-8 passes through, except that a cell above 127 (a code point no byte widens to) becomes
// '?'; a zero byte ends the name.
void PatchSetNameFromPath(MyPlugin *ui, const WideChar *path);
