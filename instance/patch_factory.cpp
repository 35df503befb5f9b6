// Loading factory patches from the resource pack and user patches by path (instance/patch.h).
#include <cstring>

#include "instance/patch.h"
#include "instance/patch_name.h"
#include "instance/patch_source.h"
#include "runtime/factory_files.h"

namespace {

constexpr const char kPatchFolder[] = "patches/";

}  // namespace

bool PatchLoadFactory(MyPlugin *ui, uint64_t row) {
  if (row >= factoryFileCount) return false;
  const FactoryFile *file = &factoryFiles[row];
  if (strncmp(file->path, kPatchFolder, sizeof kPatchFolder - 1) != 0) return false;
  const uint8_t *bytes = ResPackGetResource(row);
  if (!bytes) return false;
  MemoryStream stream = {bytes, 0, file->size};
  // The source and name are changed only after the load has succeeded, so a refused patch leaves
  // both as they were.
  if (!PatchLoadFromBuffer(ui, &stream)) return false;
  // The source keeps this pointer and not a copy, which works because the path belongs to the
  // program's file table. The same `row` indexes that table and the resource pack.
  PatchSourceSetFactory(ui, file->path);
  PatchSetNameFromNarrowPath(ui, file->path);
  return true;
}

bool PatchLoadFromPath(MyPlugin *ui, const WideChar *path, bool showErrors) {
  return PatchLoadFromFile(ui, FileOpenRead(path), path, showErrors);
}
