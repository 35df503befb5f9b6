/*
 * Records the origin of the current patch in one heap block whose first cell tells its two forms
 * apart. The setters build a new block before freeing the old one, and each getter returns null
 * for the other form.
 */
#include "instance/patch_source.h"

#include <cstdlib>
#include <cstring>

#include "instance/plugin.h"

namespace {

constexpr WideChar kFactoryMarker = '+';

// The marker must stay first, where a user path has its first cell.
struct FactorySource {
  int32_t marker;
  const char *packPath;
};

WideChar FirstCell(const PatchSource *source) {
  WideChar first;
  memcpy(&first, source, sizeof first);
  return first;
}

void Replace(MyPlugin *ui, void *block) {
  free(ui->patchSource);
  ui->patchSource = (PatchSource *)block;
}

}  // namespace

bool PatchSourceSetUserFile(MyPlugin *ui, const WideChar *path) {
  // A path beginning with '+' would read as the factory form; such a relative path has no use here.
  if (path[0] == kFactoryMarker) return false;
  size_t bytes = (WideStringLength(path) + 1) * sizeof(WideChar);
  void *block = malloc(bytes);
  if (!block) return false;
  // Copied before Replace frees the old block, so `path` may point into the current source.
  memcpy(block, path, bytes);
  Replace(ui, block);
  return true;
}

bool PatchSourceSetFactory(MyPlugin *ui, const char *packPath) {
  FactorySource *block = (FactorySource *)malloc(sizeof(FactorySource));
  if (!block) return false;
  block->marker = kFactoryMarker;
  // Only the pointer is kept, so the text must outlive the source.
  block->packPath = packPath;
  Replace(ui, block);
  return true;
}

const WideChar *PatchSourceUserFile(const PatchSource *source) {
  if (!source || FirstCell(source) == kFactoryMarker) return nullptr;
  return (const WideChar *)source;
}

const char *PatchSourceFactoryPath(const PatchSource *source) {
  if (!source || FirstCell(source) != kFactoryMarker) return nullptr;
  return ((const FactorySource *)source)->packPath;
}
