// The master list and the ratings: rebuilding, updating one entry, rating (instance/patch_database.h).
#include "instance/patch_database.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "instance/patch_browser_list.h"
#include "instance/plugin.h"
#include "runtime/directory.h"
#include "runtime/settings.h"

PatchEntryList patchDatabase;
PatchRatingList patchRatings;
int32_t patchDatabaseOrder;

namespace {

void SortMasterList() {
  // An empty list may have a null array, which the count test keeps away from qsort.
  if (patchDatabase.count > 1) qsort(patchDatabase.items, patchDatabase.count, sizeof(PatchEntry), PatchEntryCompareHash);
}

}  // namespace

void PatchDatabaseChanged() {
  // Sorting must come before the refresh: PatchBrowserRebuildList finds duplicates only between
  // neighbours.
  SortMasterList();
  PatchBrowserRefreshAll();
}

void PatchEntryFree(PatchEntry *entry) {
  free(entry->path);
  free(entry->folder);
  free(entry->name);
  free(entry->infoText);
  // Cleared so that freeing the same entry again does nothing.
  entry->path = entry->folder = entry->name = entry->infoText = nullptr;
}

void PatchDatabaseClear() {
  for (uint64_t i = 0; i < patchDatabase.count; i++) PatchEntryFree(&patchDatabase.items[i]);
  free(patchDatabase.items);
  patchDatabase = {};
  patchDatabaseOrder = 0;
}

void PatchDatabaseFree() {
  PatchDatabaseClear();
  free(patchRatings.items);
  patchRatings = {};
}

int PatchEntryCompareHash(const void *a, const void *b) {
  uint64_t x = ((const PatchEntry *)a)->hash, y = ((const PatchEntry *)b)->hash;
  // Compared rather than subtracted, because a 64-bit difference does not fit the int result.
  return x < y ? -1 : x > y ? 1 : 0;
}

int PatchRatingCompare(const void *a, const void *b) {
  uint64_t x = ((const PatchRating *)a)->hash, y = ((const PatchRating *)b)->hash;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Binary search over the half-open range from low to high, so patchRatings must be sorted by hash.
// With 3 ratings it looks at index 1 first, then at 0 or 2.
int32_t PatchRatingFind(uint64_t hash) {
  uint64_t low = 0, high = patchRatings.count;
  while (low < high) {
    uint64_t middle = low + (high - low) / 2;
    uint64_t found = patchRatings.items[middle].hash;
    if (found == hash) return patchRatings.items[middle].stars;
    if (found < hash) low = middle + 1;
    else high = middle;
  }
  return 0;
}

void PatchDatabaseFormatDate(WideChar *date) { DirectoryFormatDate(time(nullptr), date); }

bool PathSplitNameAndFolder(const WideChar *path, WideChar **name, WideChar **folder) {
  size_t length = WideStringLength(path);
  size_t last = length, secondLast = length;  // positions of the last two '/'; length for none
  // For "/a/b/Lead.v2.synthpatch" this ends with secondLast 2 and last 4, giving the folder "b"
  // and the name "Lead.v2".
  for (size_t i = 0; i < length; i++) {
    if (path[i] != '/') continue;
    secondLast = last;
    last = i;
  }
  size_t nameStart = last == length ? 0 : last + 1, nameEnd = length;
  // Starts after the last '/', so a '.' in a folder name does not cut the name.
  for (size_t i = nameStart; i < length; i++) {
    if (path[i] == '.') nameEnd = i;
  }
  size_t folderEnd = last == length ? 0 : last;
  size_t folderStart = secondLast == length ? 0 : secondLast + 1;
  *name = WideStringDuplicate(path + nameStart, nameEnd - nameStart);
  *folder = WideStringDuplicate(path + folderStart, folderEnd > folderStart ? folderEnd - folderStart : 0);
  if (*name && *folder) return true;
  // One of the two copies may have succeeded; freeing both and clearing them leaves the caller
  // nothing to release.
  free(*name);
  free(*folder);
  *name = *folder = nullptr;
  return false;
}

bool PatchDatabaseGrow(void **items, uint64_t *capacity, uint64_t needed, size_t size) {
  if (needed <= *capacity) return true;
  // A capacity of 8 with 9 needed grows to 16; an empty list with 1 needed grows to 1.
  uint64_t grown = *capacity * 2 > needed ? *capacity * 2 : needed;
  void *made = realloc(*items, grown * size);
  // A failed realloc keeps the old block, so the array and its capacity stay valid.
  if (!made) return false;
  *items = made;
  *capacity = grown;
  return true;
}

// Growing can move the array, so entry pointers taken before the call may be stale after it. On
// false the strings are still the caller's to free.
bool PatchDatabaseAppendEntry(const PatchEntry *entry) {
  if (!PatchDatabaseGrow((void **)&patchDatabase.items, &patchDatabase.capacity, patchDatabase.count + 1,
                         sizeof(PatchEntry))) {
    return false;
  }
  patchDatabase.items[patchDatabase.count++] = *entry;
  return true;
}

bool PatchDatabaseAppendRating(const PatchRating *rating) {
  if (!PatchDatabaseGrow((void **)&patchRatings.items, &patchRatings.capacity, patchRatings.count + 1,
                         sizeof(PatchRating))) {
    return false;
  }
  // Lands at the end whatever its hash, so the list must be sorted again before PatchRatingFind is
  // used.
  patchRatings.items[patchRatings.count++] = *rating;
  return true;
}

void PatchDatabaseRebuild(MyPlugin *ui) {
  PatchDatabaseClear();
  PatchDatabaseAddFactory();
  WideChar *folder = SettingsGetString(kSettingUserPatches, 0);
  if (folder) PatchDatabaseScanFolder(folder);
  free(folder);
  // Browser lists have held freed strings since the clear above, so they are rebuilt before the
  // write.
  PatchDatabaseChanged();
  if (folder) PatchDatabaseWrite(ui);
}

void PatchDatabaseUpdateEntry(const WideChar *path) {
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    PatchEntry *entry = &patchDatabase.items[i];
    if (!entry->path || !WideStringEqual(entry->path, path)) continue;
    // `path` must not be this entry's own string, as it is still needed after this frees it.
    PatchEntryFree(entry);
    // Closes the gap: removing index 2 of 5 entries moves the 2 behind it.
    memmove(entry, entry + 1, (patchDatabase.count - i - 1) * sizeof(PatchEntry));
    patchDatabase.count--;
    break;
  }
  WideChar date[kPatchDateCells];
  PatchDatabaseFormatDate(date);
  PatchDatabaseAddUserFile(path, date);
  PatchDatabaseChanged();
  PatchDatabaseWrite(nullptr);
}

void PatchSetRating(MyPlugin *ui, PatchEntry *entry, int32_t stars) {
  stars = stars < 0 ? 0 : stars > 5 ? 5 : stars;
  uint64_t hash = entry->hash;
  entry->stars = stars;
  bool rated = false;
  for (uint64_t i = 0; i < patchRatings.count; i++) {
    if (patchRatings.items[i].hash != hash) continue;
    // Changing the stars in place leaves the hashes alone, so this case needs no new sort.
    patchRatings.items[i].stars = (uint8_t)stars;
    rated = true;
    break;
  }
  for (uint64_t i = 0; i < patchDatabase.count; i++) {
    if (patchDatabase.items[i].hash == hash) patchDatabase.items[i].stars = stars;
  }
  // Browser lists hold their own copies of the stars. Updating them here avoids a rebuild, which
  // would also make every list scroll to its current patch.
  for (uint64_t i = 0; i < PluginInstanceCount(); i++) {
    PatchBrowserState *browser = PluginInstanceAt(i)->patchBrowser;
    if (!browser) continue;
    for (uint64_t j = 0; j < browser->list.count; j++) {
      if (browser->list.items[j].hash == hash) browser->list.items[j].stars = stars;
    }
  }
  if (!rated) {
    PatchRating rating = {hash, (uint8_t)stars, {}};
    if (PatchDatabaseAppendRating(&rating)) {
      qsort(patchRatings.items, patchRatings.count, sizeof(PatchRating), PatchRatingCompare);
    }
  }
  // Only this column's order depends on the stars. The sort may replace a browser's array, and
  // `entry` may point into it, so it must not be used from here on.
  if (patchBrowserSettings.sortColumn == PATCH_BROWSER_COLUMN_RATING) PatchBrowserSortAll();
  PatchDatabaseWrite(ui);
}
