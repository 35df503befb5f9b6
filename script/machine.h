// The parts of the stack machine that the files performing its operations share: the machine record,
// the evaluation-stack helpers and the status protocol. interpreter.cpp runs the dispatch loop and calls;
// collections.cpp performs the list and map operations, string_operations.cpp the string operations and
// scheduler.cpp the task switches. Only these files include this header.
#pragma once

#include <string.h>

#include "script/heap.h"
#include "script/interpreter.h"
#include "script/tasks.h"

// Status of a helper: continue, stop after a reported error, or malformed code.
enum { MALFORMED = -1, FAILED = 0, OK = 1 };

struct Machine {
  ExecutionContext *c;
  ScriptTask *t;
  uint32_t at;  // the position of the instruction being performed
};

#define CHECK(condition) \
  do {                   \
    if (!(condition)) return MALFORMED; \
  } while (0)
#define FAIL(...)                               \
  do {                                          \
    ScriptErrorRuntime(m.c, m.at, __VA_ARGS__); \
    return FAILED;                              \
  } while (0)

inline bool Push(ScriptTask *t, uint64_t value, uint8_t managed) {
  if (t->stackCount >= t->stackLimit) return false;
  t->stack[t->stackCount] = value;
  t->stackManaged[t->stackCount++] = managed;
  return true;
}

inline uint64_t &Top(ScriptTask *t, uint32_t depth) { return t->stack[t->stackCount - 1 - depth]; }
inline uint8_t &TopManaged(ScriptTask *t, uint32_t depth) { return t->stackManaged[t->stackCount - 1 - depth]; }

// Replaces the top n values by one.
inline void Replace(ScriptTask *t, uint32_t n, uint64_t value, uint8_t managed) {
  t->stackCount -= n - 1;
  Top(t, 0) = value;
  TopManaged(t, 0) = managed;
}

// The heap object of a managed value of the given tag; null for the null slot; *ok false for anything else.
inline HeapEntry *Object(ExecutionContext *c, uint64_t value, uint8_t tag, bool *ok) {
  if (value >= c->heapCount) {
    *ok = false;
    return nullptr;
  }
  if (!value) return nullptr;
  HeapEntry *entry = &c->heap[value];
  if (entry->tag != tag) *ok = false;
  return entry;
}

inline double AsFloat(uint64_t bits) {
  double value;
  memcpy(&value, &bits, 8);
  return value;
}

inline uint64_t FloatBits(double value) {
  uint64_t bits;
  memcpy(&bits, &value, 8);
  return bits;
}

inline uint32_t Length(const HeapEntry *entry) { return (uint32_t)entry->word; }
inline void SetLength(HeapEntry *entry, uint64_t length) {
  entry->word = (entry->word & 0xFFFFFFFF00000000ull) | (uint32_t)length;
}

inline const char *const kListNull = "The list is null.\n";

// The list receiver below depth values; null is reported.
inline int ListReceiver(Machine &m, uint32_t depth, HeapEntry **list, uint32_t *slot) {
  bool ok = true;
  CHECK(m.t->stackCount > depth && TopManaged(m.t, depth));
  *slot = (uint32_t)Top(m.t, depth);
  *list = Object(m.c, *slot, HEAP_LIST, &ok);
  CHECK(ok);
  if (!*list) FAIL("%s", kListNull);
  return OK;
}

// Unwinds wrappers and enters the function: pushes a return entry (unless outermost) and moves to its code.
int ScriptEnterFunction(Machine &m, uint64_t function, uint32_t returnPosition, bool outermost, uint32_t *ip,
                        uint32_t *frameBase);
