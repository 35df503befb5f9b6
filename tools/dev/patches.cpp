// tamsine-dev patch commands: patch-write, patch-dump.
#include "tools/dev/patches.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/dispatch.h"
#include "instance/patch.h"
#include "instance/patch_name.h"
#include "instance/patch_source.h"
#include "runtime/factory_files.h"
#include "runtime/text_escape.h"
#include "startup/startup.h"
#include "tools/dev/dev.h"
#include "tools/dev/parameter_args.h"

namespace {

// An initialised instance, destroyed at the end of the command.
struct DevPatchInstance {
  // The memory is zeroed before PluginInitialise runs on it. Because the destructor frees it, the
  // commands can return early on an error without cleaning up themselves.
  MyPlugin *plugin = (MyPlugin *)calloc(1, sizeof(MyPlugin));
  DevPatchInstance() { PluginInitialise(plugin); }
  ~DevPatchInstance() {
    PluginDestroy(plugin);
    free(plugin);
  }
};

constexpr char kFactoryPrefix[] = "factory:";

// "factory:PATH" loads the factory file table's row PATH as the patch menu does: the image from the
// pack, the factory source and the factory naming rule. Any other path is a patch file.
bool DevLoadPatchFile(MyPlugin *plugin, const char *path) {
  if (strncmp(path, kFactoryPrefix, strlen(kFactoryPrefix)) == 0) {
    const char *packPath = path + strlen(kFactoryPrefix);
    MemoryStream stream = {};
    // Being in the pack is not enough: the path must also start with "patches/" (8 characters), so
    // other factory files are refused here.
    if (!FactoryFileFind(packPath, &stream.data, &stream.size) || strncmp(packPath, "patches/", 8) != 0) {
      DevFail("no factory patch is at '%s' (tamsine-dev pack-list lists them)", packPath);
      return false;
    }
    if (!PatchLoadFromBuffer(plugin, &stream)) {
      DevFail("the factory patch '%s' did not load", packPath);
      return false;
    }
    // The source and the name are set only after the load has succeeded, so a refused patch
    // changes neither at this point.
    for (uint32_t row = 0; row < factoryFileCount; row++) {
      if (strcmp(factoryFiles[row].path, packPath) == 0) PatchSourceSetFactory(plugin, factoryFiles[row].path);
    }
    PatchSetNameFromNarrowPath(plugin, packPath);
    return true;
  }
  if (!DevRefuseIrregularFile(path)) return false;
  WideChar *widePath = WideStringFromBytes(path, -1);
  if (!widePath) return false;
  // widePath is also passed to the loader, so it can be freed only after the call returns.
  bool loaded = PatchLoadFromFile(plugin, FileOpenRead(widePath), widePath, true);
  free(widePath);
  return loaded;
}

}  // namespace

bool DevLoadPatch(MyPlugin *plugin, const char *path) {
  bool loaded = DevLoadPatchFile(plugin, path);
  // The sample wait belongs here rather than in DevLoadPatchFile, because patch-dump calls that
  // function directly and prints only the name and stored values.
  if (loaded) SynthDispatchMessage(&plugin->synth, SYNTH_MESSAGE_SAMPLE_WAIT, false, nullptr);
  return loaded;
}

int DevCommandPatchWrite(int argc, char **argv) {
  const char *out = nullptr, *name = nullptr;
  DevPatchInstance instance;
  MyPlugin *plugin = instance.plugin;
  for (int i = 0; i < argc; i++) {
    // An option at the very end has no value, so it matches no option branch and, starting with
    // '-', ends as an unexpected argument.
    bool hasValue = i + 1 < argc;
    if (strcmp(argv[i], "--name") == 0 && hasValue) {
      name = argv[++i];
    } else if (strcmp(argv[i], "--set") == 0 && hasValue) {
      int parameter;
      float value;
      if (!DevParseParameterSet(argv[++i], &parameter, &value)) return 1;
      // Written straight into the patch that will be saved. A later --set of the same parameter
      // replaces this one.
      plugin->patch.values[parameter] = value;
    } else if (!out && argv[i][0] != '-') {
      out = argv[i];
    } else {
      return DevFail("unexpected argument '%s'", argv[i]);
    }
  }
  if (!out) return DevFail("usage: patch-write OUT.synthpatch [--name NAME] [--set IDENT=VALUE]...");
  if (name) {
    if (strlen(name) >= PATCH_NAME_SIZE) return DevFail("the name must be at most 99 bytes");
    // Clearing the whole field removes the previous name and supplies the terminating zero, since
    // the length check leaves at least one byte free.
    memset(plugin->patch.name, 0, PATCH_NAME_SIZE);
    memcpy(plugin->patch.name, name, strlen(name));
  }
  WideChar *path = WideStringFromBytes(out, -1);
  bool saved = path && PatchSaveToPath(plugin, path, false);
  free(path);
  return saved ? 0 : 1;
}

int DevCommandPatchDump(int argc, char **argv) {
  if (argc != 1) return DevFail("usage: patch-dump FILE.synthpatch");
  DevPatchInstance instance;
  if (!DevLoadPatchFile(instance.plugin, argv[0])) return 1;
  TextWriteEscaped(stdout, instance.plugin->patch.name, strlen(instance.plugin->patch.name), false);
  putchar('\n');
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    printf("%s\t%.9g\n", parameterTable[i].identifier, (double)instance.plugin->patch.values[i]);
  }
  return 0;
}
