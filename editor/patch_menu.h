// The patch menu: save, initialise, the recent patches, the factory categories, the user patch folder
// tree and the bank items. Its submenus are built one level at a time, when the platform opens them
// (PatchMenuUpdate), so every label and every folder path the items carry lives in the menu's string
// pool: it stays valid until the next patch menu or patch step empties it, and a choice whose folder
// is no longer in the pool is ignored rather than read.
//
// Submenu data (the data of a submenu item, handed back with each choice from it): 1-15 a factory
// category, 16 the recent patches, anything else a pool string holding a folder followed by "/*".
// Everything here runs on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/editor.h"
#include "editor/menu.h"
#include "runtime/wide_string.h"

struct MyPlugin;

// Tags of the patch menu's items.
enum PatchMenuTag : int32_t {
  PATCH_MENU_LOAD = 0,
  PATCH_MENU_SAVE = 1,
  PATCH_MENU_SHOW_FOLDER = 3,
  PATCH_MENU_IMPORT_BANK = 4,
  PATCH_MENU_INITIALISE = 5,
  PATCH_MENU_EXPORT_BANK = 6,
  PATCH_MENU_BACK = 8,
  PATCH_MENU_BROWSER = 14,
};

constexpr uintptr_t PATCH_MENU_RECENT = 16;
// Folders whose items start a new column: every 32nd item.
constexpr int32_t PATCH_MENU_FOLDER_COLUMN = 32;

// PatchMenuBuild (editor/editor.h) appends the items of one level to its list: the top level (`data`
// the user patch folder followed by "/*"), or the submenu `data`; the list is marked failed when
// memory ran out. Separate-menu mode, for platforms that show each submenu as a menu of its own,
// starts every level below the top with "Back". PatchMenuAction is the menu's callback: the chosen
// item's label, with the context's chosen tag and, as user value, the data of the submenu that held
// the item (the top level's data for its own items).
//
// The same items as a new array the caller frees (the labels are the pool's); null with a count of 0
// when memory ran out. The platforms fill lazily opened submenus with it.
MenuItem *PatchMenuUpdate(MenuContext *context, bool topLevel, void *data, bool separateMenu, size_t *count);

// The string pool. A copy of `text` kept until PatchMenuFreeStrings; null when memory runs out.
// PatchMenuJoinPath (editor/editor.h) pools `folder` (ending in "/*") without its '*', then `name`,
// then "/*"; null when memory runs out or the path would exceed PATCH_MENU_PATH_MAXIMUM cells.
WideChar *PatchMenuInternString(const WideChar *text);
// Whether `pointer` is one of the pool's strings (compared by address, never read).
bool PatchMenuHoldsString(const void *pointer);

constexpr size_t PATCH_MENU_PATH_MAXIMUM = 4095;

// One folder's patches (files ending in `extension`, case-sensitive) and subfolders, each sorted in
// natural order, names beginning with '.' skipped; with `fullPaths` every entry is the folder, '/' and
// the name (files keep their extension), else files lose the extension. `folder` ends in "/*". A
// folder that cannot be opened lists as empty. The caller frees both lists with PatchFolderScanFree.
struct PatchFolderList {
  WideChar **names;
  size_t count, capacity;
};
bool PatchFolderScan(const WideChar *folder, const WideChar *extension, PatchFolderList *folders,
                     PatchFolderList *files, bool fullPaths);
void PatchFolderScanFree(PatchFolderList *list);
