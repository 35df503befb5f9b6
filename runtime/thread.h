// The thread wrapper used by the engine's sample loader and the bank worker. A Thread is touched only
// by the thread that owns it, except for the running flag, which the worker clears atomically when its
// function returns, so the owner can ask without blocking whether a join would wait.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

struct ThreadArgument {
  std::atomic<uint8_t> running;  // 1 until the thread's function has returned
  void *userData;
  void (*function)(void *userData);
};

// A zeroed record is a thread that was never started.
struct Thread {
  pthread_t handle;
  uint8_t joined;
  uint8_t started;
  ThreadArgument *argument;
};

// Starts `function(userData)` on a new thread. False when the argument record or the system thread
// could not be made; the record then stays unstarted. Reuse a Thread only after ThreadFree.
bool ThreadStart(Thread *thread, void (*function)(void *userData), void *userData);

// True at once when already joined; false while the function still runs; otherwise joins (which
// cannot block, the function having returned) and returns true.
bool ThreadTryJoin(Thread *thread);

// Joins a started thread unless it was joined already, blocking until it ends.
void ThreadJoin(Thread *thread);

bool ThreadIsStarted(const Thread *thread);

// Frees the argument record and zeroes the flags. It does not join: callers join first.
void ThreadFree(Thread *thread);
