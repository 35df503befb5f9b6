// Heap slot array, collector, strings and ropes.
#include "script/heap.h"

#include <stdlib.h>
#include <string.h>

#include "script/interpreter.h"
#include "script/tasks.h"

// While set, ScriptHeapAllocate collects on each call, even during compilation, so an object that
// no root reaches is lost at the next allocation.
bool scriptHeapStress;

namespace {

// Speaks for list items, map values and the single value of an error, anytype or bind entry. Map
// keys go by the tag and struct fields by their own flags.
bool IsManaged(const HeapEntry *entry) { return entry->managedItems != 0; }

// Pushes a slot onto the mark stack unless it is out of range, free or already marked.
inline void Push(ExecutionContext *context, uint32_t *count, uint64_t slot) {
  if (slot >= context->heapCount) return;
  HeapEntry *entry = &context->heap[slot];
  if (entry->tag == HEAP_FREE || entry->mark) return;
  // Marked when pushed, not when popped. A slot thus enters the stack at most once per collection,
  // which keeps one entry per heap slot sufficient and ends cycles.
  entry->mark = 1;
  context->markStack[(*count)++] = (uint32_t)slot;
}

// Pops slots and pushes what they refer to until the stack is empty. Nothing may allocate
// meanwhile, as growth would move both arrays.
void MarkFrom(ExecutionContext *context, uint32_t *count) {
  while (*count) {
    HeapEntry *entry = &context->heap[context->markStack[--*count]];
    switch (entry->tag) {
      case HEAP_LIST:
        if (IsManaged(entry)) {
          uint32_t length = (uint32_t)entry->word;
          uint64_t *items = (uint64_t *)entry->pointer;
          for (uint32_t i = 0; i < length; i++) Push(context, count, items[i]);
        }
        break;
      case HEAP_MAP_INT: case HEAP_MAP_STR: {
        uint32_t length = (uint32_t)entry->word;
        uint64_t *pairs = (uint64_t *)entry->pointer;
        // Keys of a str map are string slots and must be followed; keys of an int map are plain
        // numbers that could look like slots.
        bool keys = entry->tag == HEAP_MAP_STR, values = IsManaged(entry);
        for (uint32_t i = 0; i < length; i++) {
          if (keys) Push(context, count, pairs[2 * i]);
          if (values) Push(context, count, pairs[2 * i + 1]);
        }
        break;
      }
      case HEAP_ROPE:
        // The cast keeps the left half: a word of 5 | 9 << 32 pushes slot 5, then slot 9.
        Push(context, count, (uint32_t)entry->word);
        Push(context, count, entry->word >> 32);
        break;
      case HEAP_STRUCT: {
        uint32_t fields = (uint32_t)entry->word;
        const uint64_t *values = ScriptStructValues(entry);
        for (uint32_t i = 0; i < fields; i++) {
          if (*ScriptStructFieldFlag(entry, i)) Push(context, count, values[i]);
        }
        break;
      }
      case HEAP_ERROR: case HEAP_ANYTYPE:
        // The pointer field holds the value itself, here a slot number and not an address.
        if (IsManaged(entry)) Push(context, count, (uint64_t)(uintptr_t)entry->pointer);
        break;
      case HEAP_FUNCTION_DISCARD: case HEAP_FUNCTION_ASSERT:
        Push(context, count, entry->word);
        break;
      case HEAP_FUNCTION_BIND:
        Push(context, count, entry->word);
        if (IsManaged(entry)) Push(context, count, (uint64_t)(uintptr_t)entry->pointer);
        break;
      default:
        break;
    }
  }
}

void MarkValues(ExecutionContext *context, uint32_t *count, const uint64_t *values, const uint8_t *flags, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    // Without the flag, a plain integer 7 would keep slot 7 alive. Draining after each root leaves
    // the stack empty for the next one.
    if (flags[i]) {
      Push(context, count, values[i]);
      MarkFrom(context, count);
    }
  }
}

bool Grow(ExecutionContext *context) {
  uint32_t old = context->heapCount;
  // Doubling from below this bound keeps the count under 0x80000000, well within 32 bits.
  if (old >= 0x40000000u) return false;
  uint64_t added = (uint64_t)old * sizeof(HeapEntry);
  // Gives up without a report, because ScriptHeapAllocate can still go on if a slot is free.
  if (context->heapBytes + added > context->heapByteLimit) return false;
  // The mark stack holds each slot at most once, so one entry per slot is enough; it grows first so
  // that it is never shorter than the slot array.
  uint32_t *stack = (uint32_t *)realloc(context->markStack, 2 * (size_t)old * sizeof(uint32_t));
  if (!stack) return false;
  context->markStack = stack;
  HeapEntry *heap = (HeapEntry *)realloc(context->heap, 2 * (size_t)old * sizeof(HeapEntry));
  // The old array is still valid here, and the longer mark stack does no harm. On success the
  // array may have moved, so entry pointers taken before an allocation must be fetched again.
  if (!heap) return false;
  context->heap = heap;
  context->heapCount = old * 2;
  context->heapBytes += added;
  memset(heap + old, 0, old * sizeof(HeapEntry));
  // The new slots go after whatever is free already, in ascending order.
  uint32_t *link = &context->heapFreeHead;
  while (*link) link = (uint32_t *)&context->heap[*link].word;
  *link = old;
  // Growing from 2 to 4 links the old tail to 2 and slot 2 to 3; the zeroed word of slot 3 ends
  // the list.
  for (uint32_t i = old; i + 1 < context->heapCount; i++) heap[i].word = i + 1;
  return true;
}

}  // namespace

void ScriptHeapInitialise(ExecutionContext *context) {
  context->heapCount = 2;
  context->heap = (HeapEntry *)calloc(context->heapCount, sizeof(HeapEntry));
  context->markStack = (uint32_t *)calloc(context->heapCount, sizeof(uint32_t));
  if (!context->heap || !context->markStack) ScriptOutOfMemory();
  // Slot 0 is not on the free list, which lets 0 stand for null, the end of the list and a failed
  // allocation.
  context->heap[0].tag = HEAP_NULL;
  context->heapFreeHead = 1;
  // A limit of 0 means none. It is replaced by the maximum so that the subtractions in the limit
  // checks work unchanged.
  if (!context->heapByteLimit) context->heapByteLimit = UINT64_MAX;
}

// Adds to the marks already set and clears none; an object marked earlier is not entered again.
void ScriptHeapMark(ExecutionContext *context, uint32_t slot) {
  uint32_t count = 0;
  Push(context, &count, slot);
  MarkFrom(context, &count);
}

void ScriptHeapCollect(ExecutionContext *context) {
  HeapEntry *heap = context->heap;
  // Old marks have to go first, since Push skips marked slots and would leave their contents
  // untraced.
  for (uint32_t i = 0; i < context->heapCount; i++) heap[i].mark = 0;
  heap[0].mark = 1;
  uint32_t count = 0;
  for (uint32_t i = 1; i < context->heapCount; i++) {
    if (heap[i].tag != HEAP_FREE && heap[i].externalReferences) {
      Push(context, &count, i);
      MarkFrom(context, &count);
    }
  }
  MarkValues(context, &count, context->globals, context->globalsManaged, context->globalCount);
  for (ScriptTask *task = context->allTasks; task; task = task->nextTask) {
    MarkValues(context, &count, task->locals, task->localsManaged, task->localCount);
    MarkValues(context, &count, task->stack, task->stackManaged, task->stackCount);
    // A host function's heap result waits in the task until the interpreter pushes it.
    if (task->resultKind == 3 || task->resultKind == 6 || task->resultKind == 7) {
      Push(context, &count, task->resultValue);
      MarkFrom(context, &count);
    }
  }
  // Sweep; the free list is rebuilt in ascending slot order.
  uint32_t *link = &context->heapFreeHead;
  for (uint32_t i = 1; i < context->heapCount; i++) {
    // Freeing sets the tag to HEAP_FREE, so the next test links the slot into the list in the same
    // pass.
    if (context->heap[i].tag != HEAP_FREE && !context->heap[i].mark) ScriptHeapFreeSlot(context, i);
    if (context->heap[i].tag == HEAP_FREE) {
      *link = i;
      link = (uint32_t *)&context->heap[i].word;
    }
  }
  *link = 0;
}

uint32_t ScriptHeapAllocate(ExecutionContext *context, uint8_t tag) {
  if (!context->heapFreeHead || scriptHeapStress) {
    uint32_t freeBefore = 0;
    for (uint32_t i = context->heapFreeHead; i; i = (uint32_t)context->heap[i].word) freeBefore++;
    bool collect = context->allTasks || scriptHeapStress;  // while compiling, every object stays reachable
    uint32_t freed = 0;
    if (collect) {
      ScriptHeapCollect(context);
      for (uint32_t i = context->heapFreeHead; i; i = (uint32_t)context->heap[i].word) freed++;
      // Turns the count of free slots after the collection into the number gained by it.
      freed -= freeBefore;
    }
    // Growing after a poor gain avoids collecting again almost at once. With 16 slots, 16 / 5 is
    // 3: a gain of 3 grows the array, a gain of 4 does not. Without a collection the gain is 0, so
    // it grows.
    if (!context->heapFreeHead || (!scriptHeapStress && freed <= context->heapCount / 5)) {
      if (!Grow(context) && !context->heapFreeHead) {
        ScriptHeapOutOfMemory(context);
        return 0;
      }
    }
  }
  uint32_t slot = context->heapFreeHead;
  HeapEntry *entry = &context->heap[slot];
  // The next free slot is stored in the word, so it must be read before the entry is cleared.
  context->heapFreeHead = (uint32_t)entry->word;
  *entry = {};
  entry->tag = tag;
  return slot;
}

// Does not link the slot into the free list; ScriptHeapCollect does that while sweeping.
void ScriptHeapFreeSlot(ExecutionContext *context, uint32_t slot) {
  HeapEntry *entry = &context->heap[slot];
  switch (entry->tag) {
    case HEAP_STRING:
      ScriptHeapMemoryRelease(context, entry->pointer, entry->word);
      break;
    case HEAP_LIST:
      // Counts the capacity in the high half, not the length, because that is what was reserved.
      ScriptHeapMemoryRelease(context, entry->pointer, (entry->word >> 32) * 8);
      break;
    case HEAP_MAP_INT: case HEAP_MAP_STR:
      ScriptHeapMemoryRelease(context, entry->pointer, (entry->word >> 32) * 16);
      break;
    case HEAP_STRUCT: {
      uint32_t fields = (uint32_t)entry->word;
      uint32_t flagBytes = (fields + 7) & ~7u;
      // The block begins at the flags, in front of the stored pointer. Three fields have 8 flag
      // bytes and 24 value bytes: 32 bytes, starting 8 before the first value.
      ScriptHeapMemoryRelease(context, (uint8_t *)entry->pointer - flagBytes, flagBytes + 8 * (size_t)fields);
      break;
    }
    case HEAP_HANDLE: {
      ScriptHandleClose close = (ScriptHandleClose)(uintptr_t)entry->word;
      void *pointer = entry->pointer;
      entry->tag = HEAP_FREE;  // a callback that looks at the heap sees the slot gone
      if (close) close(context, pointer);
      // Fetched again in case the callback made the array move.
      entry = &context->heap[slot];
      break;
    }
    default:
      break;
  }
  *entry = {};
}

void ScriptHeapFree(ExecutionContext *context) {
  for (uint32_t i = 1; i < context->heapCount; i++) {
    if (context->heap[i].tag != HEAP_FREE) ScriptHeapFreeSlot(context, i);
  }
  free(context->heap);
  free(context->markStack);
  context->heap = nullptr;
  context->markStack = nullptr;
  context->heapCount = context->heapFreeHead = 0;
}

void ScriptHeapOutOfMemory(ExecutionContext *context) {
  if (context->memoryExhausted) return;
  // Set before reporting, so a second failure returns early and the message appears once.
  context->memoryExhausted = 1;
  ScriptErrorRuntime(context, context->runPosition, "The script ran out of memory.\n");
}

void *ScriptHeapMemory(ExecutionContext *context, size_t bytes) {
  // Written as a subtraction because adding a huge size to heapBytes could wrap round. It relies
  // on heapBytes not exceeding the limit.
  if (bytes > context->heapByteLimit - context->heapBytes) {
    ScriptHeapOutOfMemory(context);
    return nullptr;
  }
  // An empty request still gets one byte, so null means failure and nothing else.
  void *pointer = calloc(1, bytes ? bytes : 1);
  if (!pointer) {
    ScriptHeapOutOfMemory(context);
    return nullptr;
  }
  context->heapBytes += bytes;
  return pointer;
}

void *ScriptHeapMemoryResize(ExecutionContext *context, void *pointer, size_t oldBytes, size_t newBytes) {
  // Only growth is checked against the limit. After either failure the old block is unchanged and
  // still belongs to the caller.
  if (newBytes > oldBytes && newBytes - oldBytes > context->heapByteLimit - context->heapBytes) {
    ScriptHeapOutOfMemory(context);
    return nullptr;
  }
  void *result = realloc(pointer, newBytes ? newBytes : 1);
  if (!result) {
    ScriptHeapOutOfMemory(context);
    return nullptr;
  }
  if (newBytes > oldBytes) memset((char *)result + oldBytes, 0, newBytes - oldBytes);
  context->heapBytes = context->heapBytes - oldBytes + newBytes;
  return result;
}

void ScriptHeapMemoryRelease(ExecutionContext *context, void *pointer, size_t bytes) {
  free(pointer);
  // Stops at 0 instead of wrapping. Callers must pass the size they reserved, or the count drifts
  // from what is really held.
  context->heapBytes -= bytes < context->heapBytes ? bytes : context->heapBytes;
}

bool ScriptIsStringSlot(const ExecutionContext *context, uint64_t slot) {
  if (slot >= context->heapCount) return false;
  uint8_t tag = context->heap[slot].tag;
  return slot == 0 || tag == HEAP_STRING || tag == HEAP_ROPE;
}

uint64_t ScriptStringLength(const ExecutionContext *context, uint64_t slot) {
  if (!slot || slot >= context->heapCount) return 0;
  const HeapEntry *entry = &context->heap[slot];
  if (entry->tag == HEAP_STRING) return entry->word;
  // A rope keeps its total length in the pointer field, so no tree walk is needed.
  if (entry->tag == HEAP_ROPE) return (uint64_t)(uintptr_t)entry->pointer;
  return 0;
}

void ScriptStringFlatten(ExecutionContext *context, uint32_t slot, char *destination) {
  // Depth-first, left half first, over an explicit stack: a chain of appends is as deep as it is long.
  uint32_t capacity = 64, count = 0;
  uint32_t *stack = (uint32_t *)malloc(capacity * sizeof(uint32_t));
  if (!stack) ScriptOutOfMemory();
  stack[count++] = slot;
  uint64_t offset = 0;
  while (count) {
    const HeapEntry *entry = &context->heap[stack[--count]];
    if (entry->tag == HEAP_STRING) {
      if (entry->word) memcpy(destination + offset, entry->pointer, entry->word);
      offset += entry->word;
    } else if (entry->tag == HEAP_ROPE) {
      // Each rope takes one entry off and puts two on, so room for two is ensured first.
      if (count + 2 > capacity) {
        capacity *= 2;
        uint32_t *grown = (uint32_t *)realloc(stack, capacity * sizeof(uint32_t));
        if (!grown) ScriptOutOfMemory();
        stack = grown;
      }
      // The right half goes on first so that the left comes off first: for "ab" and "cd", "ab" is
      // written at 0 and "cd" at 2.
      stack[count++] = (uint32_t)(entry->word >> 32);
      stack[count++] = (uint32_t)entry->word;
    }
  }
  free(stack);
}

bool ScriptStringRead(ExecutionContext *context, uint64_t slot, const char **bytes, uint64_t *length) {
  *bytes = "";
  *length = 0;
  if (!slot || slot >= context->heapCount) return true;
  HeapEntry *entry = &context->heap[slot];
  if (entry->tag == HEAP_ROPE) {
    uint64_t total = (uint64_t)(uintptr_t)entry->pointer;
    // Reserved before the entry is touched, so a failure leaves the rope intact.
    char *flat = (char *)ScriptHeapMemory(context, total);
    if (!flat) return false;
    ScriptStringFlatten(context, (uint32_t)slot, flat);
    entry = &context->heap[slot];
    // The slot keeps its number, so all holders of the value now see the flat string. The two
    // halves are no longer held by it and can be collected.
    entry->tag = HEAP_STRING;
    entry->word = total;
    entry->pointer = flat;
  }
  if (entry->tag != HEAP_STRING) return true;
  *bytes = (const char *)entry->pointer;
  *length = entry->word;
  if (!*bytes) *bytes = "";
  return true;
}

uint32_t ScriptStringCreate(ExecutionContext *context, const char *bytes, uint64_t length) {
  char *copy = (char *)ScriptHeapMemory(context, length);
  if (!copy) return 0;
  // Copied before the slot is allocated: bytes may belong to a heap string that the collection in
  // ScriptHeapAllocate would free.
  if (length) memcpy(copy, bytes, length);
  // Nothing refers to the new slot yet, so the caller must make it reachable before allocating
  // again.
  uint32_t slot = ScriptHeapAllocate(context, HEAP_STRING);
  if (!slot) {
    ScriptHeapMemoryRelease(context, copy, length);
    return 0;
  }
  context->heap[slot].word = length;
  context->heap[slot].pointer = copy;
  return slot;
}

uint32_t ScriptStructCreate(ExecutionContext *context, uint32_t count, const uint8_t *flags) {
  uint32_t flagBytes = (count + 7) & ~7u;
  uint8_t *block = (uint8_t *)ScriptHeapMemory(context, flagBytes + 8 * (size_t)count);
  if (!block) return 0;
  uint32_t slot = ScriptHeapAllocate(context, HEAP_STRUCT);
  if (!slot) {
    ScriptHeapMemoryRelease(context, block, flagBytes + 8 * (size_t)count);
    return 0;
  }
  HeapEntry *entry = &context->heap[slot];
  entry->word = count;
  entry->pointer = block + flagBytes;
  // Needs the pointer set above, as flags lie backwards from it: field 0's flag is 1 byte before
  // the first value, field 2's is 3 bytes before.
  for (uint32_t i = 0; flags && i < count; i++) *ScriptStructFieldFlag(entry, i) = flags[i] ? 1 : 0;
  return slot;
}
