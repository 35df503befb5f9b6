// tamsine-dev: the patch helper other subcommands share.
#pragma once

struct MyPlugin;

// Loads a patch file into the instance as the program does and waits until its sample is loaded.
// False, with the program's message on standard error, when the file is refused.
bool DevLoadPatch(MyPlugin *plugin, const char *path);
