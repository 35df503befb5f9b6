// The patch menu's levels, its string pool and the loads its choices make (editor/patch_menu.h).
#include "editor/patch_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/bank.h"
#include "editor/editor.h"
#include "host/platform.h"
#include "instance/patch.h"
#include "instance/patch_name.h"
#include "instance/patch_recent.h"
#include "instance/plugin.h"
#include "runtime/directory.h"
#include "runtime/factory_files.h"
#include "runtime/natural_order.h"

namespace {

constexpr const WideChar *kPatchExtension = U".synthpatch";
constexpr const WideChar *kFactoryPrefix = U"Factory ";
constexpr const char kFactoryFolder[] = "patches/";
constexpr int kRecentLabelSize = 128;
// Labels longer than a file name can be are no names the menu listed.
constexpr size_t kLabelMaximum = 255;

// Owns each string in it. Growing moves only the array of pointers, never the strings, so pointers
// already given to menu items stay valid.
struct StringPool {
  WideChar **strings;
  size_t count, capacity;
};

StringPool pool;

// `length` excludes the terminator, for which one more cell is allocated but not written.
WideChar *NewWide(size_t length) { return (WideChar *)malloc((length + 1) * sizeof(WideChar)); }

int CompareWidePointers(const void *a, const void *b) {
  // The sorted elements are themselves pointers, so each argument points to a pointer.
  return StringCompareNaturalWide(*(WideChar *const *)a, *(WideChar *const *)b);
}

bool EndsWith(const WideChar *text, size_t length, const WideChar *suffix) {
  size_t suffixLength = WideStringLength(suffix);
  // A name that is nothing but the suffix does not match, so a listed file has at least one cell
  // left once its extension is removed.
  if (length <= suffixLength) return false;
  for (size_t i = 0; i < suffixLength; i++) {
    if (text[length - suffixLength + i] != suffix[i]) return false;
  }
  return true;
}

// Takes over `name` in every case: it is stored, or freed when the list cannot grow. A null name
// counts as failure, which lets callers pass the result of a copy straight in.
bool ListAppend(PatchFolderList *list, WideChar *name) {
  if (!name) return false;
  if (list->count == list->capacity) {
    size_t capacity = list->capacity ? list->capacity * 2 : 32;
    void *grown = realloc(list->names, capacity * sizeof(WideChar *));
    if (!grown) {
      free(name);
      return false;
    }
    list->names = (WideChar **)grown;
    list->capacity = capacity;
  }
  list->names[list->count++] = name;
  return true;
}

// `folder` without its final '*', then `length` cells of `name`, then `suffix`.
WideChar *FolderEntryPath(const WideChar *folder, const WideChar *name, size_t length, const WideChar *suffix) {
  size_t folderLength = WideStringLength(folder);
  if (folderLength) folderLength--;
  size_t suffixLength = WideStringLength(suffix);
  WideChar *path = NewWide(folderLength + length + suffixLength);
  if (!path) return nullptr;
  memcpy(path, folder, folderLength * sizeof(WideChar));
  memcpy(path + folderLength, name, length * sizeof(WideChar));
  // The extra cell copies the suffix's terminator, which ends the whole path.
  memcpy(path + folderLength + length, suffix, (suffixLength + 1) * sizeof(WideChar));
  return path;
}

WideChar *CopyCells(const WideChar *text, size_t length) {
  WideChar *copy = NewWide(length);
  if (!copy) return nullptr;
  memcpy(copy, text, length * sizeof(WideChar));
  copy[length] = 0;
  return copy;
}

// A folder's data as the platform handed it back: a pool string ending in "/*", never read unless
// the pool still holds it.
const WideChar *FolderData(const void *data) {
  // Small values are category numbers or the recent marker, not addresses. The pool lookup
  // compares addresses only, so an unknown pointer is refused before anything reads through it.
  if ((uintptr_t)data <= PATCH_MENU_RECENT || !PatchMenuHoldsString(data)) return nullptr;
  const WideChar *folder = (const WideChar *)data;
  size_t length = WideStringLength(folder);
  if (length < 2 || folder[length - 2] != '/' || folder[length - 1] != '*') return nullptr;
  return folder;
}

// A label the menu could have listed as a file of a folder: one path component that is not hidden.
bool IsPlainName(const WideChar *label) {
  size_t length = WideStringLength(label);
  // The scan skips names with a leading dot, so such a label cannot have come from it.
  if (length == 0 || length > kLabelMaximum || label[0] == '.') return false;
  for (size_t i = 0; i < length; i++) {
    // A slash would let the label lead to another folder than the one the level stands for.
    if (label[i] == '/') return false;
  }
  return true;
}

MenuItem Item(const WideChar *label, int32_t tag) {
  MenuItem item = {};
  item.label = label;
  item.tag = tag;
  return item;
}

MenuItem Separator() {
  MenuItem item = {};
  item.separator = 1;
  return item;
}

MenuItem Submenu(const WideChar *label, void *data) {
  // The submenu's data travels with the item and comes back as the `data` of the level it opens.
  MenuItem item = Item(label, PATCH_MENU_LOAD);
  item.submenu = 1;
  item.submenuData = data;
  return item;
}

bool Add(MenuItemList *items, const MenuItem &item) {
  // Failure sticks: after one failed append nothing more is added, so a level is never offered
  // with a gap in it.
  if (items->failed) return false;
  if (!MenuItemListAppend(items, item)) items->failed = 1;
  return !items->failed;
}

bool AddBack(MenuItemList *items) {
  MenuItem back = Item(U"Back", PATCH_MENU_BACK);
  back.backArrow = 1;
  return Add(items, back) && Add(items, Separator());
}

// The column height of a factory category of `count` patches.
size_t FactoryColumnHeight(size_t count) {
  // Up to 32 patches stay in one column, because the height is then greater than the count and no
  // break is set.
  if (count <= 27) return 28;
  if (count <= 32) return count + 1;
  static const size_t kHeights[] = {32, 28, 29, 30, 31, 33};
  size_t best = kHeights[0];
  for (size_t height : kHeights) {
    // Picks the height that leaves the largest remainder for the last column. For 60 patches, 32
    // leaves 28 and 31 leaves 29, so 31 wins and the columns hold 31 and 29. On a tie the earlier
    // height stays.
    if (count % height > count % best) best = height;
  }
  return best;
}

// The folder of category 1-15 inside the pack: its name without "Factory ".
const WideChar *CategoryFolder(int category) {
  const WideChar *name = factoryCategories[category - 1];
  size_t prefix = WideStringLength(kFactoryPrefix);
  for (size_t i = 0; i < prefix; i++) {
    // A name without the prefix is used whole. One shorter than the prefix differs at its
    // terminator at the latest, so nothing past its end is read.
    if (name[i] != kFactoryPrefix[i]) return name;
  }
  return name + prefix;
}

// "patches/<category folder>/" as bytes; false when it does not fit.
bool CategoryPrefix(int category, char *out, size_t capacity) {
  char *folder = WideStringToNarrow(CategoryFolder(category), -1);
  if (!folder) return false;
  int written = snprintf(out, capacity, "%s%s/", kFactoryFolder, folder);
  free(folder);
  // snprintf returns the length it needed, so a value at or above the capacity means the text was
  // cut.
  return written > 0 && (size_t)written < capacity;
}

bool BuildFactory(MenuItemList *items, int category) {
  char prefix[128];
  if (!CategoryPrefix(category, prefix, sizeof prefix)) return false;
  size_t prefixLength = strlen(prefix);
  // A Back row and separator may already be in the list; sorting and column breaks start after
  // them.
  size_t first = items->count;
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    const char *path = factoryFiles[row].path;
    // Keeps only paths that go on after the prefix, so the folder itself never counts as a patch.
    if (strlen(path) <= prefixLength || strncmp(path, prefix, prefixLength) != 0) continue;
    if (!Add(items, Item(factoryFiles[row].displayName, PATCH_MENU_LOAD))) return false;
  }
  size_t count = items->count - first;
  SortMerge(items->items + first, count, sizeof(MenuItem), MenuItemCompareLabel);
  size_t height = FactoryColumnHeight(count);
  // The break sits on the first item of each further column: with 60 patches and height 31, on
  // item 31 alone.
  for (size_t i = height; i < count; i += height) items->items[first + i].columnBreak = 1;
  return true;
}

// Without a plugin the level stays empty and still succeeds.
bool BuildRecent(MenuItemList *items, MyPlugin *ui) {
  for (int i = 0; i < RECENT_PATCH_COUNT && ui; i++) {
    const RecentPatch &recent = ui->recentPatches[i];
    // The first empty slot ends the list, so entries are expected to be filled from the front.
    if (recent.length == 0) break;
    // The stored name may lack a terminator within `length` bytes, so the search for one is
    // bounded.
    size_t nameLength = strnlen((const char *)recent.data, recent.length);
    char label[kRecentLabelSize];
    // The number in front is what identifies the entry later; a long name may be cut to fit
    // without harming the choice.
    snprintf(label, sizeof label, "%d %.*s", i + 1, (int)(nameLength < kRecentLabelSize ? nameLength : kRecentLabelSize),
             (const char *)recent.data);
    WideChar *wide = WideStringFromBytes(label, -1);
    WideChar *pooled = wide ? PatchMenuInternString(wide) : nullptr;
    // The pool has made its own copy, so this one is freed whether or not interning worked.
    free(wide);
    if (!pooled || !Add(items, Item(pooled, PATCH_MENU_LOAD))) return false;
  }
  return true;
}

bool BuildFolder(MenuItemList *items, const WideChar *folder, bool topLevel) {
  PatchFolderList folders = {}, files = {};
  bool ok = PatchFolderScan(folder, kPatchExtension, &folders, &files, false);
  // Runs on from folders into files, so both share the same columns; a break comes at each
  // multiple of PATCH_MENU_FOLDER_COLUMN except 0.
  size_t position = 0;
  for (size_t i = 0; ok && i < folders.count; i++, position++) {
    WideChar *data = PatchMenuJoinPath(folder, folders.names[i]);
    WideChar *label = PatchMenuInternString(folders.names[i]);
    MenuItem item = Submenu(label, data);
    item.columnBreak = position && position % PATCH_MENU_FOLDER_COLUMN == 0;
    // A folder whose path is too long to name is left out rather than offered without a path.
    if (!label) ok = false;
    else if (data) ok = Add(items, item);
  }
  for (size_t i = 0; ok && i < files.count; i++, position++) {
    WideChar *label = PatchMenuInternString(files.names[i]);
    MenuItem item = Item(label, PATCH_MENU_LOAD);
    item.columnBreak = position && position % PATCH_MENU_FOLDER_COLUMN == 0;
    ok = label && Add(items, item);
  }
  // Labels and paths were interned, so the scan's own strings can go, after a failure as well.
  PatchFolderScanFree(&folders);
  PatchFolderScanFree(&files);
  if (!ok) {
    items->failed = 1;
    return false;
  }
  if (position == 0) {
    MenuItem empty = Item(topLevel ? U"(no user patches)" : U"(no patches in folder)", PATCH_MENU_LOAD);
    // Disabled, since the tag would otherwise make this notice look like a patch to load.
    empty.disabled = 1;
    return Add(items, empty);
  }
  // Offered only below the top level and only when the folder has entries.
  if (!topLevel) return Add(items, Separator()) && Add(items, Item(U"Export as bank...", PATCH_MENU_EXPORT_BANK));
  return true;
}

bool BuildTopLevel(MenuItemList *items, const WideChar *folder, bool separateMenu) {
  // The chain stops at the first failed append, and `ok` then skips the rest of the level.
  bool ok = Add(items, Item(U"Save patch...", PATCH_MENU_SAVE)) &&
            Add(items, Item(U"Initialise patch", PATCH_MENU_INITIALISE)) &&
            Add(items, Submenu(U"Recent patches", (void *)PATCH_MENU_RECENT)) &&
            Add(items, Item(U"Show patches folder", PATCH_MENU_SHOW_FOLDER)) &&
            Add(items, Item(U"Open patch browser", PATCH_MENU_BROWSER)) &&
            Add(items, Item(U"Import bank...", PATCH_MENU_IMPORT_BANK)) && Add(items, Separator());
  bool anyCategory = false;
  for (int category = 1; ok && category <= kFactoryCategoryCount; category++) {
    if (!FactoryCategoryIsOffered(category)) continue;
    // The category number itself is stored in the pointer; it is never dereferenced.
    ok = Add(items, Submenu(factoryCategories[category - 1], (void *)(uintptr_t)category));
    anyCategory = true;
  }
  if (ok && anyCategory) ok = Add(items, Separator());
  // At the top level Back stands directly above the user's folders and files, not at the head of
  // the menu as in the other levels.
  if (ok && separateMenu) ok = AddBack(items);
  return ok && BuildFolder(items, folder, true);
}

// The recent entry a label names ("%d %s", 1-10), as an index 0-9, or -1.
int RecentIndex(const WideChar *label) {
  int number = 0;
  size_t i = 0;
  while (i < 16 && label[i] == ' ') i++;
  size_t digits = 0;
  // Stops once the number exceeds the recent count, so a long run of digits cannot overflow. "10
  // Pad" gives index 9, while "12 Pad" reaches 12 and is refused.
  for (; i < 16 && label[i] >= '0' && label[i] <= '9' && number <= RECENT_PATCH_COUNT; i++, digits++) {
    number = number * 10 + (int)(label[i] - '0');
  }
  if (digits == 0 || number < 1 || number > RECENT_PATCH_COUNT) return -1;
  return number - 1;
}

void LoadFactory(MyPlugin *ui, int category, const WideChar *label) {
  // Rebuilds the file's path from category and label: category folder "Bass" and label "Deep" give
  // "patches/Bass/Deep.synthpatch". The path must match a table row exactly; otherwise nothing is
  // loaded.
  char prefix[128];
  if (WideStringLength(label) > kLabelMaximum || !CategoryPrefix(category, prefix, sizeof prefix)) return;
  char *name = WideStringToNarrow(label, -1);
  if (!name) return;
  char path[512];
  int written = snprintf(path, sizeof path, "%s%s.synthpatch", prefix, name);
  free(name);
  // A cut path could name a different file, so it is not looked up.
  if (written <= 0 || (size_t)written >= sizeof path) return;
  for (uint32_t row = 0; row < factoryFileCount; row++) {
    if (strcmp(factoryFiles[row].path, path) == 0) {
      PatchLoadFactory(ui, row);
      return;
    }
  }
}

void LoadUserFile(MyPlugin *ui, const WideChar *folder, const WideChar *label) {
  if (!IsPlainName(label)) return;
  // Puts back the extension that the scan removed from the label.
  WideChar *path = FolderEntryPath(folder, label, WideStringLength(label), kPatchExtension);
  if (!path) return;
  // The path's length is checked first, and the patch takes its name from the path only if the
  // load succeeded.
  if (WideStringLength(path) <= PATCH_MENU_PATH_MAXIMUM && PatchLoadFromPath(ui, path, true)) {
    PatchSetNameFromPath(ui, path);
  }
  free(path);
}

// Loads the patch a chosen item names.
void PatchMenuLoad(MyPlugin *ui, void *data, const WideChar *label) {
  uintptr_t value = (uintptr_t)data;
  // The number values are tested before the folder, as FolderData refuses them.
  if (value == PATCH_MENU_RECENT) {
    int index = RecentIndex(label);
    if (index >= 0) PatchLoadRecent(ui, index);
  } else if (value >= 1 && value <= (uintptr_t)kFactoryCategoryCount) {
    LoadFactory(ui, (int)value, label);
  } else if (const WideChar *folder = FolderData(data)) {
    LoadUserFile(ui, folder, label);
  }
}

void ShowFolder(const void *data) {
  const WideChar *folder = FolderData(data);
  if (!folder) return;
  // Leaves off only the '*', so the folder opens as "/home/u/Patches/".
  WideChar *path = CopyCells(folder, WideStringLength(folder) - 1);
  if (path) PlatformOpenURL(path);
  free(path);
}

bool BuildLevel(MenuItemList *items, MyPlugin *ui, bool topLevel, void *data, bool separateMenu) {
  // The top level also starts from a folder, the one whose contents end the menu. It must be a
  // pool string like any other, or the build fails.
  if (topLevel) {
    const WideChar *folder = FolderData(data);
    return folder && BuildTopLevel(items, folder, separateMenu);
  }
  // The top level places its own Back row, so only the other levels get one here.
  if (separateMenu && !AddBack(items)) return false;
  uintptr_t value = (uintptr_t)data;
  if (value == PATCH_MENU_RECENT) return BuildRecent(items, ui);
  if (value >= 1 && value <= (uintptr_t)kFactoryCategoryCount) return BuildFactory(items, (int)value);
  const WideChar *folder = FolderData(data);
  return folder && BuildFolder(items, folder, false);
}

}  // namespace

WideChar *PatchMenuInternString(const WideChar *text) {
  if (!text) return nullptr;
  // Makes room before copying, so a finished copy always has a slot and cannot leak. Equal texts
  // are not merged; each call adds a string.
  if (pool.count == pool.capacity) {
    size_t capacity = pool.capacity ? pool.capacity * 2 : 64;
    void *grown = realloc(pool.strings, capacity * sizeof(WideChar *));
    if (!grown) return nullptr;
    pool.strings = (WideChar **)grown;
    pool.capacity = capacity;
  }
  WideChar *copy = CopyCells(text, WideStringLength(text));
  if (copy) pool.strings[pool.count++] = copy;
  return copy;
}

WideChar *PatchMenuJoinPath(const WideChar *folder, const WideChar *name) {
  WideChar *path = FolderEntryPath(folder, name, WideStringLength(name), U"/*");
  WideChar *pooled = nullptr;
  // A path beyond the maximum gives null, just as a failed allocation does.
  if (path && WideStringLength(path) <= PATCH_MENU_PATH_MAXIMUM) pooled = PatchMenuInternString(path);
  free(path);
  return pooled;
}

// Every label and folder pointer taken from the pool is invalid after this. The pool is left empty
// and can be filled again.
void PatchMenuFreeStrings() {
  for (size_t i = 0; i < pool.count; i++) free(pool.strings[i]);
  free(pool.strings);
  pool = {};
}

// Compares addresses, not text, so a pointer of unknown origin can be passed; an equal string
// stored elsewhere does not count.
bool PatchMenuHoldsString(const void *pointer) {
  for (size_t i = 0; i < pool.count; i++) {
    if (pool.strings[i] == pointer) return true;
  }
  return false;
}

// Both lists are overwritten without being freed, so they must not own anything on entry. After a
// false result they may be partly filled and still need PatchFolderScanFree.
bool PatchFolderScan(const WideChar *folder, const WideChar *extension, PatchFolderList *folders,
                     PatchFolderList *files, bool fullPaths) {
  *folders = {};
  *files = {};
  DirectoryIterator iterator;
  DirectoryOpen(&iterator, folder);
  size_t extensionLength = WideStringLength(extension);
  const WideChar *name;
  bool isFolder, isFile, ok = true;
  while (ok && DirectoryNext(&iterator, &name, &isFolder, &isFile)) {
    if (name[0] == '.') continue;
    size_t length = WideStringLength(name);
    if (isFolder) {
      ok = ListAppend(folders, fullPaths ? FolderEntryPath(folder, name, length, U"") : CopyCells(name, length));
    } else if (isFile && EndsWith(name, length, extension)) {
      // Full paths keep the extension, while bare names lose it: "Lead.synthpatch" is listed as
      // "Lead".
      ok = ListAppend(files, fullPaths ? FolderEntryPath(folder, name, length, U"")
                                       : CopyCells(name, length - extensionLength));
    }
  }
  DirectoryClose(&iterator);
  SortMerge(folders->names, folders->count, sizeof(WideChar *), CompareWidePointers);
  SortMerge(files->names, files->count, sizeof(WideChar *), CompareWidePointers);
  return ok;
}

void PatchFolderScanFree(PatchFolderList *list) {
  for (size_t i = 0; i < list->count; i++) free(list->names[i]);
  free(list->names);
  *list = {};
}

void PatchMenuBuild(MenuItemList *items, MenuContext context, bool topLevel, void *data, bool separateMenu) {
  if (!BuildLevel(items, context.ui, topLevel, data, separateMenu)) items->failed = 1;
}

MenuItem *PatchMenuUpdate(MenuContext *context, bool topLevel, void *data, bool separateMenu, size_t *count) {
  MenuItemList items = {};
  // On success the caller gets the item array and must free it; the pooled labels are not part of
  // it. Failure gives null and a count of 0, but so does a recent level with no entries and no
  // Back row.
  if (!BuildLevel(&items, context ? context->ui : nullptr, topLevel, data, separateMenu) || items.failed) {
    free(items.items);
    *count = 0;
    return nullptr;
  }
  *count = items.count;
  return items.items;
}

void PatchMenuAction(const WideChar *label, MenuContext context) {
  MyPlugin *ui = context.ui;
  if (!ui || !label) return;
  int32_t tag = context.chosen;
  // Commands that need neither the label nor the level's data are tried first; a true result means
  // the tag has been dealt with.
  if (PatchMenuCommand(ui, tag)) return;
  switch (tag) {
    case PATCH_MENU_LOAD:
      PatchMenuLoad(ui, context.user, label);
      break;
    case PATCH_MENU_SHOW_FOLDER:
      ShowFolder(context.user);
      break;
    case PATCH_MENU_IMPORT_BANK:
      DialogBrowseFile2(ui, ".synthbank", nullptr, "Bank files", kDialogBrowseOpen, BankTransferStart,
                        BankRequestPrepare(nullptr));
      break;
    case PATCH_MENU_EXPORT_BANK:
      // The dialog opens only for a folder the pool still holds and only once its request exists.
      // The request is handed on to BankTransferStart.
      if (const WideChar *folder = FolderData(context.user)) {
        if (void *request = BankRequestPrepare(folder)) {
          DialogBrowseFile2(ui, ".synthbank", nullptr, "Bank files", 0, BankTransferStart, request);
        }
      }
      break;
    default:
      break;
  }
}
