// Lists and maps: the list and map operations of the stack machine.
#include "script/collections.h"

#include <string.h>

#include "script/checker.h"
#include "script/codegen.h"
#include "script/machine.h"
#include "script/string_operations.h"

namespace {

// Carries out the machine's list and map operations directly on heap entries, where word holds the
// length in its low 32 bits and the capacity in its high 32, and pointer leads to 8-byte list
// items or 16-byte key and value pairs. An operation checks its receiver and operands on the
// stack, changes the storage, and takes the operands off as its last step. Maps are arrays sorted
// by key, so every map operation starts with the binary search in MapFind. Entries are fetched
// again by slot number after calls that may allocate or read strings, so no older HeapEntry
// pointer is relied on.
constexpr uint64_t kMaxListLength = 999999999;

// Map keys of str maps: signed bytes, a shorter key before a longer one with the same beginning.
int CompareKeys(const char *a, uint64_t aLength, const char *b, uint64_t bLength) {
  uint64_t n = aLength < bLength ? aLength : bLength;
  for (uint64_t i = 0; i < n; i++) {
    if ((signed char)a[i] != (signed char)b[i]) return (signed char)a[i] < (signed char)b[i] ? -1 : 1;
  }
  return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

// Binary search of a map: the index of the key, or of where it would go (*found false).
bool MapFind(ExecutionContext *c, HeapEntry *map, uint64_t key, uint32_t *index, bool *found) {
  uint32_t low = 0, high = (uint32_t)map->word;
  const uint64_t *pairs = (const uint64_t *)map->pointer;
  bool strings = map->tag == HEAP_MAP_STR;
  const char *keyBytes = nullptr;
  uint64_t keyLength = 0;
  if (strings) {
    // The slot number is worked out before the key is read, because map and pairs are both looked
    // up again after that call.
    uint32_t slot = (uint32_t)(map - c->heap);
    if (!ScriptStringRead(c, key, &keyBytes, &keyLength)) return false;
    map = &c->heap[slot];
    pairs = (const uint64_t *)map->pointer;
  }
  *found = false;
  while (low < high) {
    uint32_t middle = (low + high) / 2;
    int order;
    if (strings) {
      const char *bytes;
      uint64_t length;
      ScriptStringRead(c, pairs[2 * middle], &bytes, &length);  // stored keys are flat
      order = CompareKeys(bytes, length, keyBytes, keyLength);
    } else {
      // Int keys are compared as signed values, so negative keys come before zero.
      int64_t stored = (int64_t)pairs[2 * middle];
      order = stored < (int64_t)key ? -1 : stored > (int64_t)key ? 1 : 0;
    }
    if (order == 0) {
      *index = middle;
      *found = true;
      return true;
    }
    if (order < 0) low = middle + 1;
    else high = middle;
  }
  *index = low;
  return true;
}

// Makes room for one more item (8-byte items for lists, 16-byte pairs for maps).
bool Reserve(ExecutionContext *c, uint32_t slot, uint64_t length, size_t itemBytes) {
  HeapEntry *entry = &c->heap[slot];
  uint64_t capacity = entry->word >> 32;
  if (length <= capacity) return true;
  uint64_t grown = capacity * 2 > length ? capacity * 2 : length;
  if (grown < 4) grown = 4;
  if (grown > kMaxListLength + 1) grown = kMaxListLength + 1;
  void *items = ScriptHeapMemoryResize(c, entry->pointer, capacity * itemBytes, grown * itemBytes);
  if (!items) return false;
  entry = &c->heap[slot];
  entry->pointer = items;
  // The cast keeps the low half, the current length, and drops the old capacity before the new one
  // is put in.
  entry->word = (uint32_t)entry->word | (grown << 32);
  return true;
}

const char *kMapNull = "The map is null.\n";
const char *kRangeMessage = "The new length of the list is out of the supported range (0..1000000000).\n";
const char *kInsertMessage = "Cannot insert at index %ld. The list has length %ld.\n";

// The map lies under depth other operands. The slot is handed back along with the entry so that
// callers can find the map again after a call that may reallocate.
int MapReceiver(Machine &m, uint32_t depth, uint8_t tag, HeapEntry **map, uint32_t *slot) {
  bool ok = true;
  CHECK(m.t->stackCount > depth && TopManaged(m.t, depth));
  *slot = (uint32_t)Top(m.t, depth);
  *map = Object(m.c, *slot, tag, &ok);
  CHECK(ok);
  if (!*map) FAIL("%s", kMapNull);
  return OK;
}

}  // namespace

// Operands are addressed by depth from the top of the stack, and since arguments are pushed last
// to first, the first argument is on top with the receiver below them all.
int ScriptListOperation(Machine &m, uint8_t op) {
  ScriptTask *t = m.t;
  HeapEntry *list;
  uint32_t slot;
  switch (op) {
    case OP_LIST_RESIZE: {
      int status = ListReceiver(m, 1, &list, &slot);
      if (status != OK) return status;
      int64_t n = (int64_t)Top(t, 0);
      if (n < 0 || (uint64_t)n > kMaxListLength) FAIL("%s", kRangeMessage);
      uint64_t capacity = list->word >> 32;
      // An explicit resize grows to exactly n, without the doubling in Reserve. Shrinking only
      // lowers the length and keeps the capacity.
      if ((uint64_t)n > capacity) {
        void *items = ScriptHeapMemoryResize(m.c, list->pointer, capacity * 8, (uint64_t)n * 8);
        if (!items) return FAILED;
        list = &m.c->heap[slot];
        list->pointer = items;
        list->word = Length(list) | ((uint64_t)n << 32);
      }
      // Items past the length may hold what earlier deletions left there.
      if ((uint64_t)n > Length(list)) memset((uint64_t *)list->pointer + Length(list), 0, ((uint64_t)n - Length(list)) * 8);
      SetLength(list, (uint64_t)n);
      t->stackCount -= 2;
      return OK;
    }
    case OP_LIST_ADD: case OP_LIST_INSERT: {
      uint32_t depth = op == OP_LIST_ADD ? 1 : 2;
      int status = ListReceiver(m, depth, &list, &slot);
      if (status != OK) return status;
      uint64_t value = Top(t, 0), length = Length(list);
      // Items of a managed list are heap slot numbers, so a value outside the heap must not get
      // into it.
      if (list->managedItems) CHECK(value < m.c->heapCount);
      int64_t index = op == OP_LIST_ADD ? (int64_t)length : (int64_t)Top(t, 1);
      if (length + 1 > kMaxListLength) FAIL("%s", kRangeMessage);
      // An index equal to the length is allowed and appends.
      if (index < 0 || (uint64_t)index > length) FAIL(kInsertMessage, (long)index, (long)length);
      if (!Reserve(m.c, slot, length + 1, 8)) return FAILED;
      list = &m.c->heap[slot];
      uint64_t *items = (uint64_t *)list->pointer;
      // When appending, index equals length and this moves nothing. The regions overlap otherwise,
      // hence memmove.
      memmove(items + index + 1, items + index, (length - (uint64_t)index) * 8);
      items[index] = value;
      SetLength(list, length + 1);
      t->stackCount -= depth + 1;
      return OK;
    }
    case OP_LIST_INSERT_MANY: {
      int status = ListReceiver(m, 2, &list, &slot);
      if (status != OK) return status;
      int64_t index = (int64_t)Top(t, 0), n = (int64_t)Top(t, 1);
      int64_t length = Length(list);
      if (n < 0) FAIL("The number of items to insert is negative (%ld).\n", (long)n);
      if ((uint64_t)length + (uint64_t)n > kMaxListLength) {
        FAIL("The new length of the list (%ld + %ld = %ld) is out of the supported range (0..1000000000).\n",
             (long)length, (long)n, (long)(length + n));
      }
      if (index < 0 || index > length) FAIL(kInsertMessage, (long)index, (long)length);
      if (!Reserve(m.c, slot, (uint64_t)(length + n), 8)) return FAILED;
      list = &m.c->heap[slot];
      uint64_t *items = (uint64_t *)list->pointer;
      // With length 5, index 2 and n 3, items 2 to 4 move to 5 to 7, and then the gap at 2 to 4 is
      // zeroed so that no old values show through it.
      memmove(items + index + n, items + index, (uint64_t)(length - index) * 8);
      memset(items + index, 0, (uint64_t)n * 8);
      SetLength(list, (uint64_t)(length + n));
      t->stackCount -= 3;
      return OK;
    }
    case OP_LIST_DELETE: case OP_LIST_DELETE_MANY: {
      uint32_t depth = op == OP_LIST_DELETE ? 1 : 2;
      int status = ListReceiver(m, depth, &list, &slot);
      if (status != OK) return status;
      int64_t index = (int64_t)Top(t, 0), n = op == OP_LIST_DELETE ? 1 : (int64_t)Top(t, 1);
      int64_t length = Length(list);
      if (n < 0) FAIL("The number of items to delete is negative (%ld).\n", (long)n);
      // n is not negative here and the length fits in 32 bits, so the subtraction cannot overflow.
      int64_t remaining = length - n;
      if (remaining < 0 || remaining > (int64_t)kMaxListLength) {
        FAIL("The new length of the list (%ld - %ld = %ld) is out of the supported range (0..1000000000).\n",
             (long)length, (long)n, (long)remaining);
      }
      // Comparing index with remaining checks that the whole range lies inside the list without
      // computing index + n, which could overflow for a large n.
      if (index < 0 || index > remaining) {
        FAIL("Cannot delete %ld items starting at index %ld. The list has length %ld.\n", (long)n, (long)index,
             (long)length);
      }
      uint64_t *items = (uint64_t *)list->pointer;
      // With length 6, index 2 and n 3, remaining is 3 and the single item at 5 moves to 2. The
      // storage is not shrunk.
      if (n) memmove(items + index, items + index + n, (uint64_t)(remaining - index) * 8);
      SetLength(list, (uint64_t)remaining);
      t->stackCount -= depth + 1;
      return OK;
    }
    case OP_LIST_DELETE_LAST: case OP_LIST_FIRST: case OP_LIST_LAST: {
      int status = ListReceiver(m, 0, &list, &slot);
      if (status != OK) return status;
      uint32_t length = Length(list);
      if (!length) FAIL("The list is empty.\n");
      if (op == OP_LIST_DELETE_LAST) {
        SetLength(list, length - 1);
        t->stackCount--;
      } else {
        const uint64_t *items = (const uint64_t *)list->pointer;
        // The item takes the list's place on the stack and carries the list's managed flag, so a
        // heap reference is still marked as one.
        Replace(t, 1, items[op == OP_LIST_FIRST ? 0 : length - 1], list->managedItems);
      }
      return OK;
    }
    case OP_LIST_FIND: case OP_LIST_FIND_AND_DELETE: case OP_LIST_FIND_STR: case OP_LIST_FIND_AND_DELETE_STR: {
      int status = ListReceiver(m, 1, &list, &slot);
      if (status != OK) return status;
      bool strings = op == OP_LIST_FIND_STR || op == OP_LIST_FIND_AND_DELETE_STR;
      uint64_t value = Top(t, 0);
      if (strings) CHECK(TopManaged(t, 0) && ScriptIsStringSlot(m.c, value));
      int64_t found = -1;
      // The list is looked up by slot on each pass because comparing strings may leave earlier
      // pointers stale. The loop ends at the first match, so later duplicates are not touched.
      for (uint32_t i = 0; i < Length(&m.c->heap[slot]) && found < 0; i++) {
        uint64_t item = ((const uint64_t *)m.c->heap[slot].pointer)[i];
        bool equal = item == value;
        // Strings in the same slot are equal without reading them; only different slots are
        // compared by content.
        if (strings && !equal && !ScriptStringsEqual(m.c, item, value, &equal)) return FAILED;
        if (equal) found = i;
      }
      list = &m.c->heap[slot];
      if (op == OP_LIST_FIND || op == OP_LIST_FIND_STR) {
        // An absent value gives -1 as the index.
        Replace(t, 2, (uint64_t)found, 0);
        return OK;
      }
      if (found >= 0) {
        uint64_t *items = (uint64_t *)list->pointer;
        memmove(items + found, items + found + 1, (Length(list) - (uint64_t)found - 1) * 8);
        SetLength(list, Length(list) - 1);
      }
      Replace(t, 2, found >= 0, 0);
      return OK;
    }
    default:
      return MALFORMED;
  }
}

// Has, delete and get share one lookup, and the switch only decides what to do with its result.
// Every code not named there is handled as get, and every one not listed as a string operation
// takes int keys, so callers must pass map operation codes only.
int ScriptMapOperation(Machine &m, uint8_t op) {
  ScriptTask *t = m.t;
  bool strings = op == OP_MAP_STR_DELETE || op == OP_MAP_STR_HAS || op == OP_MAP_STR_GET;
  HeapEntry *map;
  uint32_t slot;
  int status = MapReceiver(m, 1, strings ? HEAP_MAP_STR : HEAP_MAP_INT, &map, &slot);
  if (status != OK) return status;
  if (strings) CHECK(TopManaged(t, 0) && ScriptIsStringSlot(m.c, Top(t, 0)));
  uint32_t index;
  bool found;
  if (!MapFind(m.c, map, Top(t, 0), &index, &found)) return FAILED;
  map = &m.c->heap[slot];
  switch (op) {
    case OP_MAP_INT_HAS: case OP_MAP_STR_HAS:
      Replace(t, 2, found, 0);
      return OK;
    case OP_MAP_INT_DELETE: case OP_MAP_STR_DELETE:
      if (found) {
        uint64_t *pairs = (uint64_t *)map->pointer;
        // Closes the gap by moving the later pairs down one place, which keeps the keys sorted.
        // With 4 pairs and index 1, two pairs (32 bytes) move.
        memmove(pairs + 2 * index, pairs + 2 * index + 2, (Length(map) - index - 1) * 16);
        SetLength(map, Length(map) - 1);
      }
      Replace(t, 2, found, 0);
      return OK;
    default: {  // get: a success holding the value, or a failure with the empty error code
      // The map and key stay on the stack during the allocation and are replaced by the result
      // only afterwards.
      uint32_t result = ScriptHeapAllocate(m.c, HEAP_ERROR);
      if (!result) return FAILED;
      map = &m.c->heap[slot];
      HeapEntry *error = &m.c->heap[result];
      if (found) {
        error->word = 1;
        // The pointer field holds the value itself here, not an address; managedItems tells
        // whether that value is a heap reference.
        error->pointer = (void *)(uintptr_t)((const uint64_t *)map->pointer)[2 * index + 1];
        error->managedItems = map->managedItems;
      } else {
        // The failure carries an error code, which is a managed value whatever the map's values
        // are.
        error->managedItems = 1;
      }
      Replace(t, 2, result, 1);
      return OK;
    }
  }
}

int ScriptMapLoadOrStore(Machine &m, uint8_t op) {
  ScriptTask *t = m.t;
  bool store = op == OP_MAP_INT_STORE || op == OP_MAP_STR_STORE;
  bool strings = op == OP_MAP_STR_LOAD || op == OP_MAP_STR_STORE;
  // MapReceiver only makes sure of the map and the key, so the value under them that a store needs
  // is checked here.
  CHECK(t->stackCount >= (store ? 3u : 2u));
  HeapEntry *map;
  uint32_t slot;
  int status = MapReceiver(m, 1, strings ? HEAP_MAP_STR : HEAP_MAP_INT, &map, &slot);
  if (status != OK) return status;
  uint64_t key = Top(t, 0);
  if (strings) CHECK(TopManaged(t, 0) && ScriptIsStringSlot(m.c, key));
  uint32_t index;
  bool found;
  if (!MapFind(m.c, map, key, &index, &found)) return FAILED;
  map = &m.c->heap[slot];
  if (!store) {
    // Loading an absent key is not an error: it yields 0, which is the null reference in a map of
    // managed values.
    uint64_t value = found ? ((const uint64_t *)map->pointer)[2 * index + 1] : 0;
    Replace(t, 2, value, map->managedItems);
    return OK;
  }
  uint64_t value = Top(t, 2);
  if (map->managedItems) CHECK(value < m.c->heapCount);
  // An existing key needs no room: its value is overwritten in place and the stored key is kept.
  if (!found) {
    if (!Reserve(m.c, slot, (uint64_t)Length(map) + 1, 16)) return FAILED;
    map = &m.c->heap[slot];
    uint64_t *pairs = (uint64_t *)map->pointer;
    // Storing key 20 into keys 10 and 30 gives index 1, so the pair of 30 moves from place 1 to 2
    // and the new key goes between them.
    memmove(pairs + 2 * index + 2, pairs + 2 * index, (Length(map) - index) * 16);
    // For a str map this is the slot MapFind has already read through ScriptStringRead, and later
    // searches rely on stored keys being flat.
    pairs[2 * index] = key;
    SetLength(map, Length(map) + 1);
  }
  ((uint64_t *)map->pointer)[2 * index + 1] = value;
  t->stackCount -= 3;
  return OK;
}
