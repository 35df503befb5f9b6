// The task switches of the stack machine. A task started by ':async()' begins with the start marker and
// its function on its evaluation stack and enters the function when it first runs; its outermost function
// returns to the end stub, an 'await' on the marker, which ends the task. Tasks switch only here.
#pragma once

#include <stdint.h>

struct Machine;

// ':async()': a new ready task for the function on top of the stack, replaced by the task's ID.
int ScriptTaskAsync(Machine &m);
// 'await' on a list of task IDs, or the end stub of a task: continues at *ip and *frameBase, which may
// belong to another task afterwards (m.t follows). A wait that no task could end is reported.
int ScriptTaskAwait(Machine &m, uint32_t *ip, uint32_t *frameBase);
