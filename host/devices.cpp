/*
 * Keeps growable device lists, whose rows own their names and handles, and a list of warnings.
 */
#include "host/devices.h"

#include <cstdlib>

namespace {

template <typename T>
bool Grow(T **items, size_t count, size_t *capacity) {
  if (count < *capacity) return true;
  size_t wanted = *capacity ? *capacity * 2 : 8;
  // A failed realloc leaves the old block valid, so the list stays usable.
  T *grown = static_cast<T *>(realloc(*items, wanted * sizeof(T)));
  if (!grown) return false;
  *items = grown;
  *capacity = wanted;
  return true;
}

}  // namespace

bool HostDeviceListAdd(HostDeviceList *list, WideChar *name, void *handle) {
  // Ownership passes in even on failure, so the caller must not free either pointer afterwards.
  if (!name || !handle || !Grow(&list->rows, list->count, &list->capacity)) {
    free(name);
    free(handle);
    return false;
  }
  list->rows[list->count++] = {name, handle};
  return true;
}

void HostDeviceListClear(HostDeviceList *list) {
  for (size_t i = 0; i < list->count; i++) {
    free(list->rows[i].name);
    free(list->rows[i].handle);
  }
  free(list->rows);
  // The chosen index outlives the rows; the borrowed name and handle are reset.
  int64_t chosen = list->chosen;
  *list = {};
  list->chosen = chosen;
}

void HostDeviceListChoose(HostDeviceList *list, int64_t chosen) {
  list->chosen = chosen;
  // An index outside the list, such as -1, is kept but selects no row.
  bool listed = chosen >= 0 && static_cast<size_t>(chosen) < list->count;
  list->chosenName = listed ? list->rows[chosen].name : nullptr;
  list->chosenHandle = listed ? list->rows[chosen].handle : nullptr;
}

void HostDevicesWarn(HostDevices *host, const WideChar *sentence) {
  // Without memory the warning is dropped; otherwise only the pointer is stored, so the sentence
  // must outlive its entry.
  if (!Grow(&host->warnings, host->warningCount, &host->warningCapacity)) return;
  host->warnings[host->warningCount++] = sentence;
}
