// The managed heap of a run: a slot array of tagged objects, slot 0 the null object, a free list
// through the free slots. Values of heap types are slot indexes.
#pragma once

#include <stdint.h>

#include "script/context.h"

enum : uint8_t {
  HEAP_FREE = 0,
  HEAP_NULL = 1,
  HEAP_LIST = 72,
  HEAP_MAP_INT = 92,
  HEAP_MAP_STR = 93,
  HEAP_ROPE = 104,
  HEAP_FUNCTION = 69,
  HEAP_FUNCTION_DISCARD = 151,
  HEAP_FUNCTION_ASSERT = 152,
  HEAP_FUNCTION_BIND = 153,
  HEAP_STRING = 200,
  HEAP_STRUCT = 207,
  HEAP_ERROR = 215,
  HEAP_HANDLE = 219,
  HEAP_ANYTYPE = 220,
};

struct HeapEntry {
  uint8_t tag;
  uint8_t mark;
  uint8_t managedItems;
  int32_t externalReferences;
  uint64_t word;   // meaning by tag; a free slot's next free slot
  void *pointer;   // meaning by tag
};

// A heap of 2 slots: the null object and one free slot.
void ScriptHeapInitialise(ExecutionContext *context);
// A free slot (external count 0, tag to be set by the caller). The compiler only allocates objects that
// stay reachable, so while no interpreter runs, a full heap simply doubles.
uint32_t ScriptHeapAllocate(ExecutionContext *context);
// Releases every slot still in use, in ascending order, and the slot array.
void ScriptHeapFree(ExecutionContext *context);
