// Stepping to the previous or next patch: over the factory patches in natural order of their pack
// paths, or over the user patch folder's tree (editor/editor.h).
#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "editor/patch_menu.h"
#include "instance/patch.h"
#include "instance/patch_name.h"
#include "instance/patch_source.h"
#include "runtime/factory_files.h"
#include "runtime/natural_order.h"
#include "runtime/settings.h"

namespace {

constexpr const char kFactoryPatchFolder[] = "patches/";
constexpr const WideChar kPatchExtension[] = U".synthpatch";
constexpr int32_t kMaximumListings = 14;

// The factory list: the rows of the factory patches, sorted by path in natural order.
struct FactoryList {
  uint32_t *rows;
  uint32_t count;
};

int CompareRowPaths(const void *a, const void *b) {
  return StringCompareNatural(factoryFiles[*(const uint32_t *)a].path, factoryFiles[*(const uint32_t *)b].path);
}

FactoryList FactoryListMake() {
  FactoryList list = {(uint32_t *)malloc((factoryFileCount + 1) * sizeof(uint32_t)), 0};
  if (!list.rows) return list;
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    if (!strncmp(factoryFiles[row].path, kFactoryPatchFolder, sizeof kFactoryPatchFolder - 1)) list.rows[list.count++] = row;
  }
  SortMerge(list.rows, list.count, sizeof(uint32_t), CompareRowPaths);
  return list;
}

// Step A: the first factory patch.
void LoadFirstFactoryPatch(MyPlugin *ui, const FactoryList &list) {
  if (list.count) PatchLoadFactory(ui, list.rows[0]);
}

void StepFactory(MyPlugin *ui, const FactoryList &list, const char *current, int32_t step) {
  for (uint32_t i = 0; i < list.count; i++) {
    if (strcmp(factoryFiles[list.rows[i]].path, current) != 0) continue;
    PatchLoadFactory(ui, list.rows[(i + list.count + step) % list.count]);
    return;
  }
  LoadFirstFactoryPatch(ui, list);
}

// The folder of a path: the text before its last '/'; null when there is none or it is empty.
WideChar *ParentOf(const WideChar *path) {
  size_t slash = WideStringLength(path);
  while (slash && path[slash - 1] != '/') slash--;
  return slash > 1 ? WideStringDuplicate(path, slash - 1) : nullptr;
}

// One folder's subfolders and patch files, as full paths in natural order; a folder that cannot be
// opened lists as empty.
struct Listing {
  PatchFolderList folders, files;
};

void ListFolder(const WideChar *folder, Listing *listing) {
  listing->folders = {};
  listing->files = {};
  if (WideChar *pattern = WideStringConcat(folder, U"/*")) {
    PatchFolderScan(pattern, kPatchExtension, &listing->folders, &listing->files, true);
    free(pattern);
  }
}

void ListingFree(Listing *listing) {
  PatchFolderScanFree(&listing->folders);
  PatchFolderScanFree(&listing->files);
}

int64_t IndexOf(WideChar *const *items, size_t count, const WideChar *path) {
  for (size_t i = 0; i < count; i++) {
    if (WideStringEqual(items[i], path)) return (int64_t)i;
  }
  return -1;
}

enum class WalkResult { Loaded, NothingLoaded, Failed };

// The walk over the user tree: the item being placed in its parent, or the folder being entered.
struct Walk {
  MyPlugin *ui;
  const WideChar *root;
  int32_t step;
  WideChar *item;  // owned
  bool entering;   // entering `item` as a folder, else placing it in its parent
};

void Become(Walk *walk, const WideChar *item, bool entering) {
  WideChar *copy = WideStringDuplicate(item, -1);
  free(walk->item);
  walk->item = copy;
  walk->entering = entering;
}

WalkResult EnterFolder(Walk *walk, const WideChar *folder) {
  Become(walk, folder, true);
  return WalkResult::NothingLoaded;
}

// Leaving a folder upwards: at the root, enter it again in the direction of travel (the wrap-around);
// elsewhere the folder is placed in its own parent.
WalkResult GoUp(Walk *walk, const WideChar *folder) {
  Become(walk, folder, WideStringEqual(folder, walk->root));
  return WalkResult::NothingLoaded;
}

WalkResult Load(Walk *walk, const WideChar *path) {
  if (PatchLoadFromPath(walk->ui, path, true)) PatchSetNameFromPath(walk->ui, path);
  return WalkResult::Loaded;
}

// Placing the item in the listing of its parent.
WalkResult Place(Walk *walk, const Listing &listing, const WideChar *parent) {
  int64_t step = walk->step, files = (int64_t)listing.files.count, folders = (int64_t)listing.folders.count;
  int64_t i = IndexOf(listing.files.names, listing.files.count, walk->item);
  if (i >= 0) {
    int64_t next = i + step;
    if (next >= 0 && next < files) return Load(walk, listing.files.names[next]);
    if (next == -1 && folders) return EnterFolder(walk, listing.folders.names[folders - 1]);
    return GoUp(walk, parent);
  }
  int64_t j = IndexOf(listing.folders.names, listing.folders.count, walk->item);
  if (j < 0) return WalkResult::Failed;
  int64_t next = j + step;
  if (next == folders) return files ? Load(walk, listing.files.names[0]) : GoUp(walk, parent);
  if (next == -1) return GoUp(walk, parent);
  return EnterFolder(walk, listing.folders.names[next]);
}

// Entering the item as a folder, in the direction of travel.
WalkResult Enter(Walk *walk, const Listing &listing) {
  size_t files = listing.files.count, folders = listing.folders.count;
  if (walk->step > 0) {
    if (folders) return EnterFolder(walk, listing.folders.names[0]);
    if (files) return Load(walk, listing.files.names[0]);
  } else {
    if (files) return Load(walk, listing.files.names[files - 1]);
    if (folders) return EnterFolder(walk, listing.folders.names[folders - 1]);
  }
  WideChar *folder = WideStringDuplicate(walk->item, -1);
  WalkResult result = folder ? GoUp(walk, folder) : WalkResult::Failed;
  free(folder);
  return result;
}

WalkResult WalkUserTree(MyPlugin *ui, const WideChar *current, const WideChar *root, int32_t step) {
  Walk walk = {ui, root, step, WideStringDuplicate(current, -1), false};
  WalkResult result = WalkResult::NothingLoaded;
  for (int32_t listings = 0; listings < kMaximumListings && result == WalkResult::NothingLoaded; listings++) {
    if (!walk.item) {
      result = WalkResult::Failed;
      break;
    }
    Listing listing;
    if (walk.entering) {
      ListFolder(walk.item, &listing);
      result = Enter(&walk, listing);
    } else {
      WideChar *parent = ParentOf(walk.item);
      if (!parent) {
        result = WalkResult::Failed;
        break;
      }
      ListFolder(parent, &listing);
      result = Place(&walk, listing, parent);
      free(parent);
    }
    ListingFree(&listing);
  }
  free(walk.item);
  return result;
}

// Whether the path lies below the folder (compared cell by cell).
bool IsInside(const WideChar *path, const WideChar *folder) {
  size_t length = WideStringLength(folder);
  if (WideStringLength(path) <= length || memcmp(path, folder, length * sizeof(WideChar)) != 0) return false;
  return (length && folder[length - 1] == '/') || path[length] == '/';
}

// The "UserPatches" folder without trailing '/' (a lone "/" stays); null without the setting.
WideChar *UserPatchRoot() {
  WideChar *root = SettingsGetString(kSettingUserPatches, 0);
  if (!root) return nullptr;
  size_t length = WideStringLength(root);
  while (length > 1 && root[length - 1] == '/') root[--length] = 0;
  return root;
}

}  // namespace

void PatchStep(MyPlugin *ui, bool forward) {
  PatchMenuFreeStrings();
  int32_t step = forward ? 1 : -1;
  FactoryList list = FactoryListMake();
  if (!list.rows) return;
  const PatchSource *source = ui->patchSource;
  const char *factory = PatchSourceFactoryPath(source);
  const WideChar *user = PatchSourceUserFile(source);
  if (factory) {
    StepFactory(ui, list, factory, step);
  } else if (user) {
    WideChar *root = UserPatchRoot();
    // A file outside the folder cannot be placed in its tree: the walk would wander through others.
    bool placed = root && IsInside(user, root) && WalkUserTree(ui, user, root, step) != WalkResult::Failed;
    if (!placed) LoadFirstFactoryPatch(ui, list);
    free(root);
  } else {
    LoadFirstFactoryPatch(ui, list);
  }
  free(list.rows);
}
