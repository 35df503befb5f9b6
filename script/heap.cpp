// Heap slot array and free list.
#include "script/heap.h"

#include <stdlib.h>
#include <string.h>

void ScriptHeapInitialise(ExecutionContext *context) {
  context->heapCount = 2;
  context->heap = (HeapEntry *)calloc(context->heapCount, sizeof(HeapEntry));
  if (!context->heap) ScriptOutOfMemory();
  context->heap[0].tag = HEAP_NULL;
  context->heapFreeHead = 1;
}

uint32_t ScriptHeapAllocate(ExecutionContext *context) {
  if (!context->heapFreeHead) {
    uint32_t old = context->heapCount;
    context->heapCount = old * 2;
    context->heap = (HeapEntry *)ScriptReallocate(context->heap, context->heapCount * sizeof(HeapEntry));
    memset(context->heap + old, 0, (context->heapCount - old) * sizeof(HeapEntry));
    for (uint32_t i = old; i + 1 < context->heapCount; i++) context->heap[i].word = i + 1;
    context->heapFreeHead = old;
  }
  uint32_t slot = context->heapFreeHead;
  context->heapFreeHead = (uint32_t)context->heap[slot].word;
  context->heap[slot].word = 0;
  context->heap[slot].externalReferences = 0;
  return slot;
}

void ScriptHeapFree(ExecutionContext *context) {
  // Function objects own nothing; the interpreter's kinds release their memory with it.
  free(context->heap);
  context->heap = nullptr;
  context->heapCount = context->heapFreeHead = 0;
}
