// Task switching: ':async()' readies a new task, 'await' waits for one of a list of tasks (or returns at
// once when one has already ended), and a task's end wakes its waiters and runs the next ready task.
#include "script/scheduler.h"

#include <stdio.h>

#include "script/machine.h"

namespace {

constexpr uint64_t kTaskStartMarker = ~0ull;

void DeadlockReport(Machine &m, int64_t id) {
  ScriptErrorRuntime(m.c, m.at, "No tasks can run if this task (ID %ld) starts waiting.\n", (long)id);
  fputs("All tasks:\n", stderr);
  for (ScriptTask *task = m.c->allTasks; task; task = task->nextTask) {
    fprintf(stderr, "\t%ld blocks ", (long)task->id);
    for (uint32_t i = 0; i < task->waiterCount; i++) {
      fprintf(stderr, "%s%ld", i ? ", " : "", (long)task->waiters[i]->id);
    }
    fputc('\n', stderr);
    ScriptPrintBackTrace(m.c, task == m.t ? m.at : task->awaitPosition, task, "\t");
  }
}

// Runs the head of the ready list: a new task calls its function with return position 1, a resumed
// one continues after its await with the ID it waited for.
int SwitchTask(Machine &m, uint32_t *ip, uint32_t *frameBase) {
  ScriptTask *next = m.c->readyTasks;
  m.c->readyTasks = next->nextReady;
  next->nextReady = nullptr;
  m.c->currentTask = m.t = next;
  if (next->waiting) {
    next->waiting = 0;
    *ip = next->resumePosition;
    *frameBase = next->resumeFrameBase;
    CHECK(Push(next, (uint64_t)next->awaitResult, 0));
    return OK;
  }
  CHECK(next->stackCount == 2 && next->stackManaged[1]);
  uint64_t function = next->stack[--next->stackCount];
  *frameBase = 0;
  return ScriptEnterFunction(m, function, 1, false, ip, frameBase);
}

// The current task reached the end stub: wake its waiters, free it and run the next ready task.
int EndTask(Machine &m, uint32_t *ip, uint32_t *frameBase) {
  ScriptTask *ended = m.t;
  ExecutionContext *c = m.c;
  uint32_t count = ended->waiterCount;
  for (uint32_t i = 0; i < count; i++) {
    ScriptTask *waiter = ended->waiters[i];
    waiter->awaitResult = ended->id;
  }
  // Waking clears each waiter's registrations, which edits this array: take them from the end.
  while (ended->waiterCount) {
    ScriptTask *waiter = ended->waiters[ended->waiterCount - 1];
    ScriptTaskStopWaiting(waiter);
    waiter->nextReady = c->readyTasks;
    c->readyTasks = waiter;
  }
  if (!c->readyTasks) {
    if (c->allTasks == ended && !ended->nextTask) return MALFORMED;  // the main task cannot end here
    // The ended task is named but no longer listed among the tasks.
    for (ScriptTask **link = &c->allTasks; *link; link = &(*link)->nextTask) {
      if (*link == ended) {
        *link = ended->nextTask;
        break;
      }
    }
    DeadlockReport(m, ended->id);
    ScriptTaskDestroy(c, ended);
    return FAILED;
  }
  ScriptTaskDestroy(c, ended);
  return SwitchTask(m, ip, frameBase);
}

}  // namespace

int ScriptTaskAwait(Machine &m, uint32_t *ip, uint32_t *frameBase) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  CHECK(t->stackCount >= 1);
  if (!TopManaged(t, 0)) {
    CHECK(t->async && t->stackCount == 1 && Top(t, 0) == kTaskStartMarker && !t->returnCount);
    return EndTask(m, ip, frameBase);
  }
  bool ok = true;
  uint32_t slot = (uint32_t)Top(t, 0);
  HeapEntry *list = Object(c, slot, HEAP_LIST, &ok);
  CHECK(ok);
  if (!list) FAIL("%s", kListNull);
  const int64_t *ids = (const int64_t *)list->pointer;
  for (uint32_t i = 0; i < Length(list); i++) {
    if (!ScriptTaskFind(c, ids[i])) {
      Replace(t, 1, (uint64_t)ids[i], 0);
      return OK;
    }
  }
  for (uint32_t i = 0; i < Length(list); i++) {
    ScriptTask *target = ScriptTaskFind(c, ids[i]);
    bool registered = false;
    for (uint32_t j = 0; j < t->waitingOnCount; j++) registered = registered || t->waitingOn[j] == target;
    if (registered) continue;
    if (!ScriptTaskAddWaiter(target, t)) {
      ScriptHeapOutOfMemory(c);
      return FAILED;
    }
  }
  t->stackCount--;
  t->waiting = 1;
  t->resumePosition = *ip;
  t->resumeFrameBase = *frameBase;
  t->awaitPosition = m.at;
  if (!c->readyTasks) {
    DeadlockReport(m, t->id);
    return FAILED;
  }
  return SwitchTask(m, ip, frameBase);
}

int ScriptTaskAsync(Machine &m) {
  ScriptTask *t = m.t;
  ExecutionContext *c = m.c;
  CHECK(t->stackCount >= 1 && TopManaged(t, 0) && Top(t, 0) < c->heapCount);
  ScriptTask *task = sizeof(ScriptTask) <= c->heapByteLimit - c->heapBytes ? ScriptTaskCreate(c, ++c->lastTaskID) : nullptr;
  if (!task) {
    ScriptHeapOutOfMemory(c);
    return FAILED;
  }
  task->async = 1;
  c->heapBytes += sizeof(ScriptTask);  // a task counts against the run's memory; returned when it ends
  Push(task, kTaskStartMarker, 0);
  Push(task, Top(t, 0), 1);
  task->nextReady = c->readyTasks;
  c->readyTasks = task;
  Replace(t, 1, (uint64_t)task->id, 0);
  return OK;
}
