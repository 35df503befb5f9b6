// The managed heap of a run: a slot array of tagged objects, slot 0 the null object, a free list
// through the free slots. Values of heap types are slot indexes. A mark-and-sweep collector runs when
// no slot is free; it marks from the pinned slots, the globals and every task's locals and evaluation
// stack, using the managed flags only. Marking and rope flattening never recurse.
#pragma once

#include <stddef.h>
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

// Layouts by tag (word, pointer):
//   string    length in bytes; the bytes (owned, not zero-terminated)
//   rope      left slot | right slot << 32; the total length
//   list      length | capacity << 32; 8-byte items
//   map       count | capacity << 32; 16-byte entries (key, value) sorted by key; str keys are the
//             slots of flattened strings
//   struct    field count; the first value of a block that holds one flag byte per field in front of
//             the values (field i's flag i + 1 bytes before the first value), rounded up to 8 bytes
//   error     1 success, 0 failure; the value, or the slot of the error-code string
//   anytype   the value's static type (a syntax-tree node); the value
//   function  code position; nothing. Wrappers: the wrapped function's slot; the bound value
//   handle    the close callback; the host pointer
struct HeapEntry {
  uint8_t tag;
  uint8_t mark;
  uint8_t managedItems;
  int32_t externalReferences;
  uint64_t word;
  void *pointer;
};

// A handle's close callback, called when the handle is collected or at the end of the run.
typedef void (*ScriptHandleClose)(ExecutionContext *context, void *pointer);

// Collect at every allocation (a test mode that shows every object the collector would lose).
extern bool scriptHeapStress;

// A heap of 2 slots: the null object and one free slot.
void ScriptHeapInitialise(ExecutionContext *context);
// A free slot with the given tag (external count 0, words cleared), collecting and growing when none is
// free. 0 after a reported out-of-memory failure.
uint32_t ScriptHeapAllocate(ExecutionContext *context, uint8_t tag);
void ScriptHeapCollect(ExecutionContext *context);
// Marks the slot and everything reachable from it.
void ScriptHeapMark(ExecutionContext *context, uint32_t slot);
// Releases what the object owns (a handle's close callback runs) and makes the slot free.
void ScriptHeapFreeSlot(ExecutionContext *context, uint32_t slot);
// Releases every slot still in use, in ascending order, and the slot array.
void ScriptHeapFree(ExecutionContext *context);

// Memory owned by heap objects, counted against the run's limit. Reserve reports the failure and gives
// null; the result is zero-filled.
void *ScriptHeapMemory(ExecutionContext *context, size_t bytes);
void *ScriptHeapMemoryResize(ExecutionContext *context, void *pointer, size_t oldBytes, size_t newBytes);
void ScriptHeapMemoryRelease(ExecutionContext *context, void *pointer, size_t bytes);
// Reports that the run ran out of memory (once) and marks the run failed.
void ScriptHeapOutOfMemory(ExecutionContext *context);

// True for null, a string or a rope.
bool ScriptIsStringSlot(const ExecutionContext *context, uint64_t slot);
// The length of a string value without flattening it.
uint64_t ScriptStringLength(const ExecutionContext *context, uint64_t slot);
// The bytes of a string value, flattening a rope in place first; null and other slots read as empty.
// False after a reported out-of-memory failure.
bool ScriptStringRead(ExecutionContext *context, uint64_t slot, const char **bytes, uint64_t *length);
// Copies the bytes of a string or rope tree into destination (its total length).
void ScriptStringFlatten(ExecutionContext *context, uint32_t slot, char *destination);
// A new string holding a copy of the bytes; 0 after a reported failure.
uint32_t ScriptStringCreate(ExecutionContext *context, const char *bytes, uint64_t length);

// A struct's field values and flags.
inline uint64_t *ScriptStructValues(const HeapEntry *entry) { return (uint64_t *)entry->pointer; }
inline uint8_t *ScriptStructFieldFlag(const HeapEntry *entry, uint32_t field) {
  return (uint8_t *)entry->pointer - field - 1;
}
// A new struct of count zero fields with the given flags (null: all unmanaged); 0 after a failure.
uint32_t ScriptStructCreate(ExecutionContext *context, uint32_t count, const uint8_t *flags);
