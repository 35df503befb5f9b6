// Where the current patch came from, for patch stepping and the patch browser. The record is a heap
// block owned by MyPlugin (null until a patch with a known origin was loaded), in one of two forms:
// a user file's full path as a wide string, whose first cell is never '+'; or the cell '+' followed by
// a pointer to a factory patch's path in the resource pack's file table.
#pragma once

#include "runtime/wide_string.h"

struct MyPlugin;
struct PatchSource;

// Replace the instance's source; false (the old one kept) when memory runs out.
bool PatchSourceSetUserFile(MyPlugin *ui, const WideChar *path);
bool PatchSourceSetFactory(MyPlugin *ui, const char *packPath);

// The user file's path, or null for none or a factory patch.
const WideChar *PatchSourceUserFile(const PatchSource *source);
// The factory patch's pack path, or null for none or a user file.
const char *PatchSourceFactoryPath(const PatchSource *source);
