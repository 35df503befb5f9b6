// Strings: the string operations of the stack machine and the built-in string operations.
#include "script/string_operations.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "script/checker.h"
#include "script/codegen.h"
#include "script/machine.h"

namespace {

// A string of the bytes of up to three parts; 0 after a reported failure.
uint32_t StringFromParts(ExecutionContext *c, const char *a, uint64_t aLength, const char *b, uint64_t bLength,
                         const char *d, uint64_t dLength) {
  uint64_t total = aLength + bLength + dLength;
  char *bytes = (char *)ScriptHeapMemory(c, total);
  if (!bytes) return 0;
  if (aLength) memcpy(bytes, a, aLength);
  if (bLength) memcpy(bytes + aLength, b, bLength);
  if (dLength) memcpy(bytes + aLength + bLength, d, dLength);
  uint32_t slot = ScriptHeapAllocate(c, HEAP_STRING);
  if (!slot) {
    ScriptHeapMemoryRelease(c, bytes, total);
    return 0;
  }
  c->heap[slot].word = total;
  c->heap[slot].pointer = bytes;
  return slot;
}

// Text of an interpolated value, into a growing buffer.
struct Text {
  char *bytes;
  uint64_t length, capacity;
};

bool TextAppend(Text *text, const char *bytes, uint64_t length) {
  if (text->length + length > text->capacity) {
    uint64_t capacity = (text->length + length) * 2 + 32;
    char *grown = (char *)realloc(text->bytes, capacity);
    if (!grown) return false;
    text->bytes = grown;
    text->capacity = capacity;
  }
  memcpy(text->bytes + text->length, bytes, length);
  text->length += length;
  return true;
}

// The text of a string value for a message.
struct Bytes {
  const char *bytes;
  uint64_t length;
};

// The string and int arguments of the built-in operations, receiver deepest.
int StringReceiver(ExecutionContext *c, uint32_t depth, Bytes *text) {
  ScriptTask *t = c->currentTask;
  CHECK(t->stackCount > depth && t->stackManaged[t->stackCount - 1 - depth]);
  uint64_t slot = t->stack[t->stackCount - 1 - depth];
  CHECK(ScriptIsStringSlot(c, slot));
  if (!ScriptStringRead(c, slot, &text->bytes, &text->length)) return FAILED;
  return OK;
}


}  // namespace

bool ScriptStringsEqual(ExecutionContext *c, uint64_t a, uint64_t b, bool *equal) {
  const char *x, *y;
  uint64_t xLength, yLength;
  if (!ScriptStringRead(c, a, &x, &xLength) || !ScriptStringRead(c, b, &y, &yLength)) return false;
  *equal = xLength == yLength && (xLength == 0 || memcmp(x, y, xLength) == 0);
  return true;
}

int ScriptInterpolate(Machine &m, uint8_t op) {
  ScriptTask *t = m.t;
  CHECK(t->stackCount >= 3 && TopManaged(t, 0) && TopManaged(t, 2));
  uint64_t before = Top(t, 2), value = Top(t, 1), after = Top(t, 0);
  CHECK(ScriptIsStringSlot(m.c, before) && ScriptIsStringSlot(m.c, after));
  char number[64];
  const char *middle = number;
  uint64_t middleLength = 0;
  Text list = {};
  switch (op) {
    case OP_INTERPOLATE_STR:
      CHECK(TopManaged(t, 1) && ScriptIsStringSlot(m.c, value));
      if (!ScriptStringRead(m.c, value, &middle, &middleLength)) return FAILED;
      break;
    case OP_INTERPOLATE_BOOL:
      middle = value ? "true" : "false";
      middleLength = strlen(middle);
      break;
    case OP_INTERPOLATE_INT:
      middleLength = (uint64_t)snprintf(number, sizeof number, "%lld", (long long)value);
      break;
    case OP_INTERPOLATE_FLOAT: {
      // "%f" of a large value is long; measure first.
      int n = snprintf(nullptr, 0, "%f", AsFloat(value));
      char *text = (char *)malloc((size_t)n + 1);
      if (!text) {
        ScriptHeapOutOfMemory(m.c);
        return FAILED;
      }
      snprintf(text, (size_t)n + 1, "%f", AsFloat(value));
      list.bytes = text;
      middle = text;
      middleLength = (uint64_t)n;
      break;
    }
    case OP_INTERPOLATE_INT_LIST: {
      bool ok = true;
      CHECK(TopManaged(t, 1));
      HeapEntry *entry = Object(m.c, value, HEAP_LIST, &ok);
      CHECK(ok);
      bool written = true;
      if (!entry) {
        written = TextAppend(&list, "null", 4);
      } else if (!Length(entry)) {
        written = TextAppend(&list, "[]", 2);
      } else {
        written = TextAppend(&list, "[ ", 2);
        for (uint32_t i = 0; i < Length(entry) && written; i++) {
          int n = snprintf(number, sizeof number, "%s%lld", i ? ", " : "", (long long)((int64_t *)entry->pointer)[i]);
          written = TextAppend(&list, number, (uint64_t)n);
        }
        written = written && TextAppend(&list, " ]", 2);
      }
      if (!written) {
        free(list.bytes);
        ScriptHeapOutOfMemory(m.c);
        return FAILED;
      }
      middle = list.bytes;
      middleLength = list.length;
      break;
    }
    default:
      return MALFORMED;
  }
  const char *a, *b;
  uint64_t aLength, bLength;
  uint32_t result = 0;
  if (ScriptStringRead(m.c, before, &a, &aLength) && ScriptStringRead(m.c, after, &b, &bLength)) {
    result = StringFromParts(m.c, a, aLength, middle, middleLength, b, bLength);
  }
  free(list.bytes);
  if (!result) return FAILED;
  Replace(t, 3, result, 1);
  return OK;
}

int ScriptConcatenate(Machine &m) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  CHECK(t->stackCount >= 2 && TopManaged(t, 0) && TopManaged(t, 1));
  uint64_t left = Top(t, 1), right = Top(t, 0);
  CHECK(ScriptIsStringSlot(c, left) && ScriptIsStringSlot(c, right));
  uint64_t leftLength = ScriptStringLength(c, left), rightLength = ScriptStringLength(c, right);
  if (!leftLength || !rightLength) {
    Replace(t, 2, leftLength ? left : right, 1);
    return OK;
  }
  // Two ropes: the shorter one (the right one when equal) becomes a plain string first.
  if (c->heap[left].tag == HEAP_ROPE && c->heap[right].tag == HEAP_ROPE) {
    const char *bytes;
    uint64_t length;
    if (!ScriptStringRead(c, leftLength < rightLength ? left : right, &bytes, &length)) return FAILED;
  }
  uint32_t rope = ScriptHeapAllocate(c, HEAP_ROPE);
  if (!rope) return FAILED;
  c->heap[rope].word = (uint32_t)left | (right << 32);
  c->heap[rope].pointer = (void *)(uintptr_t)(leftLength + rightLength);
  Replace(t, 2, rope, 1);
  return OK;
}

int ScriptStringIndex(Machine &m) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  CHECK(t->stackCount >= 2);
  uint64_t string = Top(t, 1);
  int64_t index = (int64_t)Top(t, 0);
  CHECK(TopManaged(t, 1) && ScriptIsStringSlot(c, string));
  const char *bytes;
  uint64_t n;
  if (!ScriptStringRead(c, string, &bytes, &n)) return FAILED;
  if (index < 0 || (uint64_t)index >= n) {
    FAIL("Index %ld out of bounds in string '%.*s' of length %ld.\n", (long)index, (int)n, bytes, (long)n);
  }
  uint32_t slot = ScriptStringCreate(c, bytes + index, 1);
  if (!slot) return FAILED;
  Replace(t, 2, slot, 1);
  return OK;
}

int ScriptOperationStringByte(ExecutionContext *c, uint64_t *result) {
  Bytes text;
  int status = StringReceiver(c, 1, &text);
  if (status != OK) return status;
  ScriptTask *t = c->currentTask;
  int64_t index = (int64_t)t->stack[t->stackCount - 1];
  *result = index < 0 || (uint64_t)index >= text.length ? (uint64_t)-1 : (uint8_t)text.bytes[index];
  t->stackCount -= 2;
  return 2;
}

int ScriptOperationStringSlice(ExecutionContext *c, uint64_t *result) {
  Bytes text;
  int status = StringReceiver(c, 2, &text);
  if (status != OK) return status;
  ScriptTask *t = c->currentTask;
  int64_t start = (int64_t)t->stack[t->stackCount - 1], end = (int64_t)t->stack[t->stackCount - 2];
  if (start < 0 || start > end || (uint64_t)end > text.length) {
    ScriptErrorRuntime(c, 0, "The slice range (%ld..%ld) is invalid for the string of length %ld.\n", (long)start,
                       (long)end, (long)text.length);
    return 0;
  }
  uint32_t slot = ScriptStringCreate(c, text.bytes + start, (uint64_t)(end - start));
  if (!slot) return 0;
  t->stackCount -= 3;
  *result = slot;
  return 3;
}

int ScriptOperationByteToString(ExecutionContext *c, uint64_t *result) {
  ScriptTask *t = c->currentTask;
  CHECK(t->stackCount >= 1);
  int64_t value = (int64_t)t->stack[t->stackCount - 1];
  if (value < 0 || value > 255) {
    char number[32];
    int n = snprintf(number, sizeof number, "%lld", (long long)value);
    ScriptErrorRuntime(c, 0, "The byte %.*s is not in the range (0..255).\n", n, number);
    return 0;
  }
  char byte = (char)value;
  uint32_t slot = ScriptStringCreate(c, &byte, 1);
  if (!slot) return 0;
  t->stackCount--;
  *result = slot;
  return 3;
}
