// Cooperative tasks of a run: the main task (ID 0) and the tasks started by ':async()'. Each has its
// own local slots, evaluation stack and return stack; a switch happens only in 'await' or at a task's end.
#pragma once

#include <stdint.h>

#include "script/context.h"

constexpr uint32_t kScriptStackLimit = 50;
constexpr uint32_t kScriptReturnStackLimit = 300;

struct ScriptTask {
  // Local slots of every frame, the innermost frame last.
  uint64_t *locals;
  uint8_t *localsManaged;
  uint32_t localCount, localCapacity;
  // The evaluation stack, shared by the frames of the task.
  uint64_t stack[kScriptStackLimit];
  uint8_t stackManaged[kScriptStackLimit];
  uint32_t stackCount, stackLimit;
  // Return-stack entries: return position (bits 0-29), discard flag (bit 30), assert flag (bit 31),
  // the caller's frame base (bits 32-61).
  uint64_t returnStack[kScriptReturnStackLimit];
  uint32_t returnCount;
  ScriptTask *nextTask, *nextReady;
  int64_t id;
  uint8_t async, waiting, started;
  // Where a waiting task resumes, and the position of the await it waits in.
  uint32_t resumePosition, resumeFrameBase, awaitPosition;
  int64_t awaitResult;
  ScriptTask **waiters;  // tasks waiting for this one
  uint32_t waiterCount, waiterCapacity;
  ScriptTask **waitingOn;  // the tasks whose waiter arrays hold this one
  uint32_t waitingOnCount, waitingOnCapacity;
  // The host call in progress: arguments declared and consumed, the result set so far.
  uint32_t argumentCount, argumentsConsumed;
  int resultKind;
  uint64_t resultValue;
  // Where the task runs while it is not the current one.
  uint32_t position, frameBase;
};

// A new task with an empty evaluation stack, linked at the head of the list of all tasks; null when
// memory ran out.
ScriptTask *ScriptTaskCreate(ExecutionContext *context, int64_t id);
// Unlinks the task from the list of all tasks and from every waiter array, and frees it.
void ScriptTaskDestroy(ExecutionContext *context, ScriptTask *task);
// The live task with the ID; null when it has ended or never existed.
ScriptTask *ScriptTaskFind(ExecutionContext *context, int64_t id);
// Registers the waiter in the target's waiter array and the target in the waiter's; false when memory
// ran out.
bool ScriptTaskAddWaiter(ScriptTask *target, ScriptTask *waiter);
// Takes the waiter out of the waiter array of every task it waits for.
void ScriptTaskStopWaiting(ScriptTask *waiter);
// Frees every task of the run.
void ScriptTasksFree(ExecutionContext *context);
