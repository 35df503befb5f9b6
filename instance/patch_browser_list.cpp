// The browsers' sorted copies of the master list (instance/patch_browser_list.h).
#include "instance/patch_browser_list.h"

#include <cstdlib>
#include <cstring>

#include "instance/patch_source.h"
#include "instance/plugin.h"
#include "runtime/factory_files.h"
#include "runtime/natural_order.h"

// Zero at start, which means sorted by name, not reversed, with duplicates and prefixes shown.
PatchBrowserSettings patchBrowserSettings;

namespace {

// The result points into the entry's own name, so it lives only as long as that string. While
// prefixes are hidden, "LD Saw" is compared as "Saw".
const WideChar *ShownName(const PatchEntry *entry) {
  const WideChar *name = entry->name ? entry->name : U"";
  return patchBrowserSettings.hidePrefixes && PatchNameHasPrefix(name) ? name + 3 : name;
}

// A negative result puts `a` first. The sort column decides, then the shown name, then the order:
// of two equal names with orders 4 and 9, the 9 comes first.
int CompareUnreversed(const PatchEntry *a, const PatchEntry *b) {
  int result = 0;
  switch (patchBrowserSettings.sortColumn) {
    case PATCH_BROWSER_COLUMN_FOLDER:
      result = StringCompareNaturalWide(a->folder ? a->folder : U"", b->folder ? b->folder : U"");
      break;
    case PATCH_BROWSER_COLUMN_DATE:
      // Newer first; "" (factory patches) sorts below every date and so comes last.
      result = -StringCompareNaturalWide(a->date, b->date);
      break;
    case PATCH_BROWSER_COLUMN_RATING:
      result = a->stars < b->stars ? 1 : a->stars > b->stars ? -1 : 0;
      break;
    default:
      break;
  }
  if (result) return result;
  result = StringCompareNaturalWide(ShownName(a), ShownName(b));
  if (result) return result;
  uint32_t orderA = (uint32_t)a->order, orderB = (uint32_t)b->order;
  return orderA < orderB ? 1 : orderA > orderB ? -1 : 0;
}

// The sorted elements are pointers here, so each argument is a pointer to a pointer to an entry.
int CompareReferences(const void *a, const void *b) {
  return PatchEntryCompareColumn(*(const PatchEntry *const *)a, *(const PatchEntry *const *)b);
}

// Sorts references to the entries rather than the 152-byte entries themselves, then puts the entries
// in that order; without memory for that, the entries are sorted in place.
void SortList(PatchBrowserState *browser) {
  PatchEntryList *list = &browser->list;
  if (list->count < 2) return;
  const PatchEntry **order = (const PatchEntry **)malloc(list->count * sizeof(PatchEntry *));
  PatchEntry *sorted = (PatchEntry *)malloc(list->count * sizeof(PatchEntry));
  if (!order || !sorted) {
    free(order);
    free(sorted);
    SortMerge(list->items, list->count, sizeof(PatchEntry), PatchEntryCompareColumn);
    return;
  }
  for (uint64_t i = 0; i < list->count; i++) order[i] = &list->items[i];
  SortMerge(order, list->count, sizeof(PatchEntry *), CompareReferences);
  for (uint64_t i = 0; i < list->count; i++) sorted[i] = *order[i];
  free(order);
  // Only the array goes; the strings live on through the copies in `sorted`. Pointers into the old
  // array are invalid after this, so callers must not keep an entry pointer across a sort.
  free(list->items);
  list->items = sorted;
  list->capacity = list->count;
}

}  // namespace

bool PatchNameHasPrefix(const WideChar *name) {
  // The tests run left to right and stop at the first mismatch, so a name of one or two characters
  // is not read past its terminator.
  return name && name[0] >= 'A' && name[0] <= 'Z' && name[1] >= 'A' && name[1] <= 'Z' && name[2] == ' ';
}

int PatchEntryCompareColumn(const void *a, const void *b) {
  int result = CompareUnreversed((const PatchEntry *)a, (const PatchEntry *)b);
  // Negating the final result reverses the tie-breaks too, not just the sort column.
  return patchBrowserSettings.reverse ? -result : result;
}

PatchBrowserState *PatchBrowserReset(MyPlugin *ui) {
  PatchBrowserDestroy(ui);
  PatchBrowserState *browser = (PatchBrowserState *)calloc(1, sizeof(PatchBrowserState));
  // Row 0 is a real row, so the zero from calloc would mark it as hovered.
  if (browser) browser->hoveredRow = -1;
  ui->patchBrowser = browser;
  return browser;
}

void PatchBrowserRebuildList(MyPlugin *ui) {
  PatchBrowserState *browser = ui->patchBrowser;
  if (!browser) return;
  // The strings belong to the master list and may already be freed by now, so the old entries are
  // dropped without being read.
  free(browser->list.items);
  // Emptied before the allocation, so that a failure leaves an empty list instead of a dangling
  // pointer.
  browser->list = {};
  browser->scrollToCurrent = 1;
  if (!patchDatabase.count) return;
  PatchEntry *items = (PatchEntry *)malloc(patchDatabase.count * sizeof(PatchEntry));
  if (!items) return;
  uint64_t count = 0;
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    // The master list is sorted by hash: identical files are neighbours, the first one is kept.
    if (patchBrowserSettings.hideDuplicates && i && patchDatabase.items[i].hash == patchDatabase.items[i - 1].hash) {
      continue;
    }
    items[count++] = patchDatabase.items[i];
  }
  // The capacity is what was allocated, not what was kept: 10 master entries with 3 duplicates
  // skipped give count 7 and capacity 10.
  browser->list = {items, count, patchDatabase.count};
  SortList(browser);
}

void PatchBrowserRefreshAll() {
  for (uint64_t i = 0; i < PluginInstanceCount(); i++) PatchBrowserRebuildList(PluginInstanceAt(i));
}

void PatchBrowserSortAll() {
  for (uint64_t i = 0; i < PluginInstanceCount(); i++) {
    if (PatchBrowserState *browser = PluginInstanceAt(i)->patchBrowser) SortList(browser);
  }
}

void PatchBrowserDestroy(MyPlugin *ui) {
  if (PatchBrowserState *browser = ui->patchBrowser) {
    free(browser->list.items);
    free(browser);
  }
  ui->patchBrowser = nullptr;
}

bool PatchEntryIsCurrent(const PatchEntry *entry, const PatchSource *source) {
  if (!source) return false;
  if (const char *factoryPath = PatchSourceFactoryPath(source)) {
    // User entries carry factoryIndex 0, so without the path test they would all match the pack's
    // first row. The range test guards the table access after it.
    return !entry->path && entry->factoryIndex < factoryFileCount &&
           strcmp(factoryFiles[entry->factoryIndex].path, factoryPath) == 0;
  }
  const WideChar *userPath = PatchSourceUserFile(source);
  if (!userPath || !entry->path) return false;
  return WideStringEqual(entry->path, userPath);
}
