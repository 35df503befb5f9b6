// The patch browser's lists: each instance whose browser was opened keeps a sorted copy of the patch
// database's master list (instance/patch_database.h) whose strings it borrows, so every change of the
// master list rebuilds every such copy (PatchBrowserRefreshAll) at once. The sort settings are shared
// by all instances and forgotten at exit. The page that shows a list is the editor's
// (editor/patch_browser.h). UI thread only.
#pragma once

#include <cstdint>

#include "instance/patch_database.h"

struct MyPlugin;
struct PatchSource;

// One open browser's state, made when the browser opens and kept until the next opening or the end of
// the instance (closing the page keeps it).
struct PatchBrowserState {
  PatchEntryList list;
  int32_t scroll;           // units
  uint8_t scrollToCurrent;  // set by every rebuild, taken by the next scroll query
  int32_t hoveredStars;     // 0 to 5
  int32_t hoveredRow;       // -1 none
};

enum PatchBrowserColumn : uint32_t {
  PATCH_BROWSER_COLUMN_NAME = 0,
  PATCH_BROWSER_COLUMN_FOLDER = 1,
  PATCH_BROWSER_COLUMN_DATE = 3,
  PATCH_BROWSER_COLUMN_RATING = 4,
};

struct PatchBrowserSettings {
  uint32_t sortColumn;  // PatchBrowserColumn
  uint8_t reverse;
  uint8_t hideDuplicates;
  uint8_t hidePrefixes;
};
extern PatchBrowserSettings patchBrowserSettings;

// A name whose first two characters are 'A' to 'Z' and whose third is a blank ("LD Saw").
bool PatchNameHasPrefix(const WideChar *name);

// The browser's order: by the sort column (folder and date in natural order, newer dates first and
// undated factory patches last; more stars first), then by name (without its prefix while prefixes
// are hidden), then the higher order first; all of it reversed by the reverse setting.
int PatchEntryCompareColumn(const void *a, const void *b);

// Replaces the instance's browser state by a new, empty one; null without memory (the old one is gone).
PatchBrowserState *PatchBrowserReset(MyPlugin *ui);
// Copies the master list (each group of identical files once while duplicates are hidden), sorts it
// and asks the list to scroll to the current patch. Nothing for an instance without a browser.
void PatchBrowserRebuildList(MyPlugin *ui);
// The same for every live instance.
void PatchBrowserRefreshAll();
// Sorts every open list again (after a rating changed), without copying.
void PatchBrowserSortAll();
void PatchBrowserDestroy(MyPlugin *ui);

// Whether `entry` is the patch `source` names: the factory patch of the same pack path, or the user
// file of the same path, cell by cell.
bool PatchEntryIsCurrent(const PatchEntry *entry, const PatchSource *source);
