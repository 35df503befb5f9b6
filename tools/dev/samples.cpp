// tamsine-dev: the resource pack's factory files and the sample library.
#include "tools/dev/dev.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/platform.h"
#include "runtime/factory_files.h"

int DevCommandPackList(int argc, char **) {
  if (argc != 0) return DevFail("usage: pack-list");
  ResPackLoad();
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    printf("%s\t%" PRIu64 "\n", factoryFiles[row].path, factoryFiles[row].size);
  }
  return 0;
}

int DevCommandSampleImport(int, char **) { return DevFail("sample-import is not built yet"); }

int DevCommandSampleList(int, char **) { return DevFail("sample-list is not built yet"); }
