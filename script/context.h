// The state of one script run as far as the compiler builds it: the external-call table, globals and
// the code buffer. The interpreter's heap and tasks extend the same record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "script/ast.h"

struct ExecutionContext;
struct FunctionBuilder;

// A host function: false stops the run.
typedef bool (*ScriptHostFunction)(ExecutionContext *context);
// A built-in external function: removes its own arguments and returns a result kind (-1 malformed,
// 0 error already reported, 1 none, 2 scalar, 3 heap reference).
typedef int (*ScriptBuiltinFunction)(ExecutionContext *context, uint64_t *result);

struct ExternalCall {
  const char *name;
  ScriptBuiltinFunction builtin;
  ScriptHostFunction host;
};

struct HeapEntry;
struct ScriptTask;

// What a host call costs the instruction budget: a host function does the work of many instructions
// (a Log is a system call), so a loop of nothing but host calls ends in the time any other loop would.
constexpr uint64_t kScriptHostCallInstructions = 32;

struct ExecutionContext {
  uint64_t *globals;
  uint8_t *globalsManaged;
  uint32_t globalCount;
  HeapEntry *heap;
  uint32_t heapFreeHead, heapCount;
  FunctionBuilder *functionBuilder;  // the code buffer and line table
  ScriptTask *currentTask;
  ScriptTask *allTasks;    // the most recently created first
  ScriptTask *readyTasks;  // the most recently readied first
  int64_t lastTaskID;
  uint32_t suspendedExternalCalls;  // always 0: no host function suspends a run
  // The collector's work list, one entry per heap slot, so marking never recurses.
  uint32_t *markStack;
  // What the run may still spend: jumps and calls (a host call as much as kScriptHostCallInstructions),
  // and bytes held by heap objects.
  uint64_t instructionsLeft;
  uint32_t runPosition;  // the instruction being performed, for errors found outside the interpreter
  uint64_t heapBytes, heapByteLimit;
  uint8_t memoryExhausted;  // a run-time allocation failed or went over the limit (already reported)
};

// The run's process-wide compile state beside scriptCompile: the external-call table and the modules
// compiled so far, in order of completion (the base library first).
struct ScriptRunTables {
  ExternalCall *externalCalls;
  size_t externalCallCount;
  ScriptModule *firstModule, *lastModule;
};
extern ScriptRunTables scriptRun;
