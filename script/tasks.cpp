// Task records: creation, the list of all tasks, waiter arrays.
#include "script/tasks.h"

#include <stdlib.h>

namespace {

void RemoveWaiter(ScriptTask *target, ScriptTask *waiter) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < target->waiterCount; i++) {
    if (target->waiters[i] != waiter) target->waiters[kept++] = target->waiters[i];
  }
  target->waiterCount = kept;
}

bool Append(ScriptTask ***array, uint32_t *count, uint32_t *capacity, ScriptTask *task) {
  if (*count == *capacity) {
    uint32_t grown = *capacity * 2 + 4;
    ScriptTask **items = (ScriptTask **)realloc(*array, grown * sizeof(ScriptTask *));
    if (!items) return false;
    *array = items;
    *capacity = grown;
  }
  (*array)[(*count)++] = task;
  return true;
}

void FreeTask(ScriptTask *task) {
  free(task->locals);
  free(task->localsManaged);
  free(task->waiters);
  free(task->waitingOn);
  free(task);
}

}  // namespace

ScriptTask *ScriptTaskCreate(ExecutionContext *context, int64_t id) {
  ScriptTask *task = (ScriptTask *)calloc(1, sizeof(ScriptTask));
  if (!task) return nullptr;
  task->id = id;
  task->stackLimit = kScriptStackLimit;
  task->resultKind = 1;
  task->nextTask = context->allTasks;
  context->allTasks = task;
  return task;
}

void ScriptTaskDestroy(ExecutionContext *context, ScriptTask *task) {
  for (ScriptTask **link = &context->allTasks; *link; link = &(*link)->nextTask) {
    if (*link == task) {
      *link = task->nextTask;
      break;
    }
  }
  for (ScriptTask **link = &context->readyTasks; *link; link = &(*link)->nextReady) {
    if (*link == task) {
      *link = task->nextReady;
      break;
    }
  }
  ScriptTaskStopWaiting(task);
  for (uint32_t i = 0; i < task->waiterCount; i++) {
    ScriptTask *waiter = task->waiters[i];
    uint32_t kept = 0;
    for (uint32_t j = 0; j < waiter->waitingOnCount; j++) {
      if (waiter->waitingOn[j] != task) waiter->waitingOn[kept++] = waiter->waitingOn[j];
    }
    waiter->waitingOnCount = kept;
  }
  if (context->currentTask == task) context->currentTask = nullptr;
  uint64_t owned = (uint64_t)task->localCapacity * 9 + (task->async ? sizeof(ScriptTask) : 0);
  context->heapBytes -= owned < context->heapBytes ? owned : context->heapBytes;
  FreeTask(task);
}

ScriptTask *ScriptTaskFind(ExecutionContext *context, int64_t id) {
  for (ScriptTask *task = context->allTasks; task; task = task->nextTask) {
    if (task->id == id) return task;
  }
  return nullptr;
}

bool ScriptTaskAddWaiter(ScriptTask *target, ScriptTask *waiter) {
  return Append(&target->waiters, &target->waiterCount, &target->waiterCapacity, waiter) &&
         Append(&waiter->waitingOn, &waiter->waitingOnCount, &waiter->waitingOnCapacity, target);
}

void ScriptTaskStopWaiting(ScriptTask *waiter) {
  for (uint32_t i = 0; i < waiter->waitingOnCount; i++) RemoveWaiter(waiter->waitingOn[i], waiter);
  waiter->waitingOnCount = 0;
}

void ScriptTasksFree(ExecutionContext *context) {
  while (context->allTasks) {
    ScriptTask *task = context->allTasks;
    context->allTasks = task->nextTask;
    FreeTask(task);
  }
  context->readyTasks = context->currentTask = nullptr;
}
